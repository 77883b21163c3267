// The reservation change dialog: the combos show the caller's indexes, OK hands the fields back as
// typed, Cancel leaves the caller's fields alone.
#include "timer_ui/reserve_chg_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "tests/timer_ui/timer_ui_test_environment.h"
#include "ui/combo_box.h"

namespace timer_ui {
namespace {

using timer_ui_test::ClickButton;
using timer_ui_test::WhenModal;

std::vector<std::wstring> Texts(const ui::ComboBox* combo) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < combo->GetCount(); ++i)
        texts.push_back(combo->GetLBText(i));
    return texts;
}

// Sets the caller-side fields that the dialog reads when it opens, and every test starts from
// them. Priority index 2 is the third of the five choices, so the combo shows "3". Follow index 1
// is the second choice.
void Fill(CReserveChgDlg& dlg) {
    dlg.startText = L"2026/12/09 21:00";
    dlg.titleText = L"港町ニュース９";
    dlg.priorityIndex = 2;
    dlg.followIndex = 1;
    dlg.minutesText = L"84";
}

class ReserveChgDlgTest : public timer_ui_test::DialogTest {};

// The dialog is created modeless here, so its controls can be read directly without WhenModal.
// DestroyWindow at the end removes it again.
TEST_F(ReserveChgDlgTest, TheCombosOfferTheirChoicesAndShowTheCallersIndexes) {
    CReserveChgDlg dlg;
    Fill(dlg);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetWindowText(), L"変更");
    const auto* priority = dlg.Item<ui::ComboBox>(CReserveChgDlg::IDC_PRIORITY);
    const auto* follow = dlg.Item<ui::ComboBox>(CReserveChgDlg::IDC_FOLLOW);
    ASSERT_NE(priority, nullptr);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(Texts(priority), (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5"}));
    EXPECT_EQ(Texts(follow), (std::vector<std::wstring>{L"しない", L"する"}));
    // The combo shows the text at the caller's index, not the index itself: priorityIndex 2 reads
    // back as "3".
    EXPECT_EQ(dlg.GetDlgItemText(CReserveChgDlg::IDC_PRIORITY), L"3");
    EXPECT_EQ(dlg.GetDlgItemText(CReserveChgDlg::IDC_FOLLOW), L"する");
    EXPECT_EQ(dlg.GetDlgItemText(CReserveChgDlg::IDC_START), L"2026/12/09 21:00");
    EXPECT_EQ(dlg.GetDlgItemText(CReserveChgDlg::IDC_TITLE), L"港町ニュース９");
    EXPECT_EQ(dlg.GetDlgItemText(CReserveChgDlg::IDC_MINUTES), L"84");
    dlg.DestroyWindow();
}

TEST_F(ReserveChgDlgTest, OkReturnsTheFieldsAsTypedWithoutChecks) {
    CReserveChgDlg dlg;
    Fill(dlg);
    // WhenModal runs the callback while DoModal is running, so the edits happen inside the modal
    // dialog. Their effect on the fields is checked after DoModal returns.
    WhenModal([](ui::Dialog& modal) {
        modal.SetDlgItemText(CReserveChgDlg::IDC_TITLE, L"  港町ニュース９ 特別編 [再] ");
        // Kanji minutes and a title with spaces at both ends come back unchanged after OK, so the
        // dialog neither trims nor parses what was typed.
        modal.SetDlgItemText(CReserveChgDlg::IDC_MINUTES, L"九十");
        modal.Item<ui::ComboBox>(CReserveChgDlg::IDC_PRIORITY)->SetCurSel(4);
        modal.Item<ui::ComboBox>(CReserveChgDlg::IDC_FOLLOW)->SetCurSel(0);
        ClickButton(modal, ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.titleText, L"  港町ニュース９ 特別編 [再] ");
    EXPECT_EQ(dlg.minutesText, L"九十");
    EXPECT_EQ(dlg.priorityIndex, 4);
    EXPECT_EQ(dlg.followIndex, 0);
    // The start field was not touched, so the caller's start text is still there after OK.
    EXPECT_EQ(dlg.startText, L"2026/12/09 21:00");
}

// The change keeps the reservation's start: its field shows it and takes no typing.
TEST_F(ReserveChgDlgTest, TheStartCannotBeEdited) {
    CReserveChgDlg dlg;
    Fill(dlg);
    WhenModal([](ui::Dialog& modal) {
        QWidget* start = modal.GetDlgItem(CReserveChgDlg::IDC_START);
        start->setFocus();
        // End first moves the caret past the existing text, so the typed 1 would be appended if
        // the field accepted input. The unchanged text shows that it does not.
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(start, &end);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        QApplication::sendEvent(start, &key);
        EXPECT_EQ(modal.GetDlgItemText(CReserveChgDlg::IDC_START), L"2026/12/09 21:00");
        ClickButton(modal, ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.startText, L"2026/12/09 21:00");
}

TEST_F(ReserveChgDlgTest, CancelLeavesTheCallersFields) {
    CReserveChgDlg dlg;
    Fill(dlg);
    WhenModal([](ui::Dialog& modal) {
        modal.SetDlgItemText(CReserveChgDlg::IDC_TITLE, L"別の番組");
        modal.Item<ui::ComboBox>(CReserveChgDlg::IDC_FOLLOW)->SetCurSel(0);
        ClickButton(modal, ui::IDCANCEL);
    });
    // Cancel copies nothing back: the typed title and the follow selection of 0 are dropped.
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dlg.titleText, L"港町ニュース９");
    EXPECT_EQ(dlg.followIndex, 1);
}

// A priority a hand-edited Program.txt put out of range selects nothing; OK hands back -1 and the
// caller decides what that means.
TEST_F(ReserveChgDlgTest, AnIndexOutOfRangeSelectsNothingAndComesBackAsMinusOne) {
    CReserveChgDlg dlg;
    Fill(dlg);
    // 8 lies beyond the five priority choices, whose indexes run from 0 to 4.
    dlg.priorityIndex = 8;
    WhenModal([](ui::Dialog& modal) {
        EXPECT_EQ(modal.Item<ui::ComboBox>(CReserveChgDlg::IDC_PRIORITY)->GetCurSel(), -1);
        EXPECT_EQ(modal.GetDlgItemText(CReserveChgDlg::IDC_FOLLOW), L"する");
        ClickButton(modal, ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    // OK reads the combo's current selection back, not the value it was given. The unselected
    // priority comes back as -1, and the in-range follow index comes back as its own value, 1.
    EXPECT_EQ(dlg.priorityIndex, -1);
    EXPECT_EQ(dlg.followIndex, 1);
}

}  // namespace
}  // namespace timer_ui
