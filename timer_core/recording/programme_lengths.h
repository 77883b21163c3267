// What the plug-in's programme record tells of lengths and starts. A time the broadcast leaves
// undecided goes out as unknown (shared::kUnknownLength, a start of no valid date); a duration
// the tables leave undefined (all bits set) read as 15555 minutes and 255 seconds by a plug-in
// that passed it on raw. Neither is ever taken as a length or a start: the record thread goes by
// what the record does tell.
#pragma once

#include <cstdint>
#include <optional>

#include "shared/shared_memory_layouts.h"

namespace timer_core {

// The present and the following programme's lengths in seconds, when the record tells one a
// programme can have: more than nothing, seconds below 60, and below the 100 hours the tables
// can tell.
std::optional<std::int64_t> PresentSeconds(const shared::PluginEventInfo& event);
std::optional<std::int64_t> FollowingSeconds(const shared::PluginEventInfo& event);

// The record tells the following programme's start (a valid date and time).
bool TellsFollowingStart(const shared::PluginEventInfo& event);

// The record tells a following programme at all: not one left unknown (event_id 0, neither a
// start nor a length), as when nothing is known to follow the programme on air.
bool TellsFollowing(const shared::PluginEventInfo& event);

}  // namespace timer_core
