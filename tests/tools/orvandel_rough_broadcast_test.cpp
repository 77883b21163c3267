// The real Orvandel with the viewer and its plug-in on a broadcast as rough as a real one, and a
// viewer that begins its recordings a while after it is asked to: a follow-mode reservation on a
// channel's second service after a gap in its schedule, a live programme whose end the
// broadcaster leaves undefined for a while, a programme delayed behind a live relay whose end is
// undefined from its start (its own end undefined too, or not), and a viewer that starts its
// recordings asynchronously are each recorded whole, from StartSec before the programme to EndSec
// after it; a programme replaced on air under a new event is not recorded in its stead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "broadcast_sim/time_builder.h"
#include "shared/shared_memory_readers.h"
#include "tests/support/fresh_folder.h"
#include "tests/support/wait_until.h"
#include "timer_core/scheduling/reserve_time.h"
#include "tools/broadcast_time_span.h"
#include "tools/system_world.h"
#include "tools/world_plan.h"

namespace tools_test {
namespace {

constexpr int kStartSec = 15;
constexpr int kEndSec = 1;
// Real time a step may take beyond its moment of the clock before the test gives up (a busy
// machine, the sanitizers).
constexpr int kGraceMs = test_support::kBusyMachineMs;
constexpr std::uint16_t kFirstService = 0x400;
constexpr std::uint16_t kSecondService = 0x401;

platform::SYSTEMTIME At(int hour, int minute, int second = 0) {
    return broadcast_sim::JstTime(2026, 12, 9, hour, minute, second);
}

platform::SYSTEMTIME Plus(const platform::SYSTEMTIME& time, int seconds) {
    return timer_core::LocalSystemTime(
        timer_core::LocalFileTime(time) +
        static_cast<std::uint64_t>(std::int64_t{seconds} * 10000000));
}

std::string Text(const platform::SYSTEMTIME& t) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    return text;
}

// Channel 21 with two services; the programmes of each are given as "event" lines, the
// changes as "change" lines (broadcast_sim/broadcast_description_file.h).
std::string Broadcast(const std::string& first, const std::string& second,
                      const std::string& changes = {}) {
    return "channel\t21\t0x7F10\t0x7F10\tみなと総合\n"
           "service\t0x400\t1\tみなと総合１\n" +
           first + "service\t0x401\t1\tみなと総合２\n" + second + changes;
}

// Hour-long programmes on the hour from 19:00, ids from `firstId`.
std::string Hourly(std::uint16_t firstId) {
    std::string lines;
    for (int hour = 19; hour <= 21; ++hour)
        lines += tools::EventLine(static_cast<std::uint16_t>(firstId + hour - 19), At(hour, 0),
                                  3600, "毎時" + std::to_string(hour));
    return lines;
}

timer_core::ReserveEntry Follow(const std::wstring& title, std::uint16_t serviceId,
                                std::uint16_t eventId, const platform::SYSTEMTIME& start,
                                std::uint32_t minutes) {
    timer_core::ReserveEntry entry;
    entry.title = title;
    entry.start = start;
    entry.durationMinutes = minutes;
    entry.channelName = L"みなと総合";
    entry.channelValue = 21;
    entry.serviceId = serviceId;
    entry.eventId = eventId;
    entry.priority = 3;
    entry.follow = 1;
    return entry;
}

tools::SystemWorldOptions Options(const std::string& broadcast,
                                  const timer_core::ReserveEntry& reservation, double rate = 20) {
    tools::SystemWorldOptions options;
    options.binFolder = ORVANDEL_BIN_FOLDER;
    options.clockStart = At(19, 55, 20);
    options.clockRate = rate;
    options.offscreen = true;
    options.viewer.broadcastDescription = broadcast;
    options.viewer.channelsIni = L"[東京]\r\n21=みなと総合\r\n";
    options.viewer.bitsPerSecond = 2000000;
    // Small chunks: the file grows, and stops, within a second of the clock.
    options.viewerIni = {{L"FriioView", L"ChunkPackets", L"32"}};
    options.timerIni = {{L"SET", L"StartSec", std::to_wstring(kStartSec)},
                        {L"SET", L"EndSec", std::to_wstring(kEndSec)}};
    options.reservations = {reservation};
    return options;
}

struct Outcome {
    std::optional<timer_core::ReserveEntry> stored;
    std::optional<tools::BroadcastTimeSpan> span;
};

using StoredTest = std::function<bool(const timer_core::ReserveEntry&)>;

bool Recorded(const timer_core::ReserveEntry& stored) {
    return stored.resultText.find(L"録画終了") != std::wstring::npos;
}

// Runs the world until the reservation is stored as `done` wants it, by default ended (or until
// the clock has passed `until`), then tells how it was stored and what its recording holds.
// `watch` looks on meanwhile.
Outcome RunUntilEnded(
    tools::SystemWorld& world, const std::wstring& title, const platform::SYSTEMTIME& until,
    const std::function<void()>& watch = [] {}, const StoredTest& done = Recorded) {
    Outcome outcome;
    if (!world.Prepare() || !world.StartOrvandel()) return outcome;
    const auto ended = [&] {
        watch();
        for (const timer_core::ReserveEntry& entry : world.Reservations()) {
            if (entry.title == title) outcome.stored = entry;
        }
        return outcome.stored && done(*outcome.stored);
    };
    world.WaitUntilClock(ended, until, kGraceMs);
    for (const auto& file : world.RecordingFiles()) {
        if (file.path.filename().string().find("-") != std::string::npos)
            outcome.span = tools::ReadBroadcastTimeSpan(file.path);
    }
    return outcome;
}

// Recorded whole: StartSec before the programme (less a second of measure) to EndSec after it,
// with the result text given.
void ExpectRecordedWhole(const Outcome& outcome, const platform::SYSTEMTIME& start,
                         const platform::SYSTEMTIME& end, std::uint32_t minutes,
                         const std::wstring& result = L"録画終了 ") {
    ASSERT_TRUE(outcome.stored.has_value());
    EXPECT_EQ(outcome.stored->resultText, result);
    EXPECT_EQ(timer_core::LocalFileTime(outcome.stored->start), timer_core::LocalFileTime(start));
    EXPECT_EQ(outcome.stored->durationMinutes, minutes);
    ASSERT_TRUE(outcome.span.has_value());
    EXPECT_LE(timer_core::LocalFileTime(outcome.span->first),
              timer_core::LocalFileTime(Plus(start, -kStartSec + 1)))
        << Text(outcome.span->first);
    EXPECT_GE(timer_core::LocalFileTime(outcome.span->last),
              timer_core::LocalFileTime(Plus(end, kEndSec - 1)))
        << Text(outcome.span->last);
    std::printf("recorded %s-%s, programme %s-%s\n", Text(outcome.span->first).c_str(),
                Text(outcome.span->last).c_str(), Text(start).c_str(), Text(end).c_str());
}

// The reserved programme on the second service: the viewer comes up on the first service and is
// switched to the second, whose present programme is known before anything follows it (a gap:
// the programme before ended 40 s early; or the following section never comes, or comes
// empty). The reservation is neither moved nor lost.
struct SecondService {
    const char* name;
    std::string following;  // a "following" line, or none
    int beforeSeconds;      // of the programme before, from 19:00
};

void PrintTo(const SecondService& c, std::ostream* out) {
    *out << c.name;
}

class SecondServiceTest : public ::testing::TestWithParam<SecondService> {};

TEST_P(SecondServiceTest, TheReservedProgrammeIsRecorded) {
    const SecondService& c = GetParam();
    const std::string second = c.following +
                               tools::EventLine(30, At(19, 0), c.beforeSeconds, "二の前") +
                               tools::EventLine(31, At(19, 57), 180, "二の番組") +
                               tools::EventLine(32, At(20, 0), 3600, "二の後");
    const auto reservation = Follow(L"二の番組", kSecondService, 31, At(19, 57), 3);
    tools::SystemWorld world(test_support::FreshFolder(c.name),
                             Options(Broadcast(Hourly(10), second), reservation));
    const Outcome outcome = RunUntilEnded(world, L"二の番組", At(20, 1));
    ExpectRecordedWhole(outcome, At(19, 57), At(20, 0), 3);
}

INSTANTIATE_TEST_SUITE_P(OrvandelRoughBroadcastTest, SecondServiceTest,
                         ::testing::Values(SecondService{"gap", "", 3380},
                                           SecondService{"missing", "following\tmissing\n", 3420},
                                           SecondService{"empty", "following\tempty\n", 3420}),
                         [](const auto& info) { return std::string(info.param.name); });

// A live programme's end becomes undefined while it is recorded, and is decided a minute later,
// one minute after its first end: the recording follows the decided end, never ten days.
TEST(OrvandelRoughBroadcastTest, ALiveProgrammeWhoseEndIsUndefinedForAWhileIsRecordedToItsEnd) {
    const std::string first = tools::EventLine(10, At(19, 0), 3420, "一の前") +
                              tools::EventLine(11, At(19, 57), 120, "一の中継") +
                              tools::EventLine(12, At(19, 59), 3660, "一の後");
    const std::string changes =
        "change\t2026-12-09 19:57:30\t21\t0x400\t11\tundefine\tduration\n"
        "change\t2026-12-09 19:58:00\t21\t0x400\t12\tdelay\t60\n"
        "change\t2026-12-09 19:58:00\t21\t0x400\t11\tresize\t180\n";
    const auto reservation = Follow(L"一の中継", kFirstService, 11, At(19, 57), 2);
    tools::SystemWorld world(test_support::FreshFolder("undefined"),
                             Options(Broadcast(first, Hourly(30), changes), reservation));
    // The longest lengths the viewer's plug-in told in its programme record.
    std::int32_t longest = 0;
    const auto watch = [&] {
        for (const platform::DWORD viewer : world.ViewerPids()) {
            shared::PluginEventInfo event;
            if (shared::ReadPluginEvent(viewer, &event) != 1) continue;
            longest = std::max({longest, event.durationMinutes, event.nextDurationMinutes});
        }
    };
    const Outcome outcome = RunUntilEnded(world, L"一の中継", At(20, 1), watch);
    ExpectRecordedWhole(outcome, At(19, 57), At(20, 0), 3);
    EXPECT_EQ(longest, 61);  // 一の後, from 20:00 until 21:01
}

// A live relay whose end the tables leave undefined from its start runs over, and the programme
// reserved after it, 19:59-20:01, moves to 20:02-20:04 (its own duration told, or undefined as
// well and the programme on air until 20:05). The plug-in tells the relay with no end and the
// reserved programme behind it: the reservation follows it and records it whole.
struct AfterARelay {
    const char* name;
    bool undefined;  // the reserved programme's duration too
    int seconds;     // how long the reserved programme is on air
};

void PrintTo(const AfterARelay& c, std::ostream* out) {
    *out << c.name;
}

class AfterARelayTest : public ::testing::TestWithParam<AfterARelay> {};

TEST_P(AfterARelayTest, TheReservedProgrammeIsRecordedAtItsNewTime) {
    const AfterARelay& c = GetParam();
    const std::string first = tools::EventLine(10, At(19, 0), 3300, "一の前") +
                              tools::EventLine(11, At(19, 55), 240, "一の中継") +
                              "undefined\tduration\n" +
                              tools::EventLine(12, At(19, 59), c.seconds, "一の番組") +
                              (c.undefined ? "undefined\tduration\n" : "") +
                              tools::EventLine(13, Plus(At(19, 59), c.seconds), 3600, "一の後");
    const std::string changes = "change\t2026-12-09 19:57:00\t21\t0x400\t12\tdelay\t180\n";
    const auto reservation = Follow(L"一の番組", kFirstService, 12, At(19, 59), 2);
    tools::SystemWorld world(test_support::FreshFolder(c.name),
                             Options(Broadcast(first, Hourly(30), changes), reservation, 40));
    const platform::SYSTEMTIME end = Plus(At(20, 2), c.seconds);
    const Outcome outcome = RunUntilEnded(world, L"一の番組", Plus(end, 60));
    ExpectRecordedWhole(outcome, At(20, 2), end, static_cast<std::uint32_t>(c.seconds / 60),
                        L"開始時間が変わりました(予約時 2026/12/09 19:59) 録画終了 ");
}

INSTANTIATE_TEST_SUITE_P(OrvandelRoughBroadcastTest, AfterARelayTest,
                         ::testing::Values(AfterARelay{"defined", false, 120},
                                           AfterARelay{"undefined", true, 180}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reserved programme gives way to a special under a new event id while the viewer waits for
// it, or once its recording was asked for (StartSec + 5 s before it): the reservation is moved
// behind the special, as when the programme had gone before the viewer started, and nothing is
// noted as recorded; a recording begun stops within a cycle of the thread.
struct Replaced {
    const char* name;
    int second;  // of 19:58, when the special takes the programme's place
};

void PrintTo(const Replaced& c, std::ostream* out) {
    *out << c.name;
}

class ReplacedTest : public ::testing::TestWithParam<Replaced> {};

TEST_P(ReplacedTest, TheReservationIsPostponedBehindTheSpecial) {
    const Replaced& c = GetParam();
    const std::string first = tools::EventLine(10, At(19, 0), 3540, "一の前") +
                              tools::EventLine(12, At(19, 59), 120, "一の番組") +
                              tools::EventLine(13, At(20, 1), 3540, "一の後");
    char change[80];
    std::snprintf(change, sizeof change, "change\t2026-12-09 19:58:%02d\t21\t0x400\t12\treplace\n",
                  c.second);
    const std::string changes = change + tools::EventLine(20, At(19, 59), 120, "臨時ニュース");
    const auto reservation = Follow(L"一の番組", kFirstService, 12, At(19, 59), 2);
    tools::SystemWorld world(test_support::FreshFolder(c.name),
                             Options(Broadcast(first, Hourly(30), changes), reservation, 40));
    // Moved behind the special, and behind the programme after it at 20:00.
    const Outcome outcome = RunUntilEnded(
        world, L"一の番組", At(20, 3), [] {},
        [](const timer_core::ReserveEntry& stored) {
            return Recorded(stored) ||
                   timer_core::LocalFileTime(stored.start) >= timer_core::LocalFileTime(At(21, 0));
        });
    ASSERT_TRUE(outcome.stored.has_value());
    EXPECT_EQ(outcome.stored->resultText, L"開始時間が変わりました(予約時 2026/12/09 19:59) ");
    EXPECT_EQ(timer_core::LocalFileTime(outcome.stored->start),
              timer_core::LocalFileTime(At(21, 0)));
    if (c.second < 40) {
        EXPECT_TRUE(world.RecordingFiles().empty());
        std::printf("stored from %s, no recording\n", Text(outcome.stored->start).c_str());
        return;
    }
    ASSERT_TRUE(outcome.span.has_value());
    EXPECT_LE(timer_core::LocalFileTime(outcome.span->last),
              timer_core::LocalFileTime(At(19, 59, 10)))
        << Text(outcome.span->last);
    std::printf("stored from %s, recorded %s-%s\n", Text(outcome.stored->start).c_str(),
                Text(outcome.span->first).c_str(), Text(outcome.span->last).c_str());
}

INSTANTIATE_TEST_SUITE_P(OrvandelRoughBroadcastTest, ReplacedTest,
                         ::testing::Values(Replaced{"waiting", 0}, Replaced{"asked", 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// A viewer that begins its recordings five seconds of the clock after it is asked: the margin
// the plug-in adds still reaches the running recording, which ends EndSec after the programme.
TEST(OrvandelRoughBroadcastTest, AViewerThatStartsItsRecordingsLateRecordsToTheEnd) {
    const std::string first = tools::EventLine(10, At(19, 0), 3420, "一の前") +
                              tools::EventLine(11, At(19, 57), 60, "一の短編") +
                              tools::EventLine(12, At(19, 58), 3720, "一の後");
    const auto reservation = Follow(L"一の短編", kFirstService, 11, At(19, 57), 1);
    tools::SystemWorldOptions options = Options(Broadcast(first, Hourly(30)), reservation);
    options.viewerIni.push_back({L"FriioView", L"RecordStartDelay", L"5000"});
    tools::SystemWorld world(test_support::FreshFolder("late"), options);
    const Outcome outcome = RunUntilEnded(world, L"一の短編", At(19, 59));
    ASSERT_TRUE(outcome.span.has_value());
    ASSERT_TRUE(outcome.stored.has_value());
    EXPECT_EQ(outcome.stored->resultText, L"録画終了 ");
    EXPECT_GE(timer_core::LocalFileTime(outcome.span->last),
              timer_core::LocalFileTime(Plus(At(19, 58), kEndSec - 1)))
        << Text(outcome.span->last);
    std::printf("recorded %s-%s, programme 19:57:00-19:58:00\n", Text(outcome.span->first).c_str(),
                Text(outcome.span->last).c_str());
}

}  // namespace
}  // namespace tools_test
