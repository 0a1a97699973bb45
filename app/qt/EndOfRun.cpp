#include "app/qt/EndOfRun.h"

#include <cstdlib>
#include <utility>

namespace {

// The EndOfRun that the handler at exit serves, if any.
EndOfRun* current = nullptr;

}  // namespace

EndOfRun::EndOfRun(Save save, Quit quit) : save_(std::move(save)), quit_(std::move(quit)) {
  if (signals_.Descriptor() >= 0) {
    notifier_.emplace(signals_.Descriptor(), QSocketNotifier::Read);
    QObject::connect(&*notifier_, &QSocketNotifier::activated, [this] { SignalCame(); });
  }
  // Once per process, as exit() runs each registration.
  [[maybe_unused]] static const bool registered = std::atexit(AtExit) == 0;
  current = this;
}

EndOfRun::~EndOfRun() {
  current = nullptr;
}

void EndOfRun::SignalCame() {
  int signal = signals_.Take();
  if (signal == 0 || status_) return;
  status_ = save_() ? 128 + signal : kSaveFailedStatus;
  quit_(*status_);
}

void EndOfRun::AtExit() {
  // The form and its window still live: exit() leaves main's objects alone.
  if (current == nullptr || current->status_) return;
  EndOfRun& run = *std::exchange(current, nullptr);
  run.save_();
}
