// What talvor --help, talvor fit --help and talvor eval --help print, and
// the version line.
#pragma once

#include <string_view>

namespace talvor::batch {

extern const std::string_view kMainUsage;
extern const std::string_view kFitUsage;
extern const std::string_view kEvalUsage;

// "talvor 5.0" and a line end.
std::string_view versionLine();

}  // namespace talvor::batch
