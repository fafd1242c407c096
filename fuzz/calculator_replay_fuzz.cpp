// Fuzzes the calculator's handlers through the replay protocol. Each line of
// the fuzz input is one user action: its first byte picks what the user does
// (types into one of the edit fields, clicks a type or order button, turns
// the precision arrows, shows the fields) and the rest of the line is the
// text typed. The actions are written as replay lines and carried out on the
// in-memory dialog, one per turn of the dialog loop.
//
// Besides crashes and hangs it checks after every action that each result
// field holds either what the user last typed into it or a shown result of
// 1 to 8 characters, or, for a pressure that no volume has, "no volume" in
// the Volume field and nothing in the others.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calculator.h"
#include "control_ids.h"
#include "memory_dialog.h"
#include "replay.h"

namespace {

using namespace tesmira;

constexpr int kEditFields[] = {kPressureField, kVolumeField, kVolumeRatioField, kVoField,
                               kKoField, kKpField, kKppField, kStrainField,
                               kNormalisedPressureField, kPrecisionField};
constexpr int kButtons[] = {kMurnaghanButton, kBirchMurnaghanButton, kVinetButton, kNaturalStrainButton,
                            kOrder2Button, kOrder3Button, kOrder4Button};
constexpr int kResultFields[] = {kVolumeField, kVolumeRatioField, kStrainField,
                                 kNormalisedPressureField, kBulkModulusField, kBulkModulusDerivativeField};

// The replay line of one fuzz line.
std::string actionLine(const std::string& fuzzLine) {
  const unsigned pick = fuzzLine.empty() ? 0u : static_cast<unsigned char>(fuzzLine[0]);
  const std::string text = fuzzLine.empty() ? std::string() : fuzzLine.substr(1);
  const unsigned choices = std::size(kEditFields) + std::size(kButtons) + 3;
  const unsigned k = pick % choices;
  if (k < std::size(kEditFields)) return "set " + std::to_string(kEditFields[k]) + " " + text;
  if (k < std::size(kEditFields) + std::size(kButtons))
    return "click " + std::to_string(kButtons[k - std::size(kEditFields)]);
  if (k == choices - 3) return "spin up";
  if (k == choices - 2) return "spin down";
  return "show";
}

// Each result field holds what the user last typed into it or a shown
// result; or else, after a pressure that no volume has, the Volume field
// holds "no volume" and the others nothing, until a recalculation fills them.
void checkResultFields(const MemoryDialog& dialog, const std::map<int, std::string>& typed) {
  bool results = true;
  bool noVolume = true;
  for (int id : kResultFields) {
    const std::string text = dialog.text(id);
    const auto last = typed.find(id);
    if (last != typed.end() && text == last->second.substr(0, kMaxFieldText)) continue;
    results = results && text.size() >= 1 && text.size() <= 8;
    noVolume = noVolume && text == (id == kVolumeField ? "no volume" : "");
  }
  if (!results && !noVolume) {
    for (int id : kResultFields) std::fprintf(stderr, "calculator: field %d shows \"%s\"\n", id, dialog.text(id).c_str());
    std::abort();
  }
}

// The field and text of a `set` line; a disabled field takes no typing.
void noteTyped(const std::string& action, const MemoryDialog& dialog, std::map<int, std::string>& typed) {
  if (!action.starts_with("set ")) return;
  const std::size_t blank = action.find(' ', 4);
  const int id = std::stoi(action.substr(4, blank - 4));
  if (dialog.isEnabled(id)) typed[id] = action.substr(blank + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> actions;
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line);) actions.push_back(actionLine(line));

  std::ostringstream out, errors;
  std::size_t next = 0;
  std::map<int, std::string> typed;
  const auto build = [&](const DialogTemplate& dialogTemplate) {
    auto dialog = std::make_unique<MemoryDialog>(dialogTemplate);
    dialog->setUser([&](MemoryDialog& d) {
      checkResultFields(d, typed);
      if (next == actions.size()) {
        d.press(kExitButton);
        if (!d.ended()) d.end(0);
        return;
      }
      noteTyped(actions[next], d, typed);
      replayAction(actions[next++], d, out, errors);
      if (out.tellp() > (1 << 20)) out.str({});  // `show` output is not kept
    });
    return std::unique_ptr<Dialog>(std::move(dialog));
  };
  const int status = runCalculator(calculatorTemplateText(), build, errors);
  if (status != 0 || !errors.str().empty()) {
    std::fprintf(stderr, "calculator: status %d, errors: %s\n", status, errors.str().c_str());
    std::abort();
  }
  return 0;
}
