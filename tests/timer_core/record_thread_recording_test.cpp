// The record thread's recording phase: the viewer lost early or late, the normal end and the
// stored length, the hand-over to a chained reservation, and the programme's length followed in
// follow mode. Threads are driven cycle by cycle on the simulated clock.
#include <gtest/gtest.h>

#include "platform/process_snapshot.h"
#include "shared/plugin_posts.h"
#include "shared/shared_memory_readers.h"
#include "shared/window_message_ids.h"
#include "tests/timer_core/record_thread_fixture.h"
#include "timer_core/recording/friio_view_processes.h"
#include "timer_core/recording/main_window_messages.h"

namespace record_thread_test {
namespace {

using timer_core::WM_RECORDING_CHAINED;
using timer_core::WM_RECORDING_ENDED;
using timer_core::WM_RESERVATION_UPDATED;
using timer_core_test::WaitUntil;

class RecordingPhaseTest : public RecordThreadFixture {
  protected:
    // Takes the thread of a slot whose reservation starts at `start` into its recording phase;
    // its viewer records unless told otherwise.
    void Record(RecordThread& thread, const std::shared_ptr<RecThreadSlot>& slot,
                const platform::SYSTEMTIME& start, bool viewerRecords = true) {
        ASSERT_TRUE(thread.Begin());
        ASSERT_TRUE(CycleAt(thread, start, -100));  // the device
        ASSERT_TRUE(CycleAt(thread, start, -20.5));
        ASSERT_EQ(thread.Phase(), 1);
        ASSERT_TRUE(RecordThrough(thread, slot, start, -19.5, 5, viewerRecords));
        ASSERT_EQ(thread.Phase(), 2);
    }
    // The same in follow mode, where the plug-in tells `present` and then the reservation.
    std::unique_ptr<FakePlugin> RecordFollowing(RecordThread& thread,
                                                const std::shared_ptr<RecThreadSlot>& slot,
                                                const std::shared_ptr<ReserveEntry>& present,
                                                bool viewerRecords = true) {
        const platform::SYSTEMTIME start = Read(slot->currentReserve).start;
        auto plugin = FollowFinalMinute(thread, slot);
        plugin->PublishEvent(EventInfo(Read(present), Read(slot->currentReserve)));
        EXPECT_TRUE(CycleAt(thread, start, -20.5));
        EXPECT_TRUE(plugin->Messages().WaitFor(shared::WM_PLUGIN_REC_START));
        EXPECT_TRUE(RecordThrough(thread, slot, start, -19.5, 5, viewerRecords));
        EXPECT_EQ(thread.Phase(), 2);
        return plugin;
    }
    // A slot recording みなと特集 (fixed time, 30 minutes from `start`) with みなと劇場 chained behind.
    struct Chain {
        std::shared_ptr<ReserveEntry> first;
        std::shared_ptr<ReserveEntry> next;
        std::shared_ptr<RecThreadSlot> slot;
    };
    Chain FixedChain(const platform::SYSTEMTIME& start, int priority,
                     const platform::SYSTEMTIME& nextStart, std::uint32_t nextMinutes,
                     int nextPriority) {
        const auto first = Add(L"みなと特集", start, 30, 0, priority);
        const auto next = Add(L"みなと劇場", nextStart, nextMinutes, 0, nextPriority);
        return {first, next, Slot(first, next)};
    }
    void Kill(platform::DWORD pid) {
        platform::TerminateProcess(pid, 1);
        ASSERT_EQ(platform::WaitForProcess(pid, timer_core_test::kProcessEndMs),
                  platform::WAIT_OBJECT_0);
    }
    // When the fake viewer of that process was told to stop recording (0xfb9); 0 if never.
    std::uint64_t StoppedAt(platform::DWORD pid) const {
        for (const auto& [time, message] : ViewerMessages(pid)) {
            if (message == "0xfb9") return time;
        }
        return 0;
    }
};

TEST_F(RecordingPhaseTest, AViewerLostThreeMinutesBeforeTheEndEndsTheSlot) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const auto news = Add(L"みなと夜のニュース", start, 30, 0);
    const auto slot = Slot(news);
    RecordThread thread(slot);
    Record(thread, slot, start);
    EXPECT_EQ(thread.Period(), 10000u);
    // The viewer records 31 minutes: the slot's recording ends at 20:31.
    Kill(ViewerOf(slot));
    EXPECT_FALSE(CycleAt(thread, start, 28 * 60));
    const ReserveEntry lost = Read(news);
    EXPECT_EQ(lost.resultText, L"録画中に終了された可能性があります ");
    EXPECT_EQ(lost.assigned, 0);
    EXPECT_EQ(lost.durationMinutes, 30u);
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_ENDED));
    EXPECT_EQ(main_.Entries().size(), 1u);
}

