/*
 * Finds the earliest start among a group's reservations that have not yet ended, under the data
 * lock, and moves it back by the time a viewer needs before it.
 */
#include "timer_core/recording/tuner_needed.h"

#include <algorithm>
#include <mutex>

#include "timer_core/recording/record_request.h"
#include "timer_core/scheduling/reserve_time.h"
#include "timer_core/scheduling/timer_manager.h"
#include "timer_core/scheduling/tuner_group.h"

namespace timer_core {

std::optional<std::uint64_t> FinalMinuteOfNextRecording(const TimerManager& manager, int group,
                                                        std::uint64_t now) {
    const std::lock_guard lock(manager.DataLock());
    std::optional<std::uint64_t> first;
    for (const ReserveEntry& entry : manager.Reservations().Entries()) {
        const std::uint64_t start = LocalFileTime(entry.start);
        if (start == 0 || TunerGroupOf(entry.channelValue) != group) continue;
        // Only reservations already ended are left out. One under way still counts, so the result
        // can lie in the past.
        if (ReserveEndFileTime(entry) <= now) continue;
        first = first ? std::min(*first, start) : start;
    }
    if (!first) return std::nullopt;
    const std::uint64_t ahead =
        static_cast<std::uint64_t>(std::max(manager.Settings().StartSeconds(), 0) +
                                   kStartLeadSeconds + 60) *
        platform::kFileTimePerSecond;
    // The result is clamped at 0, so a start earlier than `ahead` cannot wrap the unsigned value.
    return *first > ahead ? *first - ahead : 0;
}

}  // namespace timer_core
