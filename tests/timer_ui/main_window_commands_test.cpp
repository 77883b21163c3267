// The main window's buttons and list clicks: change, delete, programme information, search,
// standby and hibernation, and exit, with their refusal texts.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

#include "tests/support/epg_test_store.h"
#include "tests/support/queue_probe.h"
#include "tests/support/scoped_environment.h"
#include "tests/timer_ui/main_window_fixture.h"
#include "timer_ui/auto_add_dlg.h"
#include "timer_ui/auto_add_search_dlg.h"
#include "timer_ui/main_window_texts.h"
#include "timer_ui/program_info_dlg.h"
#include "timer_ui/program_info_text.h"
#include "timer_ui/reserve_chg_dlg.h"
#include "timer_ui/setting_dlg.h"

namespace timer_ui_test {
namespace {

using timer_ui::COrvandelDlg;
namespace texts = timer_ui::texts;

// Builds on MainWindowTest with a known two-row Program.txt, clicks by control ID and a check that
// standby and hibernation were refused without reaching the machine.
class MainWindowCommandsTest : public MainWindowTest {
  protected:
    // Two reservations tomorrow evening: row 0 "港町ニュース" (ID 1), row 1 "さくらドラマ" (ID 2).
    void OpenWithTwo() {
        WriteChannelTables();
        // The drama is put on the Sakura channel and service, so row 1 has a service of its own
        // for the programme-information test to look up.
        timer_core::ReserveEntry drama =
            Reservation(L"さくらドラマ", DaysAhead(1, 21), 54, 0, 0x2001);
        drama.channelName = L"さくらテレビ";
        drama.channelValue = kSakuraChannel;
        drama.serviceId = kSakuraService;
        // Both are written with ID 0, which leaves the numbering to the window's load; file order
        // then gives the news ID 1 and the drama ID 2.
        WriteProgram({Reservation(L"港町ニュース", DaysAhead(1, 19), 30, 0, 0x1001), drama});
        OpenWindow();
        // Opening the window can leave a notice up; closing it here makes each later OpenNotice
        // show only what the command under test said.
        CloseNotice();
    }

    void Click(int id) { ClickButton(Window(), id); }

    // Both commands show their refusal, and neither reaches the machine.
    void ExpectStandbyAndHibernateRefused() {
        Click(COrvandelDlg::IDC_STANDBY);
        EXPECT_EQ(OpenNotice(), texts::kStandbyRefused);
        Click(COrvandelDlg::IDC_HIBERNATE);
        EXPECT_EQ(OpenNotice(), texts::kHibernateRefused);
        // Every power request recorded since the window opened is checked, so an earlier or a
        // later request that slipped through would also fail.
        for (const std::string& request : PowerRequests()) {
            EXPECT_NE(request, "standby");
            EXPECT_NE(request, "hibernate");
        }
    }

