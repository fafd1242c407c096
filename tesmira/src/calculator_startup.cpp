// The calculator's start-up: building dialog 101, its handlers and its start
// values, and the modal run until Exit.
#include <ostream>

#include <layout/layout.h>

#include "calculator.h"
#include "control_ids.h"
#include "number_display.h"

namespace tesmira {

namespace {

// The up-down arrows step the precision within 2 to 8; a typed precision may
// be 1.
constexpr int kLowestSpunPrecision = 2;
constexpr int kHighestSpunPrecision = 8;

void registerHandlers(Dialog& dialog, CalculatorState& state) {
  const auto type = [&dialog, &state](int id) { typeClicked(dialog, state, id); };
  for (int id : {kMurnaghanButton, kBirchMurnaghanButton, kVinetButton, kNaturalStrainButton})
    dialog.setHandler(id, type);
  const auto order = [&dialog, &state](int id) { orderClicked(dialog, state, id); };
  for (int id : {kOrder2Button, kOrder3Button, kOrder4Button}) dialog.setHandler(id, order);
  const auto parameters = [&dialog, &state](int) { parametersChanged(dialog, state); };
  for (int id : {kVoField, kKoField, kKpField, kKppField}) dialog.setHandler(id, parameters);
  const auto pressureVolume = [&dialog, &state](int id) { pressureVolumeChanged(dialog, state, id); };
  for (int id : {kPressureField, kVolumeField, kVolumeRatioField}) dialog.setHandler(id, pressureVolume);
  const auto strain = [&dialog, &state](int id) { strainChanged(dialog, state, id); };
  for (int id : {kStrainField, kNormalisedPressureField}) dialog.setHandler(id, strain);
  dialog.setHandler(kPrecisionField, [&dialog, &state](int) { precisionChanged(dialog, state); });
  // Exit has no handler: pressing it ends the dialog.
}

}  // namespace

void fillInitialValues(Dialog& dialog, CalculatorState& state) {
  eoscore::EosModel& eos = state.eos;
  eos.Vo = 10.0;
  eos.Ko = 100.0;
  eos.Kp = 4.0;
  showValue(dialog, eos.Vo, kStartParameterWidth, kVoField);
  showValue(dialog, eos.Ko, kStartParameterWidth, kKoField);
  showValue(dialog, eos.Kp, kStartParameterWidth, kKpField);
  eos.type = eoscore::kBirchMurnaghan;
  eos.order = 3;
  eos.linear = 0;
  for (int id : {kMurnaghanButton, kBirchMurnaghanButton, kVinetButton, kNaturalStrainButton})
    dialog.setSelected(id, id == kBirchMurnaghanButton);
  state.precision = 7;
  dialog.setUpDownPosition(kPrecisionUpDown, state.precision);
  eoscore::applyImpliedValues(eos);
  updateOrderButtons(dialog, state);
  updateImpliedFields(dialog, state);
  dialog.setText(kPressureField, "0.0");
  pressureVolumeChanged(dialog, state, kPressureField);
}

void startCalculator(Dialog& dialog, CalculatorState& state) {
  registerHandlers(dialog, state);
  dialog.setUpDownRange(kPrecisionUpDown, kLowestSpunPrecision, kHighestSpunPrecision);
  fillInitialValues(dialog, state);
}

int runCalculator(std::string_view templateText, const DialogBuilder& build, std::ostream& errors) {
  CalculatorState state;  // outlives the dialog whose handlers refer to it
  const std::optional<DialogTemplate> dialogTemplate = parseDialogTemplate(templateText, kCalculatorDialog);
  std::unique_ptr<Dialog> dialog = dialogTemplate ? build(*dialogTemplate) : nullptr;
  if (!dialog) {
    layout::writeFree(errors, "Error: dialog not found");
    return 1;
  }
  startCalculator(*dialog, state);
  dialog->run();  // its result, the id of Exit, is not used
  return 0;
}

}  // namespace tesmira
