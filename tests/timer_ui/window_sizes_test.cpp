// How large the timer's windows open: the main window shows every column of its list whole, and
// the settings fit a laptop screen.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>

#include "tests/support/dialog_layout_checks.h"
#include "tests/timer_ui/main_window_fixture.h"
#include "tests/timer_ui/private_home.h"
#include "timer_ui/setting_dlg.h"
#include "ui/window_placement.h"

namespace timer_ui_test {
namespace {

class MainWindowLayoutTest : public MainWindowTest {};

TEST_F(MainWindowLayoutTest, OpensWideEnoughForEveryColumnBesideAScrollBar) {
    // More reservations than the list shows at once, so it has its vertical scroll bar.
    std::vector<timer_core::ReserveEntry> entries;
    for (int n = 0; n < 40; ++n)
        entries.push_back(Reservation(L"港町ニュース９", DaysAhead(1 + n / 12, 8 + n % 12), 30));
    WriteProgram(entries);
    OpenWindow();
    ASSERT_EQ(List().GetItemCount(), 40);
    ASSERT_TRUE(WaitUntil([&] { return List().verticalScrollBar()->isVisible(); }));
    EXPECT_LE(List().header()->length(), List().viewport()->width());
    EXPECT_EQ(List().horizontalScrollBar()->maximum(), 0);
}

// A 1920 x 1080 screen at scale 2 is 960 x 540, 525 high above its panel: the window opens within
// it, narrower than its columns (the list scrolls), every button on it.
TEST_F(MainWindowLayoutTest, OpensWithinTheWorkAreaOfASmallScreen) {
    const QRect area(0, 0, 960, 525);
    ui::SetWorkAreaAnswer(area);
    OpenWindow();
    ui::SetWorkAreaAnswer(std::nullopt);
    ASSERT_TRUE(WaitUntil([&] { return Window().isVisible(); }));
    EXPECT_LE(Window().frameGeometry().width(), area.width());
    EXPECT_LE(Window().frameGeometry().height(), area.height());
    const QRect client = Window().GetClientRect();
    for (const QPushButton* button : Window().findChildren<QPushButton*>())
        EXPECT_TRUE(client.contains(button->geometry())) << button->text().toStdString();
    EXPECT_TRUE(client.contains(List().geometry()));
}

// The controls of the dialog itself, group boxes aside (they hold others).
std::vector<const QWidget*> PlacedControls(const ui::Dialog& dialog) {
    std::vector<const QWidget*> controls;
    for (const QWidget* control : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<const QGroupBox*>(control) == nullptr) controls.push_back(control);
    }
    return controls;
}

class SettingsSizeTest : public DialogTest {};

TEST_F(SettingsSizeTest, TheWholeDialogFitsALaptopScreen) {
    // 1366 x 768 (or 1024 x 768) with a 40-pixel panel and a 32-pixel title bar.
    constexpr int kScreenHeight = 768;
    constexpr int kPanel = 40;
    constexpr int kTitleBar = 32;
    PrivateHome home;
    timer_ui::CSettingDlg settings(home.IniPath());
    ASSERT_TRUE(settings.Create());
    const QRect client = settings.GetClientRect();
    EXPECT_LE(client.height() + kTitleBar + kPanel, kScreenHeight);
    EXPECT_LE(client.width(), 1024);
    // Every control within the client area, OK and キャンセル included, none over another.
    const std::vector<const QWidget*> controls = PlacedControls(settings);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(client.contains(controls[i]->geometry())) << controls[i]->geometry().y();
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << i << " " << j;
        }
    }
    test_support::ExpectGroupsHoldTheirControlsClear(settings);
    settings.DestroyWindow();
}

// On a screen too small for it (960 x 525 above the panel) the settings open within the work
// area and their client area scrolls: OK and キャンセル come into view as they take the focus.
TEST_F(SettingsSizeTest, OnASmallScreenTheDialogScrollsToEveryControl) {
    const QRect area(0, 0, 960, 525);
    ui::SetWorkAreaAnswer(area);
    PrivateHome home;
    timer_ui::CSettingDlg settings(home.IniPath());
    ASSERT_TRUE(settings.Create());
    settings.ShowWindow(ui::SW_SHOW);
    ui::SetWorkAreaAnswer(std::nullopt);
    ASSERT_TRUE(WaitUntil([&] { return settings.isVisible(); }));
    EXPECT_LE(settings.frameGeometry().height(), area.height());
    EXPECT_LE(settings.frameGeometry().width(), area.width());
    for (const int id : {ui::IDOK, ui::IDCANCEL}) {
        QWidget* button = settings.GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        button->setFocus();
        ASSERT_TRUE(WaitUntil([&] {
            return settings.rect().contains(
                QRect(button->mapTo(&settings, QPoint(0, 0)), button->size()));
        })) << id;
    }
    settings.DestroyWindow();
}

}  // namespace
}  // namespace timer_ui_test
