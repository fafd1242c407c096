// The console's output statements through the layout engine's old path.
#include "reference_console.h"

#include "console.h"
#include "layout_reference/layout_reference.h"

namespace talvor::reference {

void say(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values) {
  // The explicit span selects the other overload; passing values itself would call this one again
  // without end.
  reference::say(ws, layout, std::span<const layout::Value>(values.begin(), values.size()));
}

void say(Workspace& ws, std::string_view layout, std::span<const layout::Value> values) {
  // ws.console must already point to a live stream.
  layout_reference::write(*ws.console, layout, values);
}

void toLog(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values) {
  // Qualifying the name keeps argument-dependent lookup from also searching talvor, Workspace's
  // namespace.
  reference::toLog(ws, layout, std::span<const layout::Value>(values.begin(), values.size()));
}

void toLog(Workspace& ws, std::string_view layout, std::span<const layout::Value> values) {
  // The log stream is obtained afresh on each call, not kept here.
  layout_reference::write(talvor::logStream(ws), layout, values);
}

}  // namespace talvor::reference