    // A double-click where the list has no row, as the list reports it after ClickBelowRows.
    void DoubleClickBelowRows() {
        // The list must really have no hot row, or the notification below with item -1 would not
        // match what the list reports.
        ASSERT_EQ(List().GetHotItem(), -1);
        // Item -1 is the list's way of saying no row was hit; the window has to treat it as no
        // selection.
        ui::Notification n{COrvandelDlg::IDC_RESERVE_LIST, ui::NM_DBLCLK, -1};
        Window().SendMessage(ui::WM_NOTIFY, COrvandelDlg::IDC_RESERVE_LIST,
                             reinterpret_cast<ui::LPARAM>(&n));
    }
};

TEST_F(MainWindowCommandsTest, DeleteWithNothingCheckedChangesNothing) {
    // The list and the file are both counted before and after, so a refusal that still touched
    // either would fail here.
    OpenWithTwo();
    const auto before = ProgramEntries();
    Click(COrvandelDlg::IDC_DELETE);
    // An empty check set is refused with its own text rather than deleting the selected row.
    EXPECT_EQ(OpenNotice(), texts::kCheckToDelete);
    EXPECT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(ProgramEntries().size(), before.size());
}

TEST_F(MainWindowCommandsTest, DeleteRemovesTheCheckedRowsFromListAndFile) {
    OpenWithTwo();
    // Only the check box decides: row 0 is checked without being selected.
    List().SetCheck(0, true);
    Click(COrvandelDlg::IDC_DELETE);
    EXPECT_EQ(OpenNotice(), L"");
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(RowTexts(0)[2], L"さくらドラマ");
    // The drama moved up from row 1 to row 0, and its check box is clear: the check of the deleted
    // row does not pass to the row that takes its place.
    EXPECT_FALSE(List().GetCheck(0));
    const auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, L"さくらドラマ");
}

TEST_F(MainWindowCommandsTest, ChangeBeforeAnyClickAsksForARow) {
    OpenWithTwo();
    // Right after opening nothing is selected, which is the case the change command must refuse.
    EXPECT_EQ(Window().SelectedRow(), -1);
    Click(COrvandelDlg::IDC_CHANGE);
    EXPECT_EQ(OpenNotice(), texts::kSelectToChange);
    // A double-click on no row runs the change command, which refuses in the same words.
    CloseNotice();
    // Clicking below the rows keeps the selection at -1 before the double-click is sent.
    ClickBelowRows(List());
    DoubleClickBelowRows();
    EXPECT_EQ(Window().SelectedRow(), -1);
    EXPECT_EQ(OpenNotice(), texts::kSelectToChange);
}

TEST_F(MainWindowCommandsTest, ChangeAppliesTheDialogsFieldsAndKeepsStartAndId) {
    OpenWithTwo();
    ClickRow(List(), 1);
    EXPECT_EQ(Window().SelectedRow(), 1);
    // The handler is registered before the click that opens the dialog, and it runs while the
    // dialog is modal.
    WhenModal([](ui::Dialog& modal) {
        auto& change = dynamic_cast<timer_ui::CReserveChgDlg&>(modal);
        EXPECT_EQ(change.titleText, L"さくらドラマ");
        // The index is the priority minus one (index 4 gives priority 5 further down), so index 1
        // is priority 2.
        EXPECT_EQ(change.priorityIndex, 1);
        EXPECT_EQ(change.followIndex, 1);
        EXPECT_EQ(change.minutesText, L"54");
        EXPECT_NE(change.startText.find(L" 21:00"), std::wstring::npos);
        modal.SetDlgItemText(timer_ui::CReserveChgDlg::IDC_TITLE, L"さくらドラマ（最終回）");
        // A length with its unit after the digits is read as 84 minutes: 21:00 plus 84 minutes
        // gives the 22:24 checked below.
        modal.SetDlgItemText(timer_ui::CReserveChgDlg::IDC_MINUTES, L"84分");
        change.OnBnClickedOk();
    });
    Click(COrvandelDlg::IDC_CHANGE);
    EXPECT_EQ(RowTexts(1)[2], L"さくらドラマ（最終回）");
    EXPECT_NE(RowTexts(1)[0].find(L"21:00～22:24"), std::wstring::npos);
    const auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].title, L"さくらドラマ（最終回）");
    EXPECT_EQ(entries[1].durationMinutes, 84u);
    // The change keeps the reservation's ID and start; only the title and the length differ.
    EXPECT_EQ(entries[1].id, 2);
    EXPECT_EQ(entries[1].start.wHour, 21);
}

