/*
 * Keeps a text log beside a recording, named by its path plus kErrorLogSuffix. It writes one line
 * at the start, at most one line per 15 seconds while the counts change or the card state is not
 * 0, and a line for a failed write and for the stop. Started sets the baseline counts and the
 * check time that Update compares with, so it comes first. Each line opens the file, appends to it
 * and closes it again.
 */
#include "viewer/recording_error_log.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/file_handle.h"

namespace viewer {
namespace {

constexpr std::uint64_t kCheckPeriodMs = 15000;

// States 0 to 6 map to these names in order; any other value prints "?".
const char* CardStateName(std::int32_t state) {
    static const char* const kNames[] = {"DTV_CARD_OK",
                                         "DTV_CARD_NOREADER",
                                         "DTV_CARD_NOCARD",
                                         "DTV_CARD_REINSERTCARD",
                                         "DTV_CARD_ERROR",
                                         "DTV_CARD_GENERAL_ERROR",
                                         "DTV_CARD_NOTINITIALIZED"};
    return state >= 0 && state <= 6 ? kNames[state] : "?";
}

std::string Stamp() {
    platform::SYSTEMTIME t;
    platform::GetLocalTime(&t);
    // Room for the 19-character stamp and its terminator, with some to spare.
    char text[48];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

}  // namespace

RecordingErrorLog::RecordingErrorLog(std::wstring recordingPath)
    : path_(std::move(recordingPath) + std::wstring(kErrorLogSuffix)) {}

void RecordingErrorLog::Started(std::uint32_t channel, std::uint16_t service,
                                const ReceptionCounts& counts) {
    Append(Stamp() + " Start Channel:" + std::to_string(channel) +
           " Service:" + std::to_string(service) + " " + CountsText(counts));
    logged_ = counts;
    lastCheckTick_ = platform::GetTickCount64();
}

void RecordingErrorLog::Update(const ReceptionCounts& counts) {
    const std::uint64_t now = platform::GetTickCount64();
    // Counts are checked at most every 15000 ms; calls in between change nothing, not even the
    // baseline.
    if (now - lastCheckTick_ < kCheckPeriodMs) return;
    lastCheckTick_ = now;
    // Unchanged error and scrambled counts with card state 0 write nothing but still restart the
    // period. Otherwise a line is written, and those counts become the new baseline.
    if (counts.errors == logged_.errors && counts.scrambled == logged_.scrambled &&
        counts.cardState == 0) {
        return;
    }
    Append(Stamp() + " " + CountsText(counts));
    logged_ = counts;
}

void RecordingErrorLog::WriteFailed(std::uint32_t error, const ReceptionCounts& counts) {
    // A write-failure line leaves the baseline alone, so the next Update still compares with the
    // counts logged last.
    Append(Stamp() + " Write Error:" + std::to_string(error) + " " + CountsText(counts));
}

void RecordingErrorLog::Stopped(const ReceptionCounts& counts) {
    Append(Stamp() + " Stop Packets:" + std::to_string(counts.packets) + " " + CountsText(counts));
}

std::string RecordingErrorLog::CountsText(const ReceptionCounts& counts) {
    return "Errors:" + std::to_string(counts.errors) +
           " Scramble:" + std::to_string(counts.scrambled) +
           " Card:" + CardStateName(counts.cardState);
}

void RecordingErrorLog::Append(const std::string& text) {
    // Beside the recording, in a folder that may be shared: a link there is not followed.
    platform::FileHandle file = platform::CreateRegularFileW(
        path_, platform::GENERIC_WRITE, platform::FILE_SHARE_READ, platform::OPEN_ALWAYS);
    if (!file.IsValid()) return;
    // OPEN_ALWAYS creates the log or opens it as it is; moving to its end makes each line an
    // append.
    file.SetPointer(0, platform::FILE_END);
    // Each line ends with CR LF.
    file.WriteAll(text + "\r\n");
}

}  // namespace viewer
