// The main window's notices: one box at a time under the caption, replaced by the next notice,
// left alone by an empty one, removed by Close and by the destructor.
#include "timer_ui/async_message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>
#include <vector>

#include "platform/window_messages.h"
#include "tests/timer_ui/timer_ui_test_environment.h"
#include "timer_ui/wait_dlg.h"
#include "ui/message_box.h"
#include "ui/message_box_window.h"
#include "ui/window_placement.h"

namespace timer_ui {
namespace {

using timer_ui_test::WaitUntil;

const std::wstring kCaption(AsyncMessageBox::kCaption);

// The boxes of this process that are open (closed ones may wait a moment to be deleted).
std::vector<ui::MessageBoxWindow*> OpenBoxes() {
    std::vector<ui::MessageBoxWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<ui::MessageBoxWindow*>(widget);
        if (box != nullptr && box->GetSafeHwnd() != 0) boxes.push_back(box);
    }
    return boxes;
}

class AsyncMessageBoxTest : public timer_ui_test::DialogTest {};

// How often a window was raised.
class Raises : public QObject {
  public:
    explicit Raises(QWidget* window) { window->installEventFilter(this); }
    int Count() const { return count_; }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange) ++count_;
        return false;
    }

  private:
    int count_ = 0;
};

// The box has no owner that would keep it in front of the main window, and a click on the main
// window must not bury it: whenever another window of the program becomes active or is clicked,
// the box comes back in front of it. It is not kept above every window of the desktop: another
// program's window may cover it.
TEST_F(AsyncMessageBoxTest, TheBoxComesBackInFrontOfTheProgramsOwnWindowsOnly) {
    AsyncMessageBox notices;
    notices.Show(L"EPGデータの読み込みができませんでした");
    const auto boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return boxes[0]->windowHandle() != nullptr; }));
    EXPECT_FALSE(boxes[0]->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    const Raises raises(boxes[0]);
    CWaitDlg other;
    ASSERT_TRUE(other.Create());
    other.ShowWindow(ui::SW_SHOW);
    other.SetForegroundWindow();
    ASSERT_TRUE(WaitUntil([&] { return raises.Count() >= 1; }));
    const int afterActivation = raises.Count();
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&other, &click);
    EXPECT_TRUE(WaitUntil([&] { return raises.Count() > afterActivation; }));
    other.DestroyWindow();
    notices.Close();
}

// However long the text, the box fits the work area of the screen (a laptop's, and a 1920 x 1080
// screen at scale 2 with a panel), its text scrolls and its OK button is on it; a short text
// is a plain line.
TEST_F(AsyncMessageBoxTest, ABoxFitsTheScreenItsLongTextScrollsAndOkStaysOnIt) {
    std::wstring text;
    for (int n = 1; n <= 400; ++n)
        text += L"2026/12/05(土) 20:00～20:30 港町ドラマ第" + std::to_wstring(n) + L"話\r\n";
    for (const QRect area : {QRect(0, 0, 1366, 738), QRect(0, 0, 960, 525)}) {
        ui::SetWorkAreaAnswer(area);
        AsyncMessageBox notices;
        notices.Show(text);
        const auto boxes = OpenBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        ASSERT_TRUE(WaitUntil([&] { return boxes[0]->isVisible(); }));
        EXPECT_LE(boxes[0]->frameGeometry().height(), area.height());
        const auto* field = boxes[0]->findChild<QPlainTextEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->toPlainText().count(QLatin1Char('\n')), 400);
        EXPECT_GT(field->verticalScrollBar()->maximum(), 0);
        const QPushButton* ok = boxes[0]->Item<QPushButton>(ui::IDOK);
        EXPECT_TRUE(boxes[0]->rect().contains(ok->geometry()));
        EXPECT_GE(ok->geometry().top(), field->geometry().bottom());
        notices.Close();
    }
    ui::SetWorkAreaAnswer(std::nullopt);
    AsyncMessageBox notices;
    notices.Show(L"削除するものにチェックを入れてください");
    ASSERT_EQ(OpenBoxes().size(), 1u);
    EXPECT_EQ(OpenBoxes()[0]->findChild<QPlainTextEdit*>(), nullptr);
    EXPECT_LT(OpenBoxes()[0]->height(), 150);
}

TEST_F(AsyncMessageBoxTest, ANewNoticeReplacesTheOpenBoxAndAnEmptyOneChangesNothing) {
    AsyncMessageBox notices;
    notices.Show(L"予約リストが見つかりませんでした");
    notices.Show(L"録画が終了しました");
    auto boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->Text(), L"録画が終了しました");
    EXPECT_EQ(boxes[0]->GetWindowText(), kCaption);
    EXPECT_TRUE(boxes[0]->isVisible());
    EXPECT_NE(boxes[0]->Item<QPushButton>(ui::IDOK), nullptr);
    // Found by its caption, the way the main window's start-up timer brings it to the front.
    const ui::HWND hwnd = platform::FindWindowW(nullptr, kCaption.c_str());
    EXPECT_EQ(hwnd, boxes[0]->GetSafeHwnd());
    EXPECT_EQ(platform::GetWindow(hwnd, platform::GW_OWNER), 0u);

    notices.Show(L"");
    boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetSafeHwnd(), hwnd);
    EXPECT_EQ(boxes[0]->Text(), L"録画が終了しました");
    EXPECT_EQ(notices.Text(), L"録画が終了しました");

    notices.Close();
    EXPECT_TRUE(OpenBoxes().empty());
    EXPECT_EQ(platform::FindWindowW(nullptr, kCaption.c_str()), 0u);
    EXPECT_FALSE(platform::IsWindow(hwnd));
    notices.Close();  // nothing left to close
}

TEST_F(AsyncMessageBoxTest, TheDestructorRemovesTheOpenBox) {
    {
        AsyncMessageBox notices;
        notices.Show(L"EPGデータの取得に失敗しました");
        ASSERT_EQ(OpenBoxes().size(), 1u);
    }
    EXPECT_TRUE(OpenBoxes().empty());
    EXPECT_EQ(platform::FindWindowW(nullptr, kCaption.c_str()), 0u);
}

TEST_F(AsyncMessageBoxTest, ABoxTheUserClosedIsNotClosedAgainAndTheNextNoticeShows) {
    AsyncMessageBox notices;
    notices.Show(L"スタンバイに移行できませんでした");
    auto boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    boxes[0]->Item<QPushButton>(ui::IDOK)->click();
    EXPECT_TRUE(OpenBoxes().empty());
    // Another box under the caption that this object did not open stays when it closes.
    const ui::HWND foreign = ui::ShowMessageBoxNonBlocking(L"別のお知らせ", kCaption);
    notices.Close();
    EXPECT_TRUE(platform::IsWindow(foreign));
    notices.Show(L"次の予約 なし");
    boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->Text(), L"次の予約 なし");
    EXPECT_FALSE(platform::IsWindow(foreign));
}

}  // namespace
}  // namespace timer_ui
