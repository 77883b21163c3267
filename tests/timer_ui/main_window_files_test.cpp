// What the main window and the program's start read from outside: iEPG files dropped on the
// window or named on the command line, Program.txt as another editor left it, the EpgData
// folder and the automatic reservations made from it with the help of ChSet.txt. Bad input
// shows its message, loses nothing and leaves the window usable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <fstream>
#include <optional>
#include <string>

#include "broadcast_sim/collected_epg_data.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/paths.h"
#include "platform/whole_file.h"
#include "tests/support/fresh_folder.h"
#include "tests/support/scoped_environment.h"
#include "tests/timer_ui/main_window_fixture.h"
#include "timer_core/epg/auto_search_file.h"
#include "timer_core/reservations/program_line.h"
#include "timer_core/scheduling/reserve_time.h"
#include "timer_ui/main_window_texts.h"
#include "timer_ui/orvandel_app.h"
#include "ui/message_box.h"

namespace timer_ui_test {
namespace {

using timer_ui::COrvandelDlg;
namespace texts = timer_ui::texts;

// Adds to the main-window fixture a simulated desktop drop, iEPG files written into the work
// folder, and a check that the window still answers a command.
class MainWindowFilesTest : public MainWindowTest {
  protected:
    // Drops the files on the window as the desktop does, in this order.
    void Drop(const std::vector<std::filesystem::path>& files) {
        // One MIME object serves both events; it is freed only after the drop is handled.
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const std::filesystem::path& file : files)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        data->setUrls(urls);
        // The drag-enter is sent before the drop, in the order the desktop sends them.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&Window(), &enter);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Window(), &drop);
        delete data;
    }

    std::filesystem::path Iepg(const std::string& name, const std::wstring& title,
                               const platform::SYSTEMTIME& start, int minutes,
                               std::uint16_t eventId) {
        // Writes the iEPG text under the given name in the work folder and returns its path.
        return WorkFile(name, IepgText(title, start, minutes, eventId));
    }

    // The window works on: a change of the first row's title through the change command's own
    // refusal path (no row selected) still answers.
    void ExpectUsable() {
        // Any notice left open is closed first, so the refusal below is the only one seen.
        CloseNotice();
        ClickButton(Window(), COrvandelDlg::IDC_DELETE);
        EXPECT_EQ(OpenNotice(), texts::kCheckToDelete);
        CloseNotice();
    }
};

TEST_F(MainWindowFilesTest, ThreeDroppedFilesWithABadSecondAddTheFirstAndThirdAndShowOneMessage) {
    WriteChannelTables();
    WriteProgram({Reservation(L"港町ニュース", DaysAhead(1, 19), 30)});
    OpenWindow();
    CloseNotice();
    std::string version1 = IepgText(L"古い形式", DaysAhead(2, 12), 30, 0x4002);
    // Only the header's version is changed, so the second file fails to read while its neighbours
    // are valid.
    version1.replace(version1.find("version: 2"), 10, "version: 1");
    Drop({Iepg("first.tvpid", L"さくら紀行", DaysAhead(2, 20), 45, 0x4001),
          WorkFile("second.tvpid", version1),
          Iepg("third.tvpid", L"港の灯", DaysAhead(3, 22, 30), 90, 0x4003)});

    // The three rows are the news from the file plus the first and third drops.
    ASSERT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(RowTexts(1)[2], L"さくら紀行");
    EXPECT_EQ(RowTexts(2)[2], L"港の灯");
    // 22:30 plus 90 minutes passes midnight and shows as 00:00.
    EXPECT_NE(RowTexts(2)[0].find(L"22:30～00:00"), std::wstring::npos);
    EXPECT_EQ(RowTexts(1)[3], L"2");
    EXPECT_EQ(RowTexts(1)[4], L"する");
    // The bad file took no ID: the third drop gets 3, right after the first's 2.
    EXPECT_EQ(List().GetItemData(1), 2);
    EXPECT_EQ(List().GetItemData(2), 3);
    EXPECT_EQ(OpenNotice(), texts::kIepgReadFailed);
    // Visible top-level windows with the message title are counted, so a second box for the same
    // drop would fail the test.
    int boxes = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QStringLiteral("Orvandel メッセージ"))
            ++boxes;
    }
    EXPECT_EQ(boxes, 1);

    const auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 3u);
    // The channel number and name come from the channel tables, matched by the service in the iEPG
    // file.
    EXPECT_EQ(entries[1].channelValue, kMinatoChannel);
    EXPECT_EQ(entries[1].channelName, L"みなと総合１");
    EXPECT_EQ(entries[1].eventId, 0x4001);
    EXPECT_EQ(entries[2].durationMinutes, 90u);
    EXPECT_EQ(entries[2].id, 3);
}

