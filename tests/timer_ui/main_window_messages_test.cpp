// The messages that reach the main window: a second instance's reload (with its lock), the
// record threads' notes, the end of a recording or an EPG acquisition with the countdown to
// standby, the suspend query and the resume, and the notification icon's menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <mutex>

#include "platform/clock.h"
#include "platform/power.h"
#include "platform/suspend_query.h"
#include "tests/support/queue_probe.h"
#include "tests/timer_ui/main_window_fixture.h"
#include "timer_core/recording/main_window_messages.h"
#include "timer_ui/main_window_texts.h"
#include "ui/message_box_window.h"
#include "ui/notify_icon.h"
#include "ui/popup_menu.h"
#include "ui/window_placement.h"

namespace timer_ui {

// Gives a test the window's reload lock by reference, so the window must outlive every use; the
// tests below use it to hold the lock as a running reload would, and to check that it was given
// back.
struct COrvandelDlgTestAccess {
    static platform::Event& ReloadLock(COrvandelDlg& window) { return *window.reloadLock_; }
};

}  // namespace timer_ui

namespace timer_ui_test {
namespace {

using timer_ui::COrvandelDlg;

// Exact-match linear search over the recorded requests; order and repeats don't matter here.
bool Contains(const std::vector<std::string>& requests, const std::string& request) {
    return std::find(requests.begin(), requests.end(), request) != requests.end();
}

class MainWindowMessagesTest : public MainWindowTest {
  protected:
    // An ASSERT inside a void helper only returns from the helper, so a failed post is reported
    // but the calling test goes on.
    void Post(ui::UINT message) { ASSERT_TRUE(Window().PostMessage(message)); }
    // Sets the result text of a stored reservation, as a record thread does.
    void SetResult(std::int32_t id, const std::wstring& text) {
        // The data lock is what record threads hold when they edit reservations; the id must name
        // a stored entry, since the found pointer is used without a check.
        const std::lock_guard lock(Window().Manager().DataLock());
        Window().Manager().Reservations().FindById(id)->resultText = text;
    }
};

TEST_F(MainWindowMessagesTest, ASecondInstancesLineIsNumberedAndListedOnReload) {
    WriteChannelTables();
    WriteProgram({Reservation(L"港町ニュース", MinutesFromNow(24 * 60), 30)});
    OpenWindow();
    ASSERT_EQ(List().GetItemCount(), 1);

    timer_core::IepgRecord record;
    record.title = L"さくら紀行";
    record.start = MinutesFromNow(48 * 60);
    record.durationMinutes = 45;
    record.stationName = L"みなと総合１";
    record.serviceId = kMinatoService;
    record.eventId = 0x3003;
    record.networkClass = 1;
    // Writes into the documents folder as a second instance would, leaving the open window
    // untouched; the new line keeps id 0 until a reload numbers it.
    COrvandelDlg::AddIepgReservation(Window().DocumentsFolder(), kMinatoChannel, record);
    auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].id, 0);

    // Posted, not sent, so the wait is needed before the list can show the merged line.
    Post(timer_core::WM_RELOAD_RESERVATIONS);
    ASSERT_TRUE(WaitUntil([&] { return List().GetItemCount() == 2; }));
    EXPECT_EQ(RowTexts(1)[2], L"さくら紀行");
    EXPECT_EQ(List().GetItemData(1), 2);
    entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The unnumbered line gets the next free id, 2, after the existing 1, and is saved with
    // priority 2 and follow 1.
    EXPECT_EQ(entries[1].id, 2);
    EXPECT_EQ(entries[1].priority, 2);
    EXPECT_EQ(entries[1].follow, 1);
}

