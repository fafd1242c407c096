// Ctrl-C during long calls: the work runs without the GIL in blocks, and
// between blocks the interpreter's pending signals are looked at, so that
// KeyboardInterrupt comes within milliseconds instead of when the call ends.
#pragma once

#include <pybind11/pybind11.h>

#include <eoscore/fit.h>

namespace eoscore_python {

namespace py = pybind11;

// Takes the GIL, runs the handlers of pending signals (Python's own SIGINT
// handler raises KeyboardInterrupt) and throws their exception, if any.
// Call without the GIL, on the thread that released it.
void raisePendingSignal();

// A fit's interrupt that asks the interpreter: true once a signal handler
// raised, whose exception stays set for `raiseIfInterrupted` to throw once
// the fit has returned and the GIL is held again.
class SignalInterrupt : public eoscore::FitInterrupt {
 public:
  bool requested() override;
  void raiseIfInterrupted() const;

 private:
  bool raised_ = false;
};

}  // namespace eoscore_python