TEST_F(MainWindowFilesTest, HostileDroppedFilesAreRefusedOneByOneAndNothingIsLost) {
    WriteChannelTables();
    WriteProgram({Reservation(L"港町ニュース", DaysAhead(1, 19), 30)});
    OpenWindow();
    CloseNotice();

    const std::string valid = IepgText(L"港の灯", DaysAhead(2, 21), 30, 0x4100);
    std::string huge = valid;
    // 2 << 20 bytes, that is 2 MiB, are put in front of the title line.
    huge.insert(huge.find("program-title: "), std::string(2 << 20, 'x') + "\r\n");
    std::string binary(4096, '\0');
    // 4096 bytes are filled from a formula of the index, giving data that is no text format.
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    // Numbers no programme has are refused, not wrapped into a reservation.
    std::string absurdYear = valid;
    absurdYear.replace(absurdYear.find("year: "), 10, "year: -2026");
    std::string absurdTime = valid;
    // Everything from "month: " up to "end: " is replaced by three lines with month 13, date 32
    // and start 25:61.
    absurdTime.replace(absurdTime.find("month: "), absurdTime.find("end: ") - absurdTime.find("month: "),
                       "month: 13\r\ndate: 32\r\nstart: 25:61\r\n");
    std::string unknownService = valid;
    // A service the channel tables do not hold is refused with kPhysicalChannelNotFound, unlike
    // the read failures above.
    unknownService.replace(unknownService.find("DFS00400"), 8, "DFS0FFFF");
    std::filesystem::create_directories(PrivateRoot() / "work" / "folder.tvpid");
    const std::filesystem::path fifo = PrivateRoot() / "work" / "fifo.tvpid";
    // A FIFO with no writer would hold a blocking read forever; the drop must refuse it and
    // return.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const std::vector<std::pair<std::filesystem::path, std::wstring_view>> cases = {
        {WorkFile("huge.tvpid", huge), texts::kIepgReadFailed},
        {WorkFile("binary.tvpid", binary), texts::kIepgReadFailed},
        {WorkFile("year.tvpid", absurdYear), texts::kIepgReadFailed},
        {WorkFile("time.tvpid", absurdTime), texts::kIepgReadFailed},
        {PrivateRoot() / "work" / "folder.tvpid", texts::kIepgReadFailed},
        {fifo, texts::kIepgReadFailed},
        {PrivateRoot() / "work" / "missing.tvpid", texts::kIepgReadFailed},
        {WorkFile("unknown.tvpid", unknownService), texts::kPhysicalChannelNotFound},
    };
    // Each file is dropped alone, so each message and the unchanged count of one row belong to
    // that one file.
    for (const auto& [file, message] : cases) {
        Drop({file});
        EXPECT_EQ(OpenNotice(), message) << file;
        EXPECT_EQ(List().GetItemCount(), 1) << file;
        CloseNotice();
    }
    ASSERT_EQ(ProgramEntries().size(), 1u);
    EXPECT_EQ(ProgramEntries()[0].title, L"港町ニュース");

    // An end before the start within the hour is no length of thousands of years.
    std::string backwards = valid;
    backwards.replace(backwards.find("end: "), 10, "end: 21:00");
    // Start 21:40 and end 21:00 are 40 minutes backwards; the stored length is 0.
    backwards.replace(backwards.find("start: "), 12, "start: 21:40");
    Drop({WorkFile("backwards.tvpid", backwards)});
    ASSERT_EQ(ProgramEntries().size(), 2u);
    EXPECT_EQ(ProgramEntries()[1].durationMinutes, 0u);
    ExpectUsable();
}

TEST_F(MainWindowFilesTest, ADropWithoutChSet2HandlesNoFile) {
    OpenWindow();
    CloseNotice();
    Drop({Iepg("first.tvpid", L"さくら紀行", DaysAhead(2, 20), 45, 0x4001)});
    // Without ChSet2.txt the drop stops before any file is handled, so nothing is added.
    EXPECT_EQ(OpenNotice(), texts::kChannelListReadFailed);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(ProgramEntries().empty());
}

