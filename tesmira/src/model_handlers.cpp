// Changes of the EoS and of the precision: parameters, type, order, and the
// graying of the implied parameters.
#include <cmath>

#include "calculator.h"
#include "control_ids.h"
#include "field_reading.h"
#include "number_display.h"

namespace tesmira {

namespace {

// Smallest Vo and Ko, and smallest magnitude of K'o: 1.0E-3 held in single
// precision. Results depend on this exact double.
constexpr double kSmallestParameter = 0.0010000000474974513;

constexpr int kTypeButtons[] = {kMurnaghanButton, kBirchMurnaghanButton, kVinetButton, kNaturalStrainButton};
constexpr int kOrderButtons[] = {kOrder2Button, kOrder3Button, kOrder4Button};

void recalculateFromPressure(Dialog& dialog, CalculatorState& state) {
  pressureVolumeChanged(dialog, state, kPressureField);
}

void selectOrderButton(Dialog& dialog, int order) {
  for (int i = 0; i < 3; ++i) dialog.setSelected(kOrderButtons[i], i + 2 == order);
}

}  // namespace

void parametersChanged(Dialog& dialog, CalculatorState& state) {
  eoscore::EosModel& eos = state.eos;
  double value = 0.0;
  if (readNumber(dialog.text(kVoField), value)) eos.Vo = value < kSmallestParameter ? kSmallestParameter : value;
  if (readNumber(dialog.text(kKoField), value)) eos.Ko = value < kSmallestParameter ? kSmallestParameter : value;
  // A negative K'o stays negative; one near zero becomes the smallest positive.
  if (readNumber(dialog.text(kKpField), value))
    eos.Kp = std::fabs(value) < kSmallestParameter ? kSmallestParameter : value;
  if (readNumber(dialog.text(kKppField), value)) eos.Kpp = value;
  // The fields keep what was typed, even where a value was replaced.
  eoscore::applyImpliedValues(eos);
  updateImpliedFields(dialog, state);
  recalculateFromPressure(dialog, state);
}

void typeClicked(Dialog& dialog, CalculatorState& state, int id) {
  if (!dialog.isSelected(id)) return;
  for (int i = 0; i < 4; ++i)
    if (kTypeButtons[i] == id) state.eos.type = i + 1;
  updateOrderButtons(dialog, state);
  eoscore::applyImpliedValues(state.eos);
  updateImpliedFields(dialog, state);
  recalculateFromPressure(dialog, state);
}

void orderClicked(Dialog& dialog, CalculatorState& state, int id) {
  if (dialog.isSelected(id)) {
    for (int i = 0; i < 3; ++i)
      if (kOrderButtons[i] == id) state.eos.order = i + 2;
  }
  eoscore::applyImpliedValues(state.eos);
  updateImpliedFields(dialog, state);
  recalculateFromPressure(dialog, state);
}

void precisionChanged(Dialog& dialog, CalculatorState& state) {
  double value = 0.0;
  // Limited in floating point, so that no typed value overflows an int.
  double precision = state.precision;
  if (readNumber(dialog.text(kPrecisionField), value)) precision = std::trunc(value);
  state.precision = precision < 1.0 ? 1 : precision > 8.0 ? 8 : static_cast<int>(precision);
  recalculateFromPressure(dialog, state);
}

void updateOrderButtons(Dialog& dialog, CalculatorState& state) {
  const int type = state.eos.type;
  if (type == eoscore::kMurnaghan) state.eos.order = 3;
  if (type == eoscore::kVinet && state.eos.order == 4) state.eos.order = 3;
  dialog.setEnabled(kOrder2Button, type != eoscore::kMurnaghan);
  dialog.setEnabled(kOrder3Button, true);
  dialog.setEnabled(kOrder4Button, type != eoscore::kMurnaghan && type != eoscore::kVinet);
  selectOrderButton(dialog, state.eos.order);
}

void updateImpliedFields(Dialog& dialog, const CalculatorState& state) {
  const eoscore::EosModel& eos = state.eos;
  dialog.setEnabled(kKpField, eos.order >= 3);
  if (eos.order == 2) showValue(dialog, eos.Kp, kImpliedValueWidth, kKpField);
  dialog.setEnabled(kKppField, eos.order == 4);
  if (eos.order != 4) showValue(dialog, eos.Kpp, kImpliedValueWidth, kKppField);
  // f and F mean nothing for Murnaghan; they still show what is calculated.
  dialog.setEnabled(kStrainField, eos.type != eoscore::kMurnaghan);
  dialog.setEnabled(kNormalisedPressureField, eos.type != eoscore::kMurnaghan);
}

}  // namespace tesmira
