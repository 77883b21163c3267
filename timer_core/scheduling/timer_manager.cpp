/*
 * Implements the TimerManager operations that build and tear down its State, load and save the
 * reservation file, and release record-thread slots, over a State that the record threads share. A
 * manager built from an ini path owns the state: it installs the record procedure and, when
 * destroyed, stops every slot, the EPG thread and the wake-up timer, while a manager built on an
 * existing State does nothing when destroyed. Slots are released under the data lock by
 * ReleaseSlot, which erases them, signals their stop event and clears their reservation claims.
 * The callers then wait for them with StopReleased only after dropping the lock.
 */
#include "timer_core/scheduling/timer_manager.h"

#include <cwchar>
#include <mutex>
#include <utility>

#include "platform/debug_output.h"
#include "timer_core/recording/record_thread.h"
#include "timer_core/recording/running_recording_finder.h"
#include "timer_core/scheduling/reserve_time.h"
#include "timer_core/scheduling/timer_ini_path.h"
#include "timer_core/scheduling/timer_manager_state.h"
#include "timer_core/scheduling/tuner_group.h"

namespace timer_core {
namespace {

// "%04d/%02d/%02d %02d:%02d %s" of a reservation's start and title.
std::wstring StartAndTitle(const ReserveEntry& entry) {
    // Room for the 17 characters of the date and time, the trailing blank and the terminator; the
    // title is appended as a std::wstring, so its length is not bounded by this buffer.
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d/%02d/%02d %02d:%02d ", entry.start.wYear, entry.start.wMonth,
                  entry.start.wDay, entry.start.wHour, entry.start.wMinute);
    return text + entry.title;
}

}  // namespace

TimerManager::TimerManager() : TimerManager(TimerIniPathBesideExecutable()) {}

TimerManager::TimerManager(std::wstring iniPath)
    : state_(std::make_shared<State>(std::move(iniPath))), owning_(true) {
    // Only the owning constructor installs the record thread; managers that share the state keep
    // whatever procedure the owner set.
    state_->recordProcedure = RecordThreadProc;
}

TimerManager::TimerManager(std::shared_ptr<State> state)
    : state_(std::move(state)), owning_(false) {}

TimerManager::~TimerManager() {
    // Non-owning managers (slot owners, the EPG thread's copy) must not stop threads, since a
    // thread may be destroying its own copy.
    if (!owning_) return;
    {
        const std::lock_guard lock(state_->dataLock);
        // Cleared first, under the lock, so the EPG bookkeeping is empty before any thread is
        // waited for.
        state_->epgTimes.clear();
    }
    StopAllRecordThreads();
    if (state_->epgThread) {
        // Waits at most kStopWaitMs after signalling the shared EPG stop event.
        state_->epgThread->Stop(state_->epgStopEvent, kStopWaitMs);
        state_->epgThread.reset();
    }
    state_->wakeTimer.Stop();
    // The store and the rest of the state go with the last holder: this manager, or a record
    // thread that overran its stop.
}

void TimerManager::SetRecordProcedure(RecordProcedure procedure) {
    const std::lock_guard lock(state_->dataLock);
    state_->recordProcedure = std::move(procedure);
}

void TimerManager::SetEpgProcedure(EpgProcedure procedure) {
    state_->epgProcedure = std::move(procedure);
}

const std::wstring& TimerManager::IniPath() const {
    return state_->iniPath;
}

int TimerManager::LoadSettings() {
    TimerSettings settings = ReadTimerSettings(state_->iniPath);
    const std::lock_guard lock(state_->dataLock);
    state_->settings = std::move(settings);
    return 1;
}

TimerSettings TimerManager::Settings() const {
    const std::lock_guard lock(state_->dataLock);
    return state_->settings;
}

platform::HWND TimerManager::MainWindow() const {
    const std::lock_guard lock(state_->dataLock);
    return state_->mainWindow;
}

void TimerManager::SetMainWindow(platform::HWND window) {
    const std::lock_guard lock(state_->dataLock);
    state_->mainWindow = window;
}

int TimerManager::LoadReserveFile(std::wstring_view path) {
    if (path.empty()) return 0;
    // The viewers are looked at before the data lock is taken.
    RunningRecordingFinder finder(Settings(), [this] {
        const std::lock_guard lock(state_->dataLock);
        return SlotViewers();
    }());
    const std::lock_guard lock(state_->dataLock);
    std::vector<std::pair<ReserveEntry, RunningRecording>> running;
    // Called by the store for a reservation whose start has passed: true keeps it from being
    // marked missed, and its entry is remembered with the recording found, because it can only be
    // matched to a slot once the load has finished.
    const auto stillRecorded = [&](const ReserveEntry& entry) {
        const std::optional<RunningRecording> found = finder.Find(entry);
        if (found) running.emplace_back(entry, *found);
        return found.has_value();
    };
    // On a failed load nothing is saved and no recording is adopted.
    if (state_->reservations.LoadProgramFile(path, stillRecorded) != 1) return 0;
    state_->reservations.SaveProgramFile(path);
    for (const auto& [line, recording] : running)
        AdoptRecording(line, recording);
    return 1;
}

