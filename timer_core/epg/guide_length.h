// A programme's length as a search hit, and the reservation made from it, take it from the guide.
#pragma once

#include <cstdint>

#include "broadcast/epg_store.h"

namespace timer_core {

// The event's duration in seconds. Where the tables leave it undefined (a live programme whose
// end is not decided; 255:255:255 as read, 15555 minutes), the time until the next programme of
// its service in the guide starts, or an hour when the guide knows none within a day: a length
// the user sees and can change, which follow mode then lets the broadcast's real end decide.
std::uint32_t GuideLengthSeconds(const broadcast::EpgStore& store,
                                 const broadcast::EpgEventRecord& event);

}  // namespace timer_core
