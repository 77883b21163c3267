/*
 * Turns a search hit into a reservation entry, either with a given channel value or with the value
 * found by service name in the channel table.
 */
#include "timer_core/epg/search_result_reservation.h"

#include "platform/code_page.h"

namespace timer_core {

ReserveEntry ReservationFromHit(const SearchResultEntry& hit, std::int32_t channelValue) {
    ReserveEntry made;
    made.title = hit.title;
    made.start = hit.start;
    // A hit of 29 minutes 30 seconds gives 30 minutes, so the reservation's fixed end never cuts
    // the programme short.
    made.durationMinutes = static_cast<std::uint32_t>(hit.duration + (hit.seconds > 0 ? 1 : 0));
    made.durationSeconds = 0;
    made.channelName = hit.serviceName;
    made.channelValue = channelValue;
    made.serviceId = hit.serviceId;
    made.eventId = hit.eventId;
    made.priority = static_cast<std::uint8_t>(hit.priority);
    made.follow = static_cast<std::uint8_t>(hit.follow);
    return made;
}

int MakeReservationFromHit(const shared::ChSetFile& channels, const SearchResultEntry& hit,
                           ReserveEntry* entry) {
    // The table's names are in code page 932, so the wide service name is converted before the
    // lookup.
    const auto channel = channels.entries().find(platform::WideToShiftJis(hit.serviceName));
    if (channel == channels.entries().end()) return 0;
    *entry = ReservationFromHit(hit, channel->second);
    return 1;
}

}  // namespace timer_core
