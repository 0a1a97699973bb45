// Turns a call that would wait for ever into a failed test: while a guard
// lives, a process that has not gone on within a minute is ended by
// SIGALRM, which the test run reports as the test's failure. Linux only.
// Only for calls that return at once when they work (an open that must not
// wait for a FIFO's writer): it asserts nothing about how long they take.
#pragma once

#include <unistd.h>

class HangGuard {
 public:
  HangGuard() { ::alarm(60); }
  ~HangGuard() { ::alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};
