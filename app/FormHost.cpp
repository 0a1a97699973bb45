#include "app/FormHost.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/InOutError.h"

namespace {

// The run time's message when memory runs out.
constexpr std::string_view kOutOfMemory = "Out of memory";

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
  } catch (const std::bad_alloc&) {
    // Memory that cannot be had, or a size no memory could hold: the run
    // time's message, not the name of the C++ exception.
    if (mayShowError()) window_.ShowErrorBox(kApplicationTitle, ErrorBoxText(kOutOfMemory));
  } catch (const std::length_error&) {
    if (mayShowError()) window_.ShowErrorBox(kApplicationTitle, ErrorBoxText(kOutOfMemory));
  } catch (const EInOutError& error) {
    if (mayShowError()) window_.ShowErrorBox(kApplicationTitle, ErrorBoxText(error));
  } catch (const std::exception& error) {  // any other failure
    if (mayShowError()) window_.ShowErrorBox(kApplicationTitle, ErrorBoxText(error.what()));
  }
  return false;
}
