#include "platform/shared_clock_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/fd_io.h"
#include "platform/process_identity.h"
#include "platform/runtime_folder.h"

namespace platform {

struct SharedClockState::Data {
    std::int64_t offset;
    std::uint64_t sequence;  // odd while a writer changes held/holdStart/holdEnd
    std::int64_t held;       // real ns the clock stood still in holds that have ended
    std::int64_t holdStart;  // real ns at which the present hold began; 0: the clock runs
    std::int64_t holdEnd;    // the present hold ends by itself here (the latest bound of its slots)
    std::int64_t endedByBound;
    // CLOCK_REALTIME minus CLOCK_MONOTONIC as the first process saw it; 0: not yet set.
    std::int64_t realMinusMonotonic;
    struct Slot {
        std::int64_t bound;  // 0: the slot is free
        std::int64_t pid;    // the program waited for; 0 until it was created
        std::uint64_t pidStart;
        std::int64_t creator;
        std::uint64_t creatorStart;
        std::int64_t untilReady;  // 1: the program's ready report ends the hold
        std::int64_t generation;  // counts the holds the slot carried: a hold's id names one
    } slots[kHoldSlots];
    // The programs that reported ready last (a ring, readyCount reports in all).
    struct Ready {
        std::int64_t pid;
        std::uint64_t pidStart;
    } ready[kHoldSlots];
    std::uint64_t readyCount;
    std::int64_t standingLocal;  // 0: the local time runs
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

// A reader that finds a writer at work this often gives up waiting: the writer has died in the
// middle (the next writer mends the sequence), and a clock reading must never hang.
constexpr int kReadAttempts = 100000;
// A writer that cannot have the file's lock this long finds it held by a process that was stopped
// while it wrote (a debugger, SIGSTOP): its change is left out rather than every program of the
// world waiting for that process.
constexpr std::chrono::milliseconds kWriterLockLimit(500);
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
    if (data_ == nullptr) return RealTimeNs();
    return MonotonicNs() + Load(data_->realMinusMonotonic);
}

std::filesystem::path SharedClockState::PathFor(const std::string& key) {
    const auto folder = RuntimeFolder();
    return folder.empty() ? folder : folder / ("simclock-" + key);
}

SharedClockState::SharedClockState(const std::string& key, std::function<std::int64_t()> realNow)
    : realNow_(std::move(realNow)) {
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

SharedClockState::HoldFields SharedClockState::ReadHoldFields() const {
    if (data_ == nullptr) return {0, 0, 0};
    HoldFields fields{};
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        // Acquire loads throughout keep the second look at the sequence behind the fields.
        const auto acquire = std::memory_order_acquire;
        const std::uint64_t before = Load(data_->sequence, acquire);
        fields = {Load(data_->held, acquire), Load(data_->holdStart, acquire),
                  Load(data_->holdEnd, acquire)};
        if ((before & 1) == 0 && Load(data_->sequence) == before) break;
    }
    return fields;
}

std::int64_t SharedClockState::HeldNs(std::int64_t nowNs) const {
    const HoldFields f = ReadHoldFields();
    if (f.start == 0) return f.held;
    return f.held + std::max<std::int64_t>(0, std::min(nowNs, f.end) - f.start);
}

bool SharedClockState::IsHeld(std::int64_t nowNs) const {
    const HoldFields f = ReadHoldFields();
    return f.start != 0 && nowNs < f.end;
}

// The real instant is read once both locks are held: a writer that waited for them (or was not
// scheduled for a while) never writes an instant that other programs have already passed, which
// would move the clock back (a hold begun in the past) or on (a hold ended in the past).
template <typename Change>
void SharedClockState::Write(Change change) {
    if (data_ == nullptr) return;
    const std::lock_guard lock(writer_);
    if (FlockWithin(fd_, LOCK_EX, kWriterLockLimit) != 0) return;
    const std::int64_t nowNs = Now();
    std::uint64_t sequence = Load(data_->sequence);
    if ((sequence & 1) != 0) ++sequence;  // a writer died in the middle
    // An acquiring exchange: no change below moves before the odd sequence number.
    std::atomic_ref<std::uint64_t>(data_->sequence)
        .exchange(sequence + 1, std::memory_order_acq_rel);
    FoldEndedHold(nowNs);
    change(nowNs);
    Store(data_->sequence, sequence + 2, std::memory_order_release);
    ::flock(fd_, LOCK_UN);
}

// A hold whose bound has passed ended at its bound: its time joins the held total and the slots
// still in it are freed (each ended by the bound, not by its program).
void SharedClockState::FoldEndedHold(std::int64_t nowNs) {
    const std::int64_t start = Load(data_->holdStart);
    const std::int64_t end = Load(data_->holdEnd);
    if (start == 0 || nowNs < end) return;
    Store(data_->held, Load(data_->held) + (end - start));
    Store(data_->holdStart, std::int64_t{0});
    for (auto& slot : data_->slots) {
        if (Load(slot.bound) == 0) continue;
        Store(slot.bound, std::int64_t{0});
        Store(data_->endedByBound, Load(data_->endedByBound) + 1);
    }
}

// The clock stood still up to now for the slot released. Of the slots left, those whose bound has
// passed ended at their bound (a message its receiver was slow to take): they hold nothing on, and
// the hold's end is never set back to their bound, which would count the time the clock stood
// still since then as run, and move every clock of the world on at once.
void SharedClockState::ReleaseSlot(int slot, std::int64_t nowNs) {
    if (Load(data_->slots[slot].bound) == 0) return;
    Store(data_->slots[slot].bound, std::int64_t{0});
    std::int64_t latest = 0;
    for (auto& other : data_->slots) {
        const std::int64_t bound = Load(other.bound);
        if (bound == 0) continue;
        if (bound > nowNs) {
            latest = std::max(latest, bound);
            continue;
        }
        Store(other.bound, std::int64_t{0});
        Store(data_->endedByBound, Load(data_->endedByBound) + 1);
    }
    const std::int64_t start = Load(data_->holdStart);
    if (start == 0) return;
    if (latest != 0) {
        Store(data_->holdEnd, latest);
        return;
    }
    Store(data_->held, Load(data_->held) + std::max<std::int64_t>(0, nowNs - start));
    Store(data_->holdStart, std::int64_t{0});
}

std::optional<int> SharedClockState::BeginHold(std::int64_t limitNs) {
    std::optional<int> taken;
    Write([&](std::int64_t nowNs) {
        for (int i = 0; i < kHoldSlots; ++i) {
            auto& slot = data_->slots[i];
            if (Load(slot.bound) != 0) continue;
            const std::int64_t bound = nowNs + limitNs;
            Store(slot.pid, std::int64_t{0});
            Store(slot.pidStart, std::uint64_t{0});
            Store(slot.creator, static_cast<std::int64_t>(::getpid()));
            Store(slot.creatorStart, OwnStartTime());
            Store(slot.untilReady, std::int64_t{0});
            const std::int64_t generation = (Load(slot.generation) + 1) % kGenerations;
            Store(slot.generation, generation);
            Store(slot.bound, bound);
            if (Load(data_->holdStart) == 0) {
                Store(data_->holdStart, nowNs);
                Store(data_->holdEnd, bound);
            } else {
                Store(data_->holdEnd, std::max(Load(data_->holdEnd), bound));
            }
            taken = static_cast<int>(generation) * kHoldSlots + i;
            return;
        }
    });
    return taken;
}

std::optional<int> SharedClockState::SlotOf(int hold) const {
    if (hold < 0) return std::nullopt;
    const int slot = hold % kHoldSlots;
    const auto& fields = data_->slots[slot];
    if (Load(fields.bound) == 0 || Load(fields.generation) != hold / kHoldSlots) return std::nullopt;
    return slot;
}

void SharedClockState::AttachHold(int hold, pid_t pid, bool untilReady) {
    if (data_ == nullptr || hold < 0) return;
    const std::uint64_t pidStart = ProcessStartTime(static_cast<DWORD>(pid));
    Write([&](std::int64_t nowNs) {
        const std::optional<int> found = SlotOf(hold);
        if (!found) return;  // ended meanwhile (by its bound): its slot may carry another hold now
        const int slot = *found;
        Store(data_->slots[slot].pidStart, pidStart);
        Store(data_->slots[slot].pid, static_cast<std::int64_t>(pid));
        Store(data_->slots[slot].untilReady, std::int64_t{untilReady ? 1 : 0});
        // A program's own hold (while it ends) is never one its earlier ready report ends.
        if (untilReady && Load(data_->slots[slot].creator) != pid && pidStart != 0 &&
            ReportedReady(pid, pidStart)) {
            ReleaseSlot(slot, nowNs);
        }
    });
}

bool SharedClockState::ReportedReady(pid_t pid, std::uint64_t pidStart) const {
    const std::uint64_t count = std::min<std::uint64_t>(Load(data_->readyCount), kHoldSlots);
    for (std::uint64_t i = 0; i < count; ++i) {
        const Data::Ready& ready = data_->ready[i];
        if (Load(ready.pid) == pid && Load(ready.pidStart) == pidStart) return true;
    }
    return false;
}

void SharedClockState::EndHold(int hold) {
    if (hold < 0) return;
    Write([&](std::int64_t nowNs) {
        if (const std::optional<int> slot = SlotOf(hold)) ReleaseSlot(*slot, nowNs);
    });
}

void SharedClockState::ReportReady() {
    const auto pid = static_cast<std::int64_t>(::getpid());
    const std::uint64_t pidStart = OwnStartTime();
    Write([&](std::int64_t nowNs) {
        for (int i = 0; i < kHoldSlots; ++i) {
            const auto& slot = data_->slots[i];
            if (Load(slot.pid) == pid && Load(slot.untilReady) != 0) ReleaseSlot(i, nowNs);
        }
        const std::uint64_t count = Load(data_->readyCount);
        Data::Ready& ready = data_->ready[count % kHoldSlots];
        Store(ready.pid, pid);
        Store(ready.pidStart, pidStart);
        Store(data_->readyCount, count + 1);
    });
}

void SharedClockState::EndHoldsOfEndedPrograms() {
    Write([&](std::int64_t nowNs) {
        for (int i = 0; i < kHoldSlots; ++i) {
            auto& slot = data_->slots[i];
            if (Load(slot.bound) == 0) continue;
            const std::int64_t pid = Load(slot.pid);
            const bool alive = pid != 0
                                   ? IsProcessAlive(static_cast<DWORD>(pid), Load(slot.pidStart))
                                   : IsProcessAlive(static_cast<DWORD>(Load(slot.creator)),
                                                    Load(slot.creatorStart));
            if (!alive) ReleaseSlot(i, nowNs);
        }
    });
}

std::int64_t SharedClockState::HoldsEndedByBound() const {
    return data_ == nullptr ? 0 : Load(data_->endedByBound);
}

}  // namespace platform
