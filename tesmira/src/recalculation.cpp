// Recalculation from a typed pressure, volume, V/Vo, strain f or normalised
// pressure F.
#include "calculator.h"
#include "control_ids.h"
#include "field_reading.h"
#include "number_display.h"

namespace tesmira {

namespace {

bool readField(const Dialog& dialog, int id, double& value) { return readNumber(dialog.text(id), value); }

// f, F, K(P) and K'(P) from a volume.
void showStrainAndModuli(Dialog& dialog, const CalculatorState& state, double V) {
  const int n = state.precision;
  const double f = eoscore::strainAtVolume(state.eos, V);
  showValue(dialog, f, n, kStrainField);
  showValue(dialog, eoscore::normalisedPressureAtStrain(state.eos, f), n, kNormalisedPressureField);
  showValue(dialog, eoscore::bulkModulusAtVolume(state.eos, V), n, kBulkModulusField);
  showValue(dialog, eoscore::bulkModulusDerivativeAtVolume(state.eos, V), n, kBulkModulusDerivativeField);
}

// P, V and V/Vo at a volume, then K(P) and K'(P).
void showPressureVolumeAndModuli(Dialog& dialog, const CalculatorState& state, double V) {
  const int n = state.precision;
  showValue(dialog, eoscore::pressureAtVolume(state.eos, V), n, kPressureField);
  showValue(dialog, V, n, kVolumeField);
  showValue(dialog, V / state.eos.Vo, n, kVolumeRatioField);
  showValue(dialog, eoscore::bulkModulusAtVolume(state.eos, V), n, kBulkModulusField);
  showValue(dialog, eoscore::bulkModulusDerivativeAtVolume(state.eos, V), n, kBulkModulusDerivativeField);
}

// A pressure that no volume has: the Volume field says so and the quantities
// that follow from a volume are emptied; the Pressure field keeps its text.
void showNoVolume(Dialog& dialog) {
  dialog.setText(kVolumeField, "no volume");
  for (int id : {kVolumeRatioField, kStrainField, kNormalisedPressureField, kBulkModulusField,
                 kBulkModulusDerivativeField})
    dialog.setText(id, "");
}

}  // namespace

void pressureVolumeChanged(Dialog& dialog, CalculatorState& state, int id) {
  const int n = state.precision;
  double typed = 0.0;
  if (!readField(dialog, id, typed)) return;
  double V = typed;
  if (id == kPressureField) {
    // The Pressure field keeps the text as typed.
    if (!eoscore::findVolumeAtPressure(state.eos, typed, V, state.volumeCache)) {
      showNoVolume(dialog);
      return;
    }
    showValue(dialog, V, n, kVolumeField);
    showValue(dialog, V / state.eos.Vo, n, kVolumeRatioField);
  } else {
    if (typed <= 0.0) return;
    if (id == kVolumeRatioField) V = typed * state.eos.Vo;
    showValue(dialog, eoscore::pressureAtVolume(state.eos, V), n, kPressureField);
    showValue(dialog, V, n, kVolumeField);
    showValue(dialog, V / state.eos.Vo, n, kVolumeRatioField);
  }
  showStrainAndModuli(dialog, state, V);
}

void strainChanged(Dialog& dialog, CalculatorState& state, int id) {
  const int n = state.precision;
  double typed = 0.0;
  if (!readField(dialog, id, typed)) return;
  double V = 0.0;
  // The edited field keeps its text; the other one of the pair follows.
  if (id == kStrainField) {
    V = eoscore::volumeAtStrain(state.eos, typed);
    showValue(dialog, eoscore::normalisedPressureAtStrain(state.eos, typed), n, kNormalisedPressureField);
  } else {
    const double f = eoscore::strainAtNormalisedPressure(state.eos, typed);
    V = eoscore::volumeAtStrain(state.eos, f);
    showValue(dialog, f, n, kStrainField);
  }
  showPressureVolumeAndModuli(dialog, state, V);
}

}  // namespace tesmira
