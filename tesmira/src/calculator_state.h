// The calculator's state: the EoS being evaluated and the width of the results.
#pragma once

#include <eoscore/eoscore.h>
#include <eoscore/volume_search.h>

namespace tesmira {

struct CalculatorState {
  // Type, order and parameters; the calculator has no cell-edge mode, so
  // `linear` stays 0. The implied K''o is set when the dialog is filled in.
  eoscore::EosModel eos{eoscore::kBirchMurnaghan, 3, 0, 10.0, 100.0, 4.0, 0.0};
  // Width in characters of every shown result, 1 to 8.
  int precision = 7;
  // The pressures of the volume searches' stepping phase for the current
  // model, so that typing a pressure digit by digit does not evaluate the
  // same trial volumes again.
  eoscore::VolumeSearchCache volumeCache;
};

}  // namespace tesmira
