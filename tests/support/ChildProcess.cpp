/*
 * Runs a piece of work in a forked child and returns its text through a pipe, with a line added if
 * the child ended abnormally.
 */
#include "tests/support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <stdexcept>
#include <string>

std::string RunInChildProcess(const std::function<std::string()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("no pipe");
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("no fork");
  if (child == 0) {
    ::close(channel[0]);
    std::string result;
    try {
      result = work();
    } catch (const std::exception& e) {
      // An exception becomes ordinary result text, so it does not unwind into the parent's code
      // copied by the fork.
      result = std::string("exception: ") + e.what();
    }
    bool written =
        ::write(channel[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[512];
  // Reading reaches its end once the write ends are closed, so the parent closes its own first. It
  // drains the pipe before waiting; otherwise a result larger than the pipe's buffer would block
  // both processes.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return result + "\nchild not waited for";
  if (WIFSIGNALED(status))
    result += "\nchild ended by signal " + std::to_string(WTERMSIG(status));
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    result += "\nchild ended with exit code " + std::to_string(WEXITSTATUS(status));
  return result;
}
