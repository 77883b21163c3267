/*
 * Runs EPG acquisition on a thread by handing the shared acquisition routine a port bound to the
 * real viewer processes, the plug-in's shared memory and posts, the tick clock and the main
 * window. ViewerEpgPort turns each port call into a launcher, process-snapshot, plug-in or window
 * operation. Its launcher, pauses, window closing and termination all get the thread's stop event.
 * The thread procedure builds the port and passes it, with the delay, to RunEpgAcquisition.
 */
#include "timer_core/recording/epg_acquire_thread.h"

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/process.h"
#include "platform/process_snapshot.h"
#include "platform/window_messages.h"
#include "shared/plugin_posts.h"
#include "shared/shared_memory_readers.h"
#include "timer_core/recording/epg_acquisition.h"
#include "timer_core/recording/friio_view_launcher.h"
#include "timer_core/recording/friio_view_processes.h"
#include "timer_core/recording/friio_view_windows.h"
#include "timer_core/recording/main_window_messages.h"
#include "timer_core/recording/stoppable_sleep.h"
#include "timer_core/recording/tuner_needed.h"
#include "timer_core/scheduling/reserve_time.h"
#include "timer_core/scheduling/timer_manager.h"
#include "timer_core/scheduling/tuner_group.h"

namespace timer_core {
namespace {

class ViewerEpgPort : public EpgAcquisitionPort {
  public:
    // The launcher gets the viewer path from the settings as they are at construction, and the
    // stop event too.
    ViewerEpgPort(const std::shared_ptr<TimerManager>& manager, const platform::Event& stop)
        : manager_(manager), stop_(stop) {
        launcher_.SetPath(manager_->Settings().FriioViewPath);
        launcher_.SetStopEvent(stop_);
    }

    // Settings are copied at each call, so a changed tuner count shows in the next call.
    TunerCounts Tuners() override {
        const TimerSettings settings = manager_->Settings();
        return {settings.tunerCount1, settings.tunerCount2};
    }
    bool IsAnyViewerRunning() override {
        return IsFriioViewRunning(platform::TakeProcessSnapshot()) == 1;
    }
    platform::DWORD StartViewer(int device) override {
        platform::DWORD pid = 0;
        // Gives 0 whenever the launcher does not return 1, whatever pid it may have written.
        return launcher_.StartForEpg(device, &pid) == 1 ? pid : 0;
    }
    // Any check result other than 1 counts as ended.
    bool ViewerEnded(platform::DWORD pid) override { return IsFriioViewPid(pid) != 1; }
    bool ReadTunerKind(platform::DWORD pid, std::int32_t* kind) override {
        return shared::ReadPluginFriioId(pid, kind) == 1;
    }
    bool ReadStatus(platform::DWORD pid, std::int32_t* status) override {
        return shared::ReadPluginStatus(pid, status) == 1;
    }
    void PostCaptureStart(platform::DWORD pid) override { shared::PostPluginStartCapture(pid); }
    void PostViewerClose(platform::DWORD pid) override { shared::PostPluginCloseViewer(pid); }
    void CloseViewerWindow(platform::DWORD pid) override { CloseFriioViewWindow(pid, &stop_); }
    bool PluginShowsAWindow(platform::DWORD pid) override { return WindowOfPlugin(pid) != 0; }
    std::uint64_t NowMs() override { return platform::GetTickCount64(); }
    std::optional<std::int64_t> MsUntilTunersNeeded(bool terrestrial) override {
        const std::uint64_t now = LocalNowFileTime();
        const std::optional<std::uint64_t> needed = FinalMinuteOfNextRecording(
            *manager_, terrestrial ? kTerrestrialGroup : kSatelliteGroup, now);
        if (!needed) return std::nullopt;
        // Divides the file-time gap by the file-time units of one millisecond: a need 90 seconds
        // away gives 90000, one already passed a negative value.
        return (static_cast<std::int64_t>(*needed) - static_cast<std::int64_t>(now)) /
               static_cast<std::int64_t>(platform::kFileTimePerSecond / 1000);
    }
    void TerminateViewer(platform::DWORD pid) override {
        // A pid of 0 stands for no viewer and is passed over.
        if (pid != 0) timer_core::TerminateViewer(pid, &stop_);
    }
    void EndViewer(platform::DWORD pid) override {
        // Killed outright, with no window close and no stop wait, and only when the viewer check
        // returns nonzero for the pid.
        if (IsFriioViewPid(pid)) platform::TerminateProcess(pid, static_cast<platform::UINT>(-1));
    }
    void PostAcquired() override {
        platform::PostMessageW(manager_->MainWindow(), WM_EPG_ACQUIRED, 0, 0);
    }
    void Debug(const std::wstring& line) override { platform::OutputDebugStringW(line); }
    // True when the stop event was set during the pause.
    bool Pause(platform::DWORD ms) override { return SleepUnlessStopped(ms, &stop_); }
    bool Stopped() override {
        // A zero timeout polls the event without waiting.
        return platform::WaitForSingleObject(stop_, 0) == platform::WAIT_OBJECT_0;
    }
    void RememberWindowPositions() override { launcher_.LoadWindowPos(); }
    void RestoreWindowPositions() override { launcher_.SaveWindowPos(); }

  private:
    std::shared_ptr<TimerManager> manager_;
    platform::Event stop_;
    FriioViewLauncher launcher_;
};

}  // namespace

platform::DWORD EpgAcquireThreadProc(const std::shared_ptr<TimerManager>& manager,
                                     const platform::Event& stop, std::int32_t delayMs) {
    // Its moments matter (a viewer's status polled, a collection closed): its own work costs no
    // time of a simulated clock.
    const platform::WorkHold working;
    ViewerEpgPort port(manager, stop);
    // The acquisition's result becomes the thread's exit code.
    return RunEpgAcquisition(port, delayMs);
}

}  // namespace timer_core
