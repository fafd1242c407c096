// The answer to a value question that says "(<cr> TO EXIT)": a number read
// by (F10.0), with an empty answer told apart from a typed 0.
#pragma once

#include <initializer_list>
#include <string_view>

#include <layout/layout.h>

#include "workspace.h"

namespace talvor {

struct ValueAnswer {
  int status = 0;      // status of the (F10.0) read: > 0 when the field cannot be read
  bool blank = false;  // the typed line holds nothing but blanks
  double value = 0.0;  // the number read (0 for a blank line)
};

// Writes a question and reads its value answer, asking again while the
// number cannot be read. At the end of the input it ends the session and
// does not return.
ValueAnswer askValueQuestion(Workspace& ws, std::string_view question,
                             std::initializer_list<layout::Value> values);

// KCAL's and FCAL's pressure question, with the question's tag, and the
// volume of the EoS at the typed pressure. False for an empty answer, and
// for a pressure that no volume has, which it says.
bool askPressureWithVolume(Workspace& ws, const char* tag, double& pressure, double& volume);

}  // namespace talvor