// Within 120 s of the end the slot is not ended early, but the recording, which stopped with
// its viewer, is no recording of the whole programme.
TEST_F(RecordingPhaseTest, AViewerLost90SecondsBeforeTheEndEndsAtTheEndWithTheNoteOfACutRecording) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const auto news = Add(L"みなと夜のニュース", start, 30, 0);
    const auto slot = Slot(news);
    RecordThread thread(slot);
    Record(thread, slot, start);
    ASSERT_TRUE(RecordThrough(thread, slot, start, 6, 28.5 * 60));
    EXPECT_EQ(thread.Period(), 10000u);
    Kill(ViewerOf(slot));
    // Every second from the last minute of the programme (the moment its file must still grow)
    // to the slot's end.
    ASSERT_TRUE(CycleAt(thread, start, 29.5 * 60));
    EXPECT_EQ(thread.Period(), 1000u);
    ASSERT_TRUE(CycleAt(thread, start, 30 * 60 + 5));
    EXPECT_EQ(thread.Period(), 1000u);
    EXPECT_EQ(main_.Entries().size(), 0u);
    // The end is 20:31 (the margins' minute) and EndSec 1 more.
    ASSERT_TRUE(CycleAt(thread, start, 31 * 60 + 0.5));
    EXPECT_FALSE(CycleAt(thread, start, 31 * 60 + 1.5));
    const ReserveEntry ended = Read(news);
    EXPECT_EQ(ended.resultText, L"録画中に終了された可能性があります ");
    EXPECT_EQ(DebugCount("record thread: the recording stopped growing before its end ("), 1);
    EXPECT_EQ(ended.assigned, 0);
    EXPECT_EQ(ended.durationMinutes, 31u);
    EXPECT_EQ(ended.durationSeconds, 0u);
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_ENDED));
    EXPECT_EQ(main_.Entries().size(), 1u);
}

TEST_F(RecordingPhaseTest, EqualPrioritiesHandOver20SecondsEarlyAndStartSecMoreWithRecPriority) {
    for (const int recPriority : {0, 1}) {
        SCOPED_TRACE(recPriority);
        Set(L"RecPriority", std::to_wstring(recPriority));
        const platform::SYSTEMTIME start = Today(recPriority == 0 ? 20 : 22, 0);
        const platform::SYSTEMTIME next =
            timer_core::LocalSystemTime(Clock(start) + 30 * 600000000ull);
        const auto first = Add(L"みなと歌謡祭", start, 30, 0);
        const auto second = Add(L"みなと劇場", next, 30, 0);
        const auto slot = Slot(first, second);
        RecordThread thread(slot);
        Record(thread, slot, start);
        const platform::DWORD viewer = ViewerOf(slot);
        const double early = recPriority == 0 ? 20 : 15 + 20;
        ASSERT_TRUE(RecordThrough(thread, slot, start, 6, 30 * 60 - early - 1));
        ASSERT_TRUE(RecordingCycleAt(thread, slot, next, -early - 0.5));
        EXPECT_EQ(StoppedAt(viewer), 0u);
        ASSERT_TRUE(RecordingCycleAt(thread, slot, next, -early + 0.5));
        EXPECT_NEAR(SecondsBetween(Clock(next), StoppedAt(viewer)), -early, 1.5);
        ASSERT_TRUE(main_.WaitFor(WM_RECORDING_CHAINED, recPriority + 1));
        EXPECT_TRUE(thread.Continuing());
        EXPECT_EQ(thread.Period(), 1000u);
        EXPECT_EQ(Read(first).resultText, L"録画終了 ");
        EXPECT_EQ(Read(first).durationMinutes, 30u);  // cut at the chained start: no margins
        {
            const std::lock_guard lock(manager_.DataLock());
            EXPECT_EQ(slot->currentReserve, second);
            EXPECT_EQ(slot->chainedFlag, 0);
        }
        // The chained programme records on the same device from its prepared start.
        const std::size_t started = Runs().size();
        ASSERT_TRUE(CycleAt(thread, next, -19.5));
        ASSERT_EQ(Runs().size(), started + 1);
        EXPECT_TRUE(Runs().back().Has("-o", "0"));
        EXPECT_TRUE(Runs().back().HasFlag("-x"));
        platform::SetEvent(slot->stopEvent);
    }
}

// A chained programme of higher priority that begins before the running one ends cuts it: the
// recording ends StartSec + 20 s before the chained start, with the note of a cut, and the
// reservation keeps its own length.
TEST_F(RecordingPhaseTest, ARecordingCutForAChainedProgrammeThatWinsReadsAsACut) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const platform::SYSTEMTIME urgentStart = Today(20, 20);
    const Chain chain = FixedChain(start, 2, urgentStart, 10, 4);
    RecordThread thread(chain.slot);
    Record(thread, chain.slot, start);
    ASSERT_TRUE(RecordThrough(thread, chain.slot, start, 6, 20 * 60 - 36));
    ASSERT_TRUE(RecordingCycleAt(thread, chain.slot, urgentStart, -35.5));
    ASSERT_TRUE(RecordingCycleAt(thread, chain.slot, urgentStart, -34.5));
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_CHAINED));
    EXPECT_EQ(Read(chain.first).resultText, L"録画中に終了された可能性があります ");
    EXPECT_EQ(Read(chain.first).durationMinutes, 30u);
    EXPECT_EQ(Read(chain.first).durationSeconds, 0u);
    EXPECT_EQ(DebugCount("record thread: the recording was ended for a chained reservation"), 1);
}

