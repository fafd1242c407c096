// PVCAL: a pressure-volume table of the stored EoS, written to a new file.
#include <cmath>
#include <cstdio>
#include <string>

#include <eoscore/eoscore.h>
#include <layout/layout.h>

#include "commands.h"
#include "console.h"
#include "file_name.h"
#include "single_precision.h"

namespace talvor {
namespace {

constexpr const char* kTag = "   PVCALC> ";

// Most steps a table may have up to its limit.
constexpr double kMaxSteps = 1000.0;

// Volumes from this value on are written with two decimals, below it with five.
constexpr double kWideVolume = 999.0;

// Asks for a file name until one can be created as a new file; an existing
// file is never overwritten. The name keeps its 30 blank-filled characters.
std::FILE* createTableFile(Workspace& ws, std::string& name) {
  for (;;) {
    name = blanks(30);
    say(ws, "(/,A11,'INPUT FILENAME FOR DATA OUTPUT: ',$)", {kTag});
    ask(ws, "(A30)", {name});
    const std::string opening = openingName(name);
    if (!namesPlainFile(opening)) continue;  // e.g. an all-blank name names no file
    std::FILE* file = std::fopen(opening.c_str(), "wx");
    if (file != nullptr) return file;
  }
}

// The limit widened by just under one step: the last pressure of the table
// is the last one not above it.
double widenedLimit(double limit, double step) { return limit + step * kLimitWidening; }

// The checks that end the command before any line is written. Besides a
// limit that is too small, a step above the limit and too many steps, a
// step of 0 or below, a quotient that is not a number (both typed as
// infinities) and a widened limit beyond the largest real (a limit and step
// near it) are refused, since the table would have no end.
bool tableAllowed(double limit, double step) {
  if (limit < kTenThousandth) return false;
  if (step > limit) return false;
  const double steps = limit / step;
  if (steps > kMaxSteps) return false;
  return step > 0.0 && !std::isnan(steps) && std::isfinite(widenedLimit(limit, step));
}

// Writes the rows from pressure 0 up to the widened limit; returns their count.
int writeTable(std::FILE* file, const eoscore::EosModel& eos, double limit, double step) {
  const double widened = widenedLimit(limit, step);
  double pressure = 0.0;
  int count = 0;
  do {
    const double volume = eoscore::volumeAtPressure(eos, pressure);
    const char* row = volume < kWideVolume ? "(F6.3,',',F9.5)" : "(F6.3,',',F9.2)";
    std::fputs(layout::format(row, {pressure, volume}).c_str(), file);
    ++count;
    // The pressure is accumulated, not computed as a multiple of the step.
    pressure += step;
  } while (!(pressure > widened));
  return count;
}

}  // namespace

void pvcalCommand(Workspace& ws) {
  parameterDialogue(ws);
  std::string name;
  std::FILE* file = createTableFile(ws, name);
  double limit = 0.0;
  double step = 0.0;
  do {
    say(ws, "(/,A11,'INPUT PRESSURE LIMIT AND STEP: ',$)", {kTag});
  } while (ask(ws, "(2F10.0)", {limit, step}) != 0);
  if (!tableAllowed(limit, step)) {
    std::fclose(file);  // the created file stays, empty
    return;
  }
  const int count = writeTable(file, ws.eos, limit, step);
  say(ws, "(/,A11,I4,' DATA WRITTEN TO FILE ',A30,/)", {kTag, count, name});
  std::fclose(file);
}

}  // namespace talvor