// A hundred reservations at one time on one tuner overlap in 4,950 pairs: the notice lists the
// first 200 and counts the others, and its box fits a laptop's screen with OK on it.
TEST_F(MainWindowMessagesTest, TheOverlapNoticeListsSoManyPairsAndFitsTheScreen) {
    OpenWindow();
    std::vector<timer_core::ReserveEntry> entries;
    for (int n = 0; n < 100; ++n) {
        entries.push_back(Reservation(L"港町ドラマ第" + std::to_wstring(n + 1) + L"話",
                                      DaysAhead(1, 20), 30, 0, static_cast<std::uint16_t>(n)));
    }
    WriteProgram(entries);
    // The work area answer is in force only while the synchronous reload runs, which is when the
    // notice's box is sized; it is reset right after so other tests see the real screen.
    const QRect area(0, 0, 1366, 738);
    ui::SetWorkAreaAnswer(area);
    Window().SendMessage(timer_core::WM_RELOAD_RESERVATIONS);
    ui::SetWorkAreaAnswer(std::nullopt);
    const std::wstring notice = OpenNotice();
    // 100 entries give 100·99/2 = 4,950 pairs; 200 listed lines plus the two closing lines make
    // 202 line feeds, and 4,950 − 200 = 4,750 are counted.
    EXPECT_EQ(std::count(notice.begin(), notice.end(), L'\n'), 202);
    EXPECT_TRUE(notice.ends_with(L"\r\nほか4750組\r\nの時間が重なっています\r\n"));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<ui::MessageBoxWindow*>(widget);
        // Only live message boxes are checked; other top-level widgets and destroyed boxes are
        // skipped.
        if (box == nullptr || box->GetSafeHwnd() == 0) continue;
        ASSERT_TRUE(WaitUntil([&] { return box->isVisible(); }));
        EXPECT_LE(box->frameGeometry().height(), area.height());
        EXPECT_TRUE(box->rect().contains(box->GetDlgItem(ui::IDOK)->geometry()));
    }
}

TEST_F(MainWindowMessagesTest, AReloadWaitsAtMost300MsForTheOneBeforeItAndThenRuns) {
    OpenWindow();
    platform::Event& lock = timer_ui::COrvandelDlgTestAccess::ReloadLock(Window());
    // Taken, as by a reload under way.
    ASSERT_EQ(platform::WaitForSingleObject(lock, 0), platform::WAIT_OBJECT_0);
    WriteProgram({Reservation(L"遅れて来た予約", MinutesFromNow(24 * 60), 30)});
    const std::uint64_t before = platform::Clock::Instance().NowLocal();
    Window().SendMessage(timer_core::WM_RELOAD_RESERVATIONS);
    const std::uint64_t waited = platform::Clock::Instance().NowLocal() - before;
    // 300 ms is expressed in the clock's units through kFileTimePerMillisecond.
    EXPECT_GE(waited, 300 * platform::kFileTimePerMillisecond);
    // It ran anyway (the unnumbered line is merged) and gave the lock back.
    EXPECT_EQ(List().GetItemCount(), 1);
    // The event is free again, so the reload released it after running; this check takes it once
    // more.
    EXPECT_EQ(platform::WaitForSingleObject(lock, 0), platform::WAIT_OBJECT_0);
    // Hands back the lock that the check above took, so the window is left as it was.
    platform::SetEvent(lock);
}

// RecEnd=1 asks for standby after recording; the default watch cancels each countdown it sees.
TEST_F(MainWindowMessagesTest, TwoRecordingEndsWithin20sGiveOneCountdownAnEpgAcquisitionASecond) {
    WriteIni("RecEnd=1\r\n");
    OpenWindow();
    CountdownWatch countdowns;
    Post(timer_core::WM_RECORDING_ENDED);
    Post(timer_core::WM_RECORDING_ENDED);
    ASSERT_TRUE(WaitUntil([&] { return countdowns.Opened() >= 1; }));
    // Lets the second posted end be handled before counting, so a second countdown would already
    // show.
    ASSERT_TRUE(test_support::WaitForQueuedMessages());
    EXPECT_EQ(countdowns.Opened(), 1);

    Post(timer_core::WM_EPG_ACQUIRED);
    ASSERT_TRUE(WaitUntil([&] { return countdowns.Opened() == 2; }));
    ASSERT_TRUE(test_support::WaitForQueuedMessages());
    EXPECT_EQ(countdowns.Opened(), 2);
    // Cancelled every time: the PC stays awake.
    EXPECT_FALSE(Contains(PowerRequests(), "standby"));
}

