/*
 * Finds the main window of one viewer process by its pid through window enumeration and acts on
 * it. Closing posts the stop-recording message, pauses, then posts WM_CLOSE. The tuner-kind query
 * sends its question and writes the reply into the same DWORD that carried the pid. WindowOfPlugin
 * reads the plug-in's window handle from shared memory, then looks for a visible window of the
 * same process owned by that handle.
 */
#include "timer_core/recording/friio_view_windows.h"

#include "platform/window_messages.h"
#include "shared/friio_view_window.h"
#include "shared/shared_memory_readers.h"
#include "shared/window_message_ids.h"
#include "timer_core/recording/stoppable_sleep.h"

namespace timer_core {
namespace {

// Time for the viewer to finish the recording before it is asked to close.
constexpr platform::DWORD kStopBeforeCloseMs = 1000;

}  // namespace

platform::BOOL CloseFriioViewWindowProc(platform::HWND hwnd, platform::LPARAM lParam) {
    const auto* request = reinterpret_cast<const FriioViewCloseRequest*>(lParam);
    // Returning TRUE keeps the enumeration going to the next window.
    if (!shared::IsFriioViewMainWindow(hwnd, request->processId)) return platform::TRUE;
    platform::PostMessageW(hwnd, shared::WM_HOST_REC_STOP, 0, 0);
    // A signalled stop shortens this pause, but WM_CLOSE is still posted afterwards.
    SleepUnlessStopped(kStopBeforeCloseMs, request->stop);
    platform::PostMessageW(hwnd, platform::WM_CLOSE, 0, 0);
    return platform::FALSE;
}

platform::BOOL QueryFriioViewWindowProc(platform::HWND hwnd, platform::LPARAM lParam) {
    auto* value = reinterpret_cast<platform::DWORD*>(lParam);
    // The DWORD holds the pid on the way in and the reply on the way out.
    if (!shared::IsFriioViewMainWindow(hwnd, *value)) return platform::TRUE;
    *value = static_cast<platform::DWORD>(
        platform::SendMessageW(hwnd, shared::WM_HOST_GET_TUNER_KIND, 0, 0));
    return platform::FALSE;
}

void CloseFriioViewWindow(platform::DWORD pid, const platform::Event* stop) {
    FriioViewCloseRequest request{pid, stop};
    platform::EnumWindows(&CloseFriioViewWindowProc, reinterpret_cast<platform::LPARAM>(&request));
}

platform::DWORD QueryFriioViewWindow(platform::DWORD pid) {
    // The value starts as the pid, so an unchanged value after the enumeration means no window
    // answered.
    platform::DWORD value = pid;
    platform::EnumWindows(&QueryFriioViewWindowProc, reinterpret_cast<platform::LPARAM>(&value));
    // A reply is 0, 1 or 2; a process id that came back unchanged means no window answered.
    return value == pid ? 0 : value;
}

platform::HWND WindowOfPlugin(platform::DWORD pid) {
    struct Search {
        platform::DWORD pid;
        platform::HWND plugin = 0;
        platform::HWND found = 0;
    } search{pid};
    // When the handle cannot be read or is null, there is nothing to match and no enumeration
    // runs.
    if (shared::ReadPluginPostHwnd(pid, &search.plugin) != 1 || search.plugin == 0) return 0;
    platform::EnumWindows(
        [](platform::HWND hwnd, platform::LPARAM lParam) -> platform::BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            platform::DWORD owner = 0;
            platform::GetWindowThreadProcessId(hwnd, &owner);
            // A window must belong to the same process, be owned by the plug-in's window and be
            // visible.
            if (owner != s->pid || platform::GetWindow(hwnd, platform::GW_OWNER) != s->plugin ||
                !platform::IsWindowVisible(hwnd)) {
                return platform::TRUE;
            }
            s->found = hwnd;
            // Returning FALSE stops the enumeration at the first match.
            return platform::FALSE;
        },
        reinterpret_cast<platform::LPARAM>(&search));
    return search.found;
}

}  // namespace timer_core
