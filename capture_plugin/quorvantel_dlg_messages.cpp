// The window procedure: the timer's messages, the worker's messages and the settle timer. Every
// message then takes the base path, except the close command, which the window refuses.
#include "capture_plugin/capture_texts.h"
#include "capture_plugin/quorvantel_dlg.h"
#include "shared/window_message_ids.h"

namespace capture_plugin {

platform::LRESULT CQuorvantelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case platform::WM_TIMER:
            if (wParam == kSettleTimer) OnSettleTimer();
            break;
        case platform::WM_SYSCOMMAND:
            if (wParam == ui::SC_CLOSE) return 1;
            break;
        case shared::WM_CAPTURE_START:
            Start(true);
            break;
        case shared::WM_CAPTURE_CANCEL:
            Cancel();
            break;
        case shared::WM_VIEWER_CLOSE:
            OnViewerClose();
            break;
        case shared::WM_PLUGIN_TUNE:
            OnPluginTune(wParam, lParam);
            break;
        case shared::WM_PLUGIN_REC_START:
            OnPluginRecStart(wParam, lParam);
            break;
        case shared::WM_PLUGIN_REC_STOP:
            OnPluginRecStop();
            break;
        case shared::WM_PLUGIN_REC_LENGTH:
            OnPluginRecLength(wParam, lParam);
            break;
        case shared::WM_PLUGIN_WRITE_PROGRAM_TEXT:
            OnPluginWriteProgramText();
            break;
        case shared::WM_CAPTURE_REFRESH:
            OnProgramTextsChanged();
            break;
        case shared::WM_CAPTURE_DONE:
            OnCaptureEnded(kCollectionDoneText);
            break;
        case shared::WM_CAPTURE_FILE_ERROR:
            OnCaptureEnded(kFileErrorText);
            break;
        case shared::WM_CAPTURE_ARM:
            // WM_CAPTURE_ARM is posted by ContinueCollection after it clears capturing_, so the
            // worker stays idle until this timer fires and OnSettleTimer sets capturing_ again.
            SetTimer(kSettleTimer, kSettleMs);
            break;
        case shared::WM_CAPTURE_CANCELLED_REC:
            // All three endings share OnCaptureEnded and differ only in the status text they show.
            OnCaptureEnded(kCancelledByRecordingText);
            break;
        default:
            break;
    }
    return ui::Dialog::WindowProc(message, wParam, lParam);
}

void CQuorvantelDlg::OnCaptureEnded(std::wstring_view text) {
    {
        std::lock_guard lock(captureLock_);
        // The collection is ended under captureLock_; controls and text are updated only after the
        // lock is released.
        EndCollectionLocked();
    }
    EnableAfterCapture();
    statusText_ = text;
    UpdateData(false);
}

void CQuorvantelDlg::OnSettleTimer() {
    // Killing the timer on its first tick makes it one-shot, so each WM_CAPTURE_ARM resumes the
    // worker at most once.
    KillTimer(kSettleTimer);
    // A settle wait that outlived its collection (Cancel, or the end of the collection) starts
    // nothing.
    std::lock_guard lock(captureLock_);
    // A negative captureIndex_ means no collection is in progress, and any published status other
    // than kStatusCapturing means it has already ended.
    if (captureIndex_ < 0 || lastPublishedStatus_ != kStatusCapturing) return;
    channelChanged_ = 1;
    // This undoes the capturing_ = 0 set by ContinueCollection, and channelChanged_ tells the
    // worker the channel has moved on.
    capturing_ = 1;
}

}  // namespace capture_plugin
