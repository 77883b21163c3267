// Program.txt: the exact line form, what the load and the merge take and renumber, the texts the
// load sets, and round trips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/timer_core/program_file_fixture.h"
#include "tests/timer_core/reservation_samples.h"
#include "timer_core/reservations/program_line.h"
#include "timer_core/reservations/reserve_list.h"

namespace timer_core {
namespace {

using reservation_samples::At;
using reservation_samples::Entry;
using reservation_samples::Sjis;

// Adds nothing to the shared fixture; it only groups these tests.
class ProgramFileTest : public reservation_samples::ProgramFileFixture {};

// Collects the ID of each entry in the order Entries gives them, which these tests take to be
// start order, so one comparison checks both order and numbering.
std::vector<std::int32_t> Ids(const ReserveList& store) {
    std::vector<std::int32_t> ids;
    for (const ReserveEntry& entry : store.Entries())
        ids.push_back(entry.id);
    return ids;
}

// Collects the titles in the same order as Ids, so the two vectors line up entry by entry.
std::vector<std::wstring> Titles(const ReserveList& store) {
    std::vector<std::wstring> titles;
    for (const ReserveEntry& entry : store.Entries())
        titles.push_back(entry.title);
    return titles;
}

// A line of the file for a reservation in 2090 with the given title, day and ID column.
std::string Line(const std::string& title, int day, const std::string& id,
                 const std::string& rest = "\t\r\n") {
    // The day is put after a fixed "0", so it must be 1 to 9. The title goes in as it is, not
    // converted to Shift JIS. The default rest adds the eleventh TAB, an empty result text and CR
    // LF; for example, Line("a", 1, "1") gives
    // "2090/05/01\t21:00\t00:30\ta\t…\t27\t1024\t4096\t2\t1\t1\t\r\n".
    return "2090/05/0" + std::to_string(day) + "\t21:00\t00:30\t" + title + "\t" +
           Sjis(L"みなと総合") + "\t27\t1024\t4096\t2\t1\t" + id + rest;
}

TEST_F(ProgramFileTest, LoadSkipsWhatIsNoReservationAndSaveKeepsBrokenLinesAtTheEnd) {
    // Each broken line fails in one column: the first has no eleventh TAB, then a date without
    // slashes, a time without a colon, and a length without a colon.
    const std::string broken = Line("no eleventh tab", 1, "8", "\r\n") +
                               "2090-05-01\t21:00\t00:30\tno slash\tx\t1\t2\t3\t4\t5\t6\t\r\n"
                               "2090/05/01\t2100\t00:30\tno colon\tx\t1\t2\t3\t4\t5\t6\t\r\n"
                               "2090/05/01\t21:00\t0030\tno colon\tx\t1\t2\t3\t4\t5\t6\t\r\n";
    // The line starting with a semicolon would read without it, so it is dropped only as a
    // comment. The last line ends at the file's end without CR LF and still reads.
    WriteProgram(
        ";2090/05/01\t21:00\t00:30\tcomment\tx\t1\t2\t3\t4\t5\t6\t\r\n"
        "\r\n"
        "no tab at all\r\n" +
        Line("first", 1, "7") + broken + Line("second", 3, "7") + Line("third", 2, "0", "\t"));
    ReserveList store;
    ASSERT_EQ(store.LoadProgramFile(ProgramPath()), 1);
    // Start order, but numbered in file order; the file's own IDs (a duplicate 7, a 0) are gone.
    EXPECT_EQ(Titles(store), (std::vector<std::wstring>{L"first", L"third", L"second"}));
    EXPECT_EQ(Ids(store), (std::vector<std::int32_t>{1, 3, 2}));
    // Comments and lines without a TAB go; a line someone broke stays to be mended, also
    // through a second load and save.
    const std::string saved =
        Line("first", 1, "1") + Line("third", 2, "3") + Line("second", 3, "2") + broken;
    ASSERT_EQ(store.SaveProgramFile(ProgramPath()), 1);
    EXPECT_EQ(ReadProgram(), saved);
    // The reload numbers the saved lines in their new file order: first, third, second. Third's ID
    // goes from 3 to 2, and the broken lines still come last.
    ASSERT_EQ(store.LoadProgramFile(ProgramPath()), 1);
    EXPECT_EQ(Ids(store), (std::vector<std::int32_t>{1, 2, 3}));
    ASSERT_EQ(store.SaveProgramFile(ProgramPath()), 1);
    EXPECT_EQ(ReadProgram(),
              Line("first", 1, "1") + Line("third", 2, "2") + Line("second", 3, "3") + broken);
}

TEST_F(ProgramFileTest, EmptyMissingAndUnnamedFiles) {
    WriteProgram("");
    ReserveList store;
    EXPECT_EQ(store.LoadProgramFile(ProgramPath()), 1);
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.MergeNewFromProgramFile(ProgramPath()), 1);

