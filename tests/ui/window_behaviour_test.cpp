/*
 * Checks the dialog layer's Win32-style window behaviour on real Qt widgets: Enter and Escape,
 * dropped files, the close box, minimise and restore, resizing, the handle registry and showing
 * without activation. HabitDialog adds the main window's habits to TableDialog behind switches,
 * and tests read the results from the messages, events and dropped vectors. Modal tests queue a
 * zero-delay timer that runs inside DoModal's loop, presses a key there and ends the dialog with 7
 * if the key left it open, so a result of 7 means the key did not close it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <thread>

#include "platform/window_messages.h"
#include "tests/support/queue_probe.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/table_dialog.h"
#include "tests/ui/ui_test_support.h"

namespace ui_test {
namespace {

// The table dialog with the main window's habits switched on one by one.
class HabitDialog : public TableDialog {
  public:
    bool filterKeys = false;  // Enter and Escape never reach the dialog manager
    // When set, OnSize hides the window as soon as it is minimised.
    bool hideWhenMinimised = false;
    bool refuseSysClose = false;  // WM_SYSCOMMAND SC_CLOSE stops in WindowProc
    // Each Enter or Escape key-down the filter swallowed, in order.
    std::vector<ui::WPARAM> filteredKeys;

    // Recorded like any other message, then answered with 1 without reaching the base, so the
    // close box leaves the dialog open.
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (refuseSysClose && message == ui::WM_SYSCOMMAND && (wParam & 0xFFF0) == ui::SC_CLOSE) {
            messages.push_back({GetSafeHwnd(), message, wParam, lParam});
            return 1;
        }
        return TableDialog::WindowProc(message, wParam, lParam);
    }

  protected:
    // Skipping the base call for these key-downs keeps the dialog's default Enter and Escape
    // handling from running; key-ups and other keys still go through.
    bool PreTranslateMessage(ui::MSG& msg) override {
        if (filterKeys && msg.message == ui::WM_KEYDOWN &&
            (msg.wParam == ui::VK_RETURN || msg.wParam == ui::VK_ESCAPE)) {
            filteredKeys.push_back(msg.wParam);
            return false;
        }
        return TableDialog::PreTranslateMessage(msg);
    }

    // Hiding on SIZE_MINIMIZED makes the minimised dialog report itself invisible.
    void OnSize(ui::UINT type, int, int) override {
        if (hideWhenMinimised && type == ui::SIZE_MINIMIZED) ShowWindow(ui::SW_HIDE);
    }
};

// Sends both halves of a key stroke synchronously to target.
void PressKey(QWidget* target, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

int RunModalWithKey(HabitDialog& dialog, int focusId, Qt::Key key) {
    // The dialog as context ties the timer to its life; the zero delay lets it fire only once
    // DoModal's loop runs.
    QTimer::singleShot(0, &dialog, [&dialog, focusId, key] {
        QWidget* focus = dialog.GetDlgItem(focusId);
        focus->setFocus();
        PressKey(focus, key);
        // Ends with 7 when the key left the dialog open, so 7 marks a key that did not close it.
        if (dialog.isVisible()) dialog.EndDialog(7);
    });
    return dialog.DoModal();
}

TEST(WindowBehaviourTest, EnterIsOkAndEscapeIsCancelForAnOrdinaryDialog) {
    HabitDialog enter;
    EXPECT_EQ(RunModalWithKey(enter, kEdit, Qt::Key_Return), ui::IDOK);
    HabitDialog escape;
    EXPECT_EQ(RunModalWithKey(escape, kEdit, Qt::Key_Escape), ui::IDCANCEL);
    // Enter on a focused push button presses that button instead.
    HabitDialog button;
    // Key_Enter on the focused button clicks it, which records "button" without closing the
    // dialog, so the fallback 7 comes back.
    EXPECT_EQ(RunModalWithKey(button, kButton, Qt::Key_Enter), 7);
    EXPECT_EQ(button.events, std::vector<std::string>{"button"});
}

TEST(WindowBehaviourTest, EnterAndEscapeDoNotCloseAFilteredDialog) {
    // Fifteen runs, every focus with every key; each press must be filtered exactly once and fire
    // no control event.
    for (int focus : {int(kEdit), int(kMultiEdit), int(kButton), int(ui::IDOK), int(kListView)}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            HabitDialog dialog;
            dialog.filterKeys = true;
            EXPECT_EQ(RunModalWithKey(dialog, focus, key), 7) << focus << " " << key;
            // Only the key-down is counted, since the filter looks at WM_KEYDOWN alone.
            EXPECT_EQ(dialog.filteredKeys.size(), 1u);
            EXPECT_TRUE(dialog.events.empty());
        }
    }
}

TEST(WindowBehaviourTest, DroppedFilesArriveInDropOrderWhenAccepted) {
    HabitDialog dialog;
    ASSERT_TRUE(dialog.Create());
    QMimeData data;
    // Two local files, a web URL and a file whose name has a space, in that order.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/b/番組.tvpi")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/a.tvpi")),
                  QUrl(QStringLiteral("https://example.invalid/x.tvpi")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/c d.tvpi"))});
    const auto drop = [&] {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    };
    // Before DragAcceptFiles the drop is ignored.
    drop();
    EXPECT_TRUE(dialog.dropped.empty());
    dialog.DragAcceptFiles(true);
    drop();
    // Only local files arrive, in drop order, with the web URL left out and non-ASCII and spaces
    // kept as they are.
    EXPECT_EQ(dialog.dropped,
              (std::vector<std::wstring>{L"/tmp/b/番組.tvpi", L"/tmp/a.tvpi", L"/tmp/c d.tvpi"}));
    dialog.DestroyWindow();
}

TEST(WindowBehaviourTest, TheCloseBoxIsSysCloseUnlessTheCommandIsRemoved) {
    HabitDialog ordinary;
    ASSERT_TRUE(ordinary.Create());
    ordinary.ShowWindow(ui::SW_SHOW);
    ordinary.close();
    EXPECT_FALSE(ordinary.isVisible());  // SC_CLOSE -> WM_CLOSE -> Cancel
    EXPECT_TRUE(std::any_of(ordinary.messages.begin(), ordinary.messages.end(), [](auto& m) {
        return m.message == ui::WM_SYSCOMMAND && m.wParam == ui::SC_CLOSE;
    }));

    HabitDialog refusing;
    refusing.refuseSysClose = true;
    ASSERT_TRUE(refusing.Create());
    refusing.ShowWindow(ui::SW_SHOW);
    refusing.close();
    // The refused SC_CLOSE never becomes WM_CLOSE, so the window stays shown.
    EXPECT_TRUE(refusing.isVisible());

    HabitDialog noClose;
    ASSERT_TRUE(noClose.Create());
    // Removing the close command drops the close button hint, and close() then sends no
    // WM_SYSCOMMAND at all.
    noClose.RemoveCloseCommand();
    noClose.ShowWindow(ui::SW_SHOW);
    EXPECT_FALSE(noClose.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    noClose.close();
    EXPECT_TRUE(noClose.isVisible());
    EXPECT_FALSE(std::any_of(noClose.messages.begin(), noClose.messages.end(),
                             [](auto& m) { return m.message == ui::WM_SYSCOMMAND; }));
    for (HabitDialog* d : {&ordinary, &refusing, &noClose})
        d->DestroyWindow();
}

TEST(WindowBehaviourTest, MinimiseAndRestoreSendSizeNotifications) {
    HabitDialog dialog;
    dialog.hideWhenMinimised = true;
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(ui::SW_SHOW);
    // Cleared so the first message after minimising can be checked.
    dialog.messages.clear();
    dialog.ShowWindow(ui::SW_MINIMIZE);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(platform::IsWindowVisible(dialog.GetSafeHwnd()));
    ASSERT_FALSE(dialog.messages.empty());
    // WM_SIZE with SIZE_MINIMIZED comes first, and OnSize's hide makes both Qt and the registry
    // report the window invisible.
    EXPECT_EQ(dialog.messages.front().message, ui::WM_SIZE);
    EXPECT_EQ(dialog.messages.front().wParam, ui::SIZE_MINIMIZED);

    dialog.messages.clear();
    dialog.ShowWindow(ui::SW_RESTORE);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsIconic());
    EXPECT_TRUE(platform::IsWindowVisible(dialog.GetSafeHwnd()));
    const auto size = std::find_if(dialog.messages.begin(), dialog.messages.end(),
                                   [](auto& m) { return m.message == ui::WM_SIZE; });
    ASSERT_NE(size, dialog.messages.end());
    EXPECT_EQ(size->wParam, ui::SIZE_RESTORED);
    // lParam packs the client width in its low word and the height in its high word.
    EXPECT_EQ(ui::LOWORD(static_cast<std::uintptr_t>(size->lParam)), kTableWidth);
    EXPECT_EQ(ui::HIWORD(static_cast<std::uintptr_t>(size->lParam)), kTableHeight);
    dialog.DestroyWindow();
}

TEST(WindowBehaviourTest, TheSizingBorderComesAndGoesAndTheClientSizeIsKept) {
    HabitDialog dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(dialog.IsResizable());
    // Equal minimum and maximum sizes are how a fixed size shows in Qt.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    dialog.SetResizable(true);
    dialog.SetClientSize(365, 468);
    dialog.ShowWindow(ui::SW_SHOW);
    EXPECT_EQ(dialog.GetClientRect(), QRect(0, 0, 365, 468));
    EXPECT_NE(dialog.minimumSize(), dialog.maximumSize());
    dialog.messages.clear();
    dialog.resize(300, 100);
    ASSERT_FALSE(dialog.messages.empty());
    EXPECT_EQ(dialog.messages.back().message, ui::WM_SIZE);
    // resize sends WM_SIZE at once, with the new client size packed as MAKELPARAM(300, 100).
    EXPECT_EQ(dialog.messages.back().lParam, ui::MAKELPARAM(300, 100));
    dialog.SetResizable(false);
    // Turning resizing off keeps the current client size and fixes it there.
    EXPECT_EQ(dialog.GetClientRect(), QRect(0, 0, 300, 100));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    dialog.DestroyWindow();
}

TEST(WindowBehaviourTest, TheRegistryKnowsTitleOwnerAndVisibilityAndCarriesRequests) {
    HabitDialog owner;
    ASSERT_TRUE(owner.Create());
    owner.ShowWindow(ui::SW_SHOW);
    HabitDialog owned;
    // Creating with an owner handle makes it both the registry's GW_OWNER and the Qt transient
    // parent.
    ASSERT_TRUE(owned.Create(owner.GetSafeHwnd()));
    const ui::HWND hwnd = owned.GetSafeHwnd();
    EXPECT_EQ(platform::GetWindow(hwnd, platform::GW_OWNER), owner.GetSafeHwnd());
    ASSERT_NE(owned.windowHandle(), nullptr);
    EXPECT_EQ(owned.windowHandle()->transientParent(), owner.windowHandle());
    // A created window stays hidden until it is shown.
    EXPECT_FALSE(platform::IsWindowVisible(hwnd));
    EXPECT_EQ(ui::Dialog::FromHandle(hwnd), &owned);

    owned.SetWindowText(L"Quorvantel");
    // FindWindowW finds the window by the title just set.
    EXPECT_EQ(platform::FindWindowW(nullptr, L"Quorvantel"), hwnd);
    EXPECT_EQ(owned.GetWindowText(), L"Quorvantel");

    // Show requests of other threads are carried out on the GUI thread.
    std::thread([hwnd] { platform::ShowWindow(hwnd, ui::SW_SHOW); }).join();
    // The request is queued for the GUI thread, so joining the thread is not enough; the test
    // waits for the event loop to carry it out.
    ASSERT_TRUE(WaitUntil([&] { return owned.isVisible(); }));
    EXPECT_TRUE(platform::IsWindowVisible(hwnd));
    std::thread([hwnd] { platform::ShowWindow(hwnd, ui::SW_HIDE); }).join();
    ASSERT_TRUE(WaitUntil([&] { return !owned.isVisible(); }));
    EXPECT_FALSE(platform::IsWindowVisible(hwnd));

    EXPECT_TRUE(owned.DestroyWindow());
    // After DestroyWindow the handle is no longer valid and no longer maps to the dialog.
    EXPECT_FALSE(platform::IsWindow(hwnd));
    EXPECT_EQ(ui::Dialog::FromHandle(hwnd), nullptr);
    owner.DestroyWindow();
}

// A program another program started on its own (a viewer the timer starts for a recording) is in
// the background: its windows come up without taking the keyboard from the window the user types
// in. Once the user turns to one of them, the program's windows come up as usual.
TEST(WindowBehaviourTest, AProgramAnotherStartedDoesNotTakeTheFocus) {
    test_support::ScopedEnvironment env;
    env.Set("ORVANDEL_STARTED_IN_BACKGROUND", "1");
    // No window may be active beforehand, or the check below could not tell a stolen focus.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    TableDialog viewer;
    ASSERT_TRUE(viewer.Create());
    viewer.ShowWindow(ui::SW_SHOW);
    ASSERT_TRUE(WaitUntil([&] { return viewer.isVisible(); }));
    // With the variable set, a shown window gets WA_ShowWithoutActivating.
    EXPECT_TRUE(viewer.testAttribute(Qt::WA_ShowWithoutActivating));
    // Queued messages run first, so a late activation would show up in the check that follows.
    ASSERT_TRUE(test_support::WaitForQueuedMessages());
    EXPECT_EQ(QApplication::activeWindow(), nullptr);

    viewer.SetForegroundWindow();  // the user clicks it
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &viewer; }));
    TableDialog plugin;
    // Once a window of the program is active, a new window it owns is shown normally and takes
    // activation.
    ASSERT_TRUE(plugin.Create(viewer.GetSafeHwnd()));
    plugin.ShowWindow(ui::SW_SHOW);
    EXPECT_FALSE(plugin.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &plugin; }));
    plugin.DestroyWindow();
    viewer.DestroyWindow();
}

}  // namespace
}  // namespace ui_test
