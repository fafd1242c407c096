// The weighting question of FIT: heading by the sigma columns, the menu of
// all four schemes, and a free-form integer answer.
#include "weighting_choice.h"

#include "console.h"

namespace talvor {
namespace {

const char* heading(char sigmaKind) {
  if (sigmaKind == 'B') return "(/,' CHOOSE WEIGHTING SCHEME FROM OPTIONS 1-4:')";
  if (sigmaKind == 'P') return "(/,' CHOOSE WEIGHTING SCHEME FROM OPTIONS 1 OR 2:')";
  return "(/,' CHOOSE WEIGHTING SCHEME FROM OPTIONS 1 OR 3:')";
}

// Schemes: 1 unit weights, 2 from sigma(P), 3 from sigma(V), 4 from both.
bool allowed(char sigmaKind, int scheme) {
  if (sigmaKind == 'B') return scheme >= 1 && scheme <= 4;
  if (sigmaKind == 'P') return scheme == 1 || scheme == 2;
  return scheme == 1 || scheme == 3;
}

}  // namespace

void weightingChoice(Workspace& ws) {
  if (ws.sigmaKind == 'N') {
    ws.weightScheme = 1;
    return;
  }
  for (;;) {
    say(ws, heading(ws.sigmaKind));
    say(ws,
        "(10X,'1 = UNIT WEIGHTS',/,10X,'2 = WEIGHTS FROM SIG(P)',/,10X,'3 = WEIGHTS FROM SIG(V)',/,"
        "10X,'4 = WEIGHTS FROM SIG(P) & ','SIG(V)',/,'                                SELECT OPTION: ',$)");
    // A slash keeps the scheme as it was, which must then be allowed too.
    int scheme = ws.weightScheme;
    if (askFreeInteger(ws, scheme) != 0) continue;
    ws.weightScheme = scheme;
    if (allowed(ws.sigmaKind, scheme)) return;
  }
}

}  // namespace talvor
