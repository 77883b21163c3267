// The timer against viewers that take real seconds to come up, on the machine's own clock: no
// simulated clock holds still while a viewer starts, so the timer's waits for a viewer are what
// they would be on a loaded machine. The viewer stand-in sleeps 8 s before its window and its
// plug-in come up (StartDelay). The programmes are short and placed just ahead of the machine's
// clock; the clock itself is only read.
#ifdef FRIIOVIEW_PATH

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "shared/shared_memory_readers.h"
#include "tests/timer_core/timer_core_test_environment.h"
#include "tests/timer_core/timer_world.h"
#include "timer_core/recording/main_window_messages.h"
#include "timer_core/scheduling/reserve_time.h"

namespace timer_core_test {
namespace {

constexpr std::uint32_t kMinato = 21;                         // terrestrial
constexpr std::uint32_t kBsMinato = (11727u << 16) | 0x4010;  // BS
constexpr std::uint16_t kBsMinatoService = 101;
constexpr std::int64_t kSecond = 10'000'000;  // FILETIME units
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
// What a loaded machine adds to a viewer's start, and a recording's end, at most.
constexpr int kBusyMs = 60000;

// The machine's local time (this test program runs on a simulated clock of its own).
std::int64_t MachineNow() {
    return static_cast<std::int64_t>(platform::Clock(std::nullopt).NowLocal());
}

platform::SYSTEMTIME Time(std::int64_t fileTime) {
    return timer_core::LocalSystemTime(static_cast<std::uint64_t>(fileTime));
}

std::int64_t FileTime(const platform::SYSTEMTIME& time) {
    return static_cast<std::int64_t>(timer_core::LocalFileTime(time));
}

std::string Text(std::int64_t fileTime) {
    const platform::SYSTEMTIME t = Time(fileTime);
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    return text;
}

double Seconds(std::int64_t span) {
    return static_cast<double>(span) / static_cast<double>(kSecond);
}

int RealMsUntil(std::int64_t fileTime) {
    return static_cast<int>(std::max<std::int64_t>(0, fileTime - MachineNow()) / 10'000);
}

struct Event {
    int id;
    std::int64_t start;
    std::int64_t length;
    const char* title;
};

// みなと総合 (terrestrial) and ＢＳみなと, one service each, with the events given.
std::string Broadcast(const std::vector<Event>& terrestrial, const std::vector<Event>& bs) {
    std::string text;
    const auto add = [&text](const std::string& head, const std::vector<Event>& events) {
        text += head;
        for (const Event& e : events) {
            const platform::SYSTEMTIME t = Time(e.start);
            char line[160];
            std::snprintf(line, sizeof line, "event\t%d\t%04d-%02d-%02d %02d:%02d:%02d\t%lld\t%s\n",
                          e.id, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                          static_cast<long long>(e.length / kSecond), e.title);
            text += line;
        }
    };
    add("channel\t21\t0x7F10\t0x7F10\tみなと総合\nservice\t0x0400\t1\tみなと総合１\n", terrestrial);
    add("channel\t" + std::to_string(kBsMinato) +
            "\t0x4010\t0x0004\tＢＳみなと\nservice\t101\t1\tＢＳみなと１\n",
        bs);
    return text;
}

// A world on the machine's clock whose viewers take 8 s to come up.
TimerWorldOptions SlowViewersOnTheRealClock(const std::string& broadcast) {
    TimerWorldOptions options;
    options.realClock = true;
    options.viewer.broadcastDescription = broadcast;
    options.viewer.channelsIni = L"[東京]\r\n21=みなと総合\r\n";
    options.viewer.bscsIni = L"[BS110CS]\r\n11727,4010=ＢＳみなと\r\n";
    options.viewer.bitsPerSecond = 2000000;
    options.viewerIni = {{L"FriioView", L"StartDelay", L"8000"},
                         {L"FriioView", L"ChunkPackets", L"32"}};
    return options;
}

// Both viewers of the world run and their plug-ins collect (Status 1).
bool BothCollect(const TimerWorld& world) {
    const std::vector<platform::DWORD> pids = world.ViewerPids();
    if (pids.size() != 2) return false;
    for (const platform::DWORD pid : pids) {
        std::int32_t status = 0;
        if (shared::ReadPluginStatus(pid, &status) != 1 || status != 1) return false;
    }
    return true;
}

// The acquisition gives each viewer the time it takes: both are started one after the other,
// each taken for its tuner kind once it has come up, and both plug-ins are asked to collect.
TEST(EndToEndRealClockTest, TheEpgAcquisitionWaitsForViewersThatTakeEightSecondsToComeUp) {
    const auto realStart = std::chrono::steady_clock::now();
    // The EPG time: the minute of ten seconds from now (the check counts the present minute
    // too), so that the acquisition starts within ten seconds of the timer's start.
    const std::int64_t epgTime = (MachineNow() + 10 * kSecond) / kMinute * kMinute;
    const std::int64_t hour = epgTime / kHour * kHour;
    const std::vector<Event> hours{{1, hour - kHour, kHour, "みなと番組一"},
                                   {2, hour, kHour, "みなと番組二"},
                                   {3, hour + kHour, kHour, "みなと番組三"}};
    TimerWorldOptions options = SlowViewersOnTheRealClock(Broadcast(hours, hours));
    const platform::SYSTEMTIME at = Time(epgTime);
    options.timerIni = {{L"Orvandel", L"Count", L"1"},
                        {L"Orvandel", L"0",
                         std::to_wstring(at.wHour) + L"," + std::to_wstring(at.wMinute) + L",1"}};
    TimerWorld world(options);
    ASSERT_TRUE(world.Start());
    std::string armed;
    for (const HostReport& report : world.Reports()) {
        if (report.line.starts_with("check-epg ")) armed = report.line.substr(10, 1);
    }
    ASSERT_EQ(armed, "1");

    const std::int64_t armedAt = MachineNow();
    std::optional<std::int64_t> firstSeen;
    std::optional<std::int64_t> secondSeen;
    WaitUntil(
        [&] {
            const std::size_t viewers = world.ViewerPids().size();
            if (!firstSeen && viewers >= 1) firstSeen = MachineNow();
            if (!secondSeen && viewers >= 2) secondSeen = MachineNow();
            // No viewer left: the run has ended.
            return BothCollect(world) || (firstSeen && viewers == 0);
        },
        RealMsUntil(epgTime) + 2 * kBusyMs);
    const std::int64_t collectingAt = MachineNow();
    ASSERT_TRUE(BothCollect(world));
    ASSERT_TRUE(firstSeen && secondSeen);
    // The second viewer is started only once the first one's kind was read: after its 8 s.
    EXPECT_GE(Seconds(*secondSeen - *firstSeen), 8.0);
    for (const std::string& line : world.System().DebugLogLines())
        EXPECT_FALSE(line.starts_with("EPG acquisition: ")) << line;
    std::printf(
        "EPG acquisition at %s on the machine's clock, armed at %s: viewers seen %+.1f s and "
        "%+.1f s, both collecting %+.1f s after the arming; %.1f s real\n",
        Text(epgTime).c_str(), Text(armedAt).c_str(), Seconds(*firstSeen - armedAt),
        Seconds(*secondSeen - armedAt), Seconds(collectingAt - armedAt),
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count());
}

// Follow mode on the BS tuner, device 0 (the probe must read its kind to choose it): the device
// choice, the viewer started in the final minute and the recording asked for at the prepared
// start all wait for the viewer's 8 s, and the recording holds the programme from StartSec before
// its start. StartSec puts the prepared start (StartSec + 5 s before the programme) 72 s ahead,
// so that the device is chosen before the final minute, as for any reservation, whatever the
// second the test begins at. (How a recording ends does not depend on how fast its viewer came
// up: the test ends once the recording has run a few seconds.)
TEST(EndToEndRealClockTest, AFollowModeRecordingWithAViewerThatTakesEightSecondsStartsInTime) {
    const auto realStart = std::chrono::steady_clock::now();
    const std::int64_t now = MachineNow();
    const std::int64_t start = (now + 77 * kSecond + kMinute - 1) / kMinute * kMinute;
    const std::int64_t end = start + kMinute;
    const std::int64_t startSec = (start - now) / kSecond - 77;
    // The recording holds the programme from here.
    const std::int64_t margin = start - startSec * kSecond;
    const std::vector<Event> terrestrial{{1, start - kHour, 2 * kHour, "みなと長編"}};
    const std::vector<Event> bs{{1, start - kHour, kHour, "ＢＳみなと朝"},
                                {2, start, kMinute, "ＢＳみなと旅"},
                                {3, end, kHour, "ＢＳみなと昼"}};
    TimerWorldOptions options = SlowViewersOnTheRealClock(Broadcast(terrestrial, bs));
    options.viewerIni.push_back({L"Device0", L"Kind", L"2"});
    options.viewerIni.push_back({L"Device1", L"Kind", L"1"});
    options.timerIni = {{L"SET", L"StartSec", std::to_wstring(startSec)},
                        {L"SET", L"EndSec", L"1"}};
    TimerWorld world(options);
    ASSERT_TRUE(world.Start());
    timer_core::ReserveEntry entry;
    entry.title = L"ＢＳみなと旅";
    entry.start = Time(start);
    entry.durationMinutes = 1;
    entry.channelName = L"ＢＳみなと";
    entry.channelValue = static_cast<std::int32_t>(kBsMinato);
    entry.serviceId = kBsMinatoService;
    entry.eventId = 2;
    entry.priority = 3;
    entry.follow = 1;
    const std::int64_t added = MachineNow();
    ASSERT_TRUE(world.AddReservation(entry));

    // The recording's first seconds.
    const std::int64_t seen = margin + 5 * kSecond;
    std::optional<std::pair<platform::SYSTEMTIME, platform::SYSTEMTIME>> span;
    std::string name;
    WaitUntil(
        [&] {
            if (MachineNow() < seen) return false;
            for (const auto& file : world.RecordingFiles()) {
                if (!file.path.filename().string().ends_with("-ＢＳみなと旅.ts")) continue;
                name = file.path.filename().string();
                span = TimerWorld::TotSpan(file.path);
            }
            return span && FileTime(span->second) >= seen;
        },
        RealMsUntil(seen) + kBusyMs);
    ASSERT_TRUE(span.has_value()) << "no recording with a broadcast time";
    const std::int64_t first = FileTime(span->first);
    const std::int64_t last = FileTime(span->second);
    EXPECT_LE(first, margin) << Text(first);
    EXPECT_GE(last, seen) << Text(last);
    std::printf(
        "Follow mode on the machine's clock, StartSec %lld, added %.0f s before the prepared "
        "start: %s holds %s-%s (TOT), the programme %s-%s with its margin from %s: from %+.0f s; "
        "%.1f s real\n",
        static_cast<long long>(startSec), Seconds(margin - 5 * kSecond - added), name.c_str(),
        Text(first).c_str(), Text(last).c_str(), Text(start).c_str(), Text(end).c_str(),
        Text(margin).c_str(), Seconds(first - margin),
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count());
}

}  // namespace
}  // namespace timer_core_test

#endif  // FRIIOVIEW_PATH
