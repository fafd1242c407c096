// The calculator: its start-up and the handlers of dialog 101's controls.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string_view>

#include "calculator_state.h"
#include "dialog.h"
#include "dialog_template.h"

namespace tesmira {

// Handlers. Each reads the control the user changed, updates the state and
// writes the recalculated quantities into the other fields.
void pressureVolumeChanged(Dialog& dialog, CalculatorState& state, int id);
void strainChanged(Dialog& dialog, CalculatorState& state, int id);
void parametersChanged(Dialog& dialog, CalculatorState& state);
void typeClicked(Dialog& dialog, CalculatorState& state, int id);
void orderClicked(Dialog& dialog, CalculatorState& state, int id);
void precisionChanged(Dialog& dialog, CalculatorState& state);

// Which order buttons the type allows, with the order it forces.
void updateOrderButtons(Dialog& dialog, CalculatorState& state);
// Graying of the parameter fields that the order implies, and their values.
void updateImpliedFields(Dialog& dialog, const CalculatorState& state);

// Registers the handlers, sets the up-down range and fills in the start
// values of the state and of every field.
void startCalculator(Dialog& dialog, CalculatorState& state);
void fillInitialValues(Dialog& dialog, CalculatorState& state);

// Builds a dialog of some facility from its template; null when it cannot.
using DialogBuilder = std::function<std::unique_ptr<Dialog>(const DialogTemplate&)>;

// The whole program: builds dialog 101 from the template text, runs the
// calculator on it until it is ended, and returns the exit status. When the
// dialog cannot be built it writes " Error: dialog not found" to `errors`.
int runCalculator(std::string_view templateText, const DialogBuilder& build, std::ostream& errors);

}  // namespace tesmira
