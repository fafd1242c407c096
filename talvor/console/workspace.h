// The Workspace: the whole lasting state of talvor, one instance for the run.
#pragma once

#include <array>
#include <fstream>
#include <iosfwd>
#include <string>

#include <eoscore/eoscore.h>

namespace talvor {

inline constexpr int kMaxData = 100;

// Blank-filled texts of a fixed width.
inline std::string blanks(int width) { return std::string(static_cast<std::size_t>(width), ' '); }

struct Workspace {
  // Stored equation of state. eos.linear also states the kind of the loaded data.
  eoscore::EosModel eos{eoscore::kBirchMurnaghan, 3, 0, 0.0, 0.0, 0.0, 0.0};
  int eosLoaded = 0;
  std::array<std::string, 4> paramNames{"Vo ", "Ko ", "Kp ", "Kpp"};
  // Values shown in parentheses by the parameter dialogue's value prompts;
  // they persist from one run of the dialogue to the next.
  double shownValues[4] = {0.0, 0.0, 0.0, 0.0};

  // The loaded data set.
  int dataLoaded = 0;
  int count = 0;
  std::string dataFileName = blanks(30);
  double raw[kMaxData][4] = {};
  char sigmaKind = 'N';
  double P[kMaxData] = {};
  double V[kMaxData] = {};
  double sigP[kMaxData] = {};
  double sigV[kMaxData] = {};
  double Pcalc[kMaxData] = {};
  double weight[kMaxData] = {};

  // Fit settings and results.
  int refine[4] = {0, 0, 0, 0};
  int weightScheme = 0;
  double fitValues[4] = {0.0, 0.0, 0.0, 0.0};
  double derivs[4] = {0.0, 0.0, 0.0, 0.0};

  // Log and file streams: logUnit 0 is the standard error stream, 10 the log file.
  int logUnit = 0;
  int logOpen = 0;
  int dataUnit = 0;
  std::ofstream logFile;
  std::string logFileName = blanks(30);  // as shown in its 30-character field

  // The console: keyboard input, console output, standard error.
  std::istream* keyboard = nullptr;
  std::ostream* console = nullptr;
  std::ostream* errors = nullptr;
  int consoleError = 0;  // errno of the first console write that failed; 0 while none has
};

// Parameter k (0 to 3: Vo, Ko, Kp, Kpp) of a model, in slot order.
inline double& slotValue(eoscore::EosModel& eos, int k) {
  double* values[4] = {&eos.Vo, &eos.Ko, &eos.Kp, &eos.Kpp};
  return *values[k];
}
inline double slotValue(const eoscore::EosModel& eos, int k) {
  const double values[4] = {eos.Vo, eos.Ko, eos.Kp, eos.Kpp};
  return values[k];
}

// The 20-character name of an EoS type; 20 blanks for a type outside 1-4.
const std::string& typeName(int type);

}  // namespace talvor
