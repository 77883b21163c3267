/*
 * Builds the texts for one EPG event: the display text of the programme edits and the iEPG text,
 * plus the duration checks that tell a defined length from an undefined one.
 */
#include "capture_plugin/program_text.h"

#include <cstdio>

#include "capture_plugin/program_time.h"
#include "platform/code_page.h"

namespace capture_plugin {

using platform::SYSTEMTIME;

std::uint32_t EventDurationSeconds(const broadcast::EpgEventRecord& event) {
    // Hours, minutes and seconds summed unsigned: 1:30:15 gives 3600 + 1800 + 15 = 5415.
    return event.durationHours * 3600u + event.durationMinutes * 60u + event.durationSeconds;
}

bool HasProgrammeLength(const broadcast::EpgEventRecord& event) {
    // The undefined 255:255:255 fails on its minutes, and 0:00:00 fails on the zero sum; hours are
    // not bounded.
    return event.durationMinutes < 60 && event.durationSeconds < 60 &&
           EventDurationSeconds(event) != 0;
}

std::wstring BuildProgramDisplayText(const broadcast::EpgEventRecord& event,
                                     const SYSTEMTIME& start, const SYSTEMTIME& end) {
    std::wstring text;
    FormatProgramTimeRange(&text, start, end);
    // Each part gets a blank line before it, so an empty text still leaves its line ends.
    for (const std::wstring* part : {&event.name, &event.text, &event.extendedText}) {
        text += L"\r\n\r\n";
        text += *part;
    }
    text += L"\r\n\r\n";
    return text;
}

namespace {

std::string Line(const char* format, int a, int b = 0) {
    char line[64];
    // A one-value format ignores the second argument, which defaults to 0.
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

}  // namespace

int BuildIepgText(std::string* out, const SYSTEMTIME& start, const SYSTEMTIME& end,
                  std::wstring_view title, std::wstring_view station) {
    if (out == nullptr) return 0;
    std::string text = "Content-type: application/x-tv-program-info; charset=Shift_JIS\r\n";
    text += "version: 1\r\n";
    text += "station: " + platform::WideToShiftJis(station) + "\r\n";
    text += Line("year: %d\r\n", start.wYear);
    text += Line("month: %d\r\n", start.wMonth);
    text += Line("date: %d\r\n", start.wDay);
    text += Line("start: %02d:%02d\r\n", start.wHour, start.wMinute);
    text += Line("end: %02d:%02d\r\n", end.wHour, end.wMinute);
    text += "program-title: " + platform::WideToShiftJis(title) + "\r\n";
    *out = std::move(text);
    return 1;
}

}  // namespace capture_plugin
