// Start-up, the banner and the command loop of talvor.
#include "command_loop.h"

#include <array>
#include <string_view>

#include "commands.h"
#include "console.h"

namespace talvor {
namespace {

constexpr std::string_view kPromptTag = "TALVOR5.0> ";
constexpr std::string_view kReleaseDate = "09-JAN-2001";
constexpr double kVersionNumber = 5.0;

constexpr std::array<std::string_view, 19> kCommandTable = {
    "HELP  ", "EXIT  ", "READ  ", "INPUT ", "LOG   ", "FIT   ", "PCAL  ",
    "VCAL  ", "PVCAL ", "FFCAL ", "FFCON ", "CONF  ", "ESD   ", "ERROR ",
    "VDP   ", "PARAM ", "LIST  ", "KCAL  ", "FCAL  "};

void printBanner(Workspace& ws) {
  say(ws,
      "(/,78('*'),/,3('*',76X,'*',/),'*',29X,'TALVOR V',F3.1,35X,' *',/,'*',76X,'*',/,"
      "'*',25X,'LAST UPDATE  ',A11,27X,'*',/,3('*',76X,'*',/),78('*'),/,/)",
      {kVersionNumber, kReleaseDate});
}

// Character codes above 96 are lowered by 32, which turns a-z into A-Z.
void upperCase(std::string& buffer) {
  for (char& c : buffer) {
    if (static_cast<unsigned char>(c) > 96) c = static_cast<char>(static_cast<unsigned char>(c) - 32);
  }
}

void runCommand(Workspace& ws, int number) {
  switch (number) {
    case 1: helpCommand(ws); break;
    case 2: exitProgram(ws);
    case 3: readCommand(ws); break;
    case 4: inputCommand(ws); break;
    case 5: logCommand(ws); break;
    case 6: fitCommand(ws); break;
    case 7: pcalCommand(ws); break;
    case 8: vcalCommand(ws); break;
    case 9: pvcalCommand(ws); break;
    case 10: layout::writeFree(*ws.console, "CALL FFCALC_DATA"); break;
    case 11: layout::writeFree(*ws.console, "CALL FFCONV"); break;
    case 12: layout::writeFree(*ws.console, "CALL CONLEV"); break;
    case 13: layout::writeFree(*ws.console, "CALL ESDTRANS"); break;
    case 14: layout::writeFree(*ws.console, "CALL KERROR"); break;
    case 15: vdpCommand(ws); break;
    case 16: paramCommand(ws); break;
    case 17: listCommand(ws); break;
    case 18: kcalCommand(ws); break;
    case 19: fcalCommand(ws); break;
    default: break;
  }
}

}  // namespace

int commandNumber(const std::string& buffer) {
  for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
    if (buffer == kCommandTable[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

void helpCommand(Workspace& ws) {
  std::array<layout::Value, kCommandTable.size()> names{
      kCommandTable[0],  kCommandTable[1],  kCommandTable[2],  kCommandTable[3],
      kCommandTable[4],  kCommandTable[5],  kCommandTable[6],  kCommandTable[7],
      kCommandTable[8],  kCommandTable[9],  kCommandTable[10], kCommandTable[11],
      kCommandTable[12], kCommandTable[13], kCommandTable[14], kCommandTable[15],
      kCommandTable[16], kCommandTable[17], kCommandTable[18]};
  layout::write(*ws.console, "(' The Following commands are available:',/,1(7X,5(3X,A6)))", names);
}

void runProgram(Workspace& ws) {
  printBanner(ws);
  std::string buffer(6, ' ');
  for (;;) {
    say(ws, "(/,A11,$)", {kPromptTag});
    if (ask(ws, "(A6)", {buffer}) != 0) continue;
    upperCase(buffer);
    const int number = commandNumber(buffer);
    if (number == 0) {
      say(ws, "(10X,' ***Unrecognised command',/,10X,' ***Type HELP for a list of commands',/)");
      continue;
    }
    runCommand(ws, number);
  }
}

}  // namespace talvor
