// When the record threads next need the tuners of a group: the moment the final minute before
// the group's next recording begins. From then on the record thread closes every viewer of the
// kind that no slot owns (and, a minute before, every BS/CS viewer), so a viewer another part of
// the timer keeps open (the EPG acquisition's) must be gone by then.
#pragma once

#include <cstdint>
#include <optional>

namespace timer_core {

class TimerManager;

// The FILETIME at which the final minute of the earliest reservation of tuner group `group` (1 or
// 2) that has not ended by `now` begins: its start less StartSec, the lead a viewer takes and the
// minute. In the past when that reservation is due or records already; nullopt when the group
// has none. Takes the data lock.
std::optional<std::uint64_t> FinalMinuteOfNextRecording(const TimerManager& manager, int group,
                                                        std::uint64_t now);

}  // namespace timer_core