    const ReserveEntry entry = Entry(L"夜のニュース", At(2090, 5, 1, 21, 0), 1);
    store.Add(&entry, 0);
    EXPECT_EQ(store.LoadProgramFile(L""), 0);  // an empty path changes nothing
    EXPECT_EQ(store.MergeNewFromProgramFile(L""), 0);
    EXPECT_EQ(store.SaveProgramFile(L""), 0);
    EXPECT_EQ(store.Count(), 1u);
    // A merge that cannot read leaves the store as it is. A load clears it first, even when the
    // load then fails.
    EXPECT_EQ(store.MergeNewFromProgramFile(sandbox_.Wide("missing.txt")), 0);
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_EQ(store.LoadProgramFile(sandbox_.Wide("missing.txt")), 0);  // the store is emptied
    EXPECT_EQ(store.Count(), 0u);
}

TEST_F(ProgramFileTest, SavedFileReadsBackByteForByte) {
    // Lengths beyond 99 hours take more digits; the result text runs to the line end with its
    // TABs; the eleventh TAB is there without a result text; extreme numbers keep their digits.
    const std::string bytes =
        "2090/01/02\t03:04\t02:30\t" + Sjis(L"朝のドラマ「港町」") + "\t" + Sjis(L"みなと総合") +
        "\t27\t1024\t4096\t2\t1\t1\t\r\n" + "2090/01/02\t03:04\t100:00\t" + Sjis(L"映画祭") + "\t" +
        Sjis(L"さくらテレビ") + "\t-5\t65535\t0\t5\t0\t2\t" +
        Sjis(L"開始時間が変わりました\t(20:58) ") + "\r\n" +
        "2090/12/31\t23:59\t71582788:15\tx\ty\t2147483647\t1\t1\t255\t255\t3\tabc\r\n";
    WriteProgram(bytes);
    ReserveList store;
    ASSERT_EQ(store.LoadProgramFile(ProgramPath()), 1);
    ASSERT_EQ(store.Count(), 3u);
    EXPECT_EQ(store.At(0)->durationMinutes, 150u);
    EXPECT_EQ(store.At(1)->durationMinutes, 6000u);
    EXPECT_EQ(store.At(1)->resultText, L"開始時間が変わりました\t(20:58) ");
    // 71582788 hours and 15 minutes is 4294967280 + 15 = 4294967295 minutes, the largest 32-bit
    // count. The 100:00 above is 100 × 60 = 6000.
    EXPECT_EQ(store.At(2)->durationMinutes, 0xFFFFFFFFu);
    ASSERT_EQ(store.SaveProgramFile(ProgramPath()), 1);
    EXPECT_EQ(ReadProgram(), bytes);
}

TEST_F(ProgramFileTest, ResultTextOfTwoBytesOrLessReadsAsEmpty) {
    ReserveEntry entry;
    // Both results are two bytes: two ASCII letters, or one kanji in Shift JIS. One more byte, as
    // below, makes the text count.
    for (const std::string& result : {std::string("ab"), Sjis(L"済")}) {
        ASSERT_EQ(ReserveList::ParseLine(Line("t", 1, "1", "\t" + result), &entry), 1);
        EXPECT_EQ(entry.resultText, L"");
    }
    ASSERT_EQ(ReserveList::ParseLine(Line("t", 1, "1", "\t" + Sjis(L"済") + "!"), &entry), 1);
    EXPECT_EQ(entry.resultText, L"済!");
    // An empty line does not read, and a line that would read still returns 0 without an entry to
    // fill.
    EXPECT_EQ(ReserveList::ParseLine("", &entry), 0);
    EXPECT_EQ(ReserveList::ParseLine(Line("t", 1, "1"), nullptr), 0);
}

TEST_F(ProgramFileTest, PastReservationWithoutResultIsMarkedAndWrittenBack) {
    const std::string past = "2001/04/01\t09:00\t00:30\told\tx\t1\t2\t3\t2\t1\t1\t";
    WriteProgram(past + "\r\n" + past + Sjis(L"録画終了 ") + "\r\n");
    ReserveList store;
    ASSERT_EQ(store.LoadProgramFile(ProgramPath()), 1);
    ASSERT_EQ(store.Count(), 2u);
    EXPECT_EQ(store.At(0)->resultText, kMissedStartText);
    EXPECT_EQ(store.At(1)->resultText, L"録画終了 ");
    ASSERT_EQ(store.SaveProgramFile(ProgramPath()), 1);
    // Both lines had ID 1. The load numbers them in file order, so the second is written back with
    // 2.
    EXPECT_EQ(ReadProgram(), past + Sjis(kMissedStartText) + "\r\n" +
                                 "2001/04/01\t09:00\t00:30\told\tx\t1\t2\t3\t2\t1\t2\t" +
                                 Sjis(L"録画終了 ") + "\r\n");
    // A start that is no date is no past reservation: the line does not read at all.
    ReserveEntry entry;
    EXPECT_EQ(ReserveList::ParseLine("2001/13/01\t09:00\t00:30\tt\tx\t1\t2\t3\t2\t1\t1\t", &entry),
              0);
}

TEST_F(ProgramFileTest, LoadTakesChannelValuesFromChSetByNameButMergeDoesNot) {
    // ChSet.txt maps the channel name Line writes to 16, so the load puts 16 where the file has
    // 27.
    WriteChSet(Sjis(L"みなと総合") + "=16\r\n");
    ReserveEntry other = Entry(L"昼の番組", At(2090, 5, 2, 12, 0), 2);
    other.channelName = L"さくらテレビ";
    other.channelValue = 0x4010;
    WriteProgram(Line("a", 1, "1") + FormatProgramLine(other));
    ReserveList store;
    ASSERT_EQ(store.LoadProgramFile(ProgramPath()), 1);
    EXPECT_EQ(store.At(0)->channelValue, 16);      // listed in ChSet.txt
    EXPECT_EQ(store.At(1)->channelValue, 0x4010);  // not listed: the file's value stays

    WriteProgram(Line("handed over", 3, "0"));
    ASSERT_EQ(store.MergeNewFromProgramFile(ProgramPath()), 1);
    // The merged line names the same listed channel yet keeps the file's 27. It is the third entry
    // because its day, 3, starts last.
    EXPECT_EQ(store.At(2)->channelValue, 27);
}

TEST_F(ProgramFileTest, MergeNumbersOnlyUnnumberedLinesAboveTheLargestId) {
    WriteProgram(Line("a", 1, "1") + Line("b", 2, "2") + Line("c", 3, "3"));
    ReserveList store;
    ASSERT_EQ(store.LoadProgramFile(ProgramPath()), 1);
    // Removes b, the entry with ID 2, so the store's largest ID stays 3.
    ASSERT_EQ(store.Remove(2), 1);
    ASSERT_EQ(store.MergeNewFromProgramFile(ProgramPath()), 1);  // no ID-0 line: nothing added
    EXPECT_EQ(store.Count(), 2u);

    // The file no longer holds c, yet the merge keeps it. Only the ID-0 lines come in, numbered
    // above the store's largest ID 3 in file order, as 4 and 5.
    WriteProgram(Line("a", 1, "1") + Line("new1", 4, "0") + Line("new2", 4, "0"));
    ASSERT_EQ(store.MergeNewFromProgramFile(ProgramPath()), 1);
    EXPECT_EQ(Titles(store), (std::vector<std::wstring>{L"a", L"c", L"new1", L"new2"}));
    EXPECT_EQ(Ids(store), (std::vector<std::int32_t>{1, 3, 4, 5}));
}

TEST_F(ProgramFileTest, SameStartKeepsInsertionOrderInStoreAndFile) {
    ReserveList store;
    for (const wchar_t* title : {L"二", L"一", L"三"}) {
        const ReserveEntry entry = Entry(title, At(2090, 5, 1, 21, 0), 1);
        store.Add(&entry, 0);
    }
    // The three entries share one start, so only insertion order places them. The save writes them
    // in that order, and the load numbers them 1 to 3.
    ASSERT_EQ(store.SaveProgramFile(ProgramPath()), 1);
    ReserveList again;
    ASSERT_EQ(again.LoadProgramFile(ProgramPath()), 1);
    EXPECT_EQ(Titles(again), (std::vector<std::wstring>{L"二", L"一", L"三"}));
    EXPECT_EQ(Ids(again), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(ProgramFileTest, TextsThatWouldBreakTheLineAreWrittenAsBlanks) {
    ReserveEntry entry = Entry(L"前編\t後編", At(2090, 5, 1, 21, 0), 1);
    entry.channelName = L"みなと\r\n総合";
    entry.resultText = L"録画終了\r\n予備\t注記";
    entry.id = 9;
    const std::string line = FormatProgramLine(entry);
    // In the title and channel name, each TAB, CR or LF becomes one space, so CR LF takes two. The
    // result text, the last column, keeps its TAB and loses only CR and LF.
    EXPECT_EQ(line, "2090/05/01\t21:00\t00:30\t" + Sjis(L"前編 後編") + "\t" +
                        Sjis(L"みなと  総合") + "\t27\t1024\t1\t2\t1\t9\t" +
                        Sjis(L"録画終了  予備\t注記") + "\r\n");
    ReserveEntry read;
    // The line is parsed without its CR LF. The 27 and the ID 9 come back as written, since
    // ParseLine looks up no ChSet.txt and keeps the file's ID.
    ASSERT_EQ(ReserveList::ParseLine(line.substr(0, line.size() - 2), &read), 1);
    EXPECT_EQ(read.channelValue, 27);
    EXPECT_EQ(read.id, 9);
}

}  // namespace
}  // namespace timer_core
