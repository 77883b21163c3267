#include "platform/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/process_identity.h"
#include "platform/runtime_folder.h"
#include "platform/shared_clock_state.h"
#include "platform/window_messages.h"
#include "tests/support/helper_process.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/services_helper.h"
#include "tests/support/wait_until.h"
#include "tests/support/wall_clock_hold.h"

namespace platform {
namespace {

TEST(ClockTest, ParsesSimulationSettingAndRefusesMalformedOnes) {
    const auto s = ParseSimClockSetting("2026-12-09T21:00:00,60,1765270000.5");
    ASSERT_TRUE(s.has_value());
    EXPECT_DOUBLE_EQ(s->rate, 60.0);
    EXPECT_DOUBLE_EQ(s->anchorUnixSeconds, 1765270000.5);
    FILETIME ft = U64ToFileTime(s->startLocal);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wHour, 21);
    EXPECT_EQ(st.wDay, 9);

    for (const char* bad :
         {"", "2026-12-09T21:00:00", "2026-12-09T21:00:00,0,1", "2026-12-09T21:00:00,-1,1",
          "2026-02-30T21:00:00,1,1", "2026-12-09T21:00:00,1,1x", "garbage"}) {
        EXPECT_FALSE(ParseSimClockSetting(bad).has_value()) << bad;
    }
}

TEST(ClockTest, SimulatedClockRunsAtItsRateFromItsStart) {
    test_support::Sandbox sandbox;  // the clock's shared offset lives in the runtime folder
    SYSTEMTIME start{};
    start.wYear = 2026;
    start.wMonth = 12;
    start.wDay = 9;
    start.wHour = 3;
    const auto setting = ParseSimClockSetting(FormatSimClockSetting(start, 1000.0));
    ASSERT_TRUE(setting.has_value());
    const Clock clock(setting);
    EXPECT_TRUE(clock.IsSimulated());
    const std::uint64_t elapsed = clock.NowLocal() - setting->startLocal;
    // Well under a simulated hour has passed since the setting was made.
    EXPECT_LT(elapsed, 3600 * kFileTimePerSecond);
    EXPECT_EQ(clock.ToRealMs(60'000), std::chrono::milliseconds(60));
}

TEST(ClockTest, LocalWallTimeMapsToTheMachinesUtcInstant) {
    const SYSTEMTIME local{2026, 12, 0, 9, 21, 30, 15, 0};
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&local, &ft));
    timespec utc{};
    {
        test_support::ScopedEnvironment env;
        env.Set("TZ", "JST-9");
        ::tzset();
        utc = LocalToRealtime(FileTimeToU64(ft) + 5'000'000);  // + 0.5 s
    }
    ::tzset();
    EXPECT_EQ(utc.tv_sec, 1796819415);  // 2026-12-09T12:30:15Z
    EXPECT_EQ(utc.tv_nsec, 500'000'000);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Simulated local time minus rate x real time, from one "<real ns> <local>" sample line: equal
// for two processes that agree on the clock.
double SimulationOrigin(const std::string& line, double rate) {
    long long realNs = 0;
    unsigned long long local = 0;
    std::istringstream(line) >> realNs >> local;
    return static_cast<double>(local) / 1e7 - rate * static_cast<double>(realNs) / 1e9;
}

// The same for this process's clock, now.
double OriginOf(const Clock& clock) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const std::uint64_t local = clock.NowLocal();
    return static_cast<double>(local) / 1e7 - static_cast<double>(ts.tv_sec) -
           static_cast<double>(ts.tv_nsec) / 1e9;
}

class SimulatedClockTest : public ::testing::Test {
  protected:
    void Start(double rate) {
        SYSTEMTIME start{};
        start.wYear = 2026;
        start.wMonth = 12;
        start.wDay = 9;
        start.wHour = 21;
        setting = FormatSimClockSetting(start, rate);
        sandbox.SetEnv("ORVANDEL_SIM_CLOCK", setting);
    }
    std::vector<std::string> Samples() const { return sandbox.Lines("samples"); }