TEST_F(RecordingPhaseTest, AnExtensionInFollowModeIsSentOnceAndAShorteningKeepsTheLength) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const auto before = Add(L"みなと天気", Today(19, 30), 30, 1);
    const auto news = Add(L"みなと夜のニュース", start, 30, 1);
    const auto after = Add(L"みなと深夜便", Today(20, 30), 30, 1);
    const auto slot = Slot(news);
    RecordThread thread(slot);
    const auto plugin = RecordFollowing(thread, slot, before);
    const platform::DWORD viewer = ViewerOf(slot);

    // Shortened by the broadcaster: the reserved length stays.
    ReserveEntry present = Read(news);
    present.durationMinutes = 20;
    plugin->PublishEvent(EventInfo(present, Read(after)));
    ASSERT_TRUE(RecordThrough(thread, slot, start, 6, 60));
    EXPECT_EQ(Read(news).durationMinutes, 30u);
    EXPECT_EQ(thread.PlannedSeconds(), 30 * 60);

    // Extended by 10 minutes: one 0x43F with the request's minutes and margin, one 0x472.
    present.durationMinutes = 40;
    plugin->PublishEvent(EventInfo(present, Read(after)));
    ASSERT_TRUE(RecordThrough(thread, slot, start, 61, 130));
    ASSERT_TRUE(plugin->Messages().WaitFor(shared::WM_PLUGIN_REC_LENGTH));
    ASSERT_TRUE(main_.WaitFor(WM_RESERVATION_UPDATED));
    ASSERT_TRUE(RecordThrough(thread, slot, start, 131, 140));
    EXPECT_EQ(plugin->Messages().Count(shared::WM_PLUGIN_REC_LENGTH), 1);
    EXPECT_EQ(plugin->Messages().Of(shared::WM_PLUGIN_REC_LENGTH)[0].wParam, 40u);
    // The recording began 20.5 s before the start: the margin holds those 21 s, EndSec and the
    // 5 s the plug-in takes off, so that the viewer records until EndSec after 20:40.
    EXPECT_EQ(plugin->Messages().Of(shared::WM_PLUGIN_REC_LENGTH)[0].lParam, 27);
    EXPECT_EQ(main_.Count(WM_RESERVATION_UPDATED), 1);
    EXPECT_EQ(Read(news).durationMinutes, 40u);
    shared::RecordRequest request;
    ASSERT_EQ(shared::ReadRecSharedMemory(viewer, &request), 1);
    EXPECT_EQ(request.minutes, 40u);
    EXPECT_EQ(request.marginSeconds, 27);

    // The slot ends ten minutes later than planned.
    ASSERT_TRUE(RecordThrough(thread, slot, start, 141, 40 * 60));
    ASSERT_TRUE(RecordingCycleAt(thread, slot, start, 40 * 60 + 0.5));
    EXPECT_FALSE(CycleAt(thread, start, 40 * 60 + 1.5));
    EXPECT_EQ(Read(news).resultText, L"録画終了 ");
    EXPECT_EQ(Read(news).durationMinutes, 40u);
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_ENDED));
    EXPECT_EQ(plugin->Messages().Count(shared::WM_PLUGIN_REC_STOP), 0);
    EXPECT_NE(StoppedAt(viewer), 0u);  // the viewer was closed
}

// A record whose present or following duration is one no programme has (undefined in the tables,
// 15555 minutes and 255 seconds as a plug-in that passed it on raw tells it) is never taken as a
// length: the length stays and nothing is sent, while a real extension beside it is followed.
TEST_F(RecordingPhaseTest, ALengthNoProgrammeCanHaveIsNeverTakenAsALength) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const auto before = Add(L"みなと天気", Today(19, 30), 30, 1);
    const auto live = Add(L"みなと中継", start, 30, 1);
    const auto after = Add(L"みなと深夜便", Today(20, 30), 30, 1);
    const auto slot = Slot(live);
    RecordThread thread(slot);
    const auto plugin = RecordFollowing(thread, slot, before);

    shared::PluginEventInfo undefined = EventInfo(Read(live), Read(after));
    undefined.durationMinutes = 255 * 60 + 255;
    undefined.durationSeconds = 255;
    plugin->PublishEvent(undefined);
    ASSERT_TRUE(CycleAt(thread, start, 60));
    EXPECT_EQ(Read(live).durationMinutes, 30u);
    EXPECT_EQ(thread.PlannedSeconds(), 30 * 60);
    EXPECT_EQ(plugin->Messages().Count(shared::WM_PLUGIN_REC_LENGTH), 0);

    shared::PluginEventInfo followingUndefined = EventInfo(Read(live), Read(after));
    followingUndefined.durationMinutes = 40;
    followingUndefined.nextDurationMinutes = 255 * 60 + 255;
    followingUndefined.nextDurationSeconds = 255;
    plugin->PublishEvent(followingUndefined);
    ASSERT_TRUE(CycleAt(thread, start, 70));
    ASSERT_TRUE(plugin->Messages().WaitFor(shared::WM_PLUGIN_REC_LENGTH));
    EXPECT_EQ(plugin->Messages().Of(shared::WM_PLUGIN_REC_LENGTH)[0].wParam, 40u);
    EXPECT_EQ(Read(live).durationMinutes, 40u);
}

