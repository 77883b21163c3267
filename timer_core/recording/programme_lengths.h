// Whether the plug-in's programme record can be believed about lengths: a duration the tables
// leave undefined (all bits set) reads as 15555 minutes and 255 seconds, which no programme has.
// A record holding such a length tells the record thread nothing; it waits for the next one.
#pragma once

#include "shared/shared_memory_layouts.h"

namespace timer_core {

// The present and the following programme's durations are both lengths a programme can have:
// more than nothing, seconds below 60, and below the 100 hours the tables can tell.
bool HoldsProgrammeLengths(const shared::PluginEventInfo& event);

}  // namespace timer_core