TEST_F(MainWindowFilesTest, ABrokenProgramFileShowsWhatCanBeReadAndTheWindowWorks) {
    // A UTF-8 byte-order mark and a comment line come before the lines that do not parse.
    std::string text = "\xEF\xBB\xBF;written by another editor\n";
    text += "2026/12/1\tbroken line without its columns\r\n";
    text += std::string("\x81\x82\x83\t\xFF\xFE\t\t\t\r\n");
    text += "garbage without a tab\r\n";
    timer_core::ReserveEntry kept = Reservation(L"残る予約", DaysAhead(1, 19), 30, 7);
    timer_core::ReserveEntry lfOnly = Reservation(L"改行だけの行", DaysAhead(1, 21), 30, 9);
    std::string lfLine = timer_core::FormatProgramLine(lfOnly);
    // The last two characters, the line's CRLF, are replaced by a bare LF; that line must still be
    // read.
    lfLine.replace(lfLine.size() - 2, 2, "\n");
    WriteFile(ProgramFile(), text + timer_core::FormatProgramLine(kept) + lfLine);
    OpenWindow();
    // Only the two formatted lines become rows; every broken line before them is skipped.
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(RowTexts(0)[2], L"残る予約");
    EXPECT_EQ(RowTexts(1)[2], L"改行だけの行");
    ExpectUsable();
}

TEST_F(MainWindowFilesTest, AProgramFileThatCannotBeReadIsNeitherReplacedNorEmptied) {
    // A folder where the file should be: it can be neither read nor created.
    std::filesystem::create_directories(ProgramFile() / "inside");
    OpenWindow();
    // Nothing could be read, so the list is empty, and the folder is left where it was.
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(ProgramFile() / "inside"));
    // The start's later messages replaced this one; a reload shows it again.
    Window().SendMessage(0x46F);
    EXPECT_EQ(OpenNotice(), texts::kReserveListNotFound);
    ExpectUsable();
}

// --- EPG data and automatic reservations -------------------------------------------------------

class AutoReservationTest : public MainWindowFilesTest {
  protected:
    // One programme for a service's schedule; each runs 54 minutes (see Service).
    struct Programme {
        std::uint16_t eventId;
        std::wstring name;
        platform::SYSTEMTIME start;
    };

    // ch21_epg.dat of みなと総合 with a small schedule on both services (and the programmes
    // given), and a condition that finds "さくら紀行" on both.
    void WriteEpgDataAndCondition(const std::vector<Programme>& more = {}) {
        broadcast_sim::ChannelBroadcast channel;
        channel.channel = kMinatoChannel;
        channel.transport_stream_id = kMinatoStream;
        channel.original_network_id = kMinatoStream;
        channel.ts_name = L"みなと総合";
        // Two of the three titles on みなと総合１ contain さくら紀行, and the second service adds a third
        // hit.
        std::vector<Programme> minato{{0x5001, L"さくら紀行　第１回", DaysAhead(1, 20)},
                                      {0x5002, L"港町ニュース", DaysAhead(1, 21)},
                                      {0x5003, L"さくら紀行　第２回", DaysAhead(2, 20)}};
        minato.insert(minato.end(), more.begin(), more.end());
        channel.services = {
            Service(kMinatoService, L"みなと総合１", minato),
            Service(0x0401, L"みなと総合２", {{0x5101, L"さくら紀行　特別編", DaysAhead(1, 23)}})};
        std::filesystem::create_directories(DataFolder() / "EpgData");
        WriteFile(DataFolder() / "EpgData" / "ch21_epg.dat",
                  broadcast_sim::CollectEpgData(channel, platform::Clock::Instance().NowLocal()));

        timer_core::AutoSearchCondition condition;
        condition.andWords = L"さくら紀行";
        condition.genre = -1;
        condition.weekdays = {1, 1, 1, 1, 1, 1, 1};
        // Each key holds the stream ID in the upper 16 bits and the service ID in the lower 16.
        condition.serviceKeys = {(kMinatoStream << 16) | kMinatoService,
                                 (kMinatoStream << 16) | 0x0401};
        condition.priority = 4;
        condition.follow = 0;
        timer_core::AutoSearchFile file;
        file.conditions[0] = condition;
        // Save returns 1 on success; the condition must be on disk before the window opens.
        ASSERT_EQ(file.Save(), 1);
    }