// The reserved programme runs on with its end open (a live one whose end is not decided): the
// recording keeps some minutes ahead of the clock while it does, looks every second once the
// next programme's told start is near, and ends with the programme when the next one comes on.
TEST_F(RecordingPhaseTest, AProgrammeOnAirWithAnOpenEndIsRecordedUntilTheNextComesOn) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const auto before = Add(L"みなと天気", Today(19, 30), 30, 1);
    const auto live = Add(L"みなと中継", start, 30, 1);
    const auto after = Add(L"みなと深夜便", Today(20, 30), 30, 1);
    const auto slot = Slot(live);
    RecordThread thread(slot);
    const auto plugin = RecordFollowing(thread, slot, before);
    plugin->PublishEvent(WithOpenEnd(EventInfo(Read(live), Read(after))));
    ASSERT_TRUE(RecordUntilCycleAt(thread, slot, start, 0, 20 * 60));
    EXPECT_EQ(thread.PlannedSeconds(), 30 * 60);
    // Two minutes before the reserved end: five minutes from now, in whole minutes.
    ASSERT_TRUE(RecordUntilCycleAt(thread, slot, start, 20 * 60 + 1, 28 * 60 + 0.5));
    EXPECT_EQ(thread.PlannedSeconds(), 34 * 60);
    EXPECT_EQ(Read(live).durationMinutes, 34u);
    ASSERT_TRUE(plugin->Messages().WaitFor(shared::WM_PLUGIN_REC_LENGTH));
    EXPECT_EQ(plugin->Messages().Of(shared::WM_PLUGIN_REC_LENGTH)[0].wParam, 34u);
    EXPECT_EQ(thread.Period(), 10000u);
    // The next programme waits on it, its start not told.
    plugin->PublishEvent(WithUntoldNextStart(WithOpenEnd(EventInfo(Read(live), Read(after)))));
    ASSERT_TRUE(RecordUntilCycleAt(thread, slot, start, 28 * 60 + 1.5, 32 * 60 + 30));
    EXPECT_EQ(thread.PlannedSeconds(), 38 * 60);
    // Its start is told, 20:34:20: from a minute before it, every second.
    ReserveEntry next = Read(after);
    next.start = timer_core::LocalSystemTime(Clock(start) + (34 * 60 + 20) * 10'000'000ull);
    plugin->PublishEvent(WithOpenEnd(EventInfo(Read(live), next)));
    ASSERT_TRUE(RecordUntilCycleAt(thread, slot, start, 32 * 60 + 31, 33 * 60 + 30));
    EXPECT_EQ(thread.Period(), 1000u);
    // It comes on: the recording ends with the live programme, 34 min 20 s long.
    plugin->PublishEvent(EventInfo(next, Read(before)));
    ASSERT_TRUE(RecordUntilCycleAt(thread, slot, start, 33 * 60 + 31, 34 * 60 + 21));
    EXPECT_EQ(thread.PlannedSeconds(), 34 * 60 + 20);
    ASSERT_TRUE(plugin->Messages().WaitFor(shared::WM_PLUGIN_REC_LENGTH, 3));
    EXPECT_FALSE(CycleAt(thread, start, 34 * 60 + 22));
    const ReserveEntry ended = Read(live);
    EXPECT_EQ(ended.resultText, L"録画終了 ");
    EXPECT_EQ(ended.durationMinutes, 34u);
    EXPECT_EQ(ended.durationSeconds, 20u);
}