    test_support::Sandbox sandbox;
    std::string setting;
};

TEST_F(SimulatedClockTest, TwoProcessesAgreeAndSetLocalTimeMovesBothButNotTheMachine) {
    Start(1.0);
    const std::wstring sample = L"clock-sample " + sandbox.Wide("samples");
    ASSERT_EQ(test_support::RunServicesHelper(sample), 0);
    const Clock here(ParseSimClockSetting(setting));
    EXPECT_NEAR(SimulationOrigin(Samples().at(0), 1.0), OriginOf(here), 0.050);

    // Another process moves the simulated clock a day ahead; this process sees it at once.
    const time_t machineBefore = ::time(nullptr);
    const std::uint64_t target = here.NowLocal() + kFileTimePerDay;
    ASSERT_EQ(test_support::RunServicesHelper(L"set-clock " + std::to_wstring(target)), 0);
    const std::int64_t off = static_cast<std::int64_t>(here.NowLocal() - target);
    EXPECT_GT(off, -static_cast<std::int64_t>(50 * kFileTimePerMillisecond));
    EXPECT_LT(off, static_cast<std::int64_t>(5 * kFileTimePerSecond));
    EXPECT_LT(std::llabs(::time(nullptr) - machineBefore), 10);  // the machine's clock stayed
    ASSERT_EQ(test_support::RunServicesHelper(sample), 0);
    EXPECT_NEAR(SimulationOrigin(Samples().at(1), 1.0), OriginOf(here), 0.050);
}

TEST_F(SimulatedClockTest, SleepsRunAtTheClocksRate) {
    Start(60.0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(test_support::RunServicesHelper(L"sleep 60000"), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(990));
    EXPECT_LT(took, std::chrono::milliseconds(10000));  // unscaled: a minute

    // Timed waits of this process follow the same rate.
    const Clock clock(ParseSimClockSetting(setting));
    EXPECT_EQ(clock.ToRealMs(20000), std::chrono::nanoseconds(333'333'333));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The platform test helper's message that keeps its window from taking messages until it reads
// a line.
constexpr UINT kStallMessage = WM_USER + 50;

// A world's clock as two of its processes see it (two clocks on one setting share the holds),
// running fast, so that real time spent while it is held would show as whole clock minutes.
class ClockHoldTest : public ::testing::Test {
  protected:
    static constexpr double kRate = 1000.0;

    ClockHoldTest() {
        setting_ = FormatSimClockSetting({2026, 12, 0, 9, 21, 0, 0, 0}, kRate);
        sandbox_.SetEnv("ORVANDEL_SIM_CLOCK", setting_);
        here_.emplace(ParseSimClockSetting(setting_));
        there_.emplace(ParseSimClockSetting(setting_));
    }

    // Clock seconds that pass on `clock` while `realMs` of real time go by.
    static double ClockSecondsOver(const Clock& clock, int realMs) {
        const auto before = clock.Elapsed();
        std::this_thread::sleep_for(std::chrono::milliseconds(realMs));
        return std::chrono::duration<double>(clock.Elapsed() - before).count();
    }

    // The key of the world's shared clock state (of its file in the runtime folder).
    static std::string SharedStateKey() {
        const std::string prefix = "simclock-";
        for (const auto& entry : std::filesystem::directory_iterator(RuntimeFolder())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix)) return name.substr(prefix.size());
        }
        return {};
    }

    // Waits (real time, at most 10 s) until the file exists.
    bool AppearsInTime(const std::string& name) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(sandbox_.Native(name))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    test_support::Sandbox sandbox_;
    std::string setting_;
    std::optional<Clock> here_;
    std::optional<Clock> there_;
};

TEST_F(ClockHoldTest, AHeldClockStandsStillInEveryProcessAndWaitsOnItLastTheirClockLength) {
    // Running, 100 ms of real time are 100 s of this clock.
    EXPECT_GT(ClockSecondsOver(*there_, 100), 50.0);

    const int slot = here_->BeginStartUpHold();
    ASSERT_GE(slot, 0);
    const ClockDeadline deadline(std::chrono::seconds(5), *there_);  // 5 ms of real time
    EXPECT_LT(ClockSecondsOver(*there_, 100), 1.0);
    EXPECT_LT(ClockSecondsOver(*here_, 20), 1.0);
    EXPECT_FALSE(deadline.Passed());
    // A waiter looks again soon, but never for longer than the hold could last.
    EXPECT_GT(deadline.RealWait().count(), 0);
    EXPECT_LE(deadline.RealWait(), std::chrono::milliseconds(5));

    here_->EndHold(slot);
    EXPECT_GT(ClockSecondsOver(*there_, 100), 50.0);
    EXPECT_TRUE(deadline.Passed());
    EXPECT_EQ(there_->HoldsEndedByBound(), 0);
}

// A test that checks a rule about wall-clock spans has the date and time stand exactly where it
// puts them, in every process of the world, while the tick count runs on (timers still fire);
// released, they run on from there. Only a simulated clock's date and time can be made to stand.
TEST_F(ClockHoldTest, AWallClockHeldByATestReadsExactlyItsTimeWhileTheTickCountRunsOn) {
    std::uint64_t held = 0;
    std::chrono::nanoseconds released{};
    {
        test_support::WallClockHold hold(*here_);
        held = there_->NowLocal();
        const std::uint64_t tick = there_->TickMs();
        // At this rate every real millisecond is a second of the tick count.
        std::uint64_t readings = 0;
        ASSERT_TRUE(test_support::WaitUntil([&] {
            ++readings;
            EXPECT_EQ(there_->NowLocal(), held) << "reading " << readings;
            return there_->TickMs() > tick + 20'000 || ::testing::Test::HasFailure();
        }));
        hold.Advance(61);
        held += 61 * kFileTimePerSecond;
        EXPECT_EQ(there_->NowLocal(), held);
        released = there_->Elapsed();
    }
    const std::uint64_t ranOn = there_->NowLocal() - held;
    const auto clockSince = there_->Elapsed() - released;
    EXPECT_LE(ranOn, static_cast<std::uint64_t>(clockSince.count() / 100));

    Clock real(std::nullopt);
    EXPECT_FALSE(real.StandLocal(held));
}

TEST_F(ClockHoldTest, AStartingProgramHoldsTheClockUntilItIsReady) {
    const std::wstring ready = sandbox_.Wide("ready");
    DWORD pid = 0;
    std::chrono::nanoseconds created{};
    {
        StartUpHold hold(*here_);
        created = there_->Elapsed();
        ASSERT_TRUE(CreateProcessW(test_support::ServicesHelperPath(),
                                   L" start-slowly 300 " + ready, L"", &pid));
        hold.Started(static_cast<int>(pid));
    }
    // 300 ms of real time to start: five minutes of this clock, none of which passed by the time
    // the program was ready (as its own clock tells).
    ASSERT_TRUE(AppearsInTime("ready"));
    const std::chrono::nanoseconds readyAt(std::stoll(sandbox_.Lines("ready").at(0)));
    EXPECT_LT(std::chrono::duration<double>(readyAt - created).count(), 1.0);
    EXPECT_GT(ClockSecondsOver(*there_, 100), 50.0);
    TerminateProcess(pid, 1);
    EXPECT_EQ(WaitForProcess(pid, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(there_->HoldsEndedByBound(), 0);
}

// A quick program may report it is ready before its creator, held up on a busy machine, has
// attached the hold to it: the report still ends the hold, at the attach, not at its bound.
TEST_F(ClockHoldTest, AProgramReadyBeforeItsHoldWasAttachedReleasesTheClockAtTheAttach) {
    DWORD pid = 0;
    {
        StartUpHold hold(*here_);
        ASSERT_TRUE(CreateProcessW(test_support::ServicesHelperPath(),
                                   L" start-slowly 0 " + sandbox_.Wide("ready"), L"", &pid));
        ASSERT_TRUE(AppearsInTime("ready"));
        EXPECT_LT(ClockSecondsOver(*there_, 20), 1.0);
        hold.Started(static_cast<int>(pid));
    }
    EXPECT_GT(ClockSecondsOver(*there_, 100), 50.0);
    EXPECT_EQ(there_->HoldsEndedByBound(), 0);

    // A program's own hold while it ends is not ended by its report of long ago.
    here_->ReportReady();
    here_->HoldUntilExit();
    EXPECT_LT(ClockSecondsOver(*there_, 100), 1.0);
    TerminateProcess(pid, 1);
    EXPECT_EQ(WaitForProcess(pid, 60000), WAIT_OBJECT_0);
}

TEST_F(ClockHoldTest, AProgramThatEndsBeforeItIsReadyReleasesTheClock) {
    DWORD pid = 0;
    {
        StartUpHold hold(*here_);
        ASSERT_TRUE(
            CreateProcessW(test_support::ServicesHelperPath(), L" die-starting 100", L"", &pid));
        hold.Started(static_cast<int>(pid));
    }
    EXPECT_EQ(WaitForProcess(pid, 60000), WAIT_OBJECT_0);
    // The clocks of the world notice the end within moments, long before the hold's bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ClockSecondsOver(*there_, 20) < 10.0)
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the clock stayed held";
    EXPECT_EQ(there_->HoldsEndedByBound(), 0);

    // A program that could not be created holds nothing.
    {
        StartUpHold hold(*here_);
        EXPECT_FALSE(CreateProcessW(sandbox_.Wide("missing"), L" x", L"", &pid));
    }
    EXPECT_GT(ClockSecondsOver(*there_, 50), 25.0);
}

// A message on its way to another process of the world holds the clock until the receiving
// thread takes it from its queue: however late a busy machine runs that thread, no clock time
// passes meanwhile. A receiver that does not take it holds the clock for half a second at most,
// and a stopped one not at all.
TEST_F(ClockHoldTest, AMessageToAnotherProcessHoldsTheClockUntilItIsTaken) {
    test_support::HelperProcess receiver(PLATFORM_TEST_HELPER, {"window", "receiver", "0", "1"});
    const auto hwnd = receiver.Expect("hwnd ");
    ASSERT_TRUE(hwnd.has_value());
    const std::string target = hwnd->substr(0, hwnd->find(' '));
    // The first stalls the receiver until it reads a line; the second waits behind it. The look
    // at the clock is short: it must end within the second's bound, which runs from its post,
    // and a loaded machine takes a while to tell of the stall.
    test_support::HelperProcess sender(PLATFORM_TEST_HELPER,
                                       {"post", target, std::to_string(kStallMessage), "2"});
    ASSERT_EQ(sender.Expect("posted "), "2");
    ASSERT_TRUE(receiver.Expect("stall").has_value());
    EXPECT_LT(ClockSecondsOver(*there_, 100), 1.0);
    receiver.WriteLine("go");
    ASSERT_TRUE(receiver.Expect("msg " + std::to_string(kStallMessage) + " 1").has_value());
    EXPECT_GT(ClockSecondsOver(*there_, 100), 50.0);

    // Stalled for good: the clock runs again once the second message has waited its while. The
    // while counts from its post, which lies after this moment and before the stall is seen.
    const auto beforePost = std::chrono::steady_clock::now();
    test_support::HelperProcess again(PLATFORM_TEST_HELPER,
                                      {"post", target, std::to_string(kStallMessage), "2"});
    ASSERT_EQ(again.Expect("posted "), "2");
    ASSERT_TRUE(receiver.Expect("stall").has_value());
    ASSERT_TRUE(test_support::WaitUntil([&] { return ClockSecondsOver(*there_, 20) > 10.0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - beforePost, std::chrono::milliseconds(450));
    receiver.WriteLine("go");
    ASSERT_TRUE(receiver.Expect("msg " + std::to_string(kStallMessage) + " 1").has_value());

    // Stopped: its messages hold nothing. (A signal stops a process a moment after kill returns;
    // a message posted before that holds the clock its half second.)
    ASSERT_EQ(::kill(receiver.Pid(), SIGSTOP), 0);
    ASSERT_TRUE(test_support::WaitUntil([&] { return IsProcessStopped(receiver.Pid()); }));
    test_support::HelperProcess third(PLATFORM_TEST_HELPER,
                                      {"post", target, std::to_string(WM_USER + 1), "3"});
    ASSERT_EQ(third.Expect("posted "), "3");
    EXPECT_GT(ClockSecondsOver(*there_, 100), 50.0);
    ::kill(receiver.Pid(), SIGCONT);
}

// A thread at work holds the clock, and lets go of it while it waits: the time a busy machine
// takes to run it is no time of the clock, the time it waits is.
TEST_F(ClockHoldTest, AThreadAtWorkHoldsTheClockAndLetsGoOfItWhileItWaits) {
    DWORD pid = 0;
    ASSERT_TRUE(CreateProcessW(test_support::ServicesHelperPath(),
                               L" work " + sandbox_.Wide("flag") + L" " + sandbox_.Wide("working") +
                                   L" " + sandbox_.Wide("waiting"),
                               L"", &pid));
    ASSERT_TRUE(AppearsInTime("working"));
    EXPECT_LT(ClockSecondsOver(*there_, 100), 1.0);
    std::ofstream(sandbox_.Native("flag")) << "\n";
    ASSERT_TRUE(AppearsInTime("waiting"));
    EXPECT_GT(ClockSecondsOver(*there_, 100), 50.0);
    TerminateProcess(pid, 1);
    EXPECT_EQ(WaitForProcess(pid, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(there_->HoldsEndedByBound(), 0);
}

// A program stopped (a debugger, SIGSTOP) at any instant of its changes to the clock's shared
// state, in the middle of one included, keeps no other program of the world waiting and costs it
// no change: each time, this process's hold begins at once and stops the clock, and once it ends
// the clock runs. The stopped program, continued, goes on without disturbing the state.
TEST_F(ClockHoldTest, AProgramStoppedInTheMiddleOfAChangeKeepsNoOneWaitingAndCostsNoHold) {
    const std::string key = SharedStateKey();
    ASSERT_FALSE(key.empty());
    test_support::HelperProcess churn(PLATFORM_TEST_HELPER, {"clock-churn", key});
    ASSERT_TRUE(churn.Expect("churning").has_value());
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // A random instant of the helper's changes (a sample, not a wait for anything).
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ASSERT_EQ(::kill(churn.Pid(), SIGSTOP), 0);
        ASSERT_TRUE(test_support::WaitUntil([&] { return IsProcessStopped(churn.Pid()); }));
        // Well under the half second a writer once waited for a lock before it gave up.
        const auto asked = std::chrono::steady_clock::now();
        const int hold = here_->BeginWorkHold();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(300));
        EXPECT_GE(hold, 0);
        EXPECT_LT(ClockSecondsOver(*there_, 20), 1.0);
        here_->EndHold(hold);
        EXPECT_GT(ClockSecondsOver(*there_, 20), 10.0);
        ::kill(churn.Pid(), SIGCONT);
        if (::testing::Test::HasFailure()) break;
    }
    churn.Kill();
    EXPECT_GT(ClockSecondsOver(*there_, 100), 50.0);
}

// The tick count never goes back, in any thread or process of the world, however the holds begin
// and end meanwhile (many short ones in one process, longer ones in another): readers in several
// threads of two processes check each reading against the latest one any of them took.
TEST_F(ClockHoldTest, ATickCountNeverGoesBackInAnyThreadOrProcessWhileHoldsBeginAndEnd) {
    const std::string key = SharedStateKey();
    ASSERT_FALSE(key.empty());
    const std::string witness = sandbox_.Native("witness").string();
    std::ofstream(witness) << std::string(8, '\0');
    test_support::HelperProcess churn(PLATFORM_TEST_HELPER, {"clock-churn", key});
    ASSERT_TRUE(churn.Expect("churning").has_value());
    std::atomic<bool> reading{true};
    std::thread holder([&] {
        std::mt19937 random(std::random_device{}());
        while (reading) {
            const int hold = here_->BeginWorkHold();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
            here_->EndHold(hold);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        }
    });
    std::vector<std::unique_ptr<test_support::HelperProcess>> readers;
    for (int i = 0; i < 2; ++i) {
        readers.push_back(std::make_unique<test_support::HelperProcess>(
            PLATFORM_TEST_HELPER, std::vector<std::string>{"clock-readers", witness, "3", "1500"}));
    }
    for (auto& reader : readers) {
        const std::string report = reader->Expect("back ").value_or("none");
        EXPECT_EQ(report.substr(0, 2), "0 ") << "steps back, the largest (ns), of all: " << report;
    }
    reading = false;
    holder.join();
    churn.Kill();
}

// Writers that change the holds at the same moment each make their change on the version they
// read and publish it only when it is still the present one: of many holds begun and ended by
// threads at once, none is lost (an end lost would hold the clock, a beginning lost would end
// another's hold).
TEST_F(ClockHoldTest, HoldsBegunAndEndedByManyWritersAtOnceAreNoneOfThemLost) {
    constexpr std::int64_t kLongBoundNs = 60'000'000'000;
    SharedClockState held("many-writers");
    const auto outer = held.BeginHold(kLongBoundNs);
    ASSERT_TRUE(outer.has_value());
    std::vector<std::thread> writers;
    std::atomic<int> lost{0};
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&lost] {
            SharedClockState state("many-writers");
            for (int i = 0; i < 2000; ++i) {
                const auto hold = state.BeginHold(kLongBoundNs);
                if (!hold) ++lost;
                if (hold) state.EndHold(*hold);
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(lost.load(), 0);
    EXPECT_TRUE(held.IsHeld(held.Now()));
    held.EndHold(*outer);
    EXPECT_FALSE(held.IsHeld(held.Now()));
    EXPECT_EQ(held.HoldsEndedByBound(), 0);
}

// A hold that ended by its bound is over for good: its id, ended late by its owner (a message
// taken after its hold's half second), ends nothing of the hold that took its slot since.
TEST_F(ClockHoldTest, AHoldEndedByItsBoundIsNeverMistakenForTheNextInItsSlot) {
    std::int64_t now = 1'000'000'000;
    SharedClockState state("stale-hold-ids", [&now] { return now; });
    const auto first = state.BeginHold(10);
    ASSERT_TRUE(first.has_value());
    now += 100;
    const auto second = state.BeginHold(1'000'000);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*first, *second);
    now += 100;
    state.EndHold(*first);
    EXPECT_TRUE(state.IsHeld(now + 100));
    now += 200;
    state.EndHold(*second);
    EXPECT_FALSE(state.IsHeld(now + 100));
    EXPECT_EQ(state.HoldsEndedByBound(), 1);
}

// The clock never runs ahead: a long hold (a program starting) ended while a short one beside it
// has passed its bound (a message its receiver was slow to take) leaves the time it stood still
// counted. The short hold ended at its bound; the long one held the clock until it ended.
TEST_F(ClockHoldTest, AShortHoldPastItsBoundBesideALongOneNeverMovesTheClockOn) {
    const std::int64_t second = 1'000'000'000;
    const std::int64_t t = second;
    std::int64_t now = t;
    SharedClockState state("short-beside-long", [&now] { return now; });
    const auto shortHold = state.BeginHold(second / 2);
    const auto longHold = state.BeginHold(30 * second);
    ASSERT_TRUE(shortHold && longHold);
    EXPECT_EQ(state.HeldNs(t + 10 * second), 10 * second);
    now = t + 10 * second;
    state.EndHold(*longHold);
    EXPECT_EQ(state.HeldNs(t + 10 * second), 10 * second);
    EXPECT_EQ(state.HeldNs(t + 11 * second), 10 * second);
    EXPECT_FALSE(state.IsHeld(t + 10 * second));
    EXPECT_EQ(state.HoldsEndedByBound(), 1);
    // Ended late by its owner, the short hold changes nothing.
    now = t + 12 * second;
    state.EndHold(*shortHold);
    EXPECT_EQ(state.HeldNs(t + 13 * second), 10 * second);

    // Of the holds left, the one past its bound is over and the others hold on.
    now = t + 20 * second;
    const auto a = state.BeginHold(second / 2);
    const auto b = state.BeginHold(30 * second);
    const auto c = state.BeginHold(20 * second);
    ASSERT_TRUE(a && b && c);
    now = t + 25 * second;
    state.EndHold(*b);
    EXPECT_TRUE(state.IsHeld(t + 25 * second));
    EXPECT_EQ(state.HeldNs(t + 26 * second), 16 * second);
    now = t + 27 * second;
    state.EndHold(*c);
    EXPECT_EQ(state.HeldNs(t + 30 * second), 17 * second);
    EXPECT_EQ(state.HoldsEndedByBound(), 2);
}

// The real-time clock of a machine is stepped now and then (time synchronisation; a loaded virtual
// machine catching up): every program of a simulation reads the real instant as the first one
// did, so a step after it moves no clock of the world. Here the first saw the real-time clock an
// hour ahead, as if it had been stepped back an hour since.
TEST_F(ClockHoldTest, AStepOfTheMachinesRealTimeClockMovesNoClockOfTheWorld) {
    constexpr std::int64_t kHour = 3'600'000'000'000;
    const SharedClockState first("stepped-clock",
                                 [] { return SharedClockState::RealTimeNs() + kHour; });
    const SharedClockState later("stepped-clock");
    const std::int64_t now = later.Now();
    EXPECT_NEAR(static_cast<double>(now - SharedClockState::RealTimeNs()),
                static_cast<double>(kHour), 1e9);
    EXPECT_NEAR(static_cast<double>(now), static_cast<double>(first.Now()), 1e9);
}

}  // namespace
}  // namespace platform