    static broadcast_sim::ServiceSchedule Service(std::uint16_t id, const std::wstring& name,
                                                  const std::vector<Programme>& programmes) {
        broadcast_sim::ServiceSchedule service;
        service.service_id = id;
        service.name = name;
        for (const Programme& p : programmes) {
            broadcast_sim::EventDescription event;
            event.event_id = p.eventId;
            event.start = p.start;
            // Every event runs 54 minutes, which decides which of the starts in the past are still
            // on air.
            event.duration_seconds = 54 * 60;
            event.name = p.name;
            event.text = L"旅の記録";
            service.events.push_back(event);
        }
        return service;
    }
};

TEST_F(AutoReservationTest, HitsBecomeReservationsWithTheirConditionsPriorityAndFollow) {
    WriteEpgDataAndCondition();
    WriteFile(DataFolder() / "ChSet.txt",
              platform::WideToShiftJis(L"みなと総合１=21\r\nみなと総合２=21\r\n"));
    OpenWindow();
    EXPECT_EQ(OpenNotice(), L"");
    EXPECT_FALSE(Window().Store().schedules.empty());
    // Three hits: 第１回 (day 1, 20:00), 特別編 (day 1, 23:00) and 第２回 (day 2, 20:00), listed in that
    // order by start.
    ASSERT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(RowTexts(0)[2], L"さくら紀行　第１回");
    // Priority 4 and follow 0 (しない) come from the condition, not from the iEPG defaults of 2 and
    // する.
    EXPECT_EQ(RowTexts(0)[3], L"4");
    EXPECT_EQ(RowTexts(0)[4], L"しない");
    EXPECT_EQ(RowTexts(1)[1], L"みなと総合２");
    const auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& entry : entries)
        EXPECT_NE(entry.id, 0);

    // A reload finds the same programmes reserved and adds nothing.
    ClickButton(Window(), COrvandelDlg::IDC_EPG_RELOAD);
    EXPECT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(ProgramEntries().size(), 3u);
}

// A programme that is over is not reserved; one on air is reserved (and given a tuner at once, to
// be recorded from now), never marked as a start the PC missed.
TEST_F(AutoReservationTest, AProgrammeOverIsNotReservedAndOneOnAirIsPlannedAtOnce) {
    // Started 120 minutes ago, the first programme ended 66 minutes ago; started 10 minutes ago,
    // the second runs 44 more minutes.
    WriteEpgDataAndCondition({{0x5004, L"さくら紀行　再放送", MinutesFromNow(-120)},
                              {0x5005, L"さくら紀行　生中継", MinutesFromNow(-10)}});
    WriteFile(DataFolder() / "ChSet.txt",
              platform::WideToShiftJis(L"みなと総合１=21\r\nみなと総合２=21\r\n"));
    OpenWindow();
    EXPECT_EQ(OpenNotice(), L"");
    ASSERT_EQ(List().GetItemCount(), 4);
    EXPECT_EQ(RowTexts(0)[2], L"さくら紀行　生中継");
    // The on-air programme sorts first, and column 5 stays empty for it.
    EXPECT_EQ(RowTexts(0)[5], L"");
    for (const auto& entry : ProgramEntries())
        EXPECT_NE(entry.title, L"さくら紀行　再放送");
}

TEST_F(AutoReservationTest, AServiceChSetDoesNotKnowStopsTheRunWithItsMessage) {
    WriteEpgDataAndCondition();
    WriteFile(DataFolder() / "ChSet.txt", platform::WideToShiftJis(L"みなと総合１=21\r\n"));
    OpenWindow();
    EXPECT_EQ(OpenNotice(), texts::kChannelListReadFailed);
    // The hits before it stay in the store; neither saved nor listed yet.
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(ProgramEntries().empty());
    {
        const std::lock_guard lock(Window().Manager().DataLock());
        // The store holds the two みなと総合１ hits; みなと総合２, missing from ChSet.txt, stopped the run.
        EXPECT_EQ(Window().Manager().Reservations().Count(), 2u);
    }
    // The next save takes them along.
    Window().SendMessage(0x472);
    EXPECT_EQ(ProgramEntries().size(), 2u);
    ExpectUsable();
}

