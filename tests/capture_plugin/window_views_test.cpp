// The plug-in window's two views, its persisted settings, the font, settings and EPG viewer
// buttons, and pictures of both views with the programmes of a synthetic channel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <fstream>

#include "capture_plugin/quorvantel.h"
#include "capture_plugin/setting_dlg.h"
#include "platform/paths.h"
#include "platform/private_profile.h"
#include "tests/capture_plugin/plugin_test_support.h"
#include "tests/capture_plugin/window_parts_environment.h"
#include "tests/support/dialog_layout_checks.h"
#include "tests/support/review_picture.h"
#include "tests/support/wait_until.h"
#include "ui/list_box.h"
#include "ui/pickers.h"
#include "ui/screenshot.h"

namespace capture_plugin {
namespace {

class WindowViewsTest : public ::testing::Test {
  protected:
    // The area's channel list names channels 21 and 22, so the window's channel list holds two
    // entries, a count the settings test asserts; the host carries only channel 21, the one the
    // picture test attaches to.
    void SetUp() override {
        world_.SetArea(L"東京");
        world_.WriteChannelsIni(L"[東京]\r\n21=みなと\r\n22=さくら\r\n");
        host_.AddChannel(plugin_test::MakeChannel(21, 0x7F10, {{1024, 0x01}}));
    }
    // The host is detached before the plug-in is destroyed, and any font picker answer a test
    // installed is cleared so it does not reach the next test.
    void TearDown() override {
        host_.Detach();
        plugin_.reset();
        ui::SetFontPickerAnswer({});
    }

    // The host window is created first because its handle is what CreatePluginWindow receives, and
    // the window is created only after Init; the returned reference is valid only while plugin_
    // lives, so tests must not touch it after Close.
    CQuorvantelDlg& Open() {
        hostWindow_ = std::make_unique<plugin_test::HostWindow>(1);
        plugin_ = std::make_unique<CQuorvantel>(nullptr, world_.HostFolder());
        plugin_->Init(&host_, kDtvSdkVersion);
        plugin_->CreatePluginWindow(hostWindow_->hwnd());
        return plugin_->Window();
    }
    // Destroying the plug-in object destroys its window, which writes its settings back.
    void Close() {
        // Same order as TearDown; once plugin_ is reset here, TearDown's own reset does nothing.
        host_.Detach();
        plugin_.reset();
    }
    std::wstring Setting(const wchar_t* key) const {
        wchar_t buffer[512];
        platform::GetPrivateProfileStringW(L"Set", key, L"<none>", buffer, 512,
                                           (world_.HostFolder() + L"friio_Quorvantel.ini").c_str());
        return buffer;
    }
    static QRect Geometry(CQuorvantelDlg& dlg, int id) { return dlg.GetDlgItem(id)->geometry(); }