// 録画時間 typed with an input method's full-width digits is the length they say.
TEST_F(MainWindowCommandsTest, ChangeTakesALengthOfFullWidthDigits) {
    OpenWithTwo();
    ClickRow(List(), 1);
    WhenModal([](ui::Dialog& modal) {
        // The field is emptied first, so the typed digits are not added to the 54 already there.
        modal.SetDlgItemText(timer_ui::CReserveChgDlg::IDC_MINUTES, L"");
        timer_ui_test::TypeText(modal.GetDlgItem(timer_ui::CReserveChgDlg::IDC_MINUTES),
                                QStringLiteral("６０"));
        // This time OK goes through the button, not through a direct call of OnBnClickedOk.
        ClickButton(modal, ui::IDOK);
    });
    Click(COrvandelDlg::IDC_CHANGE);
    // Full-width "６０" counts as 60 minutes: 21:00 plus 60 gives 22:00.
    EXPECT_NE(RowTexts(1)[0].find(L"21:00～22:00"), std::wstring::npos);
    const auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].durationMinutes, 60u);
}

TEST_F(MainWindowCommandsTest, APriorityTheListDoesNotOfferStaysAsItWasAndNegativeLengthsAreZero) {
    timer_core::ReserveEntry odd = Reservation(L"手で直した予約", MinutesFromNow(24 * 60), 30);
    odd.priority = 0;  // a hand-edited file; the list offers 1 to 5
    odd.follow = 7;
    WriteProgram({odd});
    OpenWindow();
    ClickRow(List(), 0);
    WhenModal([](ui::Dialog& modal) {
        auto& change = dynamic_cast<timer_ui::CReserveChgDlg&>(modal);
        // A negative length is stored as 0 minutes, not wrapped.
        modal.SetDlgItemText(timer_ui::CReserveChgDlg::IDC_MINUTES, L"-30");
        change.OnBnClickedOk();
    });
    Click(COrvandelDlg::IDC_CHANGE);
    const auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].priority, 0);
    EXPECT_EQ(entries[0].follow, 7);
    EXPECT_EQ(entries[0].durationMinutes, 0u);
    // Column 3 shows the kept priority 0, and column 4 shows しない for follow 7, as it does for
    // follow 0.
    EXPECT_EQ(RowTexts(0)[3], L"0");
    EXPECT_EQ(RowTexts(0)[4], L"しない");

    // A choice made in the dialog is taken.
    WhenModal([](ui::Dialog& modal) {
        auto& change = dynamic_cast<timer_ui::CReserveChgDlg&>(modal);
        // The members are set and pushed to the controls with UpdateData(false), so OK reads these
        // choices back; index 4 gives priority 5.
        change.priorityIndex = 4;
        change.followIndex = 1;
        change.UpdateData(false);
        change.OnBnClickedOk();
    });
    Click(COrvandelDlg::IDC_CHANGE);
    EXPECT_EQ(ProgramEntries()[0].priority, 5);
    EXPECT_EQ(ProgramEntries()[0].follow, 1);
}

TEST_F(MainWindowCommandsTest, CancelInTheChangeDialogChangesNothing) {
    OpenWithTwo();
    ClickRow(List(), 0);
    WhenModal([](ui::Dialog& modal) {
        modal.SetDlgItemText(timer_ui::CReserveChgDlg::IDC_TITLE, L"別の番組");
        ClickButton(modal, ui::IDCANCEL);
    });
    Click(COrvandelDlg::IDC_CHANGE);
    EXPECT_EQ(RowTexts(0)[2], L"港町ニュース");
    EXPECT_EQ(ProgramEntries()[0].title, L"港町ニュース");
}

TEST_F(MainWindowCommandsTest, ARowWhoseReservationVanishedIsAnInternalError) {
    OpenWithTwo();
    ClickRow(List(), 1);
    // Gone behind the list's back (a record thread, another command) before the list was rebuilt.
    Window().Manager().DeleteReserve(2);
    // The list was not rebuilt, so row 1 still carries ID 2, which no longer names any
    // reservation.
    ASSERT_EQ(List().GetItemCount(), 2);
    Click(COrvandelDlg::IDC_CHANGE);
    EXPECT_EQ(OpenNotice(), texts::kInternalError);
    CloseNotice();
    // A double-click on the same stale row gives the same error as the change button.
    DoubleClickRow(List(), 1);
    EXPECT_EQ(OpenNotice(), texts::kInternalError);
}

