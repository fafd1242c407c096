// Value answers in which an empty line means "leave this question".
#include "value_answer.h"

#include <istream>
#include <ostream>
#include <span>
#include <string>

#include <eoscore/volume_search.h>
#include <layout/layout.h>

#include "console.h"

namespace talvor {
namespace {

// Reads one keyboard line and takes its number by (F10.0).
ValueAnswer askValue(Workspace& ws) {
  const std::string line = askLine(ws);
  ValueAnswer answer;
  // Tested on the text because a blank line also reads as 0 by (F10.0), and the number alone could
  // not tell it from a typed 0.
  answer.blank = line.find_first_not_of(' ') == std::string::npos;
  answer.status = layout::parse(line, "(F10.0)", {answer.value});
  return answer;
}

}  // namespace

ValueAnswer askValueQuestion(Workspace& ws, std::string_view question,
                             std::initializer_list<layout::Value> values) {
  for (;;) {
    layout::write(*ws.console, question, std::span<const layout::Value>(values.begin(), values.size()));
    const ValueAnswer answer = askValue(ws);
    // Only a positive status repeats the question; a blank line comes back with value 0 and blank
    // set.
    if (answer.status <= 0) return answer;
  }
}

// For a linear model the volume returned is the cubed edge, which the modulus functions take; KCAL
// turns it into an edge only for printing.
bool askPressureWithVolume(Workspace& ws, const char* tag, double& pressure, double& volume) {
  const ValueAnswer answer = askValueQuestion(ws, "(/,A11,' INPUT PRESSURE (<cr> TO EXIT) :',$)", {tag});
  // Leaves before pressure is assigned, so the caller's value stays as it was; a typed 0 goes on
  // to the search.
  if (answer.blank) return false;
  pressure = answer.value;
  if (eoscore::findVolumeAtPressure(ws.eos, pressure, volume)) return true;
  say(ws, "(/,11X,'AT P = ',F8.4,' NO VOLUME FOUND')", {pressure});
  return false;
}

}  // namespace talvor
