// The signals by which a user or the system asks a program on Linux to end:
// SIGTERM (a shutdown, kill), SIGHUP (its terminal closed), SIGINT (Ctrl-C)
// and SIGQUIT (Ctrl-\). While a TerminationSignals lives, such a signal does
// not end the process: its handler only writes the signal's number into a
// pipe, and the program's event loop, watching the pipe's reading end, ends
// the program on its own thread, where it may save. A second signal of the
// same kind takes the system's default action, so that a program that does
// not answer can still be ended. POSIX only; Windows has no such signals.
#pragma once

#include "platform/System.h"

class TerminationSignals {
 public:
  // Installs the handlers; at most one lives at a time. When the system
  // gives no pipe, the signals keep their default action and Descriptor is -1.
  TerminationSignals();
  // Gives the signals back their default action.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The pipe's reading end: readable when a signal came.
  int Descriptor() const { return readEnd_.Get(); }

  // The number of a signal that came and was not taken yet, or 0 for none.
  int Take();

 private:
  os::File readEnd_;
  os::File writeEnd_;
};