// The reserved programme gives way to a special under a new event id after its recording was
// asked for, before it came on: the recording of the special stops and the reservation is
// postponed behind it, as in the final minute, never noted as recorded. A programme that was on
// air and ended early is recorded to its reserved end as ever.
TEST_F(RecordingPhaseTest, AProgrammeReplacedBeforeItCameOnIsPostponedNotRecorded) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const auto before = Add(L"みなと天気", Today(19, 30), 30, 1);
    const auto news = Add(L"みなと夜のニュース", start, 30, 1);
    const auto special = Add(L"みなと臨時ニュース", start, 40, 1);
    const auto after = Add(L"みなと深夜便", Today(20, 40), 30, 1);
    const auto slot = Slot(news);
    RecordThread thread(slot);
    const auto plugin = RecordFollowing(thread, slot, before);
    plugin->PublishEvent(EventInfo(Read(special), Read(after)));
    EXPECT_FALSE(RecordingCycleAt(thread, slot, start, 15));
    const ReserveEntry now = Read(news);
    EXPECT_EQ(now.resultText, L"開始時間が変わりました(予約時 2026/12/04 20:00) ");
    EXPECT_EQ(Clock(now.start), Clock(Today(21, 10)));  // the end of what follows the special
    EXPECT_EQ(now.assigned, 0);
    EXPECT_EQ(plugin->Messages().Count(shared::WM_PLUGIN_REC_STOP), 1);
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_ENDED));

    const auto film = Add(L"みなと映画", Today(22, 0), 30, 1);
    const auto late = Add(L"みなと深夜映画", Today(22, 30), 40, 1);
    const auto filmSlot = Slot(film);
    RecordThread filmThread(filmSlot);
    const auto filmPlugin = RecordFollowing(filmThread, filmSlot, news);
    filmPlugin->PublishEvent(EventInfo(Read(film), Read(late)));
    ASSERT_TRUE(RecordingCycleAt(filmThread, filmSlot, Today(22, 0), 60));
    ReserveEntry early = Read(late);
    early.start = Today(22, 20);
    filmPlugin->PublishEvent(EventInfo(early, Read(news)));
    ASSERT_TRUE(RecordingCycleAt(filmThread, filmSlot, Today(22, 0), 21 * 60));
    EXPECT_EQ(Read(film).resultText, L"");
    EXPECT_EQ(filmPlugin->Messages().Count(shared::WM_PLUGIN_REC_STOP), 0);
}

// A programme whose end stays open (a broadcast that stops telling it) is recorded six hours
// past its reserved end at most.
TEST_F(RecordingPhaseTest, AnOpenEndIsFollowedSixHoursAtMost) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const auto before = Add(L"みなと天気", Today(19, 30), 30, 1);
    const auto live = Add(L"みなと中継", start, 30, 1);
    const auto slot = Slot(live);
    RecordThread thread(slot);
    const auto plugin = RecordFollowing(thread, slot, before);
    plugin->PublishEvent(WithOpenEnd(EventInfo(Read(live), Read(before))));
    // Cycles three minutes apart (ten seconds in truth) from the reserved end on.
    ASSERT_TRUE(RecordUntilCycleAt(thread, slot, start, 0, 25 * 60));
    for (int minute = 28; minute < 6 * 60 + 30; minute += 3)
        ASSERT_TRUE(RecordUntilCycleAt(thread, slot, start, minute * 60 - 179, minute * 60));
    EXPECT_EQ(thread.PlannedSeconds(), 6 * 3600 + 30 * 60);
    ASSERT_TRUE(RecordUntilCycleAt(thread, slot, start, 6 * 3600 + 28 * 60 + 1,
                                   6 * 3600 + 30 * 60 + 0.5));
    EXPECT_EQ(thread.PlannedSeconds(), 6 * 3600 + 30 * 60);
    EXPECT_FALSE(CycleAt(thread, start, 6 * 3600 + 30 * 60 + 1.5));
    EXPECT_EQ(Read(live).resultText, L"録画終了 ");
    EXPECT_EQ(Read(live).durationMinutes, 6u * 60 + 30);
}

// "録画終了" only for a file that grew during the recording: a viewer that never recorded (hung,
// stopped, its plug-in never asked) leaves the note of a recording cut short, with the same end
// message, whether its file is missing or an earlier recording's of that name.
TEST_F(RecordingPhaseTest, ARecordingThatHoldsNothingEndsWithTheNoteOfACutRecording) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const auto news = Add(L"みなと夜のニュース", start, 2, 0);
    const auto slot = Slot(news);
    RecordThread thread(slot);
    Record(thread, slot, start, false);
    ASSERT_TRUE(CycleAt(thread, start, 3 * 60 + 0.5));
    EXPECT_FALSE(CycleAt(thread, start, 3 * 60 + 1.5));
    EXPECT_EQ(Read(news).resultText, L"録画中に終了された可能性があります ");
    EXPECT_EQ(Read(news).assigned, 0);
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_ENDED));
    EXPECT_EQ(main_.Entries().size(), 1u);
    EXPECT_EQ(DebugCount("record thread: the recording holds nothing (" + recordings_.string() +
                         "/2026120420000-みなと夜のニュース.ts), ID " +
                         std::to_string(Read(news).id) + " みなと夜のニュース 2026/12/04 20:00"),
              1);

    // Follow mode, the file of an earlier recording of that name left as it was.
    const platform::SYSTEMTIME later = Today(21, 0);
    const auto before = Add(L"みなと天気", Today(20, 30), 30, 1);
    const auto film = Add(L"みなと映画", later, 2, 1);
    const auto second = Slot(film);
    std::ofstream(RecordingOf(second), std::ios::binary) << std::string(188 * 4, 'E');
    RecordThread following(second);
    const auto plugin = RecordFollowing(following, second, before, false);
    ASSERT_TRUE(CycleAt(following, later, 2 * 60 + 0.5));
    EXPECT_FALSE(CycleAt(following, later, 2 * 60 + 1.5));
    EXPECT_EQ(Read(film).resultText, L"録画中に終了された可能性があります ");
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_ENDED, 2));
    EXPECT_EQ(DebugCount("record thread: the recording holds nothing ("), 2);
}

