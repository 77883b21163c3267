#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "broadcast_sim/time_builder.h"
#include "capture_plugin/program_info.h"

namespace capture_plugin {
namespace {

using platform::SYSTEMTIME;

constexpr std::uint16_t kTsid = 0x7FE0;
constexpr std::uint16_t kService = 1024;

struct RecordedOutput : ProgramInfoOutput {
    void PublishNowData(std::string_view text) override { nowData.emplace_back(text); }
    void PublishNextData(std::string_view text) override { nextData.emplace_back(text); }
    void PublishEvent(const shared::PluginEventInfo& info) override { events.push_back(info); }
    void RefreshTexts() override { ++refreshes; }
    void WriteProgramTxt(const std::wstring& text) override { programTexts.push_back(text); }

    std::vector<std::string> nowData;
    std::vector<std::string> nextData;
    std::vector<shared::PluginEventInfo> events;
    std::vector<std::wstring> programTexts;
    int refreshes = 0;
};

void ExpectNoFollowing(const shared::PluginEventInfo& e) {
    EXPECT_EQ(e.nextEventId, 0);
    EXPECT_EQ(e.nextStart.wYear, 0);
    EXPECT_EQ(e.nextDurationMinutes, shared::kUnknownLength);
    EXPECT_EQ(e.nextDurationSeconds, shared::kUnknownLength);
}

class ProgramInfoTest : public ::testing::Test {
  protected:
    broadcast::EpgEventRecord& AddEvent(std::uint16_t id, int hour, int minute, int durationMinutes,
                                        const std::wstring& name,
                                        std::uint16_t serviceId = kService) {
        auto e = std::make_unique<broadcast::EpgEventRecord>();
        e->serviceId = serviceId;
        e->eventId = id;
        e->startYear = 2009;
        e->startMonth = 1;
        e->startDay = 4;
        e->startHour = static_cast<std::uint8_t>(hour);
        e->startMinute = static_cast<std::uint8_t>(minute);
        e->durationHours = static_cast<std::uint8_t>(durationMinutes / 60);
        e->durationMinutes = static_cast<std::uint8_t>(durationMinutes % 60);
        e->name = name;
        auto& holder = store_.presentFollowing[broadcast::ServiceKey(kTsid, serviceId)];
        if (!holder) holder = std::make_unique<broadcast::EventMapHolder>();
        return *(holder->events[id] = std::move(e));
    }

    // The present/following sections of the version carry these events.
    void Carry(std::uint8_t version, std::vector<std::uint16_t> present,
               std::vector<std::uint16_t> following) {
        auto& holder = store_.presentFollowing[broadcast::ServiceKey(kTsid, kService)];
        holder->sections.Stored(0x4E, version, 0, std::move(present));
        holder->sections.Stored(0x4E, version, 1, std::move(following));
    }

    void AddService(const std::wstring& name) {
        broadcast::ServiceRecord service;
        service.transportStreamId = kTsid;
        service.serviceId = kService;
        service.serviceName = name;
        store_.PutService(&service);
    }

    void UpdateAt(int hour, int minute, int second = 0) {
        const SYSTEMTIME now = broadcast_sim::JstTime(2009, 1, 4, hour, minute, second);
        platform::FILETIME time;
        ASSERT_TRUE(platform::SystemTimeToFileTime(&now, &time));
        context_.broadcastTime = platform::FileTimeToU64(time);
        info_.Update(store_, context_, out_);
    }

