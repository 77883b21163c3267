#include "platform/shared_clock_state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/fd_io.h"
#include "platform/process_identity.h"
#include "platform/runtime_folder.h"

namespace platform {

namespace {

// Versions of the holds the file keeps: the present one, and others free or claimed by a writer at
// work (one per process at a time), which may have been stopped or killed there. More than the
// programs a world runs at once.
constexpr int kVersions = 32;

}  // namespace

struct SharedClockState::Holds {
    std::int64_t held;       // real ns the clock stood still in holds that have ended
    std::int64_t holdStart;  // real ns at which the present hold began; 0: the clock runs
    std::int64_t holdEnd;    // the present hold ends by itself here (the latest bound of its slots)
    std::int64_t endedByBound;
    struct Slot {
        std::int64_t bound;  // 0: the slot is free
        std::int64_t pid;    // the program waited for; 0 until it was created
        std::int64_t pidStart;
        std::int64_t creator;
        std::int64_t creatorStart;
        std::int64_t untilReady;  // 1: the program's ready report ends the hold
        std::int64_t generation;  // counts the holds the slot carried: a hold's id names one
    } slots[kHoldSlots];
    // The programs that reported ready last (a ring, readyCount reports in all).
    struct Ready {
        std::int64_t pid;
        std::int64_t pidStart;
    } ready[kHoldSlots];
    std::int64_t readyCount;
};

struct SharedClockState::Data {
    std::int64_t offset;
    // CLOCK_REALTIME minus CLOCK_MONOTONIC as the first process saw it; 0: not yet set.
    std::int64_t realMinusMonotonic;
    std::int64_t standingLocal;  // 0: the local time runs
    // The present version: its index plus kVersions times the number of versions made before it
    // (so that a version made present again is never taken for the one a reader began with).
    std::uint64_t present;
    // Who claimed each version: 0 when free, else the writer's process id << 32 and the low 32
    // bits of its start time. The present version stays claimed by the writer that made it.
    std::uint64_t claims[kVersions];
    Holds versions[kVersions];
    // The largest running time (RunningNs) any process has read so far.
    std::int64_t latestRunning;
};

namespace {

template <typename T>
T Load(T& field, std::memory_order order = std::memory_order_relaxed) {
    return std::atomic_ref<T>(field).load(order);
}

template <typename T>
void Store(T& field, T value, std::memory_order order = std::memory_order_relaxed) {
    std::atomic_ref<T>(field).store(value, order);
}

// Copies a version word by word: another process may claim and overwrite the source meanwhile,
// which the copier then sees by the present version having changed. A word read from such a
// writer (a releasing store, after its claim) brings along that the version stopped being present
// (acquiring loads), and the copier's look at the present version comes after every word.
template <typename Words>
void CopyWords(Words& from, Words& to) {
    static_assert(std::is_standard_layout_v<Words> && sizeof(Words) % sizeof(std::int64_t) == 0);
    auto* source = reinterpret_cast<std::int64_t*>(&from);
    auto* target = reinterpret_cast<std::int64_t*>(&to);
    for (std::size_t i = 0; i < sizeof(Words) / sizeof(std::int64_t); ++i)
        Store(target[i], Load(source[i], std::memory_order_acquire), std::memory_order_release);
}

std::uint64_t ClaimOfThisProcess() {
    return (static_cast<std::uint64_t>(::getpid()) << 32) | (OwnStartTime() & 0xffffffffu);
}

bool ClaimerLives(std::uint64_t claim) {
    const std::uint64_t start = ProcessStartTime(static_cast<DWORD>(claim >> 32));
    return start != 0 && (start & 0xffffffffu) == (claim & 0xffffffffu);
}

// A reader that finds the present version changed under it this often gives up and takes what it
// read: a clock reading must never hang.
constexpr int kReadAttempts = 100000;
// A writer that finds another one quicker this often gives its change up.
constexpr int kWriteAttempts = 10000;
// A writer that finds every version claimed by a live writer (more writers at work than versions)
// waits this long at most for one, and then leaves its change out.
constexpr std::chrono::milliseconds kClaimLimit(500);
// A writer held up this long between its look at the real instant and its change's publication
// (not scheduled, or stopped) makes the change again: it would take effect at an instant others
// have passed, moving the clock back (a hold begun in the past) or on (a hold ended in the past).
constexpr std::int64_t kStaleChangeNs = 2'000'000;
// Generations of a slot that hold ids tell apart (an id stays a positive int).
constexpr std::int64_t kGenerations = 1 << 24;

}  // namespace

std::int64_t SharedClockState::RealTimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

namespace {

std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

std::int64_t SharedClockState::Now() const {
    if (realNow_) return realNow_();
    if (data_ == nullptr) return MonotonicNs() + ownRealMinusMonotonic_;
    return MonotonicNs() + Load(data_->realMinusMonotonic);
}

std::filesystem::path SharedClockState::PathFor(const std::string& key) {
    const auto folder = RuntimeFolder();
    return folder.empty() ? folder : folder / ("simclock-" + key);
}

SharedClockState::SharedClockState(const std::string& key, std::function<std::int64_t()> realNow)
    : realNow_(std::move(realNow)), ownRealMinusMonotonic_(RealTimeNs() - MonotonicNs()) {
    const auto path = PathFor(key);
    if (path.empty()) return;
    fd_ = OpenPrivateFile(path, O_RDWR | O_CREAT);
    if (fd_ < 0) return;
    // Growing to the same size from several processes at once is harmless: the new bytes are 0.
    // The page is reserved first: on a full file system a write to it would be a SIGBUS.
    void* mapped = MAP_FAILED;
    if (ReserveFileSpace(fd_, sizeof(Data)) == 0) {
        mapped = ::mmap(nullptr, sizeof(Data), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    }
    if (mapped == MAP_FAILED) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    data_ = static_cast<Data*>(mapped);
    path_ = path;
    std::int64_t unset = 0;
    std::atomic_ref<std::int64_t>(data_->realMinusMonotonic)
        .compare_exchange_strong(unset, (realNow_ ? realNow_() : RealTimeNs()) - MonotonicNs());
}

SharedClockState::~SharedClockState() {
    if (data_ != nullptr) ::munmap(data_, sizeof(Data));
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t SharedClockState::LoadOffset() const {
    return data_ == nullptr ? 0 : Load(data_->offset);
}

bool SharedClockState::StoreOffset(std::int64_t offset) {
    if (data_ == nullptr) return false;
    Store(data_->offset, offset);
    return true;
}

std::int64_t SharedClockState::LoadStandingLocal() const {
    return data_ == nullptr ? 0 : Load(data_->standingLocal, std::memory_order_acquire);
}

bool SharedClockState::StoreStandingLocal(std::int64_t fileTime) {
    if (data_ == nullptr) return false;
    Store(data_->standingLocal, fileTime, std::memory_order_release);
    return true;
}

SharedClockState::HoldFields SharedClockState::ReadHoldFields(std::int64_t* nowNs) const {
    if (data_ == nullptr) {
        if (nowNs != nullptr) *nowNs = Now();
        return {0, 0, 0, 0};
    }
    HoldFields fields{};
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const std::uint64_t present = Load(data_->present, std::memory_order_acquire);
        Holds& holds = data_->versions[present % kVersions];
        // Acquiring loads keep the second look at the present version behind the fields: a
        // version read while another writer claimed and overwrote it is seen to be no longer
        // the present one.
        const auto acquire = std::memory_order_acquire;
        fields = {Load(holds.held, acquire), Load(holds.holdStart, acquire),
                  Load(holds.holdEnd, acquire), Load(holds.endedByBound, acquire)};
        // The real instant is read while the version is known to be the present one: a hold
        // that ended after an instant read before the fields would count the time from that
        // instant to its end as held, and the reading would lie behind earlier ones.
        if (nowNs != nullptr) *nowNs = Now();
        if (Load(data_->present, std::memory_order_acquire) == present) break;
    }
    return fields;
}

std::int64_t SharedClockState::HeldUpTo(const HoldFields& f, std::int64_t nowNs) {
    if (f.start == 0) return f.held;
    return f.held + std::max<std::int64_t>(0, std::min(nowNs, f.end) - f.start);
}

std::int64_t SharedClockState::HeldNs(std::int64_t nowNs) const {
    return HeldUpTo(ReadHoldFields(), nowNs);
}

std::int64_t SharedClockState::RunningNs(std::int64_t* nowNs) const {
    std::int64_t now = 0;
    const HoldFields fields = ReadHoldFields(&now);
    if (nowNs != nullptr) *nowNs = now;
    const std::int64_t running = now - HeldUpTo(fields, now);
    if (data_ == nullptr) return running;
    // A writer that changes the holds takes its instant a moment before it publishes the change;
    // readers in between still count that moment as run (or held). Every reading is therefore
    // at least the latest one any process of the world took.
    std::atomic_ref<std::int64_t> latest(data_->latestRunning);
    std::int64_t seen = latest.load(std::memory_order_acquire);
    while (running > seen &&
           !latest.compare_exchange_weak(seen, running, std::memory_order_acq_rel)) {
    }
    return std::max(running, seen);
}

bool SharedClockState::IsHeld(std::int64_t nowNs) const {
    const HoldFields f = ReadHoldFields();
    return f.start != 0 && nowNs < f.end;
}

int SharedClockState::ClaimVersion() {
    const std::uint64_t mine = ClaimOfThisProcess();
    const auto deadline = std::chrono::steady_clock::now() + kClaimLimit;
    for (;;) {
        // The first present version is the only one present while unclaimed: it is passed over.
        const auto present = static_cast<int>(Load(data_->present) % kVersions);
        for (int i = 0; i < kVersions; ++i) {
            std::uint64_t free = 0;
            if (i != present &&
                std::atomic_ref(data_->claims[i]).compare_exchange_strong(free, mine)) {
                return i;
            }
        }
        // Versions of ended writers are free again at once; still the attempts end at the limit.
        const bool freed = FreeVersionsOfEndedWriters();
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        if (!freed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Versions claimed by writers that ended in the middle of a change are free again. A version made
// present is not: a writer that has ended makes none present any more.
bool SharedClockState::FreeVersionsOfEndedWriters() {
    bool freed = false;
    for (int i = 0; i < kVersions; ++i) {
        std::uint64_t claim = Load(data_->claims[i]);
        if (claim == 0 || ClaimerLives(claim) ||
            static_cast<int>(Load(data_->present) % kVersions) == i)
            continue;
        freed |= std::atomic_ref(data_->claims[i]).compare_exchange_strong(claim, 0);
    }
    return freed;
}

bool SharedClockState::TryPublish(int version, std::uint64_t present, std::int64_t nowNs) {
    if (Now() - nowNs > kStaleChangeNs) return false;
    // The present version's claim stays as it is while it is present. Once it is not, it is let
    // go of only if still that claim: a writer stopped here for a while may find that the version
    // of an ended writer was freed and claimed anew meanwhile.
    std::uint64_t& previous = data_->claims[present % kVersions];
    std::uint64_t claim = Load(previous);
    std::uint64_t expected = present;
    const std::uint64_t next =
        (present / kVersions + 1) * kVersions + static_cast<std::uint64_t>(version);
    if (!std::atomic_ref(data_->present).compare_exchange_strong(expected, next)) return false;
    std::atomic_ref(previous).compare_exchange_strong(claim, 0);
    return true;
}

// The real instant is read once the writer's copy is made: a writer that was not scheduled for a
// while never writes an instant that other programs have already passed.
template <typename Change>
bool SharedClockState::Write(Change change) {
    if (data_ == nullptr) return false;
    const std::lock_guard lock(writer_);
    const int version = ClaimVersion();
    if (version < 0) return false;
    // The change is made on a copy of this thread's own: a reader that still looks at the
    // claimed version (it was the present one when the reader began) reads it word by word.
    Holds work{};
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        const std::optional<std::uint64_t> present = ReadPresent(work);
        if (!present) continue;
        const std::int64_t nowNs = Now();
        FoldEndedHold(work, nowNs);
        change(work, nowNs);
        CopyWords(work, data_->versions[version]);
        if (TryPublish(version, *present, nowNs)) return true;
    }
    Store(data_->claims[version], std::uint64_t{0}, std::memory_order_release);
    return false;
}

// A hold whose bound has passed ended at its bound: its time joins the held total and the slots
// still in it are freed (each ended by the bound, not by its program).
void SharedClockState::FoldEndedHold(Holds& holds, std::int64_t nowNs) {
    const std::int64_t start = holds.holdStart;
    const std::int64_t end = holds.holdEnd;
    if (start == 0 || nowNs < end) return;
    holds.held += end - start;
    holds.holdStart = 0;
    for (auto& slot : holds.slots) {
        if (slot.bound == 0) continue;
        slot.bound = 0;
        ++holds.endedByBound;
    }
}

// The clock stood still up to now for the slot released. Of the slots left, those whose bound has
// passed ended at their bound (a message its receiver was slow to take): they hold nothing on, and
// the hold's end is never set back to their bound, which would count the time the clock stood
// still since then as run, and move every clock of the world on at once.
void SharedClockState::ReleaseSlot(Holds& holds, int slot, std::int64_t nowNs) {
    if (holds.slots[slot].bound == 0) return;
    holds.slots[slot].bound = 0;
    std::int64_t latest = 0;
    for (auto& other : holds.slots) {
        if (other.bound == 0) continue;
        if (other.bound > nowNs) {
            latest = std::max(latest, other.bound);
            continue;
        }
        other.bound = 0;
        ++holds.endedByBound;
    }
    if (holds.holdStart == 0) return;
    if (latest != 0) {
        holds.holdEnd = latest;
        return;
    }
    holds.held += std::max<std::int64_t>(0, nowNs - holds.holdStart);
    holds.holdStart = 0;
}

std::optional<int> SharedClockState::BeginHold(std::int64_t limitNs) {
    std::optional<int> taken;
    const auto creator = static_cast<std::int64_t>(::getpid());
    const auto creatorStart = static_cast<std::int64_t>(OwnStartTime());
    const bool written = Write([&](Holds& holds, std::int64_t nowNs) {
        taken.reset();
        for (int i = 0; i < kHoldSlots; ++i) {
            auto& slot = holds.slots[i];
            if (slot.bound != 0) continue;
            const std::int64_t bound = nowNs + limitNs;
            slot = {bound, 0, 0, creator, creatorStart, 0, (slot.generation + 1) % kGenerations};
            if (holds.holdStart == 0) {
                holds.holdStart = nowNs;
                holds.holdEnd = bound;
            } else {
                holds.holdEnd = std::max(holds.holdEnd, bound);
            }
            taken = static_cast<int>(slot.generation) * kHoldSlots + i;
            return;
        }
    });
    return written ? taken : std::nullopt;
}

std::optional<int> SharedClockState::SlotOf(const Holds& holds, int hold) {
    if (hold < 0) return std::nullopt;
    const int slot = hold % kHoldSlots;
    const auto& fields = holds.slots[slot];
    if (fields.bound == 0 || fields.generation != hold / kHoldSlots) return std::nullopt;
    return slot;
}

void SharedClockState::AttachHold(int hold, pid_t pid, bool untilReady) {
    if (data_ == nullptr || hold < 0) return;
    const auto pidStart = static_cast<std::int64_t>(ProcessStartTime(static_cast<DWORD>(pid)));
    Write([&](Holds& holds, std::int64_t nowNs) {
        const std::optional<int> found = SlotOf(holds, hold);
        if (!found) return;  // ended meanwhile (by its bound): its slot may carry another hold now
        auto& slot = holds.slots[*found];
        slot.pidStart = pidStart;
        slot.pid = pid;
        slot.untilReady = untilReady ? 1 : 0;
        // A program's own hold (while it ends) is never one its earlier ready report ends.
        if (untilReady && slot.creator != pid && pidStart != 0 &&
            ReportedReady(holds, pid, pidStart)) {
            ReleaseSlot(holds, *found, nowNs);
        }
    });
}

bool SharedClockState::ReportedReady(const Holds& holds, pid_t pid, std::int64_t pidStart) {
    const std::int64_t count = std::min<std::int64_t>(holds.readyCount, kHoldSlots);
    for (std::int64_t i = 0; i < count; ++i) {
        if (holds.ready[i].pid == pid && holds.ready[i].pidStart == pidStart) return true;
    }
    return false;
}

void SharedClockState::EndHold(int hold) {
    if (hold < 0) return;
    Write([&](Holds& holds, std::int64_t nowNs) {
        if (const std::optional<int> slot = SlotOf(holds, hold)) ReleaseSlot(holds, *slot, nowNs);
    });
}

void SharedClockState::ReportReady() {
    const auto pid = static_cast<std::int64_t>(::getpid());
    const auto pidStart = static_cast<std::int64_t>(OwnStartTime());
    Write([&](Holds& holds, std::int64_t nowNs) {
        for (int i = 0; i < kHoldSlots; ++i) {
            const auto& slot = holds.slots[i];
            if (slot.pid == pid && slot.untilReady != 0) ReleaseSlot(holds, i, nowNs);
        }
        holds.ready[holds.readyCount % kHoldSlots] = {pid, pidStart};
        ++holds.readyCount;
    });
}

void SharedClockState::EndHoldsOfEndedPrograms() {
    if (data_ == nullptr) return;
    // The look at the processes is made before the change, which it would hold up.
    Holds present{};
    ReadPresent(present, kReadAttempts);
    std::vector<int> ended;
    for (int i = 0; i < kHoldSlots; ++i) {
        const auto& slot = present.slots[i];
        if (slot.bound == 0) continue;
        const bool alive =
            slot.pid != 0
                ? IsProcessAlive(static_cast<DWORD>(slot.pid),
                                 static_cast<std::uint64_t>(slot.pidStart))
                : IsProcessAlive(static_cast<DWORD>(slot.creator),
                                 static_cast<std::uint64_t>(slot.creatorStart));
        if (!alive) ended.push_back(static_cast<int>(slot.generation) * kHoldSlots + i);
    }
    if (ended.empty()) return;
    Write([&](Holds& holds, std::int64_t nowNs) {
        for (const int hold : ended) {
            if (const std::optional<int> slot = SlotOf(holds, hold)) ReleaseSlot(holds, *slot, nowNs);
        }
    });
}

std::optional<std::uint64_t> SharedClockState::ReadPresent(Holds& copy, int attempts) const {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::uint64_t present = Load(data_->present, std::memory_order_acquire);
        CopyWords(data_->versions[present % kVersions], copy);
        if (Load(data_->present) == present) return present;
    }
    return std::nullopt;
}

std::int64_t SharedClockState::HoldsEndedByBound() const {
    return ReadHoldFields().endedByBound;
}

}  // namespace platform
