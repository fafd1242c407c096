// READ: load a data file of pressures and volumes (or cell edges) with their
// sigmas into the data set.
#include <algorithm>
#include <fstream>
#include <string_view>

#include "commands.h"
#include "console.h"
#include "data_file.h"
#include "file_name.h"

namespace talvor {
namespace {

constexpr std::string_view kTag = " READDATA> ";

// Asks for the file name until a file opens; false when the user types EXIT.
// The typed line is kept for the name that LIST and FIT show.
bool openDataFile(Workspace& ws, std::ifstream& file, std::string& typed) {
  for (;;) {
    say(ws, "(/,A11,'INPUT FILENAME FOR DATA FILE: ',$)", {kTag});
    typed = askLine(ws);
    if (typed.starts_with("EXIT") || typed.starts_with("exit")) return false;
    const std::string name = openingName(typed);
    if (namesPlainFile(name)) {
      file.open(name, std::ios::in | std::ios::binary);
      if (file.is_open()) return true;
      file.clear();
    }
    say(ws, "(/,A11,'ERROR OPENING FILE ',A30,/,11X,'TRY AGAIN OR TYPE \"EXIT\"')", {kTag, shownName(typed)});
  }
}

// The two errors that abandon the file go to the log stream, then the console.
void reportFileError(Workspace& ws, const DataFileContents& contents) {
  if (contents.status == DataFileStatus::TooManyLines) {
    const std::string_view message = "(A11,' ****ERROR - NUMBER OF DATA EXCEEDS ARRAY DIMENSIONS')";
    toLog(ws, message, {kTag});
    say(ws, message, {kTag});
  } else {
    const std::string_view message =
        "(A11,' *****ERROR READING DATAFILE AT LINE: ',I3,/,11X,' *****PROGRAM EXECUTION HALTED')";
    toLog(ws, message, {kTag, contents.badLine});
    say(ws, message, {kTag, contents.badLine});
  }
}

// 0 for P-V data, 1 for linear data; anything else is asked again.
int askDataKind(Workspace& ws) {
  int kind = 0;
  do {
    say(ws, "(/,A11,'DATA SET-UP',/,11X,'INPUT 0 IF THIS IS P-V DATA, 1 IF THIS IS LINEAR DATA:',$)", {kTag});
    if (ask(ws, "(I1)", {kind}) != 0) kind = -1;
  } while (kind < 0 || kind > 1);
  return kind;
}

void setDataKind(Workspace& ws, int kind) {
  if (ws.eosLoaded == 1 && kind != ws.eos.linear) {
    say(ws, "(11X,'****Warning: data and stored EoS of different types',/,"
            "11X,'****Re-input EoS parameters with \"INPUT\"',/)");
    ws.eosLoaded = 0;
  }
  ws.eos.linear = kind;
}

// A single sigma column belongs to P or to V; a sigma of V moves to column 4.
void askSigmaOwner(Workspace& ws) {
  std::string answer = " ";
  for (;;) {
    say(ws, "(11X,' ARE THE SIGMAS FOR P OR V ?',$)");
    ask(ws, "(A1)", {answer});
    if (answer[0] == 'p') answer[0] = 'P';
    if (answer[0] == 'v') answer[0] = 'V';
    if (answer[0] == 'P' || answer[0] == 'V') break;
  }
  ws.sigmaKind = answer[0];
  if (ws.sigmaKind != 'V') return;
  for (int i = 0; i < ws.count; ++i) {
    ws.raw[i][3] = ws.raw[i][2];
    ws.raw[i][2] = 0.0;
  }
}

// The arrays that fitting uses; linear data are cubed edges.
void deriveFittingArrays(Workspace& ws) {
  for (int i = 0; i < ws.count; ++i) {
    const double* row = ws.raw[i];
    ws.P[i] = row[0];
    ws.sigP[i] = row[2];
    if (ws.eos.linear == 0) {
      ws.V[i] = row[1];
      ws.sigV[i] = row[3];
    } else {
      const double a = row[1];
      ws.V[i] = a * (a * a);
      ws.sigV[i] = (a * a) * 3.0 * row[3];
    }
  }
}

// Opens and reads the file the user names until one can be read to its
// end; false when the user types EXIT. A file whose reading fails, or
// whose line never ends, is said and the name asked again.
bool readNamedFile(Workspace& ws, DataFileContents& contents, std::string& typed) {
  for (;;) {
    std::ifstream file;
    if (!openDataFile(ws, file, typed)) return false;
    readDataFile(file, contents);
    if (contents.status == DataFileStatus::EndlessLine) {
      reportFileError(ws, contents);
    } else if (contents.status == DataFileStatus::ReadFailed) {
      say(ws, "(/,A11,'ERROR READING FILE ',A30,/,11X,'TRY AGAIN OR TYPE \"EXIT\"')", {kTag, shownName(typed)});
    } else {
      return true;
    }
  }
}

}  // namespace

void readCommand(Workspace& ws) {
  ws.dataLoaded = 0;
  ws.sigmaKind = 'N';
  ws.dataUnit = 1;
  ws.dataFileName = blanks(30);
  std::string typed;
  DataFileContents contents;
  if (!readNamedFile(ws, contents, typed)) return;
  ws.sigmaKind = contents.sigmaKind;
  if (contents.status != DataFileStatus::Read) {
    reportFileError(ws, contents);
    return;
  }
  ws.count = contents.count;
  if (ws.count == 0) {
    say(ws, "('*****ERROR:  FILE IS EMPTY')");
    return;
  }
  std::copy(&contents.rows[0][0], &contents.rows[0][0] + 4 * ws.count, &ws.raw[0][0]);
  ws.dataLoaded = 1;
  ws.dataFileName = shownName(typed);
  say(ws, "(/,A11,I5,' DATA READ FROM FILE')", {kTag, ws.count});
  setDataKind(ws, askDataKind(ws));
  if (ws.sigmaKind == 'P') askSigmaOwner(ws);
  deriveFittingArrays(ws);
}

}  // namespace talvor