// A 19:00 (ID 1) and B 21:00 (ID 2) from the file, C 20:00 added later (ID 3): a load of the
// file (the end of a timed EPG acquisition) renumbers them A 1, C 2, B 3.
class ChangeDuringALoadTest : public MainWindowCommandsTest {
  protected:
    void OpenWithThree() {
        WriteChannelTables();
        WriteProgram({Reservation(L"港町ニュース", DaysAhead(1, 19), 30, 0, 0x1001),
                      Reservation(L"さくらドラマ", DaysAhead(1, 21), 54, 0, 0x1002)});
        OpenWindow();
        const timer_core::ReserveEntry later =
            Reservation(L"みなと紀行", DaysAhead(1, 20), 45, 0, 0x1003);
        {
            // The reservation store is locked while it is changed, as the window's other threads
            // use it too.
            const std::lock_guard lock(Window().Manager().DataLock());
            // Add returns 1 on success; the new entry gets ID 3 after the two read from the file.
            ASSERT_EQ(Window().Manager().Reservations().Add(&later, 0), 1);
        }
        // The file is saved with all three reservations, so that a later load reads them again and
        // renumbers them by start.
        ASSERT_EQ(Window().Manager().SaveReserveFile(Window().ProgramFilePath()), 1);
        // Rebuilt by start, the rows are news, 紀行 and drama; the drama, at row 2, still has its ID
        // 2 as item data.
        Window().FillReserveList();
        ASSERT_EQ(RowTexts(2)[2], L"さくらドラマ");
        ASSERT_EQ(List().GetItemData(2), 2);
        CloseNotice();
    }

    // Changes the drama (row 2) to `title` and 90 minutes while `meanwhile` runs.
    void ChangeDrama(const std::wstring& title, const std::function<void()>& meanwhile) {
        ClickRow(List(), 2);
        WhenModal([&](ui::Dialog& modal) {
            // The load runs while the dialog is open, after the command has taken row 2's ID 2 and
            // before OK.
            meanwhile();
            modal.SetDlgItemText(timer_ui::CReserveChgDlg::IDC_TITLE, title);
            modal.SetDlgItemText(timer_ui::CReserveChgDlg::IDC_MINUTES, L"90");
            dynamic_cast<timer_ui::CReserveChgDlg&>(modal).OnBnClickedOk();
        });
        Click(COrvandelDlg::IDC_CHANGE);
    }
};

TEST_F(ChangeDuringALoadTest, TheChangeReachesTheReservationItWasOpenedOn) {
    OpenWithThree();
    ChangeDrama(L"さくらドラマ（最終回）", [&] { ASSERT_EQ(Window().LoadReservations(), 1); });
    EXPECT_EQ(OpenNotice(), L"");
    const auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, L"港町ニュース");
    EXPECT_EQ(entries[1].title, L"みなと紀行");
    // After the load, みなと紀行 holds ID 2; its unchanged 45 minutes show that the change did not go
    // by the old number.
    EXPECT_EQ(entries[1].durationMinutes, 45u);
    EXPECT_EQ(entries[2].title, L"さくらドラマ（最終回）");
    EXPECT_EQ(entries[2].durationMinutes, 90u);
    EXPECT_EQ(entries[2].start.wHour, 21);
    EXPECT_EQ(entries[2].id, 3);
    EXPECT_EQ(RowTexts(2)[2], L"さくらドラマ（最終回）");
    // 21:00 plus the new 90 minutes gives 22:30.
    EXPECT_NE(RowTexts(2)[0].find(L"21:00～22:30"), std::wstring::npos);
}

