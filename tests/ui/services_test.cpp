/*
 * Exercises the ui layer's Win32-style tray menu, notification icon, LOGFONT conversion and
 * folder, file and font pickers, which the tests drive on real Qt widgets. Tests that open a popup
 * or modal dialog first queue a zero-delay QTimer, because the call under test blocks in its own
 * event loop and the queued lambda only runs once that loop spins. The lambda then finds the
 * widget through activePopupWidget or activeModalWidget and answers it. Other tests install an
 * answer hook instead and reset it to nullptr before returning, since a hook left in place would
 * keep answering later calls.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "tests/support/fresh_folder.h"
#include "tests/ui/table_dialog.h"
#include "tests/ui/ui_test_support.h"
#include "ui/log_font.h"
#include "ui/notify_icon.h"
#include "ui/pickers.h"
#include "ui/popup_menu.h"

namespace ui_test {
namespace {

// Two items whose ids, 1001 and 1002, are what TrackPopupMenu returns or posts; the tests pick
// them by their text.
const ui::PopupMenu kTrayMenu({{1001, L"スタンバイ"}, {1002, L"休止"}});

// Chooses the menu item with `text` once the popup is open, as a user does with the keyboard.
void ChooseWhenOpen(const QString& text) {
    // A zero-delay timer fires only when control returns to an event loop, here the popup's own
    // loop inside TrackPopupMenu, so the menu is already open when this runs.
    QTimer::singleShot(0, [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            // Every item whose text matches is made active; with no match, no item is made active
            // before Return is sent.
            if (action->text() == text) menu->setActiveAction(action);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
}

TEST(PopupMenuTest, TheChosenItemReturnsItsIdOrArrivesAsACommand) {
    TableDialog owner;
    ASSERT_TRUE(owner.Create());
    ChooseWhenOpen(QStringLiteral("休止"));
    // With TPM_RETURNCMD the chosen id is the result: choosing the second item yields 1002.
    EXPECT_EQ(kTrayMenu.TrackPopupMenu(ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON, 50, 50,
                                       owner.GetSafeHwnd()),
              1002);

    // Without TPM_RETURNCMD the choice is posted to the owner as WM_COMMAND.
    ChooseWhenOpen(QStringLiteral("スタンバイ"));
    // Here the result only says something was chosen; the id reaches the owner later through its
    // message list.
    EXPECT_NE(kTrayMenu.TrackPopupMenu(ui::TPM_RIGHTBUTTON, 50, 50, owner.GetSafeHwnd()), 0);
    // The WM_COMMAND is posted, so the event loop is spun until one with 1001 in its low word
    // shows up in owner.messages.
    ASSERT_TRUE(WaitUntil([&] {
        return std::any_of(owner.messages.begin(), owner.messages.end(), [](const ui::MSG& m) {
            return m.message == ui::WM_COMMAND && ui::LOWORD(m.wParam) == 1001;
        });
    }));

    // Dismissed: nothing chosen, nothing posted.
    QTimer::singleShot(0, [] { QApplication::activePopupWidget()->close(); });
    EXPECT_EQ(kTrayMenu.TrackPopupMenu(ui::TPM_RETURNCMD, 50, 50, owner.GetSafeHwnd()), 0);

    // An installed answer replaces the on-screen menu: it gets the request's items and returns the
    // id to use, here items[1], so 1002 comes back with no popup shown.
    ui::SetPopupMenuAnswer(
        [](const ui::PopupMenuRequest& request) { return request.items.at(1).id; });
    EXPECT_EQ(kTrayMenu.TrackPopupMenu(ui::TPM_RETURNCMD, 0, 0, owner.GetSafeHwnd()), 1002);
    // Reset so later TrackPopupMenu calls show the real menu again.
    ui::SetPopupMenuAnswer(nullptr);
    owner.DestroyWindow();
}

TEST(NotifyIconTest, ClicksArriveAsTheCallbackMessageWithTheMouseMessage) {
    TableDialog owner;
    ASSERT_TRUE(owner.Create());
    // Any message number works; the test only looks for owner messages carrying this one.
    constexpr ui::UINT kTrayNotify = 0x465;
    ui::NOTIFYICONDATAW data;
    data.hWnd = owner.GetSafeHwnd();
    data.uID = 100;
    data.uFlags = ui::NIF_MESSAGE | ui::NIF_ICON | ui::NIF_TIP;
    data.uCallbackMessage = kTrayNotify;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkBlue);
    data.hIcon = QIcon(pixmap);
    // A 5-character prefix plus 200 characters makes a 205-character tip, longer than the icon
    // keeps.
    data.szTip = L"次の予約 " + std::wstring(200, L'あ');
    ASSERT_TRUE(ui::Shell_NotifyIconW(ui::NIM_ADD, data));
    // A second NIM_ADD for the same window and uID 100 is refused as a duplicate.
    EXPECT_FALSE(ui::Shell_NotifyIconW(ui::NIM_ADD, data));
    QSystemTrayIcon* icon = ui::FindNotifyIcon(data.hWnd, 100);
    ASSERT_NE(icon, nullptr);
    // The 205-character tip is cut to 127 characters.
    EXPECT_EQ(icon->toolTip().size(), 127);

    // NIM_MODIFY with only NIF_TIP set is enough to change the tooltip of the existing icon.
    data.uFlags = ui::NIF_TIP;
    data.szTip = L"次の予約 なし";
    ASSERT_TRUE(ui::Shell_NotifyIconW(ui::NIM_MODIFY, data));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("次の予約 なし"));

    // Emitting activated directly plays a left click (Trigger) and a context click; each must
    // reach the owner as kTrayNotify.
    emit icon->activated(QSystemTrayIcon::Trigger);
    emit icon->activated(QSystemTrayIcon::Context);
    std::vector<ui::MSG> clicks;
    // Rebuilt on each poll so a repeated check never counts a message twice; waits until exactly
    // two have arrived.
    ASSERT_TRUE(WaitUntil([&] {
        clicks.clear();
        for (const ui::MSG& m : owner.messages) {
            if (m.message == kTrayNotify) clicks.push_back(m);
        }
        return clicks.size() == 2;
    }));
    // wParam carries the icon's uID and lParam's low word the mouse message: Trigger maps to
    // WM_LBUTTONDOWN, Context to WM_RBUTTONDOWN.
    EXPECT_EQ(clicks[0].wParam, 100u);
    EXPECT_EQ(ui::LOWORD(static_cast<std::uintptr_t>(clicks[0].lParam)), ui::WM_LBUTTONDOWN);
    EXPECT_EQ(ui::LOWORD(static_cast<std::uintptr_t>(clicks[1].lParam)), ui::WM_RBUTTONDOWN);

    // After NIM_DELETE the lookup no longer finds the icon, so modifying it afterwards fails.
    ASSERT_TRUE(ui::Shell_NotifyIconW(ui::NIM_DELETE, data));
    EXPECT_EQ(ui::FindNotifyIcon(data.hWnd, 100), nullptr);
    EXPECT_FALSE(ui::Shell_NotifyIconW(ui::NIM_MODIFY, data));
    owner.DestroyWindow();
}

TEST(FontTest, AMissingFaceFallsBackToAJapaneseFontAndKeepsItsName) {
    ui::LOGFONTW stored;  // "-12,0,0,0,400" "0,0,0,128" "0,0,0,50" "MS UI Gothic"
    stored.lfHeight = -12;
    stored.lfWeight = 400;
    stored.lfCharSet = ui::SHIFTJIS_CHARSET;
    stored.lfPitchAndFamily = 50;
    ui::SetFaceName(stored, L"MS UI Gothic");
    // The named face is taken to be absent, so the font must resolve to the Japanese fallback
    // family, which must cover the kanji checked below.
    const QFont font = ui::FontFromLogFont(stored);
    EXPECT_EQ(QFontInfo(font).family(), ui::JapaneseFallbackFamily());
    EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'録'));
    // A negative lfHeight is a character height, so -12 gives a 12-pixel font.
    EXPECT_EQ(QFontInfo(font).pixelSize(), 12);

    // Converting back with stored as the template keeps the stored face name rather than the
    // fallback family, and height, weight, charset and pitch come back unchanged.
    const ui::LOGFONTW back = ui::LogFontFromFont(font, stored);
    EXPECT_EQ(std::wstring(back.lfFaceName), L"MS UI Gothic");
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_EQ(back.lfWeight, 400);
    EXPECT_EQ(back.lfCharSet, ui::SHIFTJIS_CHARSET);
    EXPECT_EQ(back.lfPitchAndFamily, 50);

    ui::LOGFONTW bold = stored;
    bold.lfWeight = ui::FW_BOLD;
    bold.lfItalic = 1;
    bold.lfUnderline = 1;
    bold.lfStrikeOut = 1;
    bold.lfHeight = 20;  // a cell height
    const QFont boldFont = ui::FontFromLogFont(bold);
    EXPECT_TRUE(boldFont.bold());
    EXPECT_TRUE(boldFont.italic());
    EXPECT_TRUE(boldFont.underline());
    EXPECT_TRUE(boldFont.strikeOut());
    const QFontMetrics metrics(boldFont);
    // A positive height is the cell height, so ascent plus descent should come to about 20 pixels,
    // within 2 for rounding.
    EXPECT_NEAR(metrics.ascent() + metrics.descent(), 20, 2);

    // A face name longer than a LOGFONT holds is cut to 31 characters.
    ui::SetFaceName(bold, std::wstring(40, L'x'));
    EXPECT_EQ(std::wstring(bold.lfFaceName).size(), 31u);
}

// A hand-edited ini can hold any 32-bit number; the font stays drawable and nothing overflows.
TEST(FontTest, HeightsAndWeightsOutOfRangeAreClamped) {
    // Each case pairs a stored height and weight with the pixel size expected: any height beyond
    // 2048 in magnitude, both LONG extremes included, gives 2048, while -1 gives 1; weights must
    // land within 1 to 1000, the range QFont accepts.
    const struct {
        ui::LONG height;
        ui::LONG weight;
        int pixels;
    } cases[] = {
        {std::numeric_limits<ui::LONG>::min(), std::numeric_limits<ui::LONG>::min(), 2048},
        {std::numeric_limits<ui::LONG>::max(), std::numeric_limits<ui::LONG>::max(), 2048},
        {-5000, 400, 2048},
        {-1, -1, 1},
    };
    for (const auto& c : cases) {
        ui::LOGFONTW stored;
        stored.lfHeight = c.height;
        stored.lfWeight = c.weight;
        const QFont font = ui::FontFromLogFont(stored);
        // Streaming the inputs makes a failing case identify itself.
        EXPECT_EQ(font.pixelSize(), c.pixels) << c.height;
        EXPECT_GE(font.weight(), 1) << c.weight;
        EXPECT_LE(font.weight(), 1000) << c.weight;
    }
}

TEST(FontTest, ColoursMapBothWays) {
    // RGB packs red into the low byte, so RGB(1, 2, 3) is 0x030201, the COLORREF layout.
    EXPECT_EQ(ui::RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(ui::ColorFromColorRef(ui::RGB(255, 128, 0)), QColor(255, 128, 0));
    EXPECT_EQ(ui::ColorRefFromColor(QColor(0, 64, 255)), ui::RGB(0, 64, 255));
}

TEST(PickersTest, TestsAnswerEveryPicker) {
    std::vector<std::wstring> asked;
    // Each hook records what it was asked, so the final check proves which pickers were consulted
    // and in which order.
    ui::SetFolderPickerAnswer([&](const ui::FolderPickerRequest& request) {
        asked.push_back(request.title);
        return std::optional<std::wstring>(L"/home/user/EPG");
    });
    ui::SetOpenFileAnswer([&](const ui::OpenFileRequest& request) {
        asked.push_back(request.filters.at(0).description);
        // An empty optional is how a hook cancels; GetOpenFileName then returns no value.
        return std::optional<std::wstring>();
    });
    ui::SetFontPickerAnswer([&](const ui::FontPickerRequest& request) {
        // Starting from request.initial keeps every field ChooseFont passed in; only weight and
        // colour change.
        ui::FontChoice choice = request.initial;
        choice.font.lfWeight = ui::FW_BOLD;
        choice.color = ui::RGB(255, 0, 0);
        return std::optional<ui::FontChoice>(choice);
    });
    EXPECT_EQ(ui::BrowseForFolder(0, L"EPGデータを保存するフォルダを選択してください"),
              L"/home/user/EPG");
    EXPECT_FALSE(
        ui::GetOpenFileName(0, {{L"exe files (*.exe)", L"*.exe"}, {L"All files (*.*)", L"*.*"}})
            .has_value());
    const auto font = ui::ChooseFont(0, ui::FontChoice{});
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->font.lfWeight, ui::FW_BOLD);
    EXPECT_EQ(font->color, ui::RGB(255, 0, 0));
    // The font hook records nothing, so only the folder title and the first filter's description
    // appear.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"EPGデータを保存するフォルダを選択してください",
                                                L"exe files (*.exe)"}));
    // Reset so later tests get the real dialogs again.
    ui::SetFolderPickerAnswer(nullptr);
    ui::SetOpenFileAnswer(nullptr);
    ui::SetFontPickerAnswer(nullptr);
}

// One column of what the open-file picker lists now (0 the names, 2 their types), in the order of
// the names, one line.
std::string ListedNames(const QFileDialog& picker, int column = 0) {
    // Looks up the list by the object name Qt's widget-based file dialog gives it.
    const auto* view = picker.findChild<QListView*>(QStringLiteral("listView"));
    const QAbstractItemModel* model = view->model();
    // Keyed by the name in column 0, so output is in name order whatever column is read; QString
    // orders by code unit, putting README and Viewer.EXE before notes.txt.
    std::map<QString, QString> listed;
    // Only rows under the view's root index count, that is, the current folder's entries.
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        listed[model->index(row, 0, view->rootIndex()).data().toString()] =
            model->index(row, column, view->rootIndex()).data().toString();
    }
    QStringList texts;
    for (const auto& [name, text] : listed)
        texts << text;
    return texts.join(QStringLiteral(", ")).toStdString();
}

// Selects the listed file `name` as a click on it does.
void ClickName(const QFileDialog& picker, const QString& name) {
    auto* view = picker.findChild<QListView*>(QStringLiteral("listView"));
    // match returns at most one exact hit on the display name; when the file is not listed nothing
    // is selected.
    const QModelIndexList found = view->model()->match(
        view->model()->index(0, 0, view->rootIndex()), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    if (!found.isEmpty()) view->setCurrentIndex(found.front());
}

// Chooses the picker's next filter as a user does with the keyboard.
void ChooseNextFilter(const QFileDialog& picker) {
    // Down on the filter combo moves it to the next entry and so switches the dialog's filter.
    auto* filters = picker.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(filters, &down);
}

// The programs' filter is named for what it lists (the files that may be run), and the type
// column names folders and programs in the program's language.
TEST(PickersTest, TheProgramFilterListsProgramsThatHaveNoExtension) {
    // Only FriioView may be run (README has a script's first line but no execute permission).
    const std::filesystem::path folder = test_support::FreshFolder("programs");
    // Every file gets the same script line, so only names and permissions separate them; only
    // FriioView is made executable.
    for (const char* name : {"FriioView", "Viewer.EXE", "notes.txt", "README"})
        std::ofstream(folder / name) << "#!/bin/sh\n";
    std::filesystem::permissions(folder / "FriioView", std::filesystem::perms::owner_all |
                                                           std::filesystem::perms::group_read |
                                                           std::filesystem::perms::group_exec);
    std::filesystem::create_directory(folder / "plugins");
    // Expected listings in name order: the program filter keeps FriioView for its execute bit,
    // Viewer.EXE for its extension in upper case, and the folder; everything adds README and
    // notes.txt.
    const std::string programs = "FriioView, Viewer.EXE, plugins";
    const std::string everything = "FriioView, README, Viewer.EXE, notes.txt, plugins";
    std::string listedAsPrograms;
    std::string listedAsAll;
    std::string types;
    QStringList filters;
    // Runs inside GetOpenFileName's modal loop below; the file model fills in asynchronously, so
    // each listing is polled until it matches.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        filters = picker->nameFilters();
        picker->setDirectory(QString::fromStdString(folder.string()));
        // WaitUntil's result is ignored here; a listing that never matches is caught by the
        // comparisons after the dialog closes.
        WaitUntil([&] { return ListedNames(*picker) == programs; });
        listedAsPrograms = ListedNames(*picker);
        types = ListedNames(*picker, 2);
        // Moves from the program filter to All files, which the next line confirms.
        ChooseNextFilter(*picker);
        EXPECT_EQ(picker->selectedNameFilter(), QStringLiteral("All files (*.*)"));
        WaitUntil([&] { return ListedNames(*picker) == everything; });
        listedAsAll = ListedNames(*picker);
        ClickName(*picker, QStringLiteral("FriioView"));
        // Accepting with FriioView selected must make GetOpenFileName return its full path.
        static_cast<QDialog*>(picker)->accept();
        if (picker->isVisible()) picker->reject();  // nothing to accept
    });
    const auto chosen =
        ui::GetOpenFileName(0, {{L"exe files (*.exe)", L"*.exe"}, {L"All files (*.*)", L"*.*"}});
    // The first filter is shown under the program's own word for executables instead of the given
    // description; the second keeps its text.
    EXPECT_EQ(filters.join(QStringLiteral(", ")).toStdString(), "実行ファイル, All files (*.*)");
    EXPECT_EQ(listedAsPrograms, programs);
    // Column 2 holds types: the first name, FriioView, is typed as an executable and the last, the
    // plugins folder, as a folder.
    EXPECT_EQ(types.substr(0, types.find(',')), "実行ファイル");
    EXPECT_TRUE(types.ends_with(", フォルダー")) << types;
    EXPECT_EQ(listedAsAll, everything);
    EXPECT_EQ(chosen, (folder / "FriioView").wstring());
}

// The pickers Qt draws speak the program's Japanese, whatever the desktop's language.
TEST(PickersTest, ThePickersTheToolkitDrawsAreInJapanese) {
    QStringList fileButtons;
    QStringList fontButtons;
    // Collects the texts of the dialog's button box and rejects the dialog, so each picker call
    // returns nullopt.
    const auto buttonTexts = [](QWidget* picker, QStringList* texts) {
        ASSERT_NE(picker, nullptr);
        auto* box = picker->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        for (const QAbstractButton* button : box->buttons())
            *texts << button->text();
        static_cast<QDialog*>(picker)->reject();
    };
    QTimer::singleShot(0, [&] { buttonTexts(QApplication::activeModalWidget(), &fileButtons); });
    EXPECT_EQ(ui::GetOpenFileName(0, {{L"All files (*.*)", L"*.*"}}), std::nullopt);
    QTimer::singleShot(0, [&] { buttonTexts(QApplication::activeModalWidget(), &fontButtons); });
    EXPECT_EQ(ui::ChooseFont(0, ui::FontChoice{}), std::nullopt);
    for (const QStringList& texts : {fileButtons, fontButtons}) {
        // Each picker must have a Japanese Cancel and no English one.
        EXPECT_TRUE(texts.contains(QStringLiteral("キャンセル"))) << texts.join(u',').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Cancel")));
    }
    // The Open button may carry its keyboard accelerator or not, so both texts pass.
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("開く(&O)")) ||
                fileButtons.contains(QStringLiteral("開く")))
        << fileButtons.join(u',').toStdString();
}

TEST(PickersTest, TheFontDialogOffersEffectsAndColourAndReturnsTheChoice) {
    ui::FontChoice initial;
    initial.font.lfHeight = -12;
    initial.font.lfCharSet = ui::SHIFTJIS_CHARSET;
    ui::SetFaceName(initial.font, L"MS UI Gothic");
    initial.color = ui::RGB(0, 0, 128);
    // The colour box, found by its object name, must start on the entry for initial.color;
    // choosing the red entry must come back as RGB(255, 0, 0).
    QTimer::singleShot(0, [] {
        QWidget* picker = QApplication::activeModalWidget();
        ASSERT_NE(picker, nullptr);
        auto* colours = picker->findChild<QComboBox*>(QStringLiteral("colour"));
        ASSERT_NE(colours, nullptr);
        EXPECT_EQ(colours->currentText(), QStringLiteral("紺"));
        colours->setCurrentIndex(colours->findText(QStringLiteral("赤")));
        static_cast<QDialog*>(picker)->accept();
    });
    const auto chosen = ui::ChooseFont(0, initial);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->color, ui::RGB(255, 0, 0));
    // The charset and height given in initial come back unchanged through the dialog.
    EXPECT_EQ(chosen->font.lfCharSet, ui::SHIFTJIS_CHARSET);
    EXPECT_EQ(chosen->font.lfHeight, -12);
}

}  // namespace
}  // namespace ui_test
