/*
 * Provides local time, tick counts and sleeping, either from the system clock or from a simulated
 * clock configured by ORVANDEL_SIM_CLOCK. In simulation, the time is the start time plus the
 * running real time since the anchor, multiplied by the rate, plus an offset, unless a standing
 * time is set. The offset, standing time and holds live in SharedClockState, which processes
 * running the same simulation share through a key hashed from the setting. Holds begun for
 * starting programs, messages and working threads stop the running time, and are bounded by limits
 * and ended by sweeps. Sleep, ClockDeadline and WorkHold turn waits in clock time into real waits,
 * and give up the thread's work hold while sleeping.
 */
#include "platform/clock.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/last_error.h"
#include "platform/process_identity.h"
#include "platform/process_snapshot.h"
#include "platform/shared_clock_state.h"

namespace platform {
namespace {

// Wall-clock Unix seconds, with nanoseconds as the fraction. FormatSimClockSetting uses it as the
// anchor.
double RealUnixSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}


// The real-mode source for Elapsed, RunningRealTime and therefore TickMs.
std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// How long a start-up may hold the clock at most: a program that never says it is ready (or
// hangs while it starts) stops the world no longer than this.
constexpr std::int64_t kStartUpHoldLimitNs = 30'000'000'000;
// A message that waits longer than this goes to a process that hangs, not to a busy one.
constexpr std::int64_t kMessageHoldLimitNs = 500'000'000;
// A thread that works longer than this without a wait is stuck, not busy.
constexpr std::int64_t kWorkHoldLimitNs = 5'000'000'000;
// While the clock is held, how often a process looks whether the programs it waits for ended.
constexpr std::int64_t kHoldSweepNs = 50'000'000;
// While the clock is held, a wait looks again this often (real time) whether it runs again.
constexpr std::chrono::milliseconds kHeldPoll(2);

// The calling thread's work hold, if it has one.
thread_local WorkHold* tWorkHold = nullptr;

// An unset or empty variable means the real clock. A malformed one prints a warning and also falls
// back to the real clock.
std::optional<SimClockSetting> SimFromEnvironment() {
    const char* value = std::getenv("ORVANDEL_SIM_CLOCK");
    if (value == nullptr || *value == '\0') return std::nullopt;
    auto parsed = ParseSimClockSetting(value);
    if (!parsed) {
        std::fprintf(stderr, "ORVANDEL_SIM_CLOCK is malformed (%s); using the real clock\n", value);
    }
    return parsed;
}

// Names a simulation, so that only processes running the same one share its offset.
std::string SimulationKey(const SimClockSetting& sim) {
    char text[96];
    // The rate is printed with 17 significant digits and the anchor with 6 decimals, so equal
    // parsed settings always give the same text and the same 16-hex-digit key.
    std::snprintf(text, sizeof text, "%llu,%.17g,%.6f",
                  static_cast<unsigned long long>(sim.startLocal), sim.rate, sim.anchorUnixSeconds);
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char* p = text; *p != '\0'; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ULL;
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

// Expects the start local time as year-month-dayThour:minute:second, a comma, the rate, a comma,
// then the anchor in Unix seconds, with nothing after it. %n records how far the scan got; it
// stays 0 when the comma after the seconds is missing.
std::optional<SimClockSetting> ParseSimClockSetting(const std::string& text) {
    SYSTEMTIME st{};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d,%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
        used == 0) {
        return std::nullopt;
    }
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    FILETIME ft{};
    // Years outside 1601 to 30827 are rejected, as is any time the conversion refuses.
    if (y < 1601 || y > 30827 || !SystemTimeToFileTime(&st, &ft)) return std::nullopt;
    SimClockSetting setting;
    setting.startLocal = FileTimeToU64(ft);
    char* end = nullptr;
    const char* rest = text.c_str() + used;
    setting.rate = std::strtod(rest, &end);
    // The rate must be positive and finite; a NaN rate fails the !(rate > 0) test.
    if (end == rest || *end != ',' || !(setting.rate > 0) || !std::isfinite(setting.rate)) {
        return std::nullopt;
    }
    rest = end + 1;
    setting.anchorUnixSeconds = std::strtod(rest, &end);
    if (end == rest || *end != '\0' || !std::isfinite(setting.anchorUnixSeconds)) {
        return std::nullopt;
    }
    return setting;
}

std::string FormatSimClockSetting(const SYSTEMTIME& startLocal, double rate) {
    char buf[128];
    // The anchor is the current real time, so a setting made here begins at startLocal at the
    // moment it is formatted.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d,%.17g,%.6f", startLocal.wYear,
                  startLocal.wMonth, startLocal.wDay, startLocal.wHour, startLocal.wMinute,
                  startLocal.wSecond, rate, RealUnixSeconds());
    return buf;
}

