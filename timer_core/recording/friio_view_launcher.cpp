/*
 * Starts viewer processes with the timer's command lines and keeps the viewer's two
 * window-position registry values as raw bytes. Each public start builds a command-line tail and
 * hands it to Start. Start lists the running viewers, creates the process in the program's folder
 * and, when a pid is wanted, pauses and then picks the viewer that runs now. LoadWindowPos and
 * SaveWindowPos share the two byte strings: a load before the viewers run lets a save after them
 * write the positions back.
 */
#include "timer_core/recording/friio_view_launcher.h"

#include <algorithm>

#include "platform/debug_output.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "timer_core/recording/friio_view_processes.h"
#include "timer_core/recording/stoppable_sleep.h"

namespace timer_core {
namespace {

constexpr std::wstring_view kFriioKey = L"Software\\Friio";
constexpr std::wstring_view kVideoWindowPos = L"VideoWindowPos";
constexpr std::wstring_view kControlWindowPos = L"ControlWindowPos";
// Time for a viewer that hands over to a second process to have done so.
constexpr platform::DWORD kStartSettleMs = 500;

std::wstring Number(long long value) {
    return std::to_wstring(value);
}

// A missing value yields an empty string, which SaveWindowPos treats as no position.
std::string ValueBytes(const platform::RegistryKey& key, std::wstring_view name) {
    const auto value = key.QueryValue(name);
    return value ? value->data : std::string();
}

// The created process when it is still a viewer, else the first viewer that was not running
// before the start; 0 when there is none.
platform::DWORD FindStartedViewer(platform::DWORD created,
                                  const std::vector<platform::DWORD>& before) {
    // The created process wins when it is still a viewer. Otherwise the first pid in the new list
    // that was absent before is taken: with before {100}, after {100, 240} and created 230 gone,
    // the result is 240.
    if (IsFriioViewPid(created)) return created;
    std::vector<platform::DWORD> after;
    ListFriioViewPids(&after);
    for (const platform::DWORD candidate : after) {
        if (std::ranges::find(before, candidate) == before.end()) return candidate;
    }
    return 0;
}

}  // namespace

int FriioViewLauncher::StartForEpg(int device, platform::DWORD* pid) {
    // For example, device 1 gives the tail " -n -o 1".
    return Start(L" -n -o " + Number(device), pid);
}

int FriioViewLauncher::StartOnChannel(std::uint32_t channel, int device, platform::DWORD* pid) {
    return Start(L" -n -c " + Number(channel) + L" -o " + Number(device), pid);
}

int FriioViewLauncher::StartRecording(int dValue, int minutes, platform::DWORD* pid,
                                      std::uint32_t channel, const std::wstring& fileName,
                                      int device, int noErrLog) {
    // The file name is put between double quotes as given, so a name with spaces stays one
    // argument.
    std::wstring tail = L" -n -c " + Number(channel) + L" -r " + Number(minutes) + L" -x -f \"" +
                        fileName + L"\" -d " + Number(dValue);
    // Any noErrLog value other than 1, including 0, adds -e.
    if (noErrLog != 1) tail += L" -e";
    tail += L" -o " + Number(device);
    return Start(tail, pid);
}

int FriioViewLauncher::Start(const std::wstring& tail, platform::DWORD* pid) {
    // An empty path starts nothing and is the only case that returns 0.
    if (path_.empty()) return 0;
    LoadWindowPos();
    std::vector<platform::DWORD> before;
    // The snapshot must come before the process is created, or FindStartedViewer could not tell a
    // new viewer from an old one.
    ListFriioViewPids(&before);
    const std::wstring folder = platform::FolderOf(path_);
    LoadWindowPos();
    platform::DWORD created = 0;
    if (!platform::CreateBackgroundProcessW(path_, tail, folder, &created)) {
        // Nothing was started: another thread's viewer that appears meanwhile is not ours.
        platform::OutputDebugStringW(L"FriioView could not be started: " + path_ + tail);
        return 1;
    }
    // Without a pid there is no pause and no search.
    if (pid == nullptr) return 1;
    // A stop during the pause gives the created id at once, without searching for a handed-over
    // viewer.
    if (SleepUnlessStopped(kStartSettleMs, stop_ ? &*stop_ : nullptr)) {
        *pid = created;
        return 1;
    }
    // When no viewer is found, *pid keeps whatever the caller put there.
    if (const platform::DWORD found = FindStartedViewer(created, before); found != 0) *pid = found;
    return 1;
}

int FriioViewLauncher::LoadWindowPos() {
    // Both are cleared first, so a key that cannot be opened leaves neither stale position behind.
    videoWindowPos_.clear();
    controlWindowPos_.clear();
    const auto key = platform::RegistryKey::Open(kFriioKey);
    if (!key) return 0;
    videoWindowPos_ = ValueBytes(*key, kVideoWindowPos);
    controlWindowPos_ = ValueBytes(*key, kControlWindowPos);
    return 1;
}

int FriioViewLauncher::SaveWindowPos() {
    // Without a loaded video position nothing is written, so a failed load never writes empty
    // values.
    if (videoWindowPos_.empty()) return 0;
    auto key = platform::RegistryKey::Open(kFriioKey);
    if (!key) return 0;
    const bool video = key->SetBinary(kVideoWindowPos, videoWindowPos_);
    const bool control = key->SetBinary(kControlWindowPos, controlWindowPos_);
    // The result is 1 only when both writes succeed.
    return video && control ? 1 : 0;
}

}  // namespace timer_core
