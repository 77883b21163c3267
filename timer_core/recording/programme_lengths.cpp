#include "timer_core/recording/programme_lengths.h"

namespace timer_core {
namespace {

constexpr std::int32_t kMostMinutes = 100 * 60;

bool IsProgrammeLength(std::int32_t minutes, std::int32_t seconds) {
    return minutes >= 0 && minutes < kMostMinutes && seconds >= 0 && seconds < 60 &&
           (minutes != 0 || seconds != 0);
}

}  // namespace

bool HoldsProgrammeLengths(const shared::PluginEventInfo& event) {
    return IsProgrammeLength(event.durationMinutes, event.durationSeconds) &&
           IsProgrammeLength(event.nextDurationMinutes, event.nextDurationSeconds);
}

}  // namespace timer_core