// The automatic reservations at the start save the store: a Program.txt that could not be read
// must not be replaced by them, nor hold the window.
class UnreadProgramFileTest : public AutoReservationTest {
  protected:
    void StartWithEpgData() {
        WriteEpgDataAndCondition();
        WriteFile(DataFolder() / "ChSet.txt",
                  platform::WideToShiftJis(L"みなと総合１=21\r\nみなと総合２=21\r\n"));
        OpenWindow();
        // Program.txt could not be read, so the start says so and shows no rows, although the
        // automatic reservations were made.
        EXPECT_EQ(OpenNotice(), texts::kReserveListReadFailed);
        EXPECT_EQ(List().GetItemCount(), 0);
        // What saves the store says that it did not.
        CloseNotice();
        Window().SendMessage(0x472);
        EXPECT_EQ(OpenNotice(), texts::kReserveListSaveFailed);
        ExpectUsable();
    }
};

TEST_F(UnreadProgramFileTest, AFileBeyondTheBoundIsNotSavedOver) {
    WriteProgram({Reservation(L"港町ニュース", DaysAhead(1, 19), 30),
                  Reservation(L"港の灯", DaysAhead(2, 21), 30)});
    const std::uintmax_t written = std::filesystem::file_size(ProgramFile());
    // The file is made one byte larger than kMaxListFileBytes, so the read refuses it.
    std::filesystem::resize_file(ProgramFile(), platform::kMaxListFileBytes + 1);  // sparse
    StartWithEpgData();
    // The save refused to write: the size is still the oversized one.
    EXPECT_EQ(std::filesystem::file_size(ProgramFile()), platform::kMaxListFileBytes + 1);
    // Cutting the file back to its written size removes the added zero bytes, and the two original
    // lines must read back intact.
    std::filesystem::resize_file(ProgramFile(), written);
    const auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].title, L"港の灯");
}

TEST_F(UnreadProgramFileTest, APipeInPlaceOfTheFileHoldsNothingUp) {
    std::filesystem::create_directories(DataFolder());
    // A FIFO stands where Program.txt should be; the start must not wait on it.
    ASSERT_EQ(::mkfifo(ProgramFile().c_str(), 0600), 0);
    StartWithEpgData();
    EXPECT_TRUE(std::filesystem::is_fifo(ProgramFile()));
}

TEST_F(AutoReservationTest, WithoutChSetNothingIsReserved) {
    WriteEpgDataAndCondition();
    OpenWindow();
    // The condition and the EPG data are there, but without ChSet.txt no hit becomes a
    // reservation.
    EXPECT_EQ(OpenNotice(), texts::kChannelListReadFailed);
    EXPECT_TRUE(ProgramEntries().empty());
}

TEST_F(AutoReservationTest, AMissingEpgDataFolderSaysSoAndReservesNothing) {
    WriteFile(DataFolder() / "ChSet.txt", platform::WideToShiftJis(L"みなと総合１=21\r\n"));
    timer_core::AutoSearchFile file;
    // A condition is saved, but no EpgData folder exists, so the load fails before any search.
    file.conditions[0].andWords = L"さくら紀行";
    file.Save();
    OpenWindow();
    EXPECT_EQ(OpenNotice(), texts::kEpgLoadFailed);
    EXPECT_TRUE(Window().Store().schedules.empty());
    EXPECT_TRUE(ProgramEntries().empty());
    ClickButton(Window(), COrvandelDlg::IDC_SEARCH);
    EXPECT_EQ(OpenNotice(), texts::kNoEpgForSearch);
    ExpectUsable();
}

// --- the command line
// ------------------------------------------------------------------------------

class CommandLineTest : public MainWindowFilesTest {
  protected:
    // Records each message box the app asks for, with its text, caption, type and owner, instead
    // of showing it.
    MessageBoxes boxes_;
};

TEST_F(CommandLineTest, QuotesAreRemovedAndOnlyQuotesCountAsNoFile) {
    EXPECT_EQ(timer_ui::COrvandelApp::IepgPathOf(L"\"/home/user/番組 表/a.tvpid\""),
              L"/home/user/番組 表/a.tvpid");
    // A value made only of quotes gives an empty path, the same as an empty argument.
    EXPECT_EQ(timer_ui::COrvandelApp::IepgPathOf(L"\"\"\""), L"");
    EXPECT_EQ(timer_ui::COrvandelApp::IepgPathOf(L""), L"");
}

