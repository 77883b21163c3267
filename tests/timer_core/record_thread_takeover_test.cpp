// A timer started again while a viewer it left still records (it was closed or killed during the
// recording): the load takes the recording over instead of marking it missed, and the slot's
// thread follows it to its end.
#include <gtest/gtest.h>

#include "platform/file_handle.h"
#include "tests/timer_core/record_thread_fixture.h"
#include "timer_core/recording/record_request.h"
#include "timer_core/reservations/program_line.h"

namespace record_thread_test {
namespace {

class TakeOverTest : public RecordThreadFixture {
  protected:
    // The recording file of the reservation on that device, held open for writing as a viewer
    // holds the file it records into.
    platform::FileHandle HoldRecording(const ReserveEntry& entry, int device) const {
        const std::wstring name =
            timer_core::RequestedRecordingName(entry, manager_.Settings(), device);
        return platform::CreateFileW(
            platform::FromNativePath((recordings_ / platform::ToNativePath(name)).native()),
            platform::GENERIC_WRITE, platform::FILE_SHARE_READ, platform::CREATE_ALWAYS);
    }
};

// The timer comes back at 20:02 while a viewer records the 20:00 news on device 1: the news is not
// marked missed, and a slot takes it over with that viewer (its plug-in tells the news' service)
// and that device. A programme on air that no viewer records is marked missed as before.
TEST_F(TakeOverTest, ARecordingAViewerStillMakesIsTakenOverByTheLoad) {
    Tuners(1, 1);
    SetClock(Today(20, 2));
    const auto news = Add(L"みなと夜のニュース", Today(20, 0), 30, 1);
    Add(L"みなと特集", Today(20, 0), 30, 0, 3, scheduler_test::kSakura);
    const std::wstring file = platform::FromNativePath((folder_ / "Program.txt").native());
    ASSERT_EQ(manager_.SaveReserveFile(file), 1);
    const platform::DWORD viewer = StartViewer(1);
    FakePlugin plugin(viewer);
    plugin.PublishEvent(EventInfo(Read(news), Read(news)));
    const platform::FileHandle recording = HoldRecording(Read(news), 1);
    ASSERT_TRUE(recording.IsValid());

    TimerManager started(manager_.IniPath());
    started.SetRecordProcedure({});
    started.LoadSettings();
    ASSERT_EQ(started.LoadReserveFile(file), 1);
    const std::lock_guard lock(started.DataLock());
    const auto slots = started.SlotsOfGroup(1);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0]->currentReserve->title, L"みなと夜のニュース");
    EXPECT_EQ(slots[0]->currentReserve->resultText, L"");
    EXPECT_EQ(slots[0]->viewerProcessId, viewer);
    EXPECT_EQ(slots[0]->deviceIndex, 1);
    EXPECT_TRUE(slots[0]->recordingRuns);
    EXPECT_EQ(started.GetReserveAt(1)->title, L"みなと特集");
    EXPECT_EQ(started.GetReserveAt(1)->resultText, timer_core::kMissedStartText);
}

// The slot follows the recording it took over to its end and notes the result by the same rule as
// any: taken over two minutes after the programme's start, the beginning cannot be vouched for;
// taken over 10 s before it, with the file growing throughout, the programme is recorded. A viewer
// that records by itself (fixed time) is left recording, not closed as in a final minute.
TEST_F(TakeOverTest, ATakenOverRecordingIsFollowedToItsEndByTheSameRule) {
    int hour = 20;
    for (const double takenAt : {120.0, -10.0}) {
        SCOPED_TRACE(takenAt);
        const platform::SYSTEMTIME start = Today(hour++, 0);
        const auto news = Add(L"みなと夜のニュース", start, 3, 0);
        const auto slot = Slot(news);
        const platform::DWORD viewer = StartViewer(0);
        {
            const std::lock_guard lock(manager_.DataLock());
            slot->viewerProcessId = viewer;
            slot->deviceIndex = 0;
            slot->recordingRuns = true;
        }
        RecordThread thread(slot);
        SetClockAround(start, takenAt);
        ASSERT_TRUE(thread.Begin());
        EXPECT_EQ(thread.Phase(), 1);
        ASSERT_TRUE(RecordThrough(thread, slot, start, takenAt, 3 * 60 + 0.5));
        EXPECT_TRUE(IsViewer(viewer));
        EXPECT_FALSE(CycleAt(thread, start, 3 * 60 + 1.5));
        EXPECT_EQ(Read(news).resultText,
                  takenAt > 0 ? L"録画中に終了された可能性があります " : L"録画終了 ");
        EXPECT_EQ(Read(news).durationMinutes, 3u);
    }
    EXPECT_EQ(DebugCount("record thread: the recording was taken over 12"), 1);
}

}  // namespace
}  // namespace record_thread_test
