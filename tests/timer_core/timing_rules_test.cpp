// Re-filing a reservation a minute early, adding unless the programme is known, and the six-hour
// limit of follow mode.
#include <gtest/gtest.h>

#include <mutex>

#include "platform/utf8.h"
#include "tests/timer_core/scheduler_fixture.h"
#include "timer_core/reservations/program_line.h"

namespace scheduler_test {
namespace {

using TimingRulesTest = SchedulerFixture;

TEST_F(TimingRulesTest, ReKeyingFilesUnderThePreviousMinuteAndKeepsTheStart) {
    SetClock(Today(20, 59, 20));
    const auto early = Add(L"前の番組", Today(20, 59), 1);
    const auto drama = Add(L"港町ドラマ", Today(21, 0), 60);
    EXPECT_EQ(manager_.GetNextReserve(), drama.get());
    manager_.RekeyReserve(drama.get());
    EXPECT_EQ(drama->start.wHour, 21);
    EXPECT_EQ(drama->start.wMinute, 0);
    EXPECT_EQ(drama->start.wSecond, 0);
    // Filed under 20:59 behind the programme already there, so no longer "later than now".
    EXPECT_EQ(manager_.GetReserveAt(0), early.get());
    EXPECT_EQ(manager_.GetReserveAt(1), drama.get());
    EXPECT_EQ(manager_.GetNextReserve(), nullptr);

    // Across midnight: a 00:00 start is filed under 23:59 of the day before.
    const auto midnight = Add(L"年越し", At(2027, 1, 1, 0, 0), 30);
    manager_.RekeyReserve(midnight.get());
    const std::lock_guard lock(manager_.DataLock());
    const auto filed = manager_.Reservations().FiledBetween(L"202612312358", L"202612312400");
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0], midnight);
    EXPECT_EQ(midnight->start.wYear, 2027);
}

TEST_F(TimingRulesTest, AProgrammeAlreadyReservedIsNotAddedAgain) {
    ReserveEntry entry;
    entry.title = L"港町ドラマ";
    entry.start = Today(21, 0);
    entry.durationMinutes = 60;
    entry.serviceId = 0x400;
    entry.eventId = 0x1234;
    EXPECT_EQ(timer_core::AddReserveUnlessKnown(manager_, &entry), 1);
    entry.title = L"港町ドラマ（再）";
    EXPECT_EQ(timer_core::AddReserveUnlessKnown(manager_, &entry), 0);
    entry.eventId = 0x1235;
    EXPECT_EQ(timer_core::AddReserveUnlessKnown(manager_, &entry), 1);
    EXPECT_EQ(manager_.Reservations().Count(), 2u);
    EXPECT_EQ(entry.id, 0);  // the caller's entry stays as it was
}

// An automatic reservation: a programme that is over is not reserved; one on air is given a tuner
// at once, and the load that follows does not mark it missed. A programme that was on air when
// the timer started (its first load) still is.
TEST_F(TimingRulesTest, AGuideProgrammeOverIsNotReservedAndOneOnAirGetsATunerAtOnce) {
    Tuners(1, 1);
    SetClock(Today(20, 10));
    const std::wstring file = platform::FromNativePath((folder_ / "Program.txt").native());
    Add(L"見逃した番組", Today(20, 0), 60);
    ASSERT_EQ(manager_.SaveReserveFile(file), 1);
    {
        TimerManager started(manager_.IniPath());
        ASSERT_EQ(started.LoadReserveFile(file), 1);
        EXPECT_EQ(started.GetReserveAt(0)->resultText, timer_core::kMissedStartText);
    }

    ReserveEntry over = NewEntry(L"終わった番組", Today(19, 0), 60, 3, kMinato);
    EXPECT_EQ(timer_core::AddGuideReservation(manager_, &over), 0);
    ReserveEntry later = NewEntry(L"夜の番組", Today(21, 30), 30, 3, kMinato);
    EXPECT_EQ(timer_core::AddGuideReservation(manager_, &later), 1);
    ReserveEntry live = NewEntry(L"生中継", Today(20, 5), 30, 3, kSoraBs);
    EXPECT_EQ(timer_core::AddGuideReservation(manager_, &live), 1);
    EXPECT_EQ(manager_.Reservations().Count(), 3u);
    EXPECT_EQ(manager_.SlotsOfGroup(1).size(), 0u);
    EXPECT_EQ(Held(2), std::vector<std::wstring>{L"生中継"});

    ASSERT_EQ(manager_.SaveReserveFile(file), 1);
    ASSERT_EQ(manager_.LoadReserveFile(file), 1);
    const std::lock_guard lock(manager_.DataLock());
    for (const ReserveEntry& entry : manager_.Reservations().Entries()) {
        if (entry.title == L"見逃した番組") continue;
        EXPECT_EQ(entry.resultText, L"") << platform::WideToUtf8(entry.title);
    }
}

TEST(FollowLimitTest, MoreThanSixHoursAfterThePlannedStartEndsTheFollowing) {
    const std::wstring text = L"開始時間が変わりました(予約時 2026/12/04 20:30) 録画終了 ";
    EXPECT_EQ(timer_core::CheckFollowLimit(text, At(2026, 12, 5, 2, 31)), 1);
    EXPECT_EQ(timer_core::CheckFollowLimit(text, At(2026, 12, 5, 2, 30)), 0);
    EXPECT_EQ(timer_core::CheckFollowLimit(text, At(2026, 12, 5, 2, 30, 1)), 1);
    EXPECT_EQ(timer_core::CheckFollowLimit(text, At(2026, 12, 4, 18, 0)), 0);  // moved earlier

    EXPECT_EQ(timer_core::CheckFollowLimit(L"", At(2027, 1, 1, 0, 0)), 0);
    EXPECT_EQ(timer_core::CheckFollowLimit(L"(予約時 2026/12/04 20:30", At(2027, 1, 1, 0, 0)), 0);
    EXPECT_EQ(timer_core::CheckFollowLimit(L"(予約時 2026/12/04-20:30)", At(2027, 1, 1, 0, 0)), 0);
    EXPECT_EQ(timer_core::CheckFollowLimit(L"(予約時 2026/12 20:30)", At(2027, 1, 1, 0, 0)), 0);
    EXPECT_EQ(timer_core::CheckFollowLimit(L"(予約時 2026/12/04 2030)", At(2027, 1, 1, 0, 0)), 0);
    // Leading digits count, as the runtime reads them; a date that is none never passes.
    EXPECT_EQ(
        timer_core::CheckFollowLimit(L"(予約時 2026年/12/4日 8時:05分)", At(2026, 12, 4, 14, 6)),
        1);
    EXPECT_EQ(timer_core::CheckFollowLimit(L"(予約時 2026/13/04 20:30)", At(2027, 6, 1, 0, 0)), 0);
}

}  // namespace
}  // namespace scheduler_test