    broadcast::EpgStore store_;
    ProgramInfoContext context_{0, kTsid, kService, 27, 1, 11, 22};
    ProgramInfo info_;
    RecordedOutput out_;
};

TEST_F(ProgramInfoTest, NothingIsKnownWithoutBroadcastTimeEntryOrEventOnAir) {
    AddEvent(1, 20, 0, 60, L"夜のニュース");
    info_.Update(store_, context_, out_);  // broadcast time 0
    UpdateAt(22, 0);                       // no event on air
    context_.currentService = 1025;
    UpdateAt(20, 30);  // no entry for that service
    EXPECT_TRUE(out_.nowData.empty());
    EXPECT_EQ(out_.refreshes, 0);
    EXPECT_TRUE(info_.PresentText().empty());
}

TEST_F(ProgramInfoTest, PresentAndFollowingAreFoundAtTheEdgesOfTheWindow) {
    AddService(L"テレビ東西");
    AddEvent(5, 20, 0, 60, L"夜のニュース");
    AddEvent(6, 21, 0, 30, L"天気");
    UpdateAt(21, 0);  // still the first event, exactly at its end
    EXPECT_EQ(info_.PresentText().substr(0, 27), L"2009/01/04(日) 20:00～21:00\r\n");
    EXPECT_NE(info_.FollowingText().find(L"天気"), std::wstring::npos);
    ASSERT_EQ(out_.events.size(), 1u);
    const shared::PluginEventInfo& e = out_.events[0];
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.pluginWindow, 11u);
    EXPECT_EQ(e.viewerWindow, 22u);
    EXPECT_EQ(e.channel, 27u);
    EXPECT_EQ(e.serviceId, kService);
    EXPECT_EQ(e.eventId, 5);
    EXPECT_EQ(e.start.wHour, 20);
    EXPECT_EQ(e.durationMinutes, 60);
    EXPECT_EQ(e.nextEventId, 6);
    EXPECT_EQ(e.nextStart.wHour, 21);
    EXPECT_EQ(e.nextDurationMinutes, 30);
    EXPECT_EQ(out_.refreshes, 2);
    ASSERT_EQ(out_.nowData.size(), 1u);
    EXPECT_NE(out_.nowData[0].find("end: 21:00\r\n"), std::string::npos);
    ASSERT_EQ(out_.nextData.size(), 1u);
    EXPECT_NE(out_.nextData[0].find("start: 21:00\r\nend: 21:30\r\n"), std::string::npos);
}

TEST_F(ProgramInfoTest, LowerEventIdWinsWhenTwoWindowsHoldTheTime) {
    AddEvent(9, 20, 0, 60, L"後");
    AddEvent(3, 20, 30, 60, L"先");
    UpdateAt(20, 45);
    EXPECT_NE(info_.PresentText().find(L"先"), std::wstring::npos);
}

TEST_F(ProgramInfoTest, RepeatedRunsPublishIepgButRefreshAndEventOnlyOnRealChanges) {
    AddEvent(5, 20, 0, 60, L"News");
    AddEvent(6, 21, 0, 30, L"Weather");
    UpdateAt(20, 10);
    UpdateAt(20, 20);
    EXPECT_EQ(out_.nowData.size(), 2u);
    EXPECT_EQ(out_.nextData.size(), 2u);
    EXPECT_EQ(out_.events.size(), 1u);
    EXPECT_EQ(out_.refreshes, 2);
    // Texts that differ only in letter case change nothing.
    store_.presentFollowing.begin()->second->events[5]->name = L"NEWS";
    store_.presentFollowing.begin()->second->events[6]->name = L"weather";
    UpdateAt(20, 30);
    EXPECT_EQ(out_.events.size(), 1u);
    EXPECT_EQ(out_.refreshes, 2);
    // The present programme running over moves the following one: both change, EVENT follows.
    store_.presentFollowing.begin()->second->events[5]->durationHours = 1;
    store_.presentFollowing.begin()->second->events[5]->durationMinutes = 15;
    store_.presentFollowing.begin()->second->events[6]->startMinute = 15;
    UpdateAt(20, 40);
    ASSERT_EQ(out_.events.size(), 2u);
    EXPECT_EQ(out_.events[1].durationMinutes, 75);
    EXPECT_EQ(out_.events[1].nextStart.wMinute, 15);
}

// The present programme alone changes: the record goes out at once with the new times, the
// following fields as they were, whether the following programme still adjoins or not.
TEST_F(ProgramInfoTest, APresentProgrammeChangedWhileOnAirIsPublishedWithoutItsFollowing) {
    AddEvent(5, 20, 0, 60, L"News");
    AddEvent(6, 21, 0, 30, L"Weather");
    UpdateAt(20, 10);
    ASSERT_EQ(out_.events.size(), 1u);
    auto& events = store_.presentFollowing.begin()->second->events;
    // Runs 15 minutes longer; the weather stays at 21:00 (no following adjoins now).
    events[5]->durationHours = 1;
    events[5]->durationMinutes = 15;
    UpdateAt(20, 20);
    ASSERT_EQ(out_.events.size(), 2u);
    EXPECT_EQ(out_.events[1].eventId, 5);
    EXPECT_EQ(out_.events[1].durationMinutes, 75);
    EXPECT_EQ(out_.events[1].nextEventId, 6);
    EXPECT_EQ(out_.events[1].nextStart.wHour, 21);
    UpdateAt(20, 30);
    EXPECT_EQ(out_.events.size(), 2u);
    // Starts five minutes late and ends at 21:00 again: the following text is unchanged.
    events[5]->startMinute = 5;
    events[5]->durationHours = 0;
    events[5]->durationMinutes = 55;
    UpdateAt(20, 40);
    ASSERT_EQ(out_.events.size(), 3u);
    EXPECT_EQ(out_.events[2].start.wMinute, 5);
    EXPECT_EQ(out_.events[2].durationMinutes, 55);
    EXPECT_EQ(out_.refreshes, 4);  // the present text twice more, the following text not
}

// A programme with nothing known to follow it is published with the following unknown; a change
// of it on air keeps that.
TEST_F(ProgramInfoTest, AProgrammeWithNothingKnownAfterItIsPublishedWithTheFollowingUnknown) {
    AddEvent(5, 20, 0, 60, L"News");
    UpdateAt(20, 10);
    ASSERT_EQ(out_.events.size(), 1u);
    EXPECT_EQ(out_.events[0].eventId, 5);
    ExpectNoFollowing(out_.events[0]);
    store_.presentFollowing.begin()->second->events[5]->durationMinutes = 10;
    UpdateAt(20, 20);  // 20:00-21:10 on air, nothing after it
    ASSERT_EQ(out_.events.size(), 2u);
    EXPECT_EQ(out_.events[1].durationMinutes, 70);
    ExpectNoFollowing(out_.events[1]);
}

TEST_F(ProgramInfoTest, GapInTheScheduleKeepsTheFollowingProgrammeAsItWas) {
    AddEvent(5, 20, 0, 60, L"News");
    AddEvent(6, 21, 0, 30, L"Weather");
    UpdateAt(20, 10);
    store_.presentFollowing.begin()->second->events[6]->startMinute = 5;
    UpdateAt(20, 20);
    EXPECT_EQ(out_.nowData.size(), 2u);
    EXPECT_EQ(out_.nextData.size(), 1u);
    EXPECT_EQ(out_.events.size(), 1u);
    EXPECT_NE(info_.FollowingText().find(L"Weather"), std::wstring::npos);
}

void Undefine(broadcast::EpgEventRecord& e) {
    e.durationHours = e.durationMinutes = e.durationSeconds = 255;
}

void Define(broadcast::EpgEventRecord& e, int minutes) {
    e.durationHours = static_cast<std::uint8_t>(minutes / 60);
    e.durationMinutes = static_cast<std::uint8_t>(minutes % 60);
    e.durationSeconds = 0;
}

// A duration the broadcaster leaves undefined (held as 255:255:255) is never published as a
// length, of the present programme nor of the following one: it goes out as unknown. Such a
// programme is on air until the next one starts, not for ten days.
TEST_F(ProgramInfoTest, AnUndefinedDurationIsPublishedAsUnknownNeverAsALength) {
    broadcast::EpgEventRecord& live = AddEvent(5, 20, 0, 60, L"中継");
    broadcast::EpgEventRecord& next = AddEvent(6, 21, 0, 30, L"ニュース");
    UpdateAt(20, 10);
    ASSERT_EQ(out_.events.size(), 1u);
    Undefine(live);  // the end of the live programme is not decided any more
    UpdateAt(20, 20);
    UpdateAt(20, 30);
    ASSERT_EQ(out_.events.size(), 2u);
    EXPECT_EQ(out_.events[1].eventId, 5);
    EXPECT_EQ(out_.events[1].durationMinutes, shared::kUnknownLength);
    EXPECT_EQ(out_.events[1].durationSeconds, shared::kUnknownLength);
    EXPECT_EQ(out_.events[1].nextEventId, 6);
    EXPECT_EQ(out_.events[1].nextStart.wHour, 21);
    EXPECT_EQ(out_.events[1].nextDurationMinutes, 30);
    Define(live, 75);  // decided again; the next one not decided
    next.startMinute = 15;
    Undefine(next);
    UpdateAt(20, 40);
    ASSERT_EQ(out_.events.size(), 3u);
    EXPECT_EQ(out_.events[2].durationMinutes, 75);
    EXPECT_EQ(out_.events[2].nextStart.wMinute, 15);
    EXPECT_EQ(out_.events[2].nextDurationMinutes, shared::kUnknownLength);
    // Undefined again, until the news starts at 21:15: the news is on air then, with its
    // following programme; the live programme's time is over.
    Undefine(live);
    Define(next, 30);
    AddEvent(7, 21, 45, 15, L"天気");
    UpdateAt(21, 5);
    EXPECT_NE(info_.FollowingText().find(L"ニュース"), std::wstring::npos);
    UpdateAt(21, 20);
    EXPECT_NE(info_.PresentText().find(L"ニュース"), std::wstring::npos);
    EXPECT_EQ(out_.events.back().eventId, 6);
    EXPECT_EQ(out_.events.back().nextEventId, 7);
    for (const shared::PluginEventInfo& e : out_.events) {
        EXPECT_LT(e.durationMinutes, 24 * 60);
        EXPECT_LT(e.nextDurationMinutes, 24 * 60);
    }
}

// A live relay whose end is undefined from its start runs over, and the programme after it waits
// for its end: its start becomes undefined, then is told anew. The record tells the relay with
// no end and, all the while, the programme that follows it, which the following section carries.
TEST_F(ProgramInfoTest, ARelayWithoutAnEndIsPublishedWithTheProgrammeThatFollowsIt) {
    broadcast::EpgEventRecord& relay = AddEvent(11, 19, 55, 4, L"中継");
    Undefine(relay);
    broadcast::EpgEventRecord& after = AddEvent(12, 19, 59, 2, L"番組");
    Carry(0, {11}, {12});
    UpdateAt(19, 57);
    ASSERT_EQ(out_.events.size(), 1u);
    EXPECT_EQ(out_.events[0].durationMinutes, shared::kUnknownLength);
    EXPECT_EQ(out_.events[0].nextEventId, 12);
    EXPECT_EQ(out_.events[0].nextStart.wMinute, 59);
    EXPECT_EQ(out_.events[0].nextDurationMinutes, 2);
    after.startHour = after.startMinute = after.startSecond = 255;
    Carry(1, {11}, {12});
    UpdateAt(19, 58);
    ASSERT_EQ(out_.events.size(), 2u);
    EXPECT_EQ(out_.events[1].nextEventId, 12);
    EXPECT_EQ(out_.events[1].nextStart.wYear, 0);  // unknown
    EXPECT_EQ(out_.events[1].nextDurationMinutes, 2);
    after.startHour = 20;
    after.startMinute = 2;
    after.startSecond = 0;
    Carry(2, {11}, {12});
    UpdateAt(19, 59);
    ASSERT_EQ(out_.events.size(), 3u);
    EXPECT_EQ(out_.events[2].nextStart.wHour, 20);
    EXPECT_EQ(out_.events[2].nextStart.wMinute, 2);
    EXPECT_NE(info_.FollowingText().find(L"20:02～20:04"), std::wstring::npos);
}

// The broadcaster replaces the programme that follows by a special under a new event id in its
// slot. Once both sections of the new version have come, the dropped programme is neither
// following nor present, though the holder still keeps it; before, the holder's events were all
// there was to go by.
TEST_F(ProgramInfoTest, AProgrammeTheSectionsNoLongerCarryIsNotPublished) {
    AddEvent(10, 19, 0, 59, L"前");
    AddEvent(12, 19, 59, 2, L"番組");
    Carry(0, {10}, {12});
    UpdateAt(19, 58);
    AddEvent(20, 19, 59, 2, L"臨時ニュース");
    UpdateAt(19, 58, 10);
    EXPECT_EQ(out_.events.back().nextEventId, 12);  // version 0 still
    Carry(1, {10}, {20});
    UpdateAt(19, 58, 20);
    EXPECT_EQ(out_.events.back().nextEventId, 20);
    EXPECT_NE(info_.FollowingText().find(L"臨時ニュース"), std::wstring::npos);
    AddEvent(13, 20, 1, 59, L"後");
    Carry(2, {20}, {13});
    UpdateAt(20, 0);
    EXPECT_EQ(out_.events.back().eventId, 20);
    EXPECT_NE(info_.PresentText().find(L"臨時ニュース"), std::wstring::npos);
    for (const shared::PluginEventInfo& e : out_.events)
        EXPECT_TRUE(e.eventId != 12 || e.nextEventId == 20);
}

// After the viewer was switched to another service of the channel, that service's present
// programme is known before a following one at its end (the following section has not come, or
// there is a gap): it is published with the following unknown until one is found, so the record
// never pairs this present programme with the other service's following one, nor a programme
// with itself.
TEST_F(ProgramInfoTest, APresentProgrammeIsNeverPublishedWithAnotherServicesFollowing) {
    constexpr std::uint16_t kSecond = kService + 1;
    AddEvent(5, 20, 0, 60, L"一の番組");
    AddEvent(6, 21, 0, 30, L"一の次");
    AddEvent(15, 19, 30, 50, L"二の番組", kSecond);
    UpdateAt(20, 10);
    ASSERT_EQ(out_.events.size(), 1u);
    context_.currentService = kSecond;
    UpdateAt(20, 11);
    EXPECT_NE(info_.PresentText().find(L"二の番組"), std::wstring::npos);
    ASSERT_EQ(out_.events.size(), 2u);
    EXPECT_EQ(out_.events[1].serviceId, kSecond);
    EXPECT_EQ(out_.events[1].eventId, 15);
    ExpectNoFollowing(out_.events[1]);
    // Its following section comes: both are published together.
    AddEvent(16, 20, 20, 30, L"二の次", kSecond);
    UpdateAt(20, 12);
    ASSERT_EQ(out_.events.size(), 3u);
    EXPECT_EQ(out_.events[2].eventId, 15);
    EXPECT_EQ(out_.events[2].nextEventId, 16);
    // The next programme comes on; what follows it is not known yet.
    UpdateAt(20, 25);
    ASSERT_EQ(out_.events.size(), 4u);
    EXPECT_EQ(out_.events[3].eventId, 16);
    ExpectNoFollowing(out_.events[3]);
    for (const shared::PluginEventInfo& e : out_.events)
        EXPECT_NE(e.eventId, e.nextEventId);
}

TEST_F(ProgramInfoTest, ProgramTextIsWrittenOnceWhenTheRequestedEventIsOnAir) {
    AddEvent(5, 20, 0, 60, L"News");
    AddEvent(6, 21, 0, 30, L"Weather");
    info_.RequestProgramText(kService, 6);
    UpdateAt(20, 30);
    EXPECT_TRUE(out_.programTexts.empty());
    EXPECT_TRUE(info_.ProgramTextRequested());
    UpdateAt(21, 10);
    ASSERT_EQ(out_.programTexts.size(), 1u);
    EXPECT_EQ(out_.programTexts[0], info_.PresentText());
    EXPECT_FALSE(info_.ProgramTextRequested());
    UpdateAt(21, 11);
    EXPECT_EQ(out_.programTexts.size(), 1u);
    // A second request for the same event rewrites it while it is on air.
    info_.RequestProgramText(kService, 6);
    UpdateAt(21, 12);
    EXPECT_EQ(out_.programTexts.size(), 2u);
}

TEST_F(ProgramInfoTest, WindowCopiesWholeTextsWhileTheWorkerReplacesThem) {
    AddEvent(5, 20, 0, 60, std::wstring(4000, L'a'));
    AddEvent(6, 21, 0, 30, L"b");
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            auto& name = store_.presentFollowing.begin()->second->events[5]->name;
            name.assign(4000, i % 2 ? L'a' : L'b');
            UpdateAt(20, 30);
        }
        stop = true;
    });
    int copies = 0;
    while (!stop) {
        const std::wstring text = info_.PresentText();
        if (text.empty()) continue;
        ++copies;
        const std::size_t first = text.find(L"\r\n\r\n") + 4;
        ASSERT_EQ(text.find_first_not_of(text[first], first), first + 4000);
    }
    worker.join();
    EXPECT_GT(copies, 0);
}

}  // namespace
}  // namespace capture_plugin
