// The live stream of a channel, decoded by our own SI capture, gives back exactly the broadcast
// it was made from; its programmes follow the clock and scripted changes.
#include "broadcast_sim/live_channel_stream.h"

#include <gtest/gtest.h>

#include <set>

#include "broadcast/section_assembler.h"
#include "broadcast/stream_si_capture.h"
#include "broadcast/time_sections.h"
#include "broadcast_sim/broadcast_description_file.h"
#include "broadcast_sim/default_broadcast.h"
#include "broadcast_sim/sim_time.h"
#include "broadcast_sim/time_builder.h"
#include "tests/support/broadcast_expectations.h"

namespace broadcast_sim {
namespace {

constexpr std::uint64_t kSecond = platform::kFileTimePerSecond;
constexpr std::uint64_t kThreeHours = 3 * 3600 * kSecond;

// A receiver on the simulated clock: plays the stream in 100 ms steps of clock time.
struct Receiver {
    Receiver() { capture.store = &store; }

    // Plays `ms` of clock time; true when the schedules became complete meanwhile.
    bool Play(LiveChannelStream& stream, int ms, std::size_t budgetPerStep = 40) {
        bool complete = false;
        for (int elapsed = 0; elapsed < ms; elapsed += 100) {
            std::vector<TsPacket> packets;
            stream.Produce(now, tick, budgetPerStep, packets);
            for (const TsPacket& p : packets) {
                if (p[0] != 0x47) ADD_FAILURE() << "packet without sync byte";
                if (capture.AddPacket(p.data()) == broadcast::kScheduleComplete) complete = true;
            }
            now += 100 * platform::kFileTimePerMillisecond;
            tick += 100;
        }
        return complete;
    }

