/*
 * Turns the plug-in's programme record into lengths in seconds and tells whether it names a
 * following programme. Both length readers go through one range check, so a zero length, or a
 * minute or second count out of range, comes back as nullopt rather than a length.
 */
#include "timer_core/recording/programme_lengths.h"

#include "timer_core/scheduling/reserve_time.h"

namespace timer_core {
namespace {

constexpr std::int32_t kMostMinutes = 100 * 60;

std::optional<std::int64_t> ProgrammeSeconds(std::int32_t minutes, std::int32_t seconds) {
    if (minutes < 0 || minutes >= kMostMinutes || seconds < 0 || seconds >= 60 ||
        (minutes == 0 && seconds == 0)) {
        return std::nullopt;
    }
    // Minutes are widened before multiplying; the largest accepted length, 5999 minutes 59
    // seconds, gives 359999.
    return std::int64_t{minutes} * 60 + seconds;
}

}  // namespace

std::optional<std::int64_t> PresentSeconds(const shared::PluginEventInfo& event) {
    return ProgrammeSeconds(event.durationMinutes, event.durationSeconds);
}

std::optional<std::int64_t> FollowingSeconds(const shared::PluginEventInfo& event) {
    return ProgrammeSeconds(event.nextDurationMinutes, event.nextDurationSeconds);
}

bool TellsFollowingStart(const shared::PluginEventInfo& event) {
    return LocalFileTime(event.nextStart) != 0;
}

bool TellsFollowing(const shared::PluginEventInfo& event) {
    return event.nextEventId != 0 || TellsFollowingStart(event) || FollowingSeconds(event);
}

}  // namespace timer_core