    plugin_test::PluginWorld world_;
    plugin_test::FakeHost host_;
    // Kept as a member so the host window outlives the plug-in window created on it.
    std::unique_ptr<plugin_test::HostWindow> hostWindow_;
    std::unique_ptr<CQuorvantel> plugin_;
};

// Each seeded value reaches the window and is written back on close; only the face name comes back
// shortened, and keys never seeded are written too.
TEST_F(WindowViewsTest, SettingsOfTheIniAreAppliedAndWrittenBackWhenTheWindowGoes) {
    world_.SetPluginSetting(L"View", L"1");
    world_.SetPluginSetting(L"PosW", L"300");
    world_.SetPluginSetting(L"PosH", L"400");
    world_.SetPluginSetting(L"PosX", L"40");
    world_.SetPluginSetting(L"PosY", L"60");
    world_.SetPluginSetting(L"Font_1", L"-16,0,0,0,700");
    world_.SetPluginSetting(L"Font_2", L"1,0,0,128");
    world_.SetPluginSetting(L"Font_4", L"Noto Sans CJK JP Extra Long Face Name Beyond 31");
    world_.SetPluginSetting(L"Color", L"200,10,20");
    CQuorvantelDlg& dlg = Open();
    // View 1 is the compact view: its client takes PosW by PosH, it can be resized, and the Start
    // button is hidden.
    EXPECT_EQ(dlg.GetClientRect().size(), QSize(300, 400));
    EXPECT_EQ(dlg.GetWindowRect().topLeft(), QPoint(40, 60));
    EXPECT_TRUE(dlg.IsResizable());
    EXPECT_EQ(Geometry(dlg, IDC_VIEW_ONLY), QRect(194, 1, 120, 14));
    // 298 is the 300-wide client less a 1-pixel margin on each side, the same margins the compact
    // test shows at x 1.
    EXPECT_EQ(Geometry(dlg, IDC_PRESENT_TEXT).width(), 298);
    EXPECT_FALSE(dlg.GetDlgItem(IDC_START)->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.InfoLogFont().lfWeight, 700);
    EXPECT_EQ(dlg.InfoLogFont().lfItalic, 1);
    // The 47-character face name from the ini is cut to 31 characters, and the cut name is what is
    // written back below.
    EXPECT_EQ(std::wstring(dlg.InfoLogFont().lfFaceName).size(), 31u);
    EXPECT_TRUE(dlg.GetDlgItem(IDC_PRESENT_TEXT)->font().bold());
    EXPECT_EQ(dlg.TextColor(), ui::RGB(200, 10, 20));
    Close();
    EXPECT_EQ(Setting(L"View"), L"1");
    EXPECT_EQ(Setting(L"PosX"), L"40");
    EXPECT_EQ(Setting(L"PosY"), L"60");
    EXPECT_EQ(Setting(L"PosW"), L"300");
    EXPECT_EQ(Setting(L"PosH"), L"400");
    EXPECT_EQ(Setting(L"Font_1"), L"-16,0,0,0,700");
    EXPECT_EQ(Setting(L"Font_2"), L"1,0,0,128");
    // Font_3 was never seeded, yet the window writes it anyway, with its own values.
    EXPECT_EQ(Setting(L"Font_3"), L"0,0,0,50");
    EXPECT_EQ(Setting(L"Font_4"), L"Noto Sans CJK JP Extra Long Fac");
    EXPECT_EQ(Setting(L"Color"), L"200,10,20");
    // DefArea and SavePath were not seeded either; they come from the world's area and capture
    // folder.
    EXPECT_EQ(Setting(L"DefArea"), L"東京");
    EXPECT_EQ(Setting(L"SavePath"), platform::FromNativePath(world_.CaptureFolder().native()));
}

// A position with only one valid coordinate is ignored as a whole, and the BS110CS area never
// replaces the stored last area.
TEST_F(WindowViewsTest, HalfAPositionIsNoPositionAndABsCsAreaIsNoLastArea) {
    world_.SetArea(L"BS110CS");
    world_.SetPluginSetting(L"DefArea", L"東京");
    world_.SetPluginSetting(L"PosX", L"-1");
    world_.SetPluginSetting(L"PosY", L"200");
    CQuorvantelDlg& dlg = Open();
    EXPECT_NE(dlg.GetWindowRect().top(), 200);
    // With no View setting the window opens in the full view, at a fixed 365 by 458 client.
    EXPECT_EQ(dlg.GetClientRect().size(), QSize(365, 458));
    EXPECT_FALSE(dlg.IsResizable());
    Close();
    EXPECT_EQ(Setting(L"DefArea"), L"東京");
    EXPECT_EQ(Setting(L"View"), L"0");
    EXPECT_EQ(Setting(L"PosW"), L"365");
    // PosW and PosH hold the compact view's size, not the full view's: 468 is the compact height
    // the compact test gets on its first switch, before any size was stored.
    EXPECT_EQ(Setting(L"PosH"), L"468");
}

// The viewer's window as a window of this process, as the viewer stand-in has it.
class ViewerWindowStandIn : public ui::Dialog {
  public:
    ViewerWindowStandIn() : ui::Dialog(kTemplate) {}
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        return message == 0x101C ? 1 : ui::Dialog::WindowProc(message, wParam, lParam);
    }

