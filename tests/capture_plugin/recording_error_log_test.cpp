/*
 * Checks RecordingErrorLog and its two line helpers. Each test feeds Append a series of ticks,
 * each carrying a card state, an error count, a scramble count and a time, then reads the log file
 * back. Append reports whether it started a new log and whether it wrote a line. It keeps the
 * counts it was given even when it writes nothing, and later ticks are compared against them. In
 * the expected lines, card state 0 reads DTV_CARD_OK and 2 reads DTV_CARD_NOCARD.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "capture_plugin/recording_error_log.h"
#include "platform/paths.h"
#include "tests/capture_plugin/plugin_test_support.h"
#include "tests/capture_plugin/window_parts_environment.h"

namespace capture_plugin {
namespace {

// Only the minute and second are replaced; the date and hour come from ClockStart, so At(15, 0)
// formats as 2009/01/04 20:15:00.
platform::SYSTEMTIME At(int minute, int second) {
    platform::SYSTEMTIME t = window_parts_test::ClockStart();
    t.wMinute = static_cast<platform::WORD>(minute);
    t.wSecond = static_cast<platform::WORD>(second);
    return t;
}

class RecordingErrorLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = window_parts_test::FreshFolder("errlog");
        // The log name holds non-ASCII characters, so every Append goes through the FromNativePath
        // conversion in Tick.
        path_ = folder_ / "番組.ts.err";
    }

    // The brace list is positional: card state, error count, scramble count, then the time.
    RecordingErrorLog::Result Tick(int minute, int second, int card, int errors,
                                   std::int64_t scramble) {
        return log_.Append(platform::FromNativePath(path_.native()),
                           {card, errors, scramble, At(minute, second)});
    }

    std::filesystem::path folder_;
    std::filesystem::path path_;
    RecordingErrorLog log_;
};

TEST_F(RecordingErrorLogTest, LineFormAndCardStateTexts) {
    // 1234567890123 does not fit in 32 bits, so a correct line shows the scramble count is printed
    // as a 64-bit value.
    EXPECT_EQ(FormatErrorLogLine(At(15, 0), 3, 1234567890123LL, 0),
              "2009/01/04 20:15:00 Errors:3 Scramble:1234567890123 Card:DTV_CARD_OK\r\n");
    // Each known text carries its own CRLF; unknown states such as 7 and -1 give an empty text
    // with no line ending.
    EXPECT_EQ(CardStateText(6), "DTV_CARD_NOTINITIALIZED\r\n");
    EXPECT_EQ(CardStateText(3), "DTV_CARD_REINSERTCARD\r\n");
    EXPECT_EQ(CardStateText(7), "");
    EXPECT_EQ(CardStateText(-1), "");
}

TEST_F(RecordingErrorLogTest, NewLogGetsAFirstLineThenOnlyChanges) {
    // The first line of a new log reads Scramble:0 although 99 came in, and the remembered
    // scramble count is 0 as well, so the next tick with 0 counts as unchanged.
    RecordingErrorLog::Result r = Tick(0, 15, 0, 4, 99);
    EXPECT_TRUE(r.newLog);
    EXPECT_TRUE(r.lineWritten);
    EXPECT_EQ(log_.LastScrambleCount(), 0);
    r = Tick(0, 30, 0, 4, 0);  // nothing changed: no line
    EXPECT_FALSE(r.newLog);
    EXPECT_FALSE(r.lineWritten);
    Tick(0, 45, 0, 4, 7);  // scrambled packets
    Tick(1, 0, 0, 5, 7);   // errors
    // While the card state is not OK, a line goes out on every tick even with the counts
    // unchanged, as the two NOCARD lines at 20:01:15 and 20:01:30 show.
    Tick(1, 15, 2, 5, 7);  // card state not OK: a line every tick
    Tick(1, 30, 2, 5, 7);
    EXPECT_EQ(plugin_test::ReadFile(path_),
              "2009/01/04 20:00:15 Errors:4 Scramble:0 Card:DTV_CARD_OK\r\n"
              "2009/01/04 20:00:45 Errors:4 Scramble:7 Card:DTV_CARD_OK\r\n"
              "2009/01/04 20:01:00 Errors:5 Scramble:7 Card:DTV_CARD_OK\r\n"
              "2009/01/04 20:01:15 Errors:5 Scramble:7 Card:DTV_CARD_NOCARD\r\n"
              "2009/01/04 20:01:30 Errors:5 Scramble:7 Card:DTV_CARD_NOCARD\r\n");
}

TEST_F(RecordingErrorLogTest, ExistingLogIsAppendedToWithoutAdjustment) {
    plugin_test::WriteFile(path_, "old line\r\n");
    log_.ResetErrorCount();
    const RecordingErrorLog::Result r = Tick(0, 15, 0, 1, 0);
    // The file already existed, so newLog is false and the line follows the old text with no
    // first-line handling.
    EXPECT_FALSE(r.newLog);
    EXPECT_TRUE(r.lineWritten);
    EXPECT_EQ(plugin_test::ReadFile(path_),
              "old line\r\n2009/01/04 20:00:15 Errors:1 Scramble:0 Card:DTV_CARD_OK\r\n");
}

TEST_F(RecordingErrorLogTest, UnopenableLogWritesNothingButTakesTheCounts) {
    // The parent folder is never created, so the log cannot be opened.
    path_ = folder_ / "missing-folder" / "x.err";
    const RecordingErrorLog::Result r = Tick(0, 15, 0, 8, 3);
    EXPECT_FALSE(r.newLog);
    EXPECT_FALSE(r.lineWritten);
    // The counts are taken anyway, so the next writable tick is compared against 8 and 3.
    EXPECT_EQ(log_.LastErrorCount(), 8);
    EXPECT_EQ(log_.LastScrambleCount(), 3);
    EXPECT_FALSE(std::filesystem::exists(path_));
}

// In a recording folder the household shares, another user may plant a link, or a FIFO, under
// the log's predictable name: no line goes through it, the file it names stays as it was.
TEST_F(RecordingErrorLogTest, ALinkOrSpecialFileUnderTheLogsNameIsNotWrittenThrough) {
    // Three traps are tried: a link to an existing file, a link whose target does not exist, and a
    // FIFO.
    const auto victim = folder_ / "Program.txt";
    plugin_test::WriteFile(victim, "mine\r\n");
    std::filesystem::create_symlink(victim, path_);
    const std::filesystem::path dangling = folder_ / "b.ts.err";
    std::filesystem::create_symlink(folder_ / "made-by-the-link", dangling);
    const std::filesystem::path fifo = folder_ / "c.ts.err";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& path : {path_, dangling, fifo}) {
        const RecordingErrorLog::Result r =
            log_.Append(platform::FromNativePath(path.native()), {2, 8, 3, At(0, 15)});
        EXPECT_FALSE(r.newLog);
        EXPECT_FALSE(r.lineWritten);
    }
    EXPECT_EQ(plugin_test::ReadFile(victim), "mine\r\n");
    // The dangling link's target must not be created by the attempt.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "made-by-the-link"));
    // Even refused appends record the counts.
    EXPECT_EQ(log_.LastErrorCount(), 8);
}

TEST_F(RecordingErrorLogTest, UnknownCardStateEndsTheLineAfterCard) {
    // Card state 9 has no text, so the file ends right after "Card:" with no CRLF.
    Tick(0, 15, 9, 0, 0);
    EXPECT_EQ(plugin_test::ReadFile(path_), "2009/01/04 20:00:15 Errors:0 Scramble:0 Card:");
}

}  // namespace
}  // namespace capture_plugin