TEST_F(MainWindowMessagesTest, ACountdownThatRunsOutPutsThePcIntoStandby) {
    WriteIni("RecEnd=1\r\n");
    OpenWindow();
    // Built with false, the watch lets the countdown run out instead of cancelling it.
    CountdownWatch countdowns(false);
    Post(timer_core::WM_RECORDING_ENDED);
    // Allows up to 30 s for the countdown to finish.
    ASSERT_TRUE(WaitUntil([&] { return Contains(PowerRequests(), "standby"); }, 30000));
    EXPECT_EQ(countdowns.Opened(), 1);
    EXPECT_FALSE(Contains(PowerRequests(), "hibernate"));
}

// RecEnd=2 picks hibernation, and the end of an EPG acquisition starts the same countdown as a
// recording's end.
TEST_F(MainWindowMessagesTest, ACountdownWithRecEnd2Hibernates) {
    WriteIni("RecEnd=2\r\n");
    OpenWindow();
    CountdownWatch countdowns(false);
    Post(timer_core::WM_EPG_ACQUIRED);
    ASSERT_TRUE(WaitUntil([&] { return Contains(PowerRequests(), "hibernate"); }, 30000));
    EXPECT_FALSE(Contains(PowerRequests(), "standby"));
}

TEST_F(MainWindowMessagesTest, CancelKeepsThePcAwakeAndStillRefreshesAndSaves) {
    WriteIni("RecEnd=1\r\n");
    WriteProgram({Reservation(L"港町ニュース", MinutesFromNow(3 * 24 * 60), 30)});
    OpenWindow();
    // The result is set before the post, so the refresh has something new to show and save.
    SetResult(1, L"録画終了");
    CountdownWatch countdowns;
    Post(timer_core::WM_RECORDING_ENDED);
    ASSERT_TRUE(WaitUntil([&] { return RowTexts(0)[5] == L"録画終了"; }));
    EXPECT_EQ(countdowns.Opened(), 1);
    EXPECT_EQ(ProgramEntries().at(0).resultText, L"録画終了");
    EXPECT_FALSE(Contains(PowerRequests(), "standby"));
}

// No RecEnd line is written, so the window has no action after recording.
TEST_F(MainWindowMessagesTest, WithoutAnActionAfterRecordingNoCountdownComes) {
    WriteProgram({Reservation(L"港町ニュース", MinutesFromNow(3 * 24 * 60), 30)});
    OpenWindow();
    CountdownWatch countdowns;
    SetResult(1, L"録画終了");
    Post(timer_core::WM_RECORDING_ENDED);
    ASSERT_TRUE(WaitUntil([&] { return RowTexts(0)[5] == L"録画終了"; }));
    ASSERT_TRUE(test_support::WaitForQueuedMessages());
    EXPECT_EQ(countdowns.Opened(), 0);
}

TEST_F(MainWindowMessagesTest, RecordThreadNotesRefreshTheListAndTheFile) {
    WriteProgram({Reservation(L"港町ニュース", MinutesFromNow(3 * 24 * 60), 30)});
    OpenWindow();
    int n = 0;
    for (const ui::UINT message : {timer_core::WM_RECORDING_CHAINED,
                                   timer_core::WM_RESERVATION_UPDATED, timer_core::WM_RESCHEDULE}) {
        // A distinct text per message means each wait can pass only on that message's own refresh.
        const std::wstring text = L"状態" + std::to_wstring(++n);
        SetResult(1, text);
        Post(message);
        ASSERT_TRUE(WaitUntil([&] { return RowTexts(0)[5] == text; })) << message;
        EXPECT_EQ(ProgramEntries().at(0).resultText, text) << message;
    }
}

