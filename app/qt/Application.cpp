#include "app/qt/Application.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

#include "app/Unit1.h"
#include "app/qt/Cp932Text.h"

namespace {

// Families tried in turn when the form's own font is not installed.
const char* const kFallbackFamilies[] = {"Noto Sans CJK JP", "IPAPGothic", "VL PGothic"};

}  // namespace

QString ApplicationTitle() {
  return FromCp932(kApplicationTitle);
}

void ConfigureApplication() {
  // The application name, not the display name: Qt appends a display name to
  // every window caption on some desktops, and the caption must stay as it is.
  QCoreApplication::setApplicationName(ApplicationTitle());
  // The installed menu entry and its icon in the icon theme, by which
  // desktops name and show the window; a program not installed finds none.
  QGuiApplication::setDesktopFileName(QStringLiteral("dunvel"));
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dunvel")));
}

QFont FormFont(int pixelHeight) {
  QStringList families{FromCp932(kFormFontName)};
  for (const char* family : kFallbackFamilies) families.append(QString::fromLatin1(family));
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixelHeight);
  return font;
}