    std::uint64_t now = ToTimeValue(JstTime(2026, 12, 9, 10, 20));
    std::uint64_t tick = 5000;
    broadcast::EpgStore store;
    broadcast::StreamSiCapture capture;
};

LiveChannelStream FixedStream(const ChannelBroadcast& channel,
                              std::vector<ScheduleChange> changes = {}) {
    return LiveChannelStream([channel](std::uint64_t) { return channel; }, std::move(changes), {});
}

using test_support::ExpectedExtendedText;
using test_support::ExpectEvent;

// Every event that starts between the current three-hour segment and the end of the eighth day
// is in the store's schedule, as described; nothing else is.
void ExpectSchedules(const Receiver& r, const ChannelBroadcast& channel) {
    const std::uint64_t from = r.now - (r.now - StartOfDay(r.now)) % kThreeHours;
    const std::uint64_t to = StartOfDay(r.now) + 8 * platform::kFileTimePerDay;
    test_support::ExpectSchedules(r.store, channel, from, to);
}

TEST(LiveChannelStreamTest, DecodesToTheDefaultBroadcastAndCompletesWithinACycle) {
    Receiver r;
    const SampleChannel& sample = SampleChannels()[4];  // BS, two services
    LiveChannelStream stream([&](std::uint64_t now) { return MakeDefaultChannel(sample, now); }, {},
                             {});
    ASSERT_TRUE(r.Play(stream, 27000));
    const ChannelBroadcast& channel = stream.OnAir();

    EXPECT_EQ(r.capture.transportStreamId, sample.transport_stream_id);
    EXPECT_EQ(r.capture.tsName, sample.ts_name);
    EXPECT_EQ(r.capture.firstProgramNumber, sample.services[0].service_id);
    ASSERT_EQ(r.store.services.size(), 2u);
    for (const SampleService& s : sample.services) {
        const auto& record =
            *r.store.services.at(broadcast::ServiceKey(sample.transport_stream_id, s.service_id));
        EXPECT_EQ(record.serviceName, s.name);
        EXPECT_EQ(record.serviceType, 0x01);
        EXPECT_EQ(record.originalNetworkId, sample.original_network_id);
    }
    ExpectSchedules(r, channel);

    // The broadcast time is the clock's, at most the TOT period behind.
    EXPECT_LE(r.capture.broadcastTime, r.now);
    EXPECT_GE(r.capture.broadcastTime + 5 * kSecond, r.now - kSecond);

    // Present/following: the event on air now and the next one, with extended texts.
    for (const ServiceSchedule& service : channel.services) {
        const auto& pf = r.store.presentFollowing.at(
            broadcast::ServiceKey(sample.transport_stream_id, service.service_id));
        auto present = std::find_if(service.events.begin(), service.events.end(), [&](auto& e) {
            const std::uint64_t start = ToTimeValue(e.start);
            return start <= r.now && r.now < start + e.duration_seconds * kSecond;
        });
        ASSERT_NE(present, service.events.end());
        ASSERT_TRUE(pf->events.contains(present->event_id));
        ExpectEvent(*present, *pf->events.at(present->event_id));
        EXPECT_EQ(pf->events.at(present->event_id)->extendedText, ExpectedExtendedText(*present));
        EXPECT_TRUE(pf->events.contains((present + 1)->event_id));
    }
}

TEST(LiveChannelStreamTest, NewSegmentAndScriptedChangesGoOnAirWithNewVersions) {
    const char* text =
        "channel\t27\t0x7FE0\t0x7FE0\tテスト放送\n"
        "service\t0x0400\t1\tテスト１\n"
        "event\t1\t2026-12-09 10:00:00\t3600\t朝のニュース\t最新の話題\n"
        "item\t番組内容\t全国の天気\n"
        "genre\t0\t0\n"
        "event\t2\t2026-12-09 11:00:00\t1800\tドラマ「坂道」\t第１話\n"
        "genre\t3\t0\n"
        "event\t3\t2026-12-09 11:30:00\t1800\t料理の時間\n"
        "event\t4\t2026-12-10 23:30:00\t3600\t深夜映画\t日付をまたぐ\n"
        "change\t2026-12-09 10:20:40\t27\t0x0400\t1\tresize\t4200\n"
        "change\t2026-12-09 10:20:40\t27\t0x0400\t2\tmove\t2026-12-09 11:10:00\n"
        "change\t2026-12-09 10:20:40\t27\t0x0400\t3\treplace\n"
        "event\t5\t2026-12-09 11:40:00\t1200\t臨時ニュース\n";
    DescriptionError error;
    const auto description = ParseBroadcastDescription(text, &error);
    ASSERT_TRUE(description) << error.line;
    Receiver r;
    LiveChannelStream stream = FixedStream(description->channels[0], description->changes);
    ASSERT_TRUE(r.Play(stream, 30000));
    const auto key = broadcast::ServiceKey(0x7FE0, 0x0400);
    ExpectSchedules(r, description->channels[0]);
    EXPECT_EQ(r.store.schedules.at(key)->basicTables.begin()->second->versionNumber, 0);

    // Ten seconds later the changes are on air: the schedule is carried again in a new
    // version, present/following too.
    ASSERT_TRUE(r.Play(stream, 30000));
    const ChannelBroadcast changed =
        WithChangesUntil(description->channels[0], description->changes, r.now);
    ExpectSchedules(r, changed);
    const auto& events = r.store.schedules.at(key)->events;
    EXPECT_FALSE(events.contains(3));
    EXPECT_EQ(events.at(2)->startMinute, 10);
    EXPECT_EQ(events.at(1)->durationMinutes, 10);
    EXPECT_EQ(events.at(1)->durationHours, 1);
    EXPECT_EQ(r.store.schedules.at(key)->basicTables.begin()->second->versionNumber, 1);
    ExpectEvent(changed.services[0].events[0], *r.store.presentFollowing.at(key)->events.at(1));

    // At the next three-hour boundary the schedule drops the past segment, again in a new
    // version, and is complete once more.
    r.now = ToTimeValue(JstTime(2026, 12, 9, 11, 59, 50));
    ASSERT_TRUE(r.Play(stream, 40000));
    EXPECT_EQ(r.capture.broadcastHour, 12u);
    EXPECT_EQ(r.store.schedules.at(key)->basicTables.begin()->second->versionNumber, 2);
    ExpectSchedules(r, changed);
}

// A broadcast as rough as a real one: lengths with seconds, a gap, an undefined duration, a delay
// told while the programme before it is on air, and services whose following section comes late,
// never or empty.
TEST(LiveChannelStreamTest, ARoughBroadcastGoesOnAirAsDescribed) {
    const char* text =
        "channel\t27\t0x7FE0\t0x7FE0\tテスト放送\n"
        "service\t0x0400\t1\tテスト１\n"
        "event\t1\t2026-12-09 10:00:00\t3600\t朝のニュース\n"
        "event\t2\t2026-12-09 11:00:00\t1830\t中継\n"
        "undefined\tduration\n"
        "event\t3\t2026-12-09 11:35:00\t1800\t料理の時間\n"
        "service\t0x0401\t1\tテスト２\n"
        "following\tlate\t20\n"
        "event\t11\t2026-12-09 10:00:00\t1840\t朝の歌\n"
        "event\t12\t2026-12-09 10:30:40\t1760\t昼の歌\n"
        "event\t13\t2026-12-09 11:00:00\t3600\t夕の歌\n"
        "service\t0x0402\t1\tテスト３\n"
        "following\tmissing\n"
        "event\t21\t2026-12-09 10:00:00\t3600\t三の番組\n"
        "event\t22\t2026-12-09 11:00:00\t3600\t三の次\n"
        "service\t0x0403\t1\tテスト４\n"
        "following\tempty\n"
        "event\t31\t2026-12-09 10:00:00\t3600\t四の番組\n"
        "event\t32\t2026-12-09 11:00:00\t3600\t四の次\n"
        "change\t2026-12-09 10:20:40\t27\t0x0400\t2\tdelay\t600\n"
        "change\t2026-12-09 10:21:00\t27\t0x0400\t1\tundefine\tduration\n";
    DescriptionError error;
    const auto description = ParseBroadcastDescription(text, &error);
    ASSERT_TRUE(description) << error.line;
    Receiver r;
    LiveChannelStream stream = FixedStream(description->channels[0], description->changes);
    const auto events = [&](std::uint16_t service) -> const broadcast::EventMap& {
        return r.store.presentFollowing.at(broadcast::ServiceKey(0x7FE0, service))->events;
    };
    const auto seconds = [](const broadcast::EpgEventRecord& e) {
        return e.durationHours * 3600 + e.durationMinutes * 60 + e.durationSeconds;
    };
    const auto undefined = [](const broadcast::EpgEventRecord& e) {
        return e.durationHours == 255 && e.durationMinutes == 255 && e.durationSeconds == 255;
    };
    r.Play(stream, 5000);
    EXPECT_EQ(seconds(*events(0x400).at(1)), 3600);
    EXPECT_TRUE(undefined(*events(0x400).at(2)));
    EXPECT_EQ(seconds(*events(0x401).at(11)), 1840);
    EXPECT_EQ(events(0x401).at(12)->startSecond, 40);  // its change is long past: on time
    EXPECT_EQ(events(0x402).size(), 1u);               // present only
    EXPECT_EQ(events(0x403).size(), 1u);

    // 10:20:40: the programme after the one on air is delayed ten minutes, which runs on; then
    // the one on air has no decided end any more.
    r.Play(stream, 36000);
    EXPECT_EQ(seconds(*events(0x400).at(1)), 4200);
    EXPECT_EQ(events(0x400).at(2)->startMinute, 10);
    r.Play(stream, 20000);
    EXPECT_TRUE(undefined(*events(0x400).at(1)));
    EXPECT_EQ(stream.OnAir().services[0].events[2].start.wMinute, 45);

    // 10:30:40 the next song comes on; its following section comes 20 s later.
    r.now = ToTimeValue(JstTime(2026, 12, 9, 10, 30, 35));
    r.Play(stream, 15000);
    EXPECT_EQ(r.capture.broadcastHour, 10u);
    EXPECT_FALSE(events(0x401).contains(13));
    r.Play(stream, 12000);
    ASSERT_TRUE(events(0x401).contains(13));
    EXPECT_EQ(events(0x401).at(13)->startHour, 11);
    EXPECT_EQ(events(0x402).size(), 1u);
    EXPECT_EQ(events(0x403).size(), 1u);
}

TEST(LiveChannelStreamTest, FillerFillsTheBudgetWithScrambledShareAndOneInjectedError) {
    ChannelBroadcast channel =
        MakeDefaultChannel(SampleChannels()[0], ToTimeValue(JstTime(2026, 12, 9)));
    LiveChannelStream stream([channel](std::uint64_t) { return channel; }, {},
                             {.scrambled_share = 0.25, .schedule_cycle_ms = 25000});
    std::vector<TsPacket> packets;
    const std::uint64_t now = ToTimeValue(JstTime(2026, 12, 9, 12));
    stream.Produce(now, 0, 0, packets);  // tables only: the first of every carousel
    const std::size_t tables = packets.size();
    EXPECT_GT(tables, 5u);
    packets.clear();
    stream.Produce(now, 1, 20000, packets);
    stream.BreakContinuity();
    stream.Produce(now, 2, 20000, packets);
    EXPECT_EQ(packets.size(), 40000u);  // nothing else was due within 2 ms

    std::map<int, int> counters;
    int scrambled = 0, discontinuities = 0;
    for (const TsPacket& p : packets) {
        const int pid = ((p[1] & 0x1F) << 8) | p[2];
        EXPECT_TRUE(pid == VideoPid(0) || pid == AudioPid(0) || pid == VideoPid(1) ||
                    pid == AudioPid(1));
        scrambled += (p[3] & 0xC0) == 0xC0 ? 1 : 0;
        const int cc = p[3] & 0x0F;
        if (counters.contains(pid) && cc != ((counters[pid] + 1) & 0x0F)) ++discontinuities;
        counters[pid] = cc;
    }
    EXPECT_EQ(scrambled, 10000);
    EXPECT_EQ(discontinuities, 1);
}

// The time marks a stream carries, in order: (seconds since the day began, TOT or TDT).
class TimeMarks {
  public:
    void Play(LiveChannelStream& stream, std::uint64_t now, std::uint64_t tick) {
        std::vector<TsPacket> packets;
        stream.Produce(now, tick, 0, packets);
        for (const TsPacket& p : packets) {
            if ((((p[1] & 0x1F) << 8) | p[2]) != 0x14 || assembler_.AddPacket(p.data()) != 1)
                continue;
            for (const auto& section : assembler_.published_sections()) {
                if (section->tot)
                    Add(section->tot->hour, section->tot->minute, section->tot->second, true);
                if (section->tdt)
                    Add(section->tdt->hour, section->tdt->minute, section->tdt->second, false);
            }
        }
    }
    std::vector<std::pair<int, bool>> marks;

