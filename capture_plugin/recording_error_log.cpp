/*
 * Keeps a recording's error log. Each Append opens or creates the log, then adds one line with the
 * time, error count, scramble count and card state, but only when the log is new, a count changed
 * or the card is not OK. lastErrorCount_ and lastScrambleCount_ carry the previous call's counts,
 * so the order of Append calls decides which lines get written.
 */
#include "capture_plugin/recording_error_log.h"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "platform/file_handle.h"

namespace capture_plugin {

// Maps card states 0 to 6 to their names, each ending in CRLF. Any other value gives an empty
// view, so that log line ends after "Card:" with no line break.
std::string_view CardStateText(std::int32_t cardState) {
    static constexpr std::array<std::string_view, 7> kTexts = {"DTV_CARD_OK\r\n",
                                                               "DTV_CARD_NOREADER\r\n",
                                                               "DTV_CARD_NOCARD\r\n",
                                                               "DTV_CARD_REINSERTCARD\r\n",
                                                               "DTV_CARD_ERROR\r\n",
                                                               "DTV_CARD_GENERAL_ERROR\r\n",
                                                               "DTV_CARD_NOTINITIALIZED\r\n"};
    // The range is checked before the cast, so a negative state can never become a huge index.
    if (cardState < 0 || cardState >= static_cast<std::int32_t>(kTexts.size())) return {};
    return kTexts[static_cast<std::size_t>(cardState)];
}

std::string FormatErrorLogLine(const platform::SYSTEMTIME& now, std::int32_t errorCount,
                               std::int64_t scrambleCount, std::int32_t cardState) {
    char line[128];
    // snprintf cuts the text to fit the 128-byte buffer, so line never overflows.
    std::snprintf(line, sizeof line,
                  "%04d/%02d/%02d %02d:%02d:%02d Errors:%d Scramble:%" PRId64 " Card:", now.wYear,
                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, errorCount,
                  scrambleCount);
    // For example, state 2 ends the line with "Card:DTV_CARD_NOCARD\r\n".
    return std::string(line) + std::string(CardStateText(cardState));
}

RecordingErrorLog::Result RecordingErrorLog::Append(std::wstring_view path, const Tick& tick) {
    Result result;
    std::int64_t scrambleCount = tick.scrambleCount;
    // The recording folder may be shared: a link planted under the log's name is not followed.
    platform::FileHandle file =
        platform::CreateRegularFileW(path, platform::GENERIC_READ | platform::GENERIC_WRITE,
                                     platform::FILE_SHARE_READ, platform::OPEN_ALWAYS);
    if (file.IsValid()) {
        // A size that cannot be read counts as an empty file.
        const bool empty = file.Size().value_or(0) == 0;
        // A new log reports a scramble count of 0 whatever the tick says, and the next call
        // compares against 0.
        if (empty) {
            result.newLog = true;
            scrambleCount = 0;
            lastScrambleCount_ = 0;
        }
        // A card state other than 0 adds a line on every tick. With errors 3 last and now, card 0
        // and an unchanged scramble count, nothing is written.
        if (empty || tick.errorCount != lastErrorCount_ || tick.cardState != 0 ||
            scrambleCount != lastScrambleCount_) {
            // OPEN_ALWAYS leaves the pointer at the start of an existing file, so it is moved to
            // the end before appending.
            file.SetPointer(0, platform::FILE_END);
            result.lineWritten = file.WriteAll(
                FormatErrorLogLine(tick.now, tick.errorCount, scrambleCount, tick.cardState));
        }
        file.Close();
    }
    // The counts are updated even when the open failed, so that tick's change is not written
    // later.
    lastErrorCount_ = tick.errorCount;
    lastScrambleCount_ = scrambleCount;
    return result;
}

}  // namespace capture_plugin
