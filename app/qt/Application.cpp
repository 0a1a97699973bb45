#include "app/qt/Application.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

#include "app/Unit1.h"
#include "app/qt/Cp932Text.h"

namespace {

// Families tried in turn when the form's own font is not installed.
const char* const kFallbackFamilies[] = {"Noto Sans CJK JP", "IPAPGothic", "VL PGothic"};

// The sizes the icon is rendered in (app/icons).
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace

QString ApplicationTitle() {
  return FromCp932(kApplicationTitle);
}

void ConfigureApplication() {
  // The application name, not the display name: Qt appends a display name to
  // every window caption on some desktops, and the caption must stay as it is.
  QCoreApplication::setApplicationName(ApplicationTitle());
  // The installed menu entry, by which desktops name the window. The icon is
  // the installed one in the icon theme, or the one built into the program.
  QGuiApplication::setDesktopFileName(QStringLiteral("dunvel"));
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dunvel"), ProgramIcon()));
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : kIconSizes) {
    icon.addFile(QStringLiteral(":/icons/dunvel-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

QFont FormFont(int pixelHeight) {
  QStringList families{FromCp932(kFormFontName)};
  for (const char* family : kFallbackFamilies) families.append(QString::fromLatin1(family));
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixelHeight);
  return font;
}