// "録画終了" only for a file that still grew a few seconds before the programme's end, in fixed
// mode (whose slot ends with the margins' minute) and in follow mode: a viewer that stopped
// writing 75 s or 8 s before the end and ran on (a full disk) leaves the note of a recording cut
// short, with the same end message; one that wrote until 3 s before the end recorded it.
TEST_F(RecordingPhaseTest, OnlyAFileThatGrewUntilAFewSecondsBeforeTheEndIsRecorded) {
    int hour = 10;
    for (const int follow : {0, 1}) {
        for (const double lastGrowth : {-75.0, -8.0, -3.0}) {
            SCOPED_TRACE(testing::Message() << "follow " << follow << ", " << lastGrowth << " s");
            const platform::SYSTEMTIME start = Today(hour, 0);
            const auto before = Add(L"みなと天気", Today(hour - 1, 30), 30, 1);
            const auto film = Add(L"みなと映画", start, 2, follow);
            ++hour;
            const auto slot = Slot(film);
            RecordThread thread(slot);
            std::unique_ptr<FakePlugin> plugin;
            if (follow == 1) {
                plugin = RecordFollowing(thread, slot, before);
            } else {
                Record(thread, slot, start);
            }
            const double end = 2 * 60;
            ASSERT_TRUE(RecordThrough(thread, slot, start, 6, end + lastGrowth));
            const double slotEnd = follow == 1 ? end : end + 60;
            ASSERT_TRUE(
                RecordThrough(thread, slot, start, end + lastGrowth + 1, slotEnd + 0.5, false));
            EXPECT_FALSE(CycleAt(thread, start, slotEnd + 1.5));
            EXPECT_EQ(Read(film).resultText,
                      lastGrowth < -5 ? L"録画中に終了された可能性があります " : L"録画終了 ");
            EXPECT_EQ(Read(film).assigned, 0);
        }
    }
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_ENDED, 6));
    EXPECT_EQ(DebugCount("record thread: the recording stopped growing before its end ("), 4);
}

// "録画終了" only for a file that grew throughout the programme, but for the few seconds a viewer
// leaves between its writes: a viewer that stalled 6 s mid-way, one that began writing 26 s after
// the start, and a minute in which the thread itself did not look (the whole machine stood
// still) leave the note of a cut; two seconds without a write do not.
TEST_F(RecordingPhaseTest, OnlyAFileThatGrewThroughoutTheProgrammeIsRecorded) {
    const struct {
        const char* what;
        double quietFrom;  // the first second without growth
        double quietTo;    // the first second with growth again
        bool looks;        // whether the thread looked meanwhile
        const wchar_t* result;
    } cases[] = {
        {"a stall", 60, 66, true, L"録画中に終了された可能性があります "},
        {"a late writer", -19.5, 26, true, L"録画中に終了された可能性があります "},
        {"no looks", 60, 120, false, L"録画中に終了された可能性があります "},
        {"two seconds between writes", 60, 62, true, L"録画終了 "},
    };
    int hour = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::SYSTEMTIME start = Today(hour++, 0);
        const auto film = Add(L"みなと映画", start, 3, 0);
        const auto slot = Slot(film);
        RecordThread thread(slot);
        ASSERT_TRUE(thread.Begin());
        ASSERT_TRUE(CycleAt(thread, start, -100));
        ASSERT_TRUE(CycleAt(thread, start, -20.5));
        ASSERT_TRUE(RecordThrough(thread, slot, start, -19.5, c.quietFrom - 1));
        if (c.looks) {
            ASSERT_TRUE(RecordThrough(thread, slot, start, c.quietFrom, c.quietTo - 1, false));
        }
        // The slot ends with the margins' minute.
        ASSERT_TRUE(RecordThrough(thread, slot, start, c.quietTo, 4 * 60 + 0.5));
        EXPECT_FALSE(CycleAt(thread, start, 4 * 60 + 1.5));
        EXPECT_EQ(Read(film).resultText, c.result);
    }
    EXPECT_EQ(DebugCount("record thread: the recording did not grow for "), 3);
}

