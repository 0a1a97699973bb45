#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The action the process takes on the signal now.
void (*ActionOf(int signal))(int) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

bool Readable(int descriptor) {
  pollfd watched{descriptor, POLLIN, 0};
  return poll(&watched, 1, 0) == 1;
}

TEST(TerminationSignals, ASignalIsHandedToThePipeOnceAndTheNextTakesItsDefaultAction) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    TerminationSignals signals;
    ASSERT_GE(signals.Descriptor(), 0);
    EXPECT_FALSE(Readable(signals.Descriptor()));
    EXPECT_EQ(signals.Take(), 0) << "none came yet";
    ASSERT_NE(ActionOf(signal), SIG_DFL);

    ASSERT_EQ(raise(signal), 0);  // the process goes on
    EXPECT_TRUE(Readable(signals.Descriptor()));
    EXPECT_EQ(signals.Take(), signal);
    EXPECT_EQ(signals.Take(), 0) << "each signal is taken once";
    EXPECT_EQ(ActionOf(signal), SIG_DFL) << "a second one would end the process";
  }
}

TEST(TerminationSignals, TheSignalsGetTheirDefaultActionBackAtTheEnd) {
  { TerminationSignals signals; }
  for (int signal : kSignals) EXPECT_EQ(ActionOf(signal), SIG_DFL) << strsignal(signal);
}

// In a child process, as the second signal ends the process that gets it.
TEST(TerminationSignals, ASecondSignalEndsTheProcess) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit noCore{0, 0};  // SIGQUIT's default action leaves no core file
      setrlimit(RLIMIT_CORE, &noCore);
      TerminationSignals signals;
      raise(signal);
      if (signals.Take() != signal) _exit(2);
      raise(signal);
      _exit(3);  // not reached when the second signal ended the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
  }
}

}  // namespace
