// A reservation made from a hit of the EPG search: the condition editor's reserve button and the
// main window's automatic reservations turn hits into reservations the same way, the channel
// value coming from ChSet.txt by the hit's service name.
#pragma once

#include <cstdint>

#include "shared/ch_set_file.h"
#include "timer_core/epg/epg_search.h"
#include "timer_core/reservations/reserve_entry.h"

namespace timer_core {

// The reservation of the hit on that channel value (from the defaults of a ReserveEntry: ID 0, no
// result text): the hit's title, service name, start, service_id, event_id, priority and follow
// flag, and a length of whole minutes that covers the whole programme (a part minute, the
// seconds of its length, counts whole: a fixed-time recording ends with the reservation).
ReserveEntry ReservationFromHit(const SearchResultEntry& hit, std::int32_t channelValue);

// ReservationFromHit with the channel value that the table holds for the service name (in code
// page 932). 0 when the table has no line of that name; the entry is then left as it was.
int MakeReservationFromHit(const shared::ChSetFile& channels, const SearchResultEntry& hit,
                           ReserveEntry* entry);

}  // namespace timer_core
