// The command routines of talvor and the dialogues that several commands share.
#pragma once

#include "workspace.h"

namespace talvor {

// Command routines, one per command of the command table.
void helpCommand(Workspace& ws);
void readCommand(Workspace& ws);   // READ
void inputCommand(Workspace& ws);  // INPUT
void logCommand(Workspace& ws);    // LOG
void fitCommand(Workspace& ws);    // FIT
void pcalCommand(Workspace& ws);   // PCAL
void vcalCommand(Workspace& ws);   // VCAL
void pvcalCommand(Workspace& ws);  // PVCAL
void vdpCommand(Workspace& ws);    // VDP
void paramCommand(Workspace& ws);  // PARAM
void listCommand(Workspace& ws);   // LIST
void kcalCommand(Workspace& ws);   // KCAL
void fcalCommand(Workspace& ws);   // FCAL

// The parameter dialogue (INPUT), also run by FIT and the calculation commands.
void parameterDialogue(Workspace& ws);
// Prints the stored EoS when one is loaded, nothing otherwise.
void parameterDisplay(Workspace& ws);
// The LOG dialogue; returns only once a log file is open.
void logDialogue(Workspace& ws);

}  // namespace talvor