void TimerManager::AdoptRecording(const ReserveEntry& line, const RunningRecording& running) {
    std::shared_ptr<ReserveEntry> reserve;
    for (const ReserveEntry& entry : state_->reservations.Entries()) {
        // Only an unassigned entry with the same programme key, start minute and title qualifies;
        // the first such entry is taken.
        if (entry.assigned == 0 && entry.ProgramKey() == line.ProgramKey() &&
            StartKey(entry.start) == StartKey(line.start) && entry.title == line.title) {
            reserve = state_->reservations.ShareById(entry.id);
            break;
        }
    }
    if (!reserve) return;
    const int group = TunerGroupOf(reserve->channelValue);
    // A full group leaves the recording unadopted; the reservation stays unassigned.
    if (static_cast<int>(GroupSlots(group).size()) >= state_->settings.TunerCountOf(group)) return;
    OpenSlot(group, reserve, running);
}

std::vector<platform::DWORD> TimerManager::SlotViewers() const {
    std::vector<platform::DWORD> viewers;
    for (int group : {kTerrestrialGroup, kSatelliteGroup}) {
        for (const auto& slot : GroupSlots(group)) {
            // A viewer id of 0 means the slot has no viewer and is not reported.
            if (slot->viewerProcessId != 0) viewers.push_back(slot->viewerProcessId);
        }
    }
    return viewers;
}

int TimerManager::MergeReserveFile(std::wstring_view path) {
    if (path.empty()) return 0;
    const std::lock_guard lock(state_->dataLock);
    if (state_->reservations.MergeNewFromProgramFile(path) != 1) return 0;
    state_->reservations.SaveProgramFile(path);
    return 1;
}

int TimerManager::SaveReserveFile(std::wstring_view path) {
    const std::lock_guard lock(state_->dataLock);
    return state_->reservations.SaveProgramFile(path);
}

ReserveEntry* TimerManager::GetReserveAt(int n) const {
    const std::lock_guard lock(state_->dataLock);
    if (n < 0) return nullptr;
    return state_->reservations.At(static_cast<std::size_t>(n));
}

ReserveEntry* TimerManager::GetNextReserve() const {
    const std::lock_guard lock(state_->dataLock);
    // A start that is no valid date (a hand-edited line) can be neither woken for nor recorded;
    // it must not hide the reservations after it.
    return state_->reservations.FirstAfter(
        StartKey(LocalSystemTime(LocalNowFileTime())),
        [](const ReserveEntry& entry) { return LocalFileTime(entry.start) != 0; });
}

void TimerManager::DeleteReserve(std::int32_t id) {
    std::vector<std::shared_ptr<RecThreadSlot>> released;
    {
        const std::lock_guard lock(state_->dataLock);
        for (int group : {kTerrestrialGroup, kSatelliteGroup}) {
            SlotList& slots = GroupSlots(group);
            // Walks from the back because ReleaseSlot erases index i, which would shift the slots
            // not yet visited if the walk went forwards.
            for (std::size_t i = slots.size(); i-- > 0;) {
                RecThreadSlot& slot = *slots[i];
                // Only a chain whose flag is 1 is dropped here; a slot that both chains and
                // records the reservation is handled by both branches.
                if (slot.chainedFlag == 1 && slot.chainedReserve && slot.chainedReserve->id == id) {
                    DropChained(slot);
                }
                if (slot.currentReserve && slot.currentReserve->id == id) {
                    released.push_back(ReleaseSlot(group, i));
                }
            }
        }
    }
    // Waiting for the threads happens with the data lock released, as record threads need it to
    // notice the stop; the entry is removed only afterwards, under a fresh lock.
    StopReleased(released);
    const std::lock_guard lock(state_->dataLock);
    state_->reservations.Remove(id);
}

void TimerManager::StopAllRecordThreads() {
    std::vector<std::shared_ptr<RecThreadSlot>> released;
    {
        const std::lock_guard lock(state_->dataLock);
        for (int group : {kTerrestrialGroup, kSatelliteGroup}) {
            SlotList& slots = GroupSlots(group);
            while (!slots.empty()) {
                // Set before release so a stopped slot leaves its viewer recording as the program
                // closes.
                slots.front()->leaveViewerRunning = true;
                // Always index 0: ReleaseSlot erases it, so the loop ends when the group is empty.
                released.push_back(ReleaseSlot(group, 0));
            }
        }
    }
    StopReleased(released);
}

