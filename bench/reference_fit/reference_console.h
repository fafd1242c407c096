// The console's output statements as they were before the layout engine
// parsed each layout once: formatted by the layout engine's old path
// (../layout_reference), for the reference fit report.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include <layout/layout.h>

#include "workspace.h"

namespace talvor::reference {

void say(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values = {});
void say(Workspace& ws, std::string_view layout, std::span<const layout::Value> values);
void toLog(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values = {});
void toLog(Workspace& ws, std::string_view layout, std::span<const layout::Value> values);

}  // namespace talvor::reference