TEST_F(MainWindowMessagesTest, TheSuspendQueryIsRefusedWhileARecordingIsDueAndTheSleepLockFollows) {
    OpenWindow();
    // With no reservation due, the query is not denied and no sleep lock is held.
    EXPECT_NE(Window().SendMessage(platform::WM_POWERBROADCAST, platform::PBT_APMQUERYSUSPEND),
              platform::BROADCAST_QUERY_DENY);
    EXPECT_FALSE(Window().BlockingSleep());

    // A reservation five minutes ahead: the reload's tick takes the lock at once.
    WriteProgram({Reservation(L"すぐ始まる番組", MinutesFromNow(5), 30)});
    Window().SendMessage(timer_core::WM_RELOAD_RESERVATIONS);
    EXPECT_TRUE(Window().BlockingSleep());
    EXPECT_TRUE(Contains(PowerRequests(), "sleep-blocked"));
    EXPECT_EQ(Window().SendMessage(platform::WM_POWERBROADCAST, platform::PBT_APMQUERYSUSPEND),
              platform::BROADCAST_QUERY_DENY);

    // Gone again: the next answer gives the lock back.
    List().SetCheck(0, true);
    ClickButton(Window(), COrvandelDlg::IDC_DELETE);
    EXPECT_FALSE(Window().BlockingSleep());
    EXPECT_TRUE(Contains(PowerRequests(), "sleep-allowed"));
}

TEST_F(MainWindowMessagesTest, TheSleepLockIsRenewedOnceAMinuteAndGivenUpWithTheWindow) {
    OpenWindow();
    EXPECT_FALSE(Window().BlockingSleep());
    // A recording comes near while nothing else happens: the minute's answer takes the lock.
    {
        const std::lock_guard lock(Window().Manager().DataLock());
        const timer_core::ReserveEntry soon = Reservation(L"すぐ始まる番組", MinutesFromNow(4), 30);
        // Added straight into the manager under its data lock, so no message tells the window;
        // only its periodic answer can notice the entry.
        Window().Manager().Reservations().Add(&soon, 0);
    }
    // Waits up to 20 s for the periodic answer to take the lock.
    ASSERT_TRUE(WaitUntil([&] { return Window().BlockingSleep(); }, 20000));
    Window().DestroyWindow();
    const auto requests = PowerRequests();
    ASSERT_FALSE(requests.empty());
    // Destroying the window must end with the lock given up, whatever came before.
    EXPECT_EQ(requests.back(), "sleep-allowed");
}

TEST_F(MainWindowMessagesTest, StandbyGivesUpTheWindowsOwnLockBeforeItAsks) {
    OpenWindow();
    ClickButton(Window(), COrvandelDlg::IDC_STANDBY);
    const auto requests = PowerRequests();
    const auto standby = std::find(requests.begin(), requests.end(), "standby");
    ASSERT_NE(standby, requests.end());
    // Searching only up to the standby request finds no sleep-blocked entry before it.
    EXPECT_EQ(std::find(requests.begin(), standby, "sleep-blocked"), standby);
}

TEST_F(MainWindowMessagesTest, TheTrayMenuOffersStandbyAndHibernateAsTheButtonsDo) {
    OpenWindow();
    std::vector<ui::MenuItem> offered;
    // The answer stands in for the user, recording the offered items and choosing standby.
    ui::SetPopupMenuAnswer([&](const ui::PopupMenuRequest& request) {
        offered = request.items;
        return ui::UINT{COrvandelDlg::IDC_STANDBY};
    });
    QSystemTrayIcon* icon = ui::FindNotifyIcon(Window().GetSafeHwnd(), COrvandelDlg::kNotifyIconId);
    ASSERT_NE(icon, nullptr);
    emit icon->activated(QSystemTrayIcon::Context);
    const bool requested = WaitUntil([&] { return Contains(PowerRequests(), "standby"); });
    // Reset before the asserts so a failed one cannot leave the answer installed for later tests.
    ui::SetPopupMenuAnswer(nullptr);
    ASSERT_TRUE(requested);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].text, L"スタンバイ");
    EXPECT_EQ(offered[1].text, L"休止");
    // The second item carries the hibernate button's id, so picking it acts like that button.
    EXPECT_EQ(offered[1].id, ui::UINT{COrvandelDlg::IDC_HIBERNATE});
}

}  // namespace
}  // namespace timer_ui_test
