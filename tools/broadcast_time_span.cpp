/*
 * Reads a transport stream file packet by packet, passes the time packets to a section assembler,
 * and turns each assembled TOT or TDT into JST wall time. From these it finds the first and last
 * stamped second and the widest gap between successive stamps. ShortfallOf then compares such a
 * span with a programme's start and length, giving the seconds the recording lacks at each end.
 */
#include "tools/broadcast_time_span.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "broadcast/section_assembler.h"
#include "broadcast/time_sections.h"
#include "broadcast_sim/time_builder.h"

namespace tools {
namespace {

constexpr std::uint16_t kTimePid = 0x0014;

template <typename Section>
platform::SYSTEMTIME TimeOf(const Section& section) {
    return broadcast_sim::JstTime(section.year, section.month, section.day, section.hour,
                                  section.minute, section.second);
}

std::int64_t SecondOf(const platform::SYSTEMTIME& time) {
    platform::FILETIME ft{};
    platform::SystemTimeToFileTime(&time, &ft);
    return static_cast<std::int64_t>(platform::FileTimeToU64(ft) / platform::kFileTimePerSecond);
}

// The 13-bit PID is the low five bits of byte 1 followed by byte 2; bytes 0x40 and 0x14 give
// 0x0014.
std::uint16_t PidOf(const std::uint8_t* packet) {
    return static_cast<std::uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
}

}  // namespace

std::optional<BroadcastTimeSpan> ReadBroadcastTimeSpan(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    broadcast::SectionAssembler assembler;
    std::optional<BroadcastTimeSpan> span;
    std::uint8_t packet[broadcast::kTsPacketSize];
    // A short read at the end stops the loop, so a trailing partial packet is ignored; a file that
    // cannot be opened reads nothing and gives nullopt.
    while (in.read(reinterpret_cast<char*>(packet), sizeof packet)) {
        if (packet[0] != 0x47 || PidOf(packet) != kTimePid || assembler.AddPacket(packet) != 1)
            continue;
        for (const auto& section : assembler.published_sections()) {
            platform::SYSTEMTIME time{};
            if (section->tot) {
                time = TimeOf(*section->tot);
            } else if (section->tdt) {
                time = TimeOf(*section->tdt);
            } else {
                continue;
            }
            if (!span) span = BroadcastTimeSpan{time, time};
            // The first mark is compared with itself and gives -1; successive seconds give 0;
            // marks 12:00:05 then 12:00:09 give 3.
            const auto hole = static_cast<int>(SecondOf(time) - SecondOf(span->last)) - 1;
            if (hole > span->longestHole) {
                span->longestHole = hole;
                span->holeAfter = span->last;
            }
            span->last = time;
        }
    }
    return span;
}

RecordingShortfall ShortfallOf(const BroadcastTimeSpan& span, const platform::SYSTEMTIME& start,
                               int seconds, int handOverSeconds) {
    const std::int64_t first = SecondOf(start);
    std::int64_t last = first + seconds;
    // With a 3600 s programme from 19:00:00 and handOverSeconds 5, last is first + 3600 - 6, so
    // 19:59:54 is the last second that must be present.
    if (handOverSeconds > 0) last -= handOverSeconds + 1;
    return {static_cast<int>(std::max<std::int64_t>(0, SecondOf(span.first) - first)),
            static_cast<int>(std::max<std::int64_t>(0, last - SecondOf(span.last)))};
}

}  // namespace tools