Clock& Clock::Instance() {
    // The environment is read once, on first use, and later changes do not reconfigure the clock.
    static Clock clock(SimFromEnvironment());
    return clock;
}

Clock::Clock(std::optional<SimClockSetting> sim) : sim_(sim) {
    if (!sim_) return;
    // shared_ is created only in simulation, so every member that touches it checks sim_ first.
    anchorNs_ = std::llround(sim_->anchorUnixSeconds * 1e9);
    shared_ = std::make_unique<SharedClockState>(SimulationKey(*sim_));
}

Clock::~Clock() = default;

std::int64_t Clock::SimulatedRunningNs() const {
    std::int64_t now = 0;
    const std::int64_t running = shared_->RunningNs(&now);
    // Every simulated reading may also sweep holds, using the same "now" that RunningNs returned.
    SweepHolds(now);
    return running - anchorNs_;
}

double Clock::SimulatedSeconds() const {
    // For example, at rate 2, 10 real running seconds give 20 simulated seconds.
    return static_cast<double>(SimulatedRunningNs()) / 1e9 * sim_->rate;
}

void Clock::SweepHolds(std::int64_t nowNs) const {
    std::int64_t last = lastSweepNs_.load(std::memory_order_relaxed);
    // A sweep runs at most once every 50 ms, and only while the clock is held. The
    // compare-exchange lets just one thread of this process sweep for a given last time; the
    // others return.
    if (nowNs - last < kHoldSweepNs || !shared_->IsHeld(nowNs)) return;
    if (!lastSweepNs_.compare_exchange_strong(last, nowNs)) return;
    shared_->EndHoldsOfEndedPrograms();
}

std::uint64_t Clock::SimulatedBase() const {
    // Elapsed simulated seconds are converted to FILETIME units of 100 ns and rounded.
    const double elapsed = SimulatedSeconds() * static_cast<double>(kFileTimePerSecond);
    return sim_->startLocal + static_cast<std::int64_t>(std::llround(elapsed));
}