// The viewer's plug-in window stops answering while it records: on a loaded desktop a window may
// stall while the stream still flows, and the viewer is left alone as long as its file grows.
// Once its file has stopped growing too, and its window has not answered for 30 s, it is ended,
// and with more than 120 s left the slot ends at once with its note.
TEST_F(RecordingPhaseTest, AViewerThatStopsAnsweringWhileItRecordsIsEndedOnceItsFileStopsToo) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const auto before = Add(L"みなと天気", Today(19, 30), 30, 1);
    const auto news = Add(L"みなと夜のニュース", start, 30, 1);
    const auto slot = Slot(news);
    RecordThread thread(slot);
    const auto plugin = RecordFollowing(thread, slot, before);
    const platform::DWORD viewer = ViewerOf(slot);
    plugin->StopAnswering();
    // Each cycle leaves a message for the window; the second one waits behind the first.
    ASSERT_TRUE(RecordThrough(thread, slot, start, 6, 16));
    ASSERT_TRUE(WaitUntil([&] { return shared::IsPluginWindowHung(viewer) == 1; }));
    ASSERT_TRUE(RecordThrough(thread, slot, start, 17, 120));
    EXPECT_TRUE(IsViewer(viewer));
    // The file stops: 30 s later the viewer is ended.
    ASSERT_TRUE(RecordThrough(thread, slot, start, 121, 150, false));
    EXPECT_TRUE(IsViewer(viewer));
    EXPECT_FALSE(RecordThrough(thread, slot, start, 151, 161, false));
    EXPECT_EQ(platform::WaitForProcess(viewer, timer_core_test::kProcessEndMs),
              platform::WAIT_OBJECT_0);
    EXPECT_EQ(Read(news).resultText, L"録画中に終了された可能性があります ");
    EXPECT_EQ(Read(news).assigned, 0);
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_ENDED));
    EXPECT_EQ(DebugCount("the plug-in window of viewer " + std::to_string(viewer) +
                         " does not answer; the viewer is ended"),
              1);
}

// A chained programme whose start passed while the slot's first recording ran to its end (it won
// on priority) is recorded from the hand-over on, but it is not the whole programme.
TEST_F(RecordingPhaseTest, AChainedProgrammeThatBeginsAfterItsStartIsNotRecordedWhole) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const platform::SYSTEMTIME squeezedStart = Today(20, 10);
    const auto [first, squeezed, slot] = FixedChain(start, 4, squeezedStart, 30, 3);
    RecordThread thread(slot);
    Record(thread, slot, start);
    ASSERT_TRUE(RecordThrough(thread, slot, start, 6, 30 * 60 - 1));
    ASSERT_TRUE(RecordingCycleAt(thread, slot, start, 30 * 60 + 0.5));
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_CHAINED));
    EXPECT_EQ(Read(first).resultText, L"録画終了 ");
    // The chained programme's viewer at once, 20 minutes after its start.
    ASSERT_TRUE(CycleAt(thread, start, 30 * 60 + 1.5));
    EXPECT_EQ(thread.Phase(), 1);
    ASSERT_TRUE(RecordingCycleAt(thread, slot, squeezedStart, 20 * 60 + 10));
    ASSERT_TRUE(RecordingCycleAt(thread, slot, squeezedStart, 30 * 60 + 0.5));
    EXPECT_FALSE(CycleAt(thread, squeezedStart, 30 * 60 + 1.5));
    EXPECT_EQ(Read(squeezed).resultText, L"録画中に終了された可能性があります ");
    EXPECT_EQ(DebugCount("record thread: the recording was asked for 1202 s after the "
                         "programme's start"),
              1);
}

// The programme before runs over while the reserved one records (the reserved programme, still
// the following one, now starts two minutes later): the recording goes on to its new end, as an
// extension on air is followed, and nothing more changes when it comes on air as told.
TEST_F(RecordingPhaseTest, AProgrammeDelayedWhileItRecordsIsFollowedToItsNewEnd) {
    const platform::SYSTEMTIME start = Today(19, 55);
    const auto sports = Add(L"みなとスポーツ", Today(18, 0), 115, 1);
    const auto news = Add(L"みなとニュース", start, 5, 1);
    const auto weather = Add(L"みなと天気", Today(20, 0), 30, 1);
    const auto slot = Slot(news);
    RecordThread thread(slot);
    const auto plugin = RecordFollowing(thread, slot, sports);

    ReserveEntry overrun = Read(sports);
    overrun.durationMinutes = 117;
    ReserveEntry delayed = Read(news);
    delayed.start = Today(19, 57);
    plugin->PublishEvent(EventInfo(overrun, delayed));
    ASSERT_TRUE(RecordThrough(thread, slot, start, 6, 35));
    ASSERT_TRUE(plugin->Messages().WaitFor(shared::WM_PLUGIN_REC_LENGTH));
    ASSERT_TRUE(main_.WaitFor(WM_RESERVATION_UPDATED));
    // Seven minutes from the reservation's start; the margin as for an extension.
    EXPECT_EQ(plugin->Messages().Of(shared::WM_PLUGIN_REC_LENGTH)[0].wParam, 7u);
    EXPECT_EQ(plugin->Messages().Of(shared::WM_PLUGIN_REC_LENGTH)[0].lParam, 27);
    EXPECT_EQ(Read(news).durationMinutes, 7u);
    EXPECT_EQ(Clock(Read(news).start), Clock(start));
    EXPECT_EQ(thread.PlannedSeconds(), 7 * 60);

    // Past the old end it goes on; on air from 19:57, the programme changes nothing more.
    ASSERT_TRUE(RecordThrough(thread, slot, start, 36, 5 * 60 + 2));
    ReserveEntry later = Read(weather);
    later.start = Today(20, 2);
    plugin->PublishEvent(EventInfo(delayed, later));
    ASSERT_TRUE(RecordThrough(thread, slot, start, 5 * 60 + 3, 7 * 60));
    ASSERT_TRUE(RecordingCycleAt(thread, slot, start, 7 * 60 + 0.5));
    EXPECT_FALSE(CycleAt(thread, start, 7 * 60 + 1.5));
    EXPECT_EQ(plugin->Messages().Count(shared::WM_PLUGIN_REC_LENGTH), 1);
    EXPECT_EQ(main_.Count(WM_RESERVATION_UPDATED), 1);
    EXPECT_EQ(Read(news).resultText, L"録画終了 ");
    EXPECT_EQ(Read(news).durationMinutes, 7u);
}

