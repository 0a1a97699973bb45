// Turns a call that would wait for ever into a failed test: while a guard
// lives, a process that has not gone on within a minute is ended (on Linux
// by SIGALRM, which the test run reports as the test's failure; on Windows
// with exit code 3, after saying so). Only for calls that return within
// seconds when they work (an open that must not wait for a FIFO's writer,
// threads that must wake each other): it asserts nothing about how long
// they take.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <cstdio>

class HangGuard {
 public:
  HangGuard()
      : gone_on_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        watch_(CreateThread(nullptr, 0, &Watch, gone_on_, 0, nullptr)) {}
  ~HangGuard() {
    SetEvent(gone_on_);
    WaitForSingleObject(watch_, INFINITE);
    CloseHandle(watch_);
    CloseHandle(gone_on_);
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  static DWORD WINAPI Watch(void* goneOn) {
    if (WaitForSingleObject(goneOn, 60'000) == WAIT_TIMEOUT) {
      std::fputs("HangGuard: the test has not gone on within a minute\n", stderr);
      std::fflush(stderr);
      TerminateProcess(GetCurrentProcess(), 3);
    }
    return 0;
  }

  HANDLE gone_on_;
  HANDLE watch_;
};

#else

#include <unistd.h>

class HangGuard {
 public:
  HangGuard() { ::alarm(60); }
  ~HangGuard() { ::alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

#endif
