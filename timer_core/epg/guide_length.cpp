/*
 * Gives a programme's length in seconds: the guide's own hours, minutes and seconds when all are
 * in range, otherwise the gap from the event's start to the earliest later start among its
 * service's schedule events. It falls back to an hour when the start is no valid time, the service
 * has no schedule, or no later start lies within a day.
 */
#include "timer_core/epg/guide_length.h"

#include <optional>

namespace timer_core {
namespace {

constexpr std::uint64_t kUntilNextAtMost = 24 * 3600;
constexpr std::uint32_t kWithoutNext = 3600;

// Any field out of range marks the whole duration undefined, so the 255:255:255 of a live
// programme is caught by each test.
bool Undefined(const broadcast::EpgEventRecord& event) {
    return event.durationHours > 99 || event.durationMinutes > 59 || event.durationSeconds > 59;
}

// Whole seconds on the file-time scale; nullopt when the start is no valid date and time.
std::optional<std::uint64_t> StartSeconds(const broadcast::EpgEventRecord& event) {
    const platform::SYSTEMTIME start = broadcast::EventStart(event);
    platform::FILETIME time;
    if (!platform::SystemTimeToFileTime(&start, &time)) return std::nullopt;
    return platform::FileTimeToU64(time) / platform::kFileTimePerSecond;
}

}  // namespace

std::uint32_t GuideLengthSeconds(const broadcast::EpgStore& store,
                                 const broadcast::EpgEventRecord& event) {
    if (!Undefined(event)) {
        return event.durationHours * 3600u + event.durationMinutes * 60u + event.durationSeconds;
    }
    const auto start = StartSeconds(event);
    const auto schedule =
        store.schedules.find(broadcast::ServiceKey(event.transportStreamId, event.serviceId));
    if (!start || schedule == store.schedules.end() || !schedule->second) return kWithoutNext;
    std::uint64_t next = 0;
    for (const auto& [eventId, other] : schedule->second->events) {
        const auto otherStart = StartSeconds(*other);
        if (otherStart && *otherStart > *start && (next == 0 || *otherStart < next))
            next = *otherStart;
    }
    // A start at 20:00 with the next at 21:30 gives 5400; next stays 0 when no later start exists.
    if (next == 0 || next - *start > kUntilNextAtMost) return kWithoutNext;
    return static_cast<std::uint32_t>(next - *start);
}

}  // namespace timer_core
