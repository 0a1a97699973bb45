#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/TerminationSignals.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The pipe's writing end, for the handler; -1 while no TerminationSignals lives.
volatile sig_atomic_t writeDescriptor = -1;

void Handle(int signal) {
  int saved = errno;
  unsigned char number = static_cast<unsigned char>(signal);
  // Nonblocking: a pipe that is full already says that a signal came.
  [[maybe_unused]] ssize_t written = ::write(writeDescriptor, &number, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = os::File(ends[0]);
  writeEnd_ = os::File(ends[1]);
  writeDescriptor = ends[1];
  struct sigaction action {};
  action.sa_handler = Handle;
  sigemptyset(&action.sa_mask);
  // The handler runs once; a second signal takes the default action.
  // Interrupted system calls go on, so that no file routine sees EINTR.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (!writeEnd_.IsOpen()) return;
  for (int signal : kSignals) ::signal(signal, SIG_DFL);
  writeDescriptor = -1;
}

int TerminationSignals::Take() {
  unsigned char number = 0;
  ssize_t got = 0;
  do {
    got = ::read(readEnd_.Get(), &number, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? number : 0;
}
