#include "app/FormHost.h"

#include <exception>

namespace {

bool Always() {
  return true;
}

}  // namespace

FormHost::FormHost(TForm1& form, FormWindow& window) : form_(form), window_(window) {}

void FormHost::WindowShown() {
  if (form_.StartUpRan()) return;
  RunGuarded([this] { form_.FormShow(); }, Always);
  window_.GridChanged();
}

bool FormHost::CloseRequested() {
  return SaveNow(Always);
}

bool FormHost::SaveNow(const std::function<bool()>& mayShowError) {
  return RunGuarded([this] { form_.FormClose(); }, mayShowError);
}

void FormHost::PressGrid(const GridPress& press) {
  RunGuarded([&] { form_.PressGrid(press); }, Always);
}

bool FormHost::RunGuarded(const std::function<void()>& action,
                          const std::function<bool()>& mayShowError) {
  try {
    action();
    return true;
  } catch (const std::exception& error) {  // EInOutError and any other failure alike
    if (mayShowError()) window_.ShowErrorBox(kApplicationTitle, ErrorBoxText(error.what()));
  }
  return false;
}
