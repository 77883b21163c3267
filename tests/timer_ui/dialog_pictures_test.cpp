// Pictures of the timer's dialogs filled with realistic data, for review: every text must fit its
// control. Written into ORVANDEL_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include "broadcast_sim/sim_time.h"
#include "broadcast_sim/time_builder.h"
#include "platform/private_profile.h"
#include "platform/window_messages.h"
#include "tests/support/dialog_layout_checks.h"
#include "tests/timer_ui/auto_add_test_data.h"
#include "tests/timer_ui/private_home.h"
#include "tests/timer_ui/synthetic_epg_store.h"
#include "tests/timer_ui/timer_ui_test_environment.h"
#include "timer_ui/async_message_box.h"
#include "timer_ui/auto_add_dlg.h"
#include "timer_ui/auto_add_search_dlg.h"
#include "timer_ui/no_standby_dlg.h"
#include "timer_ui/program_info_dlg.h"
#include "timer_ui/reserve_chg_dlg.h"
#include "timer_ui/search_ch_set_dlg.h"
#include "timer_ui/search_channels.h"
#include "timer_ui/setting_dlg.h"
#include "timer_ui/sleep_wait_dlg.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/list_view.h"
#include "ui/progress_bar.h"

namespace timer_ui {
namespace {

using timer_ui_test::ClickButton;
using timer_ui_test::SaveScreenshot;
using timer_ui_test::WaitUntil;

using test_support::ExpectTextsFit;

// Shows a dialog made with Create and saves its picture once it is on the screen.
void ShowAndSave(ui::Dialog& dialog, const char* name) {
    // Waiting for visibility ensures the text check and the picture see the dialog as it is on the
    // screen.
    dialog.ShowWindow(ui::SW_SHOW);
    ASSERT_TRUE(WaitUntil([&] { return dialog.isVisible(); }));
    ExpectTextsFit(dialog);
    EXPECT_TRUE(SaveScreenshot(dialog, QString::fromLatin1(name)));
}

class DialogPicturesTest : public timer_ui_test::DialogTest {
  protected:
    static constexpr std::uint16_t kService = 0x0400;  // みなと総合１
    // The first sample channel and a fixed time value are used, so NextEvent picks the same
    // programme on every run.
    const broadcast_sim::SampleChannel& channel_ = broadcast_sim::SampleChannels()[0];
    const std::uint64_t now_ =
        broadcast_sim::ToTimeValue(broadcast_sim::JstTime(2026, 12, 9, 21, 10));
};

TEST_F(DialogPicturesTest, MessageBoxAndCountdown) {
    AsyncMessageBox notices;
    notices.Show(
        L"7分以内に予約録画かEPGデータの取得を行う、もしくは指定プロセスが起動しているため"
        L"スタンバイにできません");
    // The box is found by its caption and wrapped with FromHandle, since AsyncMessageBox does not
    // hand out its window.
    const ui::HWND hwnd =
        platform::FindWindowW(nullptr, std::wstring(AsyncMessageBox::kCaption).c_str());
    ui::Dialog* box = ui::Dialog::FromHandle(hwnd);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return box->isVisible(); }));
    EXPECT_TRUE(SaveScreenshot(*box, QStringLiteral("timer_message_box")));
    notices.Close();

    CSleepWaitDlg countdown;
    ASSERT_TRUE(countdown.Create());  // shows itself and starts counting
    const auto* bar = countdown.Item<ui::ProgressBar>(CSleepWaitDlg::IDC_PROGRESS);
    // The picture is taken only once the countdown has moved the bar down to 10 or less.
    ASSERT_TRUE(WaitUntil([&] { return bar->GetPos() <= 10; }));
    ExpectTextsFit(countdown);
    EXPECT_TRUE(SaveScreenshot(countdown, QStringLiteral("timer_sleep_wait")));
    countdown.DestroyWindow();
}

