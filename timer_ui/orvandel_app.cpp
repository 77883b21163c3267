/*
 * Starts the timer in a fixed order. It stops when no runtime folder is usable and adds a
 * reservation from an iEPG file named on the command line. It then either wakes an instance that
 * is already running or shows the first-start notice and settings before running the main dialog.
 * InitInstance returns FALSE on every path, so the application ends when the modal dialog closes
 * or when a step stops the start.
 */
#include "timer_ui/orvandel_app.h"

#include <algorithm>

#include "platform/file_handle.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/runtime_folder.h"
#include "platform/window_messages.h"
#include "shared/epg_data_folder.h"
#include "shared/shared_memory_readers.h"
#include "timer_core/epg/ch_set2_list.h"
#include "timer_core/epg/iepg_reader.h"
#include "timer_core/recording/main_window_messages.h"
#include "timer_ui/iepg_reservation.h"
#include "timer_ui/main_window_texts.h"
#include "timer_ui/orvandel_dlg.h"
#include "timer_ui/setting_dlg.h"
#include "timer_ui/start_up_message.h"
#include "ui/message_box.h"

namespace timer_ui {
namespace {

constexpr std::string_view kInstanceMutexName = "Global\\Orvandel";

}  // namespace

COrvandelApp::COrvandelApp(std::wstring commandTail, std::wstring iniPath)
    : commandTail_(std::move(commandTail)), iniPath_(std::move(iniPath)) {}

// Removes every double quote, not just enclosing ones: a tail of "C:\tv\a b.tvpid" gives C:\tv\a
// b.tvpid, and an empty tail gives an empty path, which adds nothing.
std::wstring COrvandelApp::IepgPathOf(std::wstring_view commandTail) {
    std::wstring path(commandTail);
    std::erase(path, L'"');
    return path;
}

// Each failure shows its own message and adds nothing; the channel is looked up in ChSet2.txt in
// the timer data folder under the user's documents.
void COrvandelApp::AddCommandLineReservation(const std::wstring& iepgPath) {
    timer_core::IepgRecord record;
    if (!timer_core::ReadIepgFile(&record, iepgPath)) {
        ShowStartUpMessage(texts::kIepgReadFailed);
        return;
    }
    const std::wstring documents = platform::GetDocumentsFolder();
    timer_core::ChSet2List channels;
    if (!channels.Load(platform::JoinPath(shared::TimerDataFolder(documents), L"ChSet2.txt"))) {
        ShowStartUpMessage(texts::kChannelSettingsReadFailed);
        return;
    }
    int channel = 0;
    if (!FindIepgChannel(channels, record, &channel)) {
        ShowStartUpMessage(texts::kPhysicalChannelNotFound);
        return;
    }
    COrvandelDlg::AddIepgReservation(documents, channel, record);
}

// A non-empty folder from UsableRuntimeFolder means usable; otherwise the refusal lines for each
// folder follow the fixed text.
bool COrvandelApp::RuntimeFolderUsable() {
    std::wstring refusal;
    if (!platform::UsableRuntimeFolder(&refusal).empty()) return true;
    ui::MessageBoxWithoutWindowServices(std::wstring(texts::kRuntimeFolderRefused) + refusal,
                                        L"Orvandel");
    return false;
}

// True when another instance created the mutex first. Its window, read from shared memory, is
// shown, brought forward and told to reload its reservations; without a window the start still
// ends. instanceMutex_ keeps the mutex for the application's life.
bool COrvandelApp::HandOverToRunningInstance() {
    bool existed = false;
    instanceMutex_ = platform::NamedMutex::Create(kInstanceMutexName, true, &existed);
    if (!existed) return false;
    platform::HWND running = 0;
    if (shared::ReadPostTimerHwnd(&running) && running != 0) {
        platform::ShowWindow(running, platform::SW_SHOW);
        platform::SetForegroundWindow(running);
        platform::PostMessageW(running, timer_core::WM_RELOAD_RESERVATIONS, 0, 0);
    }
    return true;
}

// The notice and the settings dialog appear only when the settings file cannot be opened for
// reading.
void COrvandelApp::FirstStartNotice() {
    if (platform::CreateFileW(iniPath_, platform::GENERIC_READ,
                              platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE,
                              platform::OPEN_EXISTING)
            .IsValid()) {
        return;
    }
    ShowStartUpMessage(texts::kFirstStartNotice);
    // Whatever the user does there, the start goes on.
    CSettingDlg settings(iniPath_);
    settings.DoModal();
}

ui::BOOL COrvandelApp::InitInstance() {
    if (!RuntimeFolderUsable()) return ui::FALSE;
    const std::wstring iepgPath = IepgPathOf(commandTail_);
    // Runs before the hand-over, so a running instance is told to reload only after the
    // reservation was added.
    if (!iepgPath.empty()) AddCommandLineReservation(iepgPath);
    if (HandOverToRunningInstance()) return ui::FALSE;
    FirstStartNotice();
    COrvandelDlg dialog(iniPath_);
    dialog.DoModal();
    dialog.FreeOwnedItems();
    return ui::FALSE;
}

}  // namespace timer_ui
