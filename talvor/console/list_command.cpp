// LIST: the loaded data, twenty rows to a page, with the pressures of the
// stored EoS when one is loaded.
#include <algorithm>

#include "commands.h"
#include "console.h"

namespace talvor {
namespace {

constexpr int kRowsPerPage = 20;

// READ stores the data kind in eos.linear even when no EoS is loaded, so the heading can tell cell
// edges from volumes without one.
void sayPageHeading(Workspace& ws, int page) {
  if (ws.eos.linear == 1) {
    say(ws, "(/,'PAGE ',I2,/,'    PRESSURE   CELL-EDGE    SIGMA(P)    SIGMA(A)       PCALC','     DELTA-P')",
        {page});
  } else {
    say(ws, "(/,'PAGE ',I2,/,'    PRESSURE     VOLUME     SIGMA(P)    SIGMA(V)       PCALC','     DELTA-P')",
        {page});
  }
}

void sayRow(Workspace& ws, const double* row) {
  if (ws.eosLoaded != 1) {
    say(ws, "(4F12.5)", {row[0], row[1], row[2], row[3]});
    return;
  }
  // For linear data the raw row keeps the edge as read, while pressureAtVolume works on its cube:
  // an edge of 5 goes in as 125. The printed column still shows the edge.
  double v = row[1];
  if (ws.eos.linear == 1) v = v * (v * v);
  const double pc = eoscore::pressureAtVolume(ws.eos, v);
  say(ws, "(6F12.5)", {row[0], row[1], row[2], row[3], pc, row[0] - pc});
}

}  // namespace

void listCommand(Workspace& ws) {
  if (ws.dataLoaded != 1) {
    say(ws, "(/,11X,'THERE ARE NO DATA LOADED - USE \"READ\"')");
    return;
  }
  say(ws, "(/,11X,'THE ',I3,' LOADED DATA ARE AS FOLLOWS:')", {ws.count});
  // Rounds up so that a part-filled page counts: 41 rows give (41 + 19) / 20 = 3 pages, and 40
  // give 2. The last page then stops at ws.count, here after the single row j = 40.
  const int pages = (ws.count + kRowsPerPage - 1) / kRowsPerPage;
  for (int page = 1; page <= pages; ++page) {
    sayPageHeading(ws, page);
    const int last = std::min(page * kRowsPerPage, ws.count);
    for (int j = (page - 1) * kRowsPerPage; j < last; ++j) sayRow(ws, ws.raw[j]);
    // Leaves before the prompt, so the last page returns without waiting for a key.
    if (page == pages) break;
    say(ws, "(50X,'INPUT <cr> TO CONTINUE',$)");
    std::string answer = " ";
    ask(ws, "(A1)", {answer});
  }
}

}  // namespace talvor
