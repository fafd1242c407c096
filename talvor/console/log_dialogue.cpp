// The LOG dialogue: asks for a log file name until the file can be opened.
#include <string_view>

#include "commands.h"
#include "console.h"
#include "file_name.h"

namespace talvor {
namespace {

constexpr std::string_view kTag = " LOG-FILE> ";

// Stream number of the log file; 0 stands for the standard error stream.
constexpr int kLogFileUnit = 10;

}  // namespace

void logDialogue(Workspace& ws) {
  closeLog(ws);
  ws.logUnit = kLogFileUnit;
  std::string typed;
  for (;;) {
    say(ws, "(/,A11,'INPUT FILENAME FOR LOG FILE: ',$)", {kTag});
    typed = askLine(ws);
    const std::string name = openingName(typed);
    if (!namesPlainFile(name)) continue;
    ws.logFile.clear();
    ws.logFile.open(name, std::ios::out | std::ios::trunc | std::ios::binary);
    if (ws.logFile.is_open()) break;
  }
  ws.logFileName = shownName(typed);
  say(ws, "(/,10X,'SUCCESSFULLY OPENED LOG FILE ',A30)", {ws.logFileName});
  ws.logOpen = 1;
}

}  // namespace talvor