void TimerManager::DumpSlots() const {
    std::vector<std::wstring> lines;
    {
        const std::lock_guard lock(state_->dataLock);
        for (int group : {kTerrestrialGroup, kSatelliteGroup}) {
            for (const auto& slot : GroupSlots(group)) {
                std::wstring line;
                // A slot with neither reservation still yields a line holding only the line break.
                if (slot->currentReserve) line = StartAndTitle(*slot->currentReserve) + L" ";
                if (slot->chainedFlag != 0 && slot->chainedReserve) {
                    line += L"Next:" + StartAndTitle(*slot->chainedReserve);
                }
                lines.push_back(line + L"\r\n");
            }
        }
    }
    // Output is written after the lock is released, so the debug writes never hold it.
    for (const std::wstring& line : lines)
        platform::OutputDebugStringW(line);
}

platform::CriticalSection& TimerManager::DataLock() const {
    return state_->dataLock;
}

platform::CriticalSection& TimerManager::DeviceLock() const {
    return state_->deviceLock;
}

ReserveList& TimerManager::Reservations() const {
    return state_->reservations;
}

std::vector<std::shared_ptr<RecThreadSlot>> TimerManager::SlotsOfGroup(int group) const {
    const std::lock_guard lock(state_->dataLock);
    return GroupSlots(group);
}

std::shared_ptr<TimerManager> TimerManager::ShareWithThread() const {
    // The constructor that shares the state is private, so make_shared cannot reach it.
    return std::shared_ptr<TimerManager>(new TimerManager(state_));
}

TimerManager::SlotList& TimerManager::GroupSlots(int group) const {
    // Any group value other than kTerrestrialGroup selects the second vector.
    return group == kTerrestrialGroup ? state_->group1Slots : state_->group2Slots;
}

std::shared_ptr<RecThreadSlot> TimerManager::ReleaseSlot(int group, std::size_t index) {
    SlotList& slots = GroupSlots(group);
    std::shared_ptr<RecThreadSlot> slot = slots[index];
    // Erased before the reservations are dropped, so DropReserve's scan no longer counts this
    // slot's own claim and can clear the assigned flags.
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(index));
    // Signalled while the data lock is held: from here on the thread must treat the slot as no
    // longer its own.
    platform::SetEvent(slot->stopEvent);
    // DropChained clears the chained pointer and flag itself; the two lines after it clear them as
    // well when the flag is already 0.
    if (slot->chainedFlag != 0) DropChained(*slot);
    slot->chainedReserve.reset();
    slot->chainedFlag = 0;
    const std::shared_ptr<ReserveEntry> current = std::move(slot->currentReserve);
    slot->currentReserve.reset();
    // The returned shared pointer keeps the slot alive for StopReleased after it has left the
    // vector.
    DropReserve(current);
    return slot;
}

void TimerManager::DropChained(RecThreadSlot& slot) const {
    const std::shared_ptr<ReserveEntry> chained = std::move(slot.chainedReserve);
    slot.chainedReserve.reset();
    slot.chainedFlag = 0;
    DropReserve(chained);
}

void TimerManager::DropReserve(const std::shared_ptr<ReserveEntry>& reserve) const {
    if (!reserve) return;
    // A thread that gave its reservation up before it ended may find it planned on another slot
    // by the time it is reaped; that slot's claim stays.
    for (int group : {kTerrestrialGroup, kSatelliteGroup}) {
        for (const auto& slot : GroupSlots(group)) {
            // Pointer identity decides: another slot holding the same entry, as its current
            // reservation or as a chained one with a nonzero flag, keeps the flag set.
            if (slot->currentReserve == reserve ||
                (slot->chainedFlag != 0 && slot->chainedReserve == reserve)) {
                return;
            }
        }
    }
    // Only when no slot claims it does the entry become free for the next assignment.
    reserve->assigned = 0;
}

void TimerManager::StopReleased(std::vector<std::shared_ptr<RecThreadSlot>>& released) {
    for (const auto& slot : released)
        slot->Stop();
    released.clear();
}

void TimerManager::ReapEndedSlots(std::vector<std::shared_ptr<RecThreadSlot>>& released,
                                  bool withLetGo) {
    for (int group : {kTerrestrialGroup, kSatelliteGroup}) {
        // Groups without tuners are not reaped at all, so their slots stay until released some
        // other way.
        if (state_->settings.TunerCountOf(group) <= 0) continue;
        SlotList& slots = GroupSlots(group);
        // Walks from the back for the same reason as DeleteReserve: ReleaseSlot erases index i.
        for (std::size_t i = slots.size(); i-- > 0;) {
            const RecThreadSlot& slot = *slots[i];
            // A thread that let go of its reservations holds its tuner no longer: the
            // reservation it gave back may need that tuner at once (the tick that a start move
            // asks for), before the thread has quite ended.
            const bool letGo = withLetGo && !slot.currentReserve;
            // A slot with no thread object is reaped as well as one whose thread has ended.
            if (!slot.thread || slot.thread->HasEnded() || letGo)
                released.push_back(ReleaseSlot(group, i));
        }
    }
}

}  // namespace timer_core
