// PVCAL: a pressure-volume table of the stored EoS, written to a new file.
#include <cmath>
#include <cstdio>
#include <string>

#include <eoscore/eoscore.h>
#include <eoscore/volume_search.h>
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
// file is never overwritten. The name is the whole answer line less its
// trailing blanks, however long.
std::FILE* createTableFile(Workspace& ws, std::string& name) {
  for (;;) {
    say(ws, "(/,A11,'INPUT FILENAME FOR DATA OUTPUT: ',$)", {kTag});
    name = openingName(askLine(ws));
    if (!namesPlainFile(name)) continue;  // e.g. an all-blank name names no file
    std::FILE* file = std::fopen(name.c_str(), "wx");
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

// Appends Fw.d with w the given width, or the smallest width above it that
// holds the value: a table row never holds asterisks, so that other programs
// can read a table to 150 GPa. Any finite value fits in fewer columns than
// the bound.
void appendFitted(std::string& row, double value, int width, int decimals) {
  constexpr int kWidestField = 340;
  const std::size_t start = row.size();
  layout::writeFixed(row, value, width, decimals);
  while (row.find('*', start) != std::string::npos && width < kWidestField) {
    row.resize(start);
    layout::writeFixed(row, value, ++width, decimals);
  }
}

// One table row, (F6.3,',',F9.5), or (F6.3,',',F9.2) from a volume of 999.0
// on, with a field widened where its value does not fit.
void tableRow(std::string& row, double pressure, double volume) {
  row.clear();
  appendFitted(row, pressure, 6, 3);
  row += ',';
  appendFitted(row, volume, 9, volume < kWideVolume ? 5 : 2);
  row += '\n';
}

// What writing the table came to.
struct TableWritten {
  int rows = 0;                  // rows written
  bool failed = false;           // a row could not be written
  bool noVolume = false;         // the table ended at a pressure that no volume has
  double noVolumePressure = 0.0;  // that pressure
};

// Writes the rows from pressure 0 up to the widened limit, until a pressure
// that no volume has or a row that cannot be written.
TableWritten writeTable(std::FILE* file, const eoscore::EosModel& eos, double limit, double step) {
  eoscore::VolumeSearchCache cache;  // every row searches the same model
  const double widened = widenedLimit(limit, step);
  TableWritten table;
  std::string row;
  double pressure = 0.0;
  do {
    double volume = 0.0;
    if (!eoscore::findVolumeAtPressure(eos, pressure, volume, cache)) {
      table.noVolume = true;
      table.noVolumePressure = pressure;
      return table;
    }
    tableRow(row, pressure, volume);
    if (std::fputs(row.c_str(), file) == EOF) {
      table.failed = true;
      return table;
    }
    ++table.rows;
    // The pressure is accumulated, not computed as a multiple of the step.
    pressure += step;
  } while (!(pressure > widened));
  return table;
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
  const TableWritten table = writeTable(file, ws.eos, limit, step);
  // A table that could not be written whole is not left behind in part.
  const bool closed = std::fclose(file) == 0;
  if (table.noVolume) {
    say(ws, "(/,A11,'NO VOLUME FOUND AT P = ',F8.3,'; THE TABLE ENDS THERE')", {kTag, table.noVolumePressure});
  }
  if (table.failed || !closed) {
    std::remove(name.c_str());
    say(ws, "(/,A11,'ERROR WRITING FILE ',A30,' - NO TABLE WRITTEN',/)", {kTag, shownName(name)});
    return;
  }
  say(ws, "(/,A11,I4,' DATA WRITTEN TO FILE ',A30,/)", {kTag, table.rows, shownName(name)});
}

}  // namespace talvor