TEST_F(DialogPicturesTest, ProgrammeInformationAndChangeOfTheNextProgramme) {
    broadcast::EpgStore store;
    ASSERT_TRUE(timer_ui_test::ReceiveSyntheticChannel(channel_, now_, store));
    const broadcast::EpgEventRecord* event = timer_ui_test::NextEvent(
        store, broadcast::ServiceKey(channel_.transport_stream_id, kService), now_);
    ASSERT_NE(event, nullptr);

    CProgramInfoDlg info;
    // The programme is identified by transport stream, service and event ids, all taken from the
    // event NextEvent returned.
    info.SetProgram(&store, event->transportStreamId, event->serviceId, event->eventId);
    ASSERT_TRUE(info.Create());
    EXPECT_NE(info.Text().find(L"番組名 : " + event->name), std::wstring::npos);
    ShowAndSave(info, "timer_program_info");
    info.DestroyWindow();

    CReserveChgDlg change;
    wchar_t start[32];
    // Fills the start field as year/month/day, a fixed 水 weekday, then hour:minute, with
    // zero-padded fields. The 32-character buffer holds this.
    std::swprintf(start, std::size(start), L"%04d/%02d/%02d(水) %02d:%02d", int{event->startYear},
                  int{event->startMonth}, int{event->startDay}, int{event->startHour},
                  int{event->startMinute});
    change.startText = start;
    change.titleText = event->name;
    change.priorityIndex = 2;
    change.followIndex = 1;
    // The duration is turned into minutes: an event of 1 hour 15 minutes gives "75".
    change.minutesText = std::to_wstring(event->durationHours * 60 + event->durationMinutes);
    ASSERT_TRUE(change.Create());
    ShowAndSave(change, "timer_reserve_change");
    change.DestroyWindow();
}

TEST_F(DialogPicturesTest, SearchChannelsOfTheSampleBroadcast) {
    std::vector<SearchChannelRow> rows;
    for (const broadcast_sim::SampleChannel& sample : broadcast_sim::SampleChannels()) {
        for (const broadcast_sim::SampleService& service : sample.services) {
            const int key = static_cast<int>(
                broadcast::ServiceKey(sample.transport_stream_id, service.service_id));
            // Every third row is unchecked: sizes 0 and 1 give 1 and size 2 gives 0, repeating.
            // The picture therefore shows both states.
            rows.push_back({key, service.name, rows.size() % 3 != 2 ? 1 : 0});
        }
    }
    // The copy proves that a dialog destroyed without any button press leaves the caller's rows as
    // they were.
    const std::vector<SearchChannelRow> shown = rows;
    {
        CSearchChSetDlg channels;
        channels.SetRows(&rows);
        ASSERT_TRUE(channels.Create());
        ShowAndSave(channels, "timer_search_channels");
        channels.DestroyWindow();
    }
    EXPECT_EQ(rows, shown);
}

// The automatic-reservation dialogs and the settings on the programmes of two channels of the
// synthetic broadcast, with a few conditions and a settings file with acquisition times.
class TimerSettingsPicturesTest : public DialogPicturesTest {
  protected:
    void SetUp() override {
        // Only the first two sample channels are received. Their service keys are collected in
        // order, channel by channel, so keys[0] and keys[2] below name services of both channels.
        for (const broadcast_sim::SampleChannel& sample :
             broadcast_sim::SampleChannels().first(2)) {
            ASSERT_TRUE(timer_ui_test::ReceiveSyntheticChannel(sample, now_, store));
            for (const broadcast_sim::SampleService& service : sample.services) {
                keys.push_back(static_cast<int>(
                    broadcast::ServiceKey(sample.transport_stream_id, service.service_id)));
            }
        }
        // Title-only news between 18:00 and 22:00 at priority 3. The drama uses only two services
        // and the walk only the weekend, so the pictures show varied rows.
        timer_core::AutoSearchCondition news = timer_ui_test::Condition(L"ニュース", keys);
        news.titleOnly = 1;
        news.startHour = 18;
        news.endHour = 22;
        news.endMinute = 0;
        news.priority = 3;
        timer_core::AutoSearchCondition drama =
            timer_ui_test::Condition(L"風の記憶", {keys[0], keys[2]});
        drama.notWords = L"[再]";
        drama.genre = 3;
        // The weekdays are counted from Monday, so this is Monday, Wednesday and Friday; the walk
        // below uses Saturday and Sunday.
        drama.weekdays = {1, 0, 1, 0, 1, 0, 0};
        drama.priority = 5;
        timer_core::AutoSearchCondition walk = timer_ui_test::Condition(L"港町さんぽ", keys);
        walk.weekdays = {0, 0, 0, 0, 0, 1, 1};
        walk.follow = 0;
        // Saved in this order, so index 1, opened in the condition editor below, is the drama.
        timer_ui_test::SaveConditions({news, drama, walk});
        // The second service of さくらテレビ is not searched by default.
        WriteChannelDefault(home.IniPath(), keys[3], 0);
    }

    // Writes into this test's own ini, the file the dialogs are constructed with.
    void SetIni(const wchar_t* section, const wchar_t* key, const wchar_t* value) const {
        platform::WritePrivateProfileStringW(section, key, value, home.IniPath().c_str());
    }