std::uint64_t Clock::NowLocal() const {
    if (sim_) {
        // A standing time replaces the running one. Zero means none is set, so zero itself cannot
        // be a standing time.
        const std::int64_t standing = shared_->LoadStandingLocal();
        if (standing != 0) return static_cast<std::uint64_t>(standing);
        return SimulatedBase() + static_cast<std::uint64_t>(shared_->LoadOffset());
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    const time_t secs = ts.tv_sec;
    localtime_r(&secs, &local);
    // Local seconds are UTC seconds plus tm_gmtoff. Adding kUnixEpochAsFileTime counts from 1601,
    // and the nanoseconds divided by 100 give the sub-second FILETIME units.
    const std::int64_t localSecs = static_cast<std::int64_t>(ts.tv_sec) + local.tm_gmtoff;
    return kUnixEpochAsFileTime + static_cast<std::uint64_t>(localSecs) * kFileTimePerSecond +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

std::uint64_t Clock::TickMs() const {
    const auto elapsed = Elapsed().count();
    // Negative elapsed time, meaning a simulation read before its anchor, gives 0.
    return elapsed > 0 ? static_cast<std::uint64_t>(elapsed / 1'000'000) : 0;
}

std::chrono::nanoseconds Clock::Elapsed() const {
    if (!sim_) return std::chrono::nanoseconds(MonotonicNs());
    return std::chrono::nanoseconds(std::llround(SimulatedSeconds() * 1e9));
}

std::chrono::nanoseconds Clock::RunningRealTime() const {
    return std::chrono::nanoseconds(sim_ ? SimulatedRunningNs() : MonotonicNs());
}

std::chrono::nanoseconds Clock::ToReal(std::chrono::nanoseconds clockTime) const {
    if (!sim_) return clockTime;
    return std::chrono::nanoseconds(
        static_cast<std::int64_t>(static_cast<double>(clockTime.count()) / sim_->rate));
}

std::chrono::nanoseconds Clock::RealWait(std::chrono::nanoseconds clockLeft) const {
    if (clockLeft <= std::chrono::nanoseconds(0)) return std::chrono::nanoseconds(0);
    if (!sim_) return clockLeft;
    // A held clock does not advance, so instead of sleeping the whole wait, the wait is checked
    // again every 2 ms.
    if (shared_->IsHeld(shared_->Now())) return kHeldPoll;
    // The wait is at least 1 ns: a tiny clock wait at a high rate could round to 0, which would
    // end Sleep's loop before the deadline.
    return std::max(ToReal(clockLeft), std::chrono::nanoseconds(1));
}

// True only when the environment still names the same simulation and the shared state sits at the
// path that key gives, so programs started now share this clock.
bool Clock::SharedWithNewPrograms() const {
    if (!sim_) return false;
    const char* value = std::getenv("ORVANDEL_SIM_CLOCK");
    const auto setting = value != nullptr ? ParseSimClockSetting(value) : std::nullopt;
    if (!setting || SimulationKey(*setting) != SimulationKey(*sim_)) return false;
    return shared_->Path() == SharedClockState::PathFor(SimulationKey(*sim_));
}

int Clock::BeginStartUpHold() {
    if (!sim_) return -1;
    // Returns -1 when the clock is not simulated or no hold slot was available.
    return shared_->BeginHold(kStartUpHoldLimitNs).value_or(-1);
}

void Clock::AttachStartUpHold(int slot, int pid) {
    // Ties the slot to the started program's pid, so the hold can end when that program ends.
    if (sim_ && slot >= 0) shared_->AttachHold(slot, pid);
}

void Clock::EndHold(int slot) {
    if (sim_ && slot >= 0) shared_->EndHold(slot);
}

int Clock::BeginMessageHold(DWORD receiver) {
    // A stopped receiver takes nothing: the world goes on without it.
    if (!sim_ || IsProcessStopped(receiver)) return -1;
    const auto value = ProcessEnvironmentValue(receiver, "ORVANDEL_SIM_CLOCK");
    const auto setting = value ? ParseSimClockSetting(*value) : std::nullopt;
    if (!setting || SimulationKey(*setting) != SimulationKey(*sim_)) return -1;
    const auto slot = shared_->BeginHold(kMessageHoldLimitNs);
    if (!slot) return -1;
    shared_->AttachHold(*slot, static_cast<pid_t>(receiver), false);
    return *slot;
}

int Clock::BeginWorkHold() {
    if (!sim_) return -1;
    // Its creator, this process, ending ends it too.
    return shared_->BeginHold(kWorkHoldLimitNs).value_or(-1);
}

void Clock::ReportReady() {
    if (sim_) shared_->ReportReady();
}

void Clock::HoldUntilExit() {
    if (!sim_) return;
    const auto slot = shared_->BeginHold(kStartUpHoldLimitNs);
    // The hold uses the start-up limit and is tied to this process's own pid.
    if (slot) shared_->AttachHold(*slot, ::getpid());
}

std::int64_t Clock::HoldsEndedByBound() const {
    return sim_ ? shared_->HoldsEndedByBound() : 0;
}

bool Clock::SetLocal(std::uint64_t fileTime) {
    if (sim_) {
        // The offset is the target minus the current base, so NowLocal returns the target right
        // afterwards. Setting the clock back gives a negative offset through the signed cast.
        return shared_->StoreOffset(static_cast<std::int64_t>(fileTime - SimulatedBase()));
    }
    const timespec target = LocalToRealtime(fileTime);
    if (clock_settime(CLOCK_REALTIME, &target) == 0) return true;
    // EPERM is reported as a missing privilege; any other errno is mapped as it is.
    SetLastError(errno == EPERM ? ERROR_PRIVILEGE_NOT_HELD : ErrorFromErrno(errno));
    return false;
}

bool Clock::StandLocal(std::uint64_t fileTime) {
    // Always false on the real clock.
    return sim_ && shared_->StoreStandingLocal(static_cast<std::int64_t>(fileTime));
}

void Clock::RunLocal() {
    if (!sim_) return;
    const std::int64_t standing = shared_->LoadStandingLocal();
    if (standing == 0) return;
    // The offset first: a reader in between still sees the standing time.
    shared_->StoreOffset(standing - static_cast<std::int64_t>(SimulatedBase()));
    shared_->StoreStandingLocal(0);
}

timespec LocalToRealtime(std::uint64_t localFileTime) {
    const time_t now = ::time(nullptr);
    tm parts{};
    localtime_r(&now, &parts);
    // Subtracts the Unix epoch and the UTC offset now in effect. For example, a tm_gmtoff of 32400
    // removes 9 hours.
    const std::int64_t unix100ns = static_cast<std::int64_t>(localFileTime - kUnixEpochAsFileTime) -
                                   static_cast<std::int64_t>(parts.tm_gmtoff) * 10'000'000LL;
    return timespec{static_cast<time_t>(unix100ns / 10'000'000LL),
                    static_cast<long>(unix100ns % 10'000'000LL) * 100};
}

void GetLocalTime(SYSTEMTIME* out) {
    const FILETIME ft = U64ToFileTime(Clock::Instance().NowLocal());
    FileTimeToSystemTime(&ft, out);
}

BOOL SetLocalTime(const SYSTEMTIME* in) {
    FILETIME ft{};
    if (!SystemTimeToFileTime(in, &ft)) return FALSE;
    return Clock::Instance().SetLocal(FileTimeToU64(ft)) ? TRUE : FALSE;
}

DWORD GetTickCount() {
    // The cast to 32 bits makes the count wrap about every 49.7 days; GetTickCount64 does not
    // wrap.
    return static_cast<DWORD>(Clock::Instance().TickMs());
}

std::uint64_t GetTickCount64() {
    return Clock::Instance().TickMs();
}

void Sleep(DWORD ms) {
    // A zero wait returns at once and does not pause the work hold.
    if (ms == 0) return;
    // A sleeping thread gives up its work hold, so it does not stop the clock while it sleeps.
    const WorkHold::Pause pause;
    const ClockDeadline deadline{std::chrono::milliseconds(ms)};
    // The wait is recomputed after each sleep, because holds and the rate make a single real sleep
    // inexact.
    for (auto wait = deadline.RealWait(); wait.count() > 0; wait = deadline.RealWait())
        std::this_thread::sleep_for(wait);
}

ClockDeadline::ClockDeadline(std::chrono::nanoseconds span, const Clock& clock)
    : clock_(clock), due_(clock.Elapsed() + span) {}

std::chrono::nanoseconds ClockDeadline::RealWait() const {
    return clock_.RealWait(due_ - clock_.Elapsed());
}

// Holds nest per thread through outer_, so they must end on the same thread, in the reverse of the
// order they began.
WorkHold::WorkHold() : slot_(Clock::Instance().BeginWorkHold()), outer_(tWorkHold) {
    tWorkHold = this;
}

WorkHold::~WorkHold() {
    Clock::Instance().EndHold(slot_);
    tWorkHold = outer_;
}

WorkHold::Pause::Pause() : paused_(tWorkHold) {
    if (paused_ == nullptr) return;
    Clock::Instance().EndHold(paused_->slot_);
    // With the slot at -1, EndHold in the destructor does nothing while paused.
    paused_->slot_ = -1;
}

WorkHold::Pause::~Pause() {
    // Resuming begins a fresh work hold, which may get a different slot.
    if (paused_ != nullptr) paused_->slot_ = Clock::Instance().BeginWorkHold();
}

void ReportProgramReady() {
    Clock::Instance().ReportReady();
}

void HoldClockUntilExit() {
    Clock::Instance().HoldUntilExit();
}

}  // namespace platform
