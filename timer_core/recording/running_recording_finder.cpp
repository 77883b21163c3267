/*
 * Matches reservations to recordings already under way. The constructor takes one snapshot of the
 * viewers outside `owned` whose plug-in event could be read. Each Find probes the reservation's
 * recording file names for a writer and hands out a matching viewer. A viewer is handed out at
 * most once per finder, so several Find calls on one finder share that snapshot.
 */
#include "timer_core/recording/running_recording_finder.h"

#include <algorithm>

#include "shared/shared_memory_readers.h"
#include "timer_core/recording/friio_view_processes.h"
#include "timer_core/recording/record_request.h"
#include "timer_core/recording/recording_file_check.h"

namespace timer_core {

RunningRecordingFinder::RunningRecordingFinder(TimerSettings settings,
                                               const std::vector<platform::DWORD>& owned)
    : settings_(std::move(settings)) {
    std::vector<platform::DWORD> pids;
    ListFriioViewPids(&pids);
    for (const platform::DWORD pid : pids) {
        shared::PluginEventInfo event;
        if (std::ranges::find(owned, pid) != owned.end() || !shared::ReadPluginEvent(pid, &event))
            continue;
        viewers_.push_back({pid, event.channel, event.serviceId});
    }
}

std::optional<RunningRecording> RunningRecordingFinder::Find(const ReserveEntry& entry) {
    // Under its own title a recording carries no device; a device index is one of the tuners.
    const bool byTitle = settings_.NameManual == 1;
    // Even when both tuner counts are zero, one device index is still tried.
    const int devices = byTitle ? 1 : std::max(1, settings_.tunerCount1 + settings_.tunerCount2);
    for (int device = 0; device < devices; ++device) {
        RecordingFileCheck file;
        // Only HeldForWriting is asked, so the allowance plays no part. A followed reservation
        // with no recording folder gets no path and is never found.
        file.Begin(RequestedRecordingName(entry, settings_, device), entry.follow != 0, 0);
        if (!file.HeldForWriting()) continue;
        return RunningRecording{TakeViewerOf(entry), byTitle ? RecThreadSlot::kNoDevice : device};
    }
    return std::nullopt;
}

platform::DWORD RunningRecordingFinder::TakeViewerOf(const ReserveEntry& entry) {
    for (Viewer& viewer : viewers_) {
        // The first free viewer on the same channel and service wins; 0 comes back when none
        // matches.
        if (viewer.taken || viewer.channel != static_cast<std::uint32_t>(entry.channelValue) ||
            viewer.serviceId != entry.serviceId) {
            continue;
        }
        viewer.taken = true;
        return viewer.pid;
    }
    return 0;
}

}  // namespace timer_core
