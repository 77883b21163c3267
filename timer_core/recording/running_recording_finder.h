// The recordings that viewers still make for reservations no slot holds. A timer closed or killed
// while it recorded leaves its viewer recording; started again, it must not take that reservation
// for one whose start it missed, nor the viewer for one that no slot owns.
#pragma once

#include <optional>
#include <vector>

#include "platform/win_types.h"
#include "timer_core/reservations/reserve_entry.h"
#include "timer_core/scheduling/rec_thread_slot.h"
#include "timer_core/scheduling/timer_settings.h"

namespace timer_core {

class RunningRecordingFinder {
  public:
    // Looks once at the viewers that run now, but for `owned` (those the slots record with), and
    // at the service each one's plug-in tells.
    RunningRecordingFinder(TimerSettings settings, const std::vector<platform::DWORD>& owned);

    // The recording of the reservation when its file, under the name it takes on one of the
    // tuner devices, is held open for writing: the device of that name, and the first viewer not
    // yet given to another recording whose plug-in tells the reservation's service (none when no
    // viewer tells it).
    std::optional<RunningRecording> Find(const ReserveEntry& entry);

  private:
    struct Viewer {
        platform::DWORD pid = 0;
        std::uint32_t channel = 0;
        std::uint16_t serviceId = 0;
        bool taken = false;
    };

    platform::DWORD TakeViewerOf(const ReserveEntry& entry);

    TimerSettings settings_;
    std::vector<Viewer> viewers_;
};

}  // namespace timer_core