TEST_F(CommandLineTest, TheFilesProgrammeIsAppendedUnnumberedAndTheOldLinesStay) {
    WriteChannelTables();
    timer_core::ReserveEntry old = Reservation(L"港町ニュース", DaysAhead(1, 19), 30, 5);
    // Two lines with the same ID 5 are both kept: appending does not renumber or merge what is
    // already there.
    WriteProgram({old, old});
    const std::filesystem::path file = Iepg("a.tvpid", L"さくら紀行", DaysAhead(2, 20), 45, 0x4001);
    timer_ui::COrvandelApp::AddCommandLineReservation(platform::FromNativePath(file.native()));
    EXPECT_TRUE(boxes_.shown.empty());
    const auto entries = ProgramEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, 5);
    EXPECT_EQ(entries[1].id, 5);
    // The appended programme is written with ID 0, which leaves its number to the next load.
    EXPECT_EQ(entries[2].id, 0);
    EXPECT_EQ(entries[2].title, L"さくら紀行");
    // Priority 2 and follow 1 are the values given to a reservation made from an iEPG file.
    EXPECT_EQ(entries[2].priority, 2);
    EXPECT_EQ(entries[2].follow, 1);
    EXPECT_EQ(entries[2].durationMinutes, 45u);
}

TEST_F(CommandLineTest, EachFailureHasItsModalBoxWithAnEmptyCaption) {
    const std::filesystem::path good = Iepg("a.tvpid", L"さくら紀行", DaysAhead(2, 20), 45, 0x4001);
    const auto add = [](const std::filesystem::path& path) {
        timer_ui::COrvandelApp::AddCommandLineReservation(platform::FromNativePath(path.native()));
    };
    // Each call below fails at a different step: the file cannot be read, then ChSet2.txt is
    // missing, then the service is unknown.
    add(PrivateRoot() / "work" / "missing.tvpid");
    add(good);  // no ChSet2.txt yet
    WriteChannelTables();
    std::string unknown = IepgText(L"さくら紀行", DaysAhead(2, 20), 45, 0x4001);
    unknown.replace(unknown.find("DFS00400"), 8, "DFS00999");
    add(WorkFile("unknown.tvpid", unknown));
    ASSERT_EQ(boxes_.shown.size(), 3u);
    EXPECT_EQ(boxes_.shown[0].text, texts::kIepgReadFailed);
    EXPECT_EQ(boxes_.shown[1].text, texts::kChannelSettingsReadFailed);
    EXPECT_EQ(boxes_.shown[2].text, texts::kPhysicalChannelNotFound);
    for (const ui::MessageBoxRequest& box : boxes_.shown) {
        EXPECT_EQ(box.caption, L"");
        // Owner 0 means the box has no owner window, as no main window exists at this point.
        EXPECT_EQ(box.owner, 0u);
    }
    EXPECT_TRUE(ProgramEntries().empty());
}

TEST_F(CommandLineTest, WithoutAUsableRuntimeFolderTheStartSaysWhyInABoxAndEnds) {
    // No XDG_RUNTIME_DIR, and both places of the runtime folder taken by links.
    const std::filesystem::path temp = test_support::FreshFolder("tmp");
    const std::filesystem::path cache = test_support::FreshFolder("cache");
    // These are the two places the runtime folder may be put, one under TMPDIR named with the
    // user's ID and one under XDG_CACHE_HOME; both are made links.
    const std::filesystem::path shared = temp / ("orvandel-" + std::to_string(::getuid()));
    const std::filesystem::path own = cache / "orvandel-runtime";
    std::filesystem::create_directory_symlink(temp, shared);
    std::filesystem::create_directory_symlink(temp, own);
    {
        test_support::ScopedEnvironment env;
        env.Set("XDG_RUNTIME_DIR", std::nullopt);
        env.Set("TMPDIR", temp.string());
        env.Set("XDG_CACHE_HOME", cache.string());
        timer_ui::COrvandelApp app(L"", platform::FromNativePath(IniFile().native()));
        // InitInstance returns FALSE, which ends the start before any window opens.
        EXPECT_EQ(app.InitInstance(), ui::FALSE);
    }
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].caption, L"Orvandel");
    EXPECT_EQ(boxes_.shown[0].type, ui::MB_ICONERROR);
    // The text lists each refused place with its reason, one per line, after
    // kRuntimeFolderRefused.
    EXPECT_EQ(boxes_.shown[0].text,
              std::wstring(texts::kRuntimeFolderRefused) +
                  platform::FromNativePath(shared.native()) + L": it is a symbolic link\n" +
                  platform::FromNativePath(own.native()) + L": it is a symbolic link");
    // The start ended before anything was written: no Program.txt exists.
    EXPECT_FALSE(std::filesystem::exists(ProgramFile()));
}

}  // namespace
}  // namespace timer_ui_test