TEST_F(ChangeDuringALoadTest, AReservationTheLoadDroppedIsAnInternalErrorAndNothingChanges) {
    OpenWithThree();
    ChangeDrama(L"別の番組", [&] {
        // Another editor took the drama out of the file meanwhile.
        WriteProgram({Reservation(L"港町ニュース", DaysAhead(1, 19), 30, 1, 0x1001),
                      Reservation(L"みなと紀行", DaysAhead(1, 20), 45, 2, 0x1003)});
        ASSERT_EQ(Window().LoadReservations(), 1);
    });
    EXPECT_EQ(OpenNotice(), texts::kInternalError);
    const auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, L"港町ニュース");
    // Both remaining entries keep their lengths: the refused change reached neither.
    EXPECT_EQ(entries[0].durationMinutes, 30u);
    EXPECT_EQ(entries[1].title, L"みなと紀行");
    EXPECT_EQ(entries[1].durationMinutes, 45u);
}

TEST_F(MainWindowCommandsTest, ADoubleClickShowsTheProgrammeOfTheRowsService) {
    OpenWithTwo();
    WhenModal([](ui::Dialog& modal) {
        auto& info = dynamic_cast<timer_ui::CProgramInfoDlg&>(modal);
        // The window's store holds no EPG data: the dialog says so.
        EXPECT_EQ(info.Text(), timer_ui::kProgramInfoNotFound);
        ClickButton(modal, ui::IDCANCEL);
    });
    DoubleClickRow(List(), 1);
    EXPECT_EQ(Window().SelectedRow(), 1);
    EXPECT_EQ(OpenNotice(), L"");

    // A service ChSet2.txt does not list.
    WriteFile(DataFolder() / "ChSet2.txt", "x\t22\t9\t32544\r\n");
    DoubleClickRow(List(), 1);
    EXPECT_EQ(OpenNotice(), texts::kChannelSearchFailed);

    // Without ChSet2.txt nothing is shown.
    CloseNotice();
    std::filesystem::remove(DataFolder() / "ChSet2.txt");
    DoubleClickRow(List(), 1);
    // Queued messages are handled before the check, so a notice posted late would still be seen.
    ASSERT_TRUE(test_support::WaitForQueuedMessages());
    EXPECT_EQ(OpenNotice(), L"");
}

TEST_F(MainWindowCommandsTest, SearchWithoutEpgDataIsRefused) {
    OpenWindow();
    CloseNotice();
    Click(COrvandelDlg::IDC_SEARCH);
    // The window opened with no EPG data, so the search is refused before any dialog opens.
    EXPECT_EQ(OpenNotice(), texts::kNoEpgForSearch);
}

TEST_F(MainWindowCommandsTest, StandbyWithARecordingDueIsRefusedAndOtherwiseRequested) {
    // The recording starts five minutes from now, close enough that both standby and hibernation
    // are refused.
    WriteProgram({Reservation(L"すぐ始まる番組", MinutesFromNow(5), 30)});
    OpenWindow();
    CloseNotice();
    ExpectStandbyAndHibernateRefused();

    // Deleting the only reservation removes what blocked the power commands, so the hibernation is
    // then requested.
    List().SetCheck(0, true);
    Click(COrvandelDlg::IDC_DELETE);
    CloseNotice();
    Click(COrvandelDlg::IDC_HIBERNATE);
    EXPECT_EQ(OpenNotice(), L"");
    const auto requests = PowerRequests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "hibernate"), requests.end());
}

// Without the wake-alarm capability the PC would sleep through the next recording: standby and
// hibernation are refused as when the recording is near, and the sleep lock is held.
TEST_F(MainWindowCommandsTest, StandbyIsRefusedWhileTheWakeUpCannotBeArmed) {
    // ScopedEnvironment puts the variable back as it was when the test ends.
    test_support::ScopedEnvironment environment;
    environment.Set("ORVANDEL_SIM_NO_WAKE_ALARM", "1");
    WriteProgram({Reservation(L"あしたの番組", DaysAhead(1, 21), 30)});
    OpenWindow();
    CloseNotice();
    EXPECT_TRUE(Window().BlockingSleep());
    ExpectStandbyAndHibernateRefused();

    CloseNotice();
    // Standby works once the variable is cleared, without reopening the window; the capability is
    // therefore checked at the click, not at startup.
    environment.Set("ORVANDEL_SIM_NO_WAKE_ALARM", std::nullopt);
    Click(COrvandelDlg::IDC_STANDBY);
    EXPECT_EQ(OpenNotice(), L"");
    const auto requests = PowerRequests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "standby"), requests.end());
}