    timer_ui_test::PrivateHome home;
    broadcast::EpgStore store;
    std::vector<int> keys;
};

TEST_F(TimerSettingsPicturesTest, AutomaticReservationsAndTheConditionEditor) {
    CAutoAddDlg list(home.IniPath());
    list.SetStore(&store);
    ASSERT_TRUE(list.Create());
    EXPECT_EQ(list.Item<ui::ListView>(CAutoAddDlg::IDC_CONDITIONS)->GetItemCount(), 3);
    // More than ten hits, so the picture shows a filled, scrolling result list.
    EXPECT_GT(list.Item<ui::ListView>(CAutoAddDlg::IDC_RESULTS)->GetItemCount(), 10);
    ShowAndSave(list, "timer_auto_add");
    list.DestroyWindow();

    CAutoAddSearchDlg change(home.IniPath());
    change.SetMode(CAutoAddSearchDlg::kModeChange);
    change.SetStore(&store);
    change.SetConditionIndex(1);
    ASSERT_TRUE(change.Create());
    // The search runs before the picture so the result list is not empty.
    ClickButton(change, CAutoAddSearchDlg::IDC_SEARCH);
    EXPECT_GT(change.Item<ui::ListView>(CAutoAddSearchDlg::IDC_RESULTS)->GetItemCount(), 0);
    ShowAndSave(change, "timer_auto_add_search");
    change.DestroyWindow();
}

TEST_F(TimerSettingsPicturesTest, SearchOfTheMainWindow) {
    CAutoAddSearchDlg search(home.IniPath());
    search.SetMode(CAutoAddSearchDlg::kModeSearch);
    search.SetStore(&store);
    ASSERT_TRUE(search.Create());
    search.SetDlgItemText(CAutoAddSearchDlg::IDC_AND, L"旅");
    ClickButton(search, CAutoAddSearchDlg::IDC_SEARCH);
    auto* results = search.Item<ui::ListView>(CAutoAddSearchDlg::IDC_RESULTS);
    ASSERT_GT(results->GetItemCount(), 2);
    // Selecting the third hit puts a highlighted row in the picture.
    results->setCurrentItem(results->topLevelItem(2));
    ShowAndSave(search, "timer_search");
    search.DestroyWindow();
}

TEST_F(TimerSettingsPicturesTest, SettingsAndSuppressionProcesses) {
    SetIni(L"SET", L"FriioViewPath", L"/home/user/FriioView/FriioView.exe");
    SetIni(L"SET", L"EpgViewPath", L"/home/user/EpgView/番組表.exe");
    SetIni(L"SET", L"ViewOption", L"3");
    SetIni(L"SET", L"TunerCount", L"2");
    SetIni(L"SET", L"TunerCount2", L"1");
    SetIni(L"SET", L"RecEnd", L"1");
    SetIni(L"SET", L"StartSec", L"20");
    SetIni(L"SET", L"EndSec", L"5");
    SetIni(L"SET", L"AutoDel", L"1");
    // Count is 3 to match the three numbered entries, which is what the times list is checked
    // against below.
    SetIni(L"Orvandel", L"Count", L"3");
    SetIni(L"Orvandel", L"0", L"4,30,1");
    SetIni(L"Orvandel", L"1", L"12,0,0");
    SetIni(L"Orvandel", L"2", L"18,45,1");
    SetIni(L"NO_SUSPEND", L"Count", L"3");
    SetIni(L"NO_SUSPEND", L"0", L"encoder.exe");
    SetIni(L"NO_SUSPEND", L"1", L"backup-tool.exe");
    SetIni(L"NO_SUSPEND", L"2", L"動画変換.exe");

    CSettingDlg settings(home.IniPath());
    settings.SetStore(&store);
    ASSERT_TRUE(settings.Create());
    EXPECT_EQ(settings.Item<ui::ListBox>(CSettingDlg::IDC_TIMES)->GetCount(), 3);
    ShowAndSave(settings, "timer_settings");
    settings.DestroyWindow();

    CNoStandbyDlg suppression(home.IniPath());
    ASSERT_TRUE(suppression.Create());
    // Selecting the second name and typing a different one shows both a selection and an edited
    // field in the picture.
    suppression.Item<ui::ListBox>(CNoStandbyDlg::IDC_NAMES)->SetCurSel(1);
    suppression.SetDlgItemText(CNoStandbyDlg::IDC_NAME, L"recorder.exe");
    ShowAndSave(suppression, "timer_no_standby");
    suppression.DestroyWindow();
}

}  // namespace
}  // namespace timer_ui
