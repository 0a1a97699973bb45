#include "app/FormHost.h"

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/Encoding.h"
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
  bool saved = RunGuarded([this] { form_.FormClose(); },
                          [&] {
                            bool show = mayShowError();
                            saveFailureShown_ = saveFailureShown_ || show;
                            return show;
                          });
  if (saved) saveFailureShown_ = false;
  return saved;
}

bool FormHost::SaveAtExit() {
  std::optional<std::string> error = RunCatching([this] { form_.FormClose(); });
  if (!error) return true;
  // The terminal shows UTF-8; the message may name a file in CP932.
  std::fprintf(stderr, "Dunvel: the ledger was not saved: %s\n", Cp932ToUtf8Lossy(*error).c_str());
  return false;
}

void FormHost::PressGrid(const GridPress& press) {
  RunGuarded([&] { form_.PressGrid(press); }, Always);
  if (form_.MarksUnsaved() && !saveTimerRunning_) {
    saveTimerRunning_ = true;
    window_.StartSaveTimer(kSaveDelayMs);
  }
}

void FormHost::SaveTimerFired() {
  saveTimerRunning_ = false;
  if (form_.MarksUnsaved()) SaveNow([this] { return !saveFailureShown_; });
}

bool FormHost::RunGuarded(const std::function<void()>& action,
                          const std::function<bool()>& mayShowError) {
  std::optional<std::string> error = RunCatching(action);
  if (error && mayShowError()) window_.ShowErrorBox(kApplicationTitle, *error);
  return !error;
}

std::optional<std::string> FormHost::RunCatching(const std::function<void()>& action) {
  try {
    action();
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    // Memory that cannot be had, or a size no memory could hold: the run
    // time's message, not the name of the C++ exception.
    return ErrorBoxText(kOutOfMemory);
  } catch (const std::length_error&) {
    return ErrorBoxText(kOutOfMemory);
  } catch (const EInOutError& error) {
    return ErrorBoxText(error);
  } catch (const std::exception& error) {  // any other failure
    return ErrorBoxText(error.what());
  }
}