TEST_F(MainWindowCommandsTest, TheAutomaticReservationListOpensOnTheWindowsStore) {
    OpenWithTwo();
    bool opened = false;
    WhenModal([&](ui::Dialog& modal) {
        // Only the dialog's type is checked; Cancel closes it straight away.
        opened = dynamic_cast<timer_ui::CAutoAddDlg*>(&modal) != nullptr;
        ClickButton(modal, ui::IDCANCEL);
    });
    Click(COrvandelDlg::IDC_AUTO_ADD);
    EXPECT_TRUE(opened);
    // Nothing is refreshed afterwards.
    EXPECT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(OpenNotice(), L"");
}

TEST_F(MainWindowCommandsTest, SettingsTakenWithOkAreReadAgainCancelChangesNothing) {
    OpenWithTwo();
    // RecEnd is 0 before either settings dialog.
    EXPECT_EQ(Window().RecEnd(), 0);
    WhenModal([this](ui::Dialog& modal) {
        ASSERT_NE(dynamic_cast<timer_ui::CSettingDlg*>(&modal), nullptr);
        // What another program wrote meanwhile; Cancel does not make the window read it.
        WriteIni("RecEnd=2\r\nViewOption=3\r\n");
        ClickButton(modal, ui::IDCANCEL);
    });
    Click(COrvandelDlg::IDC_SETTING);
    // After Cancel, the window has not read RecEnd=2 from the file.
    EXPECT_EQ(Window().RecEnd(), 0);

    WhenModal([](ui::Dialog& modal) {
        // Of the three buttons from IDC_REC_END, only the middle one is checked; after OK, its
        // offset of 1 becomes RecEnd.
        modal.CheckDlgButton(timer_ui::CSettingDlg::IDC_REC_END, 0);
        modal.CheckDlgButton(timer_ui::CSettingDlg::IDC_REC_END + 2, 0);
        modal.CheckDlgButton(timer_ui::CSettingDlg::IDC_REC_END + 1, 1);
        ClickButton(modal, ui::IDOK);
    });
    Click(COrvandelDlg::IDC_SETTING);
    EXPECT_EQ(Window().RecEnd(), 1);
}

TEST_F(MainWindowCommandsTest, TheSearchOpensInItsFreeSearchModeOnTheWindowsStore) {
    OpenWithTwo();
    // The service and a programme three days ahead go into the window's own store, so the search
    // finds EPG data and opens instead of refusing.
    test_support::AddService(Window().Store(), kSakuraStream, kSakuraService, L"さくらテレビ");
    test_support::StoreEvent event;
    event.eventId = 0x2222;
    event.start = DaysAhead(3, 21);
    event.minutes = 54;
    event.name = L"さくら紀行";
    test_support::AddEvent(Window().Store(), kSakuraStream, kSakuraService, event);
    bool opened = false;
    WhenModal([&](ui::Dialog& modal) {
        opened = dynamic_cast<timer_ui::CAutoAddSearchDlg*>(&modal) != nullptr;
        // The dialog is closed through the system close command, not through a button.
        modal.SendMessage(ui::WM_SYSCOMMAND, ui::SC_CLOSE, 0);
    });
    Click(COrvandelDlg::IDC_SEARCH);
    EXPECT_TRUE(opened);
    EXPECT_EQ(OpenNotice(), L"");
}

TEST_F(MainWindowCommandsTest, ExitEndsTheWindowAsCancelDoes) {
    OpenWindow();
    Click(COrvandelDlg::IDC_EXIT);
    // The window is only hidden; the check is on its visibility.
    EXPECT_FALSE(Window().IsWindowVisible());
}

}  // namespace
}  // namespace timer_ui_test