  private:
    void Add(int hour, int minute, int second, bool tot) {
        marks.emplace_back(hour * 3600 + minute * 60 + second, tot);
    }
    broadcast::SectionAssembler assembler_;
};

// A recording must show to the second which part of the broadcast it holds: every second of
// the clock is marked once, by a TOT every five seconds and by a TDT in the others.
TEST(LiveChannelStreamTest, EverySecondIsMarkedOnceByATotOrATdt) {
    ChannelBroadcast channel =
        MakeDefaultChannel(SampleChannels()[0], ToTimeValue(JstTime(2026, 12, 9)));
    LiveChannelStream stream = FixedStream(channel);
    const std::uint64_t noon = ToTimeValue(JstTime(2026, 12, 9, 12));
    std::uint64_t now = noon + 450 * kSecond / 1000;
    std::uint64_t tick = 7000;
    TimeMarks seen;
    for (int step = 0; step < 120; ++step, now += kSecond / 10, tick += 100)
        seen.Play(stream, now, tick);
    std::vector<std::pair<int, bool>> expected;
    for (int second = 0; second <= 12; ++second)
        expected.emplace_back(12 * 3600 + second, second % 5 == 0);
    EXPECT_EQ(seen.marks, expected);
}

// At a fast simulated clock a round of the tuner spans seconds: each of them is marked all the
// same, in order, so that a recording ended at any moment holds the second before it. After a
// long stall only the last ten seconds are made up, and a clock set back marks afresh.
TEST(LiveChannelStreamTest, ARoundSpanningSecondsMarksEachOfThem) {
    ChannelBroadcast channel =
        MakeDefaultChannel(SampleChannels()[0], ToTimeValue(JstTime(2026, 12, 9)));
    LiveChannelStream stream = FixedStream(channel);
    const std::uint64_t noon = ToTimeValue(JstTime(2026, 12, 9, 12));
    TimeMarks seen;
    for (int step = 0; step < 5; ++step)
        seen.Play(stream, noon + static_cast<std::uint64_t>(step) * 2500 * kSecond / 1000,
                  1000 + static_cast<std::uint64_t>(step) * 2500);
    std::vector<std::pair<int, bool>> expected;
    for (int second = 0; second <= 10; ++second)
        expected.emplace_back(12 * 3600 + second, second % 5 == 0);
    EXPECT_EQ(seen.marks, expected);

    seen.marks.clear();
    seen.Play(stream, noon + 70 * kSecond, 71000);
    ASSERT_EQ(seen.marks.size(), 10u);
    EXPECT_EQ(seen.marks.front().first, 12 * 3600 + 61);
    EXPECT_EQ(seen.marks.back().first, 12 * 3600 + 70);

    seen.marks.clear();
    seen.Play(stream, noon + 30 * kSecond, 72000);
    seen.Play(stream, noon + 31 * kSecond, 73000);
    EXPECT_EQ(seen.marks,
              (std::vector<std::pair<int, bool>>{{12 * 3600 + 30, true}, {12 * 3600 + 31, false}}));
}

// A clock that stands still (a test holds it) is still marked each second the stream plays, a
// TOT every five: a reader that joins the stream late learns its time all the same.
TEST(LiveChannelStreamTest, AClockThatStandsStillIsMarkedEachSecondOfTheStream) {
    ChannelBroadcast channel =
        MakeDefaultChannel(SampleChannels()[0], ToTimeValue(JstTime(2026, 12, 9)));
    LiveChannelStream stream = FixedStream(channel);
    const std::uint64_t held = ToTimeValue(JstTime(2026, 12, 9, 12)) + kSecond / 2;
    TimeMarks seen;
    for (std::uint64_t tick = 1000; tick <= 12000; tick += 100)
        seen.Play(stream, held, tick);
    std::vector<std::pair<int, bool>> expected;
    for (int second = 0; second <= 11; ++second)
        expected.emplace_back(12 * 3600, second % 5 == 0);
    EXPECT_EQ(seen.marks, expected);
}

TEST(DefaultBroadcastTest, EachDayDependsOnlyOnItsDateAndProgrammesCrossMidnight) {
    const SampleChannel& sample = SampleChannels()[1];
    const std::uint64_t day = ToTimeValue(JstTime(2026, 12, 9));
    const ChannelBroadcast a = MakeDefaultChannel(sample, day + 3600 * kSecond);
    const ChannelBroadcast b = MakeDefaultChannel(sample, day + platform::kFileTimePerDay);
    for (std::size_t s = 0; s < a.services.size(); ++s) {
        const auto& ea = a.services[s].events;
        const auto& eb = b.services[s].events;
        // b starts a day later: a's second day onwards is b's first day onwards.
        auto first = std::find_if(ea.begin(), ea.end(),
                                  [&](auto& e) { return e.event_id == eb.front().event_id; });
        ASSERT_NE(first, ea.end());
        for (auto ia = first, ib = eb.begin(); ia != ea.end(); ++ia, ++ib) {
            EXPECT_EQ(ia->name, ib->name);
            EXPECT_EQ(ToTimeValue(ia->start), ToTimeValue(ib->start));
        }
        std::set<std::uint16_t> ids;
        std::set<int> genres;
        int acrossMidnight = 0;
        for (std::size_t i = 0; i < ea.size(); ++i) {
            const std::uint64_t start = ToTimeValue(ea[i].start);
            const std::uint64_t end = start + ea[i].duration_seconds * kSecond;
            EXPECT_TRUE(ids.insert(ea[i].event_id).second);
            genres.insert(ea[i].genres.at(0).level1);
            if (StartOfDay(start) != StartOfDay(end - 1)) ++acrossMidnight;
            if (i + 1 < ea.size()) {
                EXPECT_EQ(end, ToTimeValue(ea[i + 1].start));
            }
        }
        EXPECT_GE(acrossMidnight, 2);
        EXPECT_GE(genres.size(), 4u);
        EXPECT_LE(ToTimeValue(ea.front().start), day - platform::kFileTimePerDay + 1800 * kSecond);
        EXPECT_GE(ToTimeValue(ea.back().start), day + 9 * platform::kFileTimePerDay - kThreeHours);
    }
}

}  // namespace
}  // namespace broadcast_sim
