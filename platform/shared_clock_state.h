// What the processes of one simulated world share about their clock, in a small file of the
// runtime folder that each of them maps: the offset SetLocalTime adds, the date and time a test
// has made stand (Clock::StandLocal), and the holds that stop the clock while a program of the
// world starts (or ends), while a message between two of its programs is on its way, and while a
// thread whose moments matter works (clock.h).
//
// A program's start-up costs real time whatever the clock's rate: at twenty times real time, the
// second a viewer takes to load its plug-in is twenty seconds of the clock, and a timer that gives
// the viewer four seconds to come up would find nothing. So the clock stands still from the moment
// a program is created until it reports that it is ready (or ends, or a real-time bound passes):
// every process of the world then sees the start-up take no clock time at all, as a quiet machine
// at real time nearly does.
//
// Nobody locks the file: any program may be stopped (a debugger, SIGSTOP) or killed at any
// instant, in the middle of a change included, and a lock it held then would keep every other
// program of the world waiting, or cost them their changes. The holds are kept in versions
// instead: a writer copies the present version into one it has claimed, changes the copy and
// makes it the present one with a single exchange, which fails (and the writer starts again)
// when another writer was quicker. Readers read the present version and look whether it was
// still the present one once they had read it. Within a process, writers take turns (a mutex).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class SharedClockState {
  public:
    // Holds the simulated clock can carry at once; a start beyond them is not held.
    static constexpr int kHoldSlots = 64;

    // key names the simulation (processes with the same key share the state). realNow, when
    // given, reads the real instant in nanoseconds instead of Now() and CLOCK_REALTIME (tests).
    explicit SharedClockState(const std::string& key,
                              std::function<std::int64_t()> realNow = nullptr);
    static std::int64_t RealTimeNs();

    // The real instant (nanoseconds on the anchor's clock, CLOCK_REALTIME) as every process of the
    // simulation reads it: the machine's monotonic clock plus the difference the first of them
    // saw (this one, without the shared file). A machine whose real-time clock is stepped
    // meanwhile (time synchronisation, a virtual machine catching up after a load) moves none of
    // their clocks.
    std::int64_t Now() const;
    ~SharedClockState();
    SharedClockState(const SharedClockState&) = delete;
    SharedClockState& operator=(const SharedClockState&) = delete;

    // The file of a simulation's state in the present runtime folder; empty when there is none.
    static std::filesystem::path PathFor(const std::string& key);
    // The file this state was set up on; empty when it could not be.
    const std::filesystem::path& Path() const { return path_; }

    // 100-ns units added to the simulated local time; 0 when nothing was moved.
    std::int64_t LoadOffset() const;
    // False when the shared file could not be set up (the clock then cannot be moved).
    bool StoreOffset(std::int64_t offset);
    // The simulated local time while it stands still (Clock::StandLocal); 0 while it runs.
    std::int64_t LoadStandingLocal() const;
    bool StoreStandingLocal(std::int64_t fileTime);

    // Real nanoseconds the clock has stood still up to the real instant `nowNs` (as Now() reads).
    std::int64_t HeldNs(std::int64_t nowNs) const;
    // Now() less the time the clock has stood still up to it: the instant and the holds read as
    // they were together. It never goes back, in any thread or process of the world. `nowNs`,
    // when given, gets the real instant it was read at.
    std::int64_t RunningNs(std::int64_t* nowNs = nullptr) const;
    // True while a hold stops the clock at `nowNs`.
    bool IsHeld(std::int64_t nowNs) const;

    // Starts a hold that ends by itself `limitNs` of real time from now; the hold's id (its
    // slot and the slot's generation, so that a hold that ended by its bound is never mistaken
    // for a later one in the same slot), or nullopt when no slot is free or the file could not be
    // set up.
    std::optional<int> BeginHold(std::int64_t limitNs);
    // The program the hold waits for: from now on the hold also ends when that process does, and
    // with `untilReady` when it reports it is ready. A program that reported it is ready before
    // its creator came to attach the hold (a quick program, a creator held up on a busy machine)
    // ends such a hold here.
    void AttachHold(int hold, pid_t pid, bool untilReady = true);
    void EndHold(int hold);
    // The calling process is ready: ends every hold that waits for it, and is remembered for a
    // hold that its creator attaches only later.
    void ReportReady();
    // Ends the holds whose program (or, before it was attached, whose creator) has ended.
    void EndHoldsOfEndedPrograms();

    // How many holds ended by their real-time bound, not by their program (for tests and the
    // debug output: a program that never reports it is ready).
    std::int64_t HoldsEndedByBound() const;

  private:
    struct Data;
    struct Holds;
    struct HoldFields {
        std::int64_t held, start, end, endedByBound;
    };

    // The present version's hold fields; with `nowNs`, also the real instant read while they
    // were the present ones.
    HoldFields ReadHoldFields(std::int64_t* nowNs = nullptr) const;
    static std::int64_t HeldUpTo(const HoldFields& fields, std::int64_t nowNs);
    // Writers: `change` gets the writer's copy of the holds and the real instant, and may be
    // called again (another writer was quicker). False when no version could be claimed.
    template <typename Change>
    bool Write(Change change);
    // A version no one else uses now, claimed for this process; -1 when none is left.
    int ClaimVersion();
    bool FreeVersionsOfEndedWriters();
    bool TryPublish(int version, std::uint64_t present, std::int64_t nowNs);
    static void FoldEndedHold(Holds& holds, std::int64_t nowNs);
    // Whether that process reported ready.
    static bool ReportedReady(const Holds& holds, pid_t pid, std::int64_t pidStart);
    // Copies the present version, looking again up to `attempts` times while it changes under
    // the copy: which version it copied, or nullopt when none stayed present for a whole copy.
    std::optional<std::uint64_t> ReadPresent(Holds& copy, int attempts = 1) const;
    static void ReleaseSlot(Holds& holds, int slot, std::int64_t nowNs);
    // The slot that still carries the hold of that id.
    static std::optional<int> SlotOf(const Holds& holds, int hold);

    std::function<std::int64_t()> realNow_;
    // CLOCK_REALTIME minus CLOCK_MONOTONIC at construction: Now() without the shared file.
    std::int64_t ownRealMinusMonotonic_;
    std::filesystem::path path_;
    Data* data_ = nullptr;  // mapped; null when the file could not be mapped
    int fd_ = -1;
    std::mutex writer_;
};

}  // namespace platform