  private:
    static constexpr ui::DialogTemplate kTemplate{L"Friio HDTV Player", 340, 92, 0, {}};
};

// Without a saved position the window opens beside its viewer's window, not over it: on the
// right, or on the left where the screen has no room on the right.
TEST_F(WindowViewsTest, WithoutASavedPositionTheWindowOpensBesideItsViewer) {
    // Each round creates and destroys its own viewer and plug-in, so the second placement starts
    // from the ini the first round left behind.
    for (const bool viewerOnTheLeft : {true, false}) {
        world_.SetPluginSetting(L"PosX", L"-1");  // the last window wrote where it stood
        ViewerWindowStandIn viewer;
        ASSERT_TRUE(viewer.Create());
        const QRect screen = viewer.screen()->availableGeometry();
        // On the left the viewer sits 10 pixels in from the screen's edge; on the right its left
        // edge is 400 pixels short of the screen's right edge.
        viewer.SetWindowPosition(viewerOnTheLeft ? screen.left() + 10 : screen.right() - 400,
                                 screen.top() + 40);
        viewer.ShowWindow(ui::SW_SHOW);
        plugin_ = std::make_unique<CQuorvantel>(nullptr, world_.HostFolder());
        plugin_->Init(&host_, kDtvSdkVersion);
        // The viewer's own window is the host window here, so the plug-in places itself relative
        // to that frame.
        plugin_->CreatePluginWindow(viewer.GetSafeHwnd());
        const QRect beside = plugin_->Window().GetWindowRect();
        const QRect frame = viewer.GetWindowRect();
        EXPECT_FALSE(beside.intersects(frame))
            << beside.x() << "," << beside.y() << " " << beside.width() << "x" << beside.height()
            << " viewer " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << " screen " << screen.width() << "x" << screen.height();
        // The window is right of the viewer exactly when the viewer is on the left; otherwise it
        // must open on the viewer's left side.
        EXPECT_EQ(beside.left() > frame.right(), viewerOnTheLeft);
        EXPECT_EQ(beside.top(), frame.top());
        // Opening on the left must not push the window's corner off the available screen area.
        EXPECT_TRUE(screen.contains(beside.topLeft()));
        Close();
        viewer.DestroyWindow();
    }
}

TEST_F(WindowViewsTest, AFontOfTheIniBeyondEveryRangeStillOpensTheWindow) {
    world_.SetPluginSetting(L"Font_1", L"-2147483648,0,0,0,-2147483648");
    CQuorvantelDlg& dlg = Open();
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int, so negating
    // it would give a wider type.
    EXPECT_EQ(dlg.InfoLogFont().lfHeight, -2147483647 - 1);
    // The font shown in the text stops at 2048 pixels, while the logical font keeps the raw height
    // and is written back unchanged.
    EXPECT_EQ(dlg.GetDlgItem(IDC_PRESENT_TEXT)->font().pixelSize(), 2048);
    Close();
    EXPECT_EQ(Setting(L"Font_1"), L"-2147483648,0,0,0,-2147483648");
}

TEST_F(WindowViewsTest, CompactViewFollowsTheWindowSizeAndTheNextProgrammeToggle) {
    CQuorvantelDlg& dlg = Open();
    dlg.CheckDlgButton(IDC_VIEW_ONLY, 1);
    window_parts_test::ClickButton(dlg, IDC_VIEW_ONLY);
    // On the first switch, with nothing stored, the compact view gets 365 by 468 and shows the
    // next programme without its toggle or the status line.
    EXPECT_EQ(dlg.GetClientRect().size(), QSize(365, 468));
    EXPECT_TRUE(dlg.GetDlgItem(IDC_NEXT_TEXT)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.GetDlgItem(IDC_NEXT_PROGRAM)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.GetDlgItem(IDC_STATUS_TEXT)->isVisibleTo(&dlg));

    dlg.SetClientSize(300, 100);  // a low window: one programme, the toggle chooses which
    EXPECT_EQ(dlg.CompactWidth(), 300);
    EXPECT_EQ(dlg.CompactHeight(), 100);
    EXPECT_TRUE(dlg.GetDlgItem(IDC_NEXT_PROGRAM)->isVisibleTo(&dlg));
    // The programme fills the client below a 19-pixel top band: 300 - 2 = 298 wide and 100 - 19 -
    // 1 = 80 high.
    EXPECT_EQ(Geometry(dlg, IDC_PRESENT_TEXT), QRect(1, 19, 298, 80));
    dlg.CheckDlgButton(IDC_NEXT_PROGRAM, 1);
    window_parts_test::ClickButton(dlg, IDC_NEXT_PROGRAM);
    // With the toggle checked the next programme takes that rectangle, and the present one moves
    // to y 141, past the 100-high client.
    EXPECT_EQ(Geometry(dlg, IDC_NEXT_TEXT), QRect(1, 19, 298, 80));
    EXPECT_EQ(Geometry(dlg, IDC_PRESENT_TEXT).y(), 141);

    // At 150 pixels the toggle is hidden again and the next programme no longer fills the window.
    dlg.SetClientSize(300, 150);
    EXPECT_FALSE(dlg.GetDlgItem(IDC_NEXT_PROGRAM)->isVisibleTo(&dlg));
    EXPECT_EQ(Geometry(dlg, IDC_NEXT_TEXT), QRect(1, 141, 298, 38));

    // Back in the full view the fixed size, the fixed frame and the full layout with Start return.
    dlg.CheckDlgButton(IDC_VIEW_ONLY, 0);
    window_parts_test::ClickButton(dlg, IDC_VIEW_ONLY);
    EXPECT_EQ(dlg.GetClientRect().size(), QSize(365, 458));
    EXPECT_FALSE(dlg.IsResizable());
    EXPECT_FALSE(dlg.GetDlgItem(IDC_NEXT_PROGRAM)->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.GetDlgItem(IDC_START)->isVisibleTo(&dlg));
    EXPECT_EQ(Geometry(dlg, IDC_NEXT_TEXT), QRect(11, 193, 345, 67));
    Close();
    // The last compact size set, 300 by 150, is what gets stored, although the window closed in
    // the full view.
    EXPECT_EQ(Setting(L"PosW"), L"300");
    EXPECT_EQ(Setting(L"PosH"), L"150");
}

TEST_F(WindowViewsTest, FontButtonTakesTheChosenFontAndColourAndKeepsThemOnCancel) {
    CQuorvantelDlg& dlg = Open();
    // An empty answer stands for the picker being cancelled; the stub also records the font and
    // colour the window offered.
    std::optional<ui::FontChoice> answer;
    ui::FontChoice offered;
    ui::SetFontPickerAnswer([&](const ui::FontPickerRequest& request) {
        offered = request.initial;
        return answer;
    });
    ui::FontChoice chosen;
    chosen.font = dlg.InfoLogFont();
    chosen.font.lfHeight = -20;
    chosen.color = ui::RGB(0, 0, 255);
    answer = chosen;
    window_parts_test::ClickButton(dlg, IDC_FONT);
    // The first offer carries the window's default height of -12.
    EXPECT_EQ(offered.font.lfHeight, -12);
    EXPECT_EQ(dlg.InfoLogFont().lfHeight, -20);
    EXPECT_EQ(dlg.TextColor(), ui::RGB(0, 0, 255));
    // A logical height of -20 shows as a 20-pixel font in the programme texts.
    EXPECT_EQ(dlg.GetDlgItem(IDC_NEXT_TEXT)->font().pixelSize(), 20);
    answer.reset();
    window_parts_test::ClickButton(dlg, IDC_FONT);
    // The second picker, which is cancelled, is offered the colour chosen the first time, and the
    // cancel leaves the font as it was.
    EXPECT_EQ(offered.color, ui::RGB(0, 0, 255));
    EXPECT_EQ(dlg.InfoLogFont().lfHeight, -20);
    Close();
    // The weight, never changed, is written as 400.
    EXPECT_EQ(Setting(L"Font_1"), L"-20,0,0,0,400");
    EXPECT_EQ(Setting(L"Color"), L"0,0,255");
}

TEST_F(WindowViewsTest, SettingsButtonReloadsTheSettingsOnlyAfterOk) {
    CQuorvantelDlg& dlg = Open();
    ASSERT_EQ(dlg.ChannelList().size(), 2u);
    // The dialog answers itself once it runs: first Cancel, then OK with changes.
    int answer = ui::IDCANCEL;
    // The timer fires 50 ms later inside the modal loop the settings click runs, and finds the
    // dialog as the active modal widget; both runs make the same changes, turning time sync on and
    // unchecking list entry 1, and differ only in the button id sent. The lambda reads answer by
    // reference, so the second run picks up IDOK.
    const auto answerDialog = [&] {
        QTimer::singleShot(50, [&] {
            auto* settings = dynamic_cast<CSettingDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(settings, nullptr);
            settings->CheckDlgButton(CSettingDlg::IDC_TIME_SYNC, 1);
            settings->Item<ui::ListBox>(CSettingDlg::IDC_CHANNELS)->SetCheck(1, 0);
            // Sends the command of the button whose id is answer, which ends the dialog with that
            // result.
            settings->SendMessage(ui::WM_COMMAND,
                                  ui::MAKEWPARAM(static_cast<ui::WORD>(answer), ui::BN_CLICKED), 0);
        });
    };
    answerDialog();
    window_parts_test::ClickButton(dlg, IDC_SETTINGS);
    // After Cancel neither change reached the window.
    EXPECT_EQ(dlg.TimeSync(), 0);
    EXPECT_EQ(dlg.ChannelList()[1].checked, 1);
    answer = ui::IDOK;
    answerDialog();
    window_parts_test::ClickButton(dlg, IDC_SETTINGS);
    EXPECT_EQ(dlg.TimeSync(), 1);
    EXPECT_EQ(dlg.ChannelList()[1].checked, 0);
    // Entry 1 of the list is channel 22, whose check is stored under the key 22ch as soon as OK is
    // pressed, before any Close.
    EXPECT_EQ(Setting(L"22ch"), L"0");
}

TEST_F(WindowViewsTest, EpgViewerButtonStartsTheProgramOfTheSettings) {
    const auto marker = world_.Root() / "started";
    const auto script = world_.Root() / "epg viewer.sh";
    // The script writes its first argument to the marker file, so the test sees what the window
    // passed to the viewer.
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > '" << marker.native() << "'\n";
    // Makes the script executable by its owner; group and others get no rights.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    world_.SetPluginSetting(L"EpgPath", platform::FromNativePath(script.native()));
    world_.SetPluginSetting(L"StartOption", L"1");
    CQuorvantelDlg& dlg = Open();
    window_parts_test::ClickButton(dlg, IDC_START_EPG_VIEWER);
    // Two waits, because the file can exist before echo has written its line.
    ASSERT_TRUE(test_support::WaitUntil([&] { return std::filesystem::exists(marker); }));
    ASSERT_TRUE(test_support::WaitUntil([&] { return !plugin_test::ReadFile(marker).empty(); }));
    // The argument passed is the list file's path inside the viewer folder.
    EXPECT_EQ(plugin_test::ReadFile(marker),
              (world_.ViewerFolder() / "Friio_NowEpgList.dat").string() + "\n");
}

TEST_F(WindowViewsTest, PicturesOfBothViewsWithTheProgrammesOnAir) {
    CQuorvantelDlg& dlg = Open();
    // Channel 21 is the one channel the host carries.
    host_.Attach(plugin_.get(), 21);
    // The next programme's text fills in only once the programmes on air have reached the window,
    // so the pictures show real content.
    ASSERT_TRUE(
        test_support::WaitUntil([&] { return !dlg.GetDlgItemText(IDC_NEXT_TEXT).empty(); }, 20000));
    // The full view shows every text whole, the notes at its foot included.
    test_support::ExpectTextsFit(dlg);
    const QString folder = ui::ScreenshotDirectory();
    // The pictures are saved for people to look at; the test checks only that each save succeeded.
    EXPECT_TRUE(test_support::SaveReviewPicture(dlg, folder, QStringLiteral("plugin_full_view")));
    dlg.CheckDlgButton(IDC_VIEW_ONLY, 1);
    window_parts_test::ClickButton(dlg, IDC_VIEW_ONLY);
    // The compact view is resized after the switch so its picture shows more than the default
    // compact size.
    dlg.SetClientSize(420, 360);
    EXPECT_TRUE(
        test_support::SaveReviewPicture(dlg, folder, QStringLiteral("plugin_compact_view")));
}

}  // namespace
}  // namespace capture_plugin