// A slot that the main window lets go of while it records (its reservation deleted) closes its
// viewer: told to stop recording and to close, the viewer ends. A slot stopped as the program
// closes leaves its viewer recording.
TEST_F(RecordingPhaseTest, ASlotLetGoOfWhileItRecordsClosesItsViewerUnlessTheProgramCloses) {
    int hour = 20;
    for (const bool programCloses : {false, true}) {
        SCOPED_TRACE(programCloses);
        const platform::SYSTEMTIME start = Today(hour++, 0);
        const auto news = Add(L"みなと夜のニュース", start, 30, 0);
        const auto slot = Slot(news);
        RecordThread thread(slot);
        Record(thread, slot, start);
        const platform::DWORD viewer = ViewerOf(slot);
        {
            const std::lock_guard lock(manager_.DataLock());
            slot->leaveViewerRunning = programCloses;
            platform::SetEvent(slot->stopEvent);
        }
        EXPECT_FALSE(CycleAt(thread, start, 60));
        thread.Leave();
        if (!programCloses) {
            EXPECT_EQ(platform::WaitForProcess(viewer, timer_core_test::kProcessEndMs),
                      platform::WAIT_OBJECT_0);
            EXPECT_NE(StoppedAt(viewer), 0u);
        } else {
            EXPECT_TRUE(IsViewer(viewer));
            EXPECT_EQ(StoppedAt(viewer), 0u);
        }
    }
    EXPECT_EQ(main_.Entries().size(), 0u);
}

TEST_F(RecordingPhaseTest, AnExtensionNeverRunsIntoAChainedProgrammeThatWins) {
    const platform::SYSTEMTIME start = Today(20, 0);
    const platform::SYSTEMTIME chainedStart = Today(20, 25);
    const auto before = Add(L"みなと天気", Today(19, 30), 30, 1);
    const auto news = Add(L"みなと夜のニュース", start, 30, 1, 2);
    const auto special = Add(L"みなと特番", chainedStart, 30, 1, 4);
    const auto slot = Slot(news, special);
    RecordThread thread(slot);
    const auto plugin = RecordFollowing(thread, slot, before);
    EXPECT_EQ(thread.PlannedSeconds(), 25 * 60);
    const platform::DWORD viewer = ViewerOf(slot);

    ReserveEntry present = Read(news);
    present.durationMinutes = 40;
    plugin->PublishEvent(EventInfo(present, Read(special)));
    ASSERT_TRUE(CycleAt(thread, start, 60));
    ASSERT_TRUE(CycleAt(thread, start, 70));
    EXPECT_EQ(plugin->Messages().Count(shared::WM_PLUGIN_REC_LENGTH), 0);
    EXPECT_EQ(thread.PlannedSeconds(), 25 * 60);
    // The reservation takes the programme's new length all the same.
    ASSERT_TRUE(main_.WaitFor(WM_RESERVATION_UPDATED));
    EXPECT_EQ(Read(news).durationMinutes, 40u);

    // The lower-priority recording stops StartSec + 20 s before the chained start.
    ASSERT_TRUE(CycleAt(thread, chainedStart, -35.5));
    EXPECT_EQ(StoppedAt(viewer), 0u);
    ASSERT_TRUE(CycleAt(thread, chainedStart, -34.5));
    ASSERT_TRUE(main_.WaitFor(WM_RECORDING_CHAINED));
    EXPECT_NEAR(SecondsBetween(Clock(chainedStart), StoppedAt(viewer)), -35, 1.5);
    // Cut for the chained programme: the programme's length as told, and the note of a cut.
    EXPECT_EQ(Read(news).durationMinutes, 40u);
    EXPECT_EQ(Read(news).resultText, L"録画中に終了された可能性があります ");
}

}  // namespace
}  // namespace record_thread_test
