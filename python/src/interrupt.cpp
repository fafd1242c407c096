// Pending signals looked at between blocks of work.
#include "interrupt.h"

namespace eoscore_python {

void raisePendingSignal() {
  py::gil_scoped_acquire locked;
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

bool SignalInterrupt::requested() {
  if (raised_) return true;
  py::gil_scoped_acquire locked;
  raised_ = PyErr_CheckSignals() != 0;
  return raised_;
}

void SignalInterrupt::raiseIfInterrupted() const {
  if (raised_) throw py::error_already_set();
}

}  // namespace eoscore_python
