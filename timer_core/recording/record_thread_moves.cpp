// Follow mode in the final minute, when the broadcaster's programme information disagrees with
// the reservation: the programme starts elsewhere (start move), is not in sight yet
// (postponement), or is already on air.
#include <algorithm>

#include "shared/plugin_posts.h"
#include "timer_core/recording/friio_view_processes.h"
#include "timer_core/recording/main_window_messages.h"
#include "timer_core/recording/programme_lengths.h"
#include "timer_core/recording/record_request.h"
#include "timer_core/recording/record_thread.h"
#include "timer_core/recording/reservation_notes.h"
#include "timer_core/scheduling/reserve_time.h"

namespace timer_core {
namespace {

constexpr TimeSpan kMinute = 60 * kSpanSecond;
// A moved start further ahead than this is planned again by the regular scheduler tick.
constexpr TimeSpan kRescheduleSoon = 8 * kMinute;
constexpr platform::DWORD kBetweenPostsMs = 100;
constexpr platform::DWORD kBeforeGivingBackMs = 1000;
constexpr platform::DWORD kOnAirPeriodMs = 7000;

TimeSpan SpanOf(const platform::SYSTEMTIME& time) {
    return static_cast<TimeSpan>(LocalFileTime(time));
}

platform::SYSTEMTIME TimeOf(TimeSpan span) {
    return LocalSystemTime(static_cast<std::uint64_t>(span));
}

TimeSpan MinutesSpan(std::int64_t minutes) {
    return minutes * kMinute;
}

bool SameFollowedChannel(const ReserveEntry& chained, const ReserveEntry& current) {
    return chained.channelValue == current.channelValue && chained.follow != 0;
}

}  // namespace

RecordThread::EventStep RecordThread::MoveStart(const SlotView& view, const CycleClock& clock,
                                                const shared::PluginEventInfo& event,
                                                bool postpone) {
    // The caller has seen that the record tells what is needed here: the following end, or start.
    const TimeSpan newStart = postpone ? FollowingEnd(event).value() : SpanOf(event.nextStart);
    // A new start whose final minute has come (or that has passed) is this thread's to follow:
    // given back, it would be planned again only from the minute after the present one. Once the
    // recording runs, its viewer records something else: it is given back all the same.
    const TimeSpan lead = TimeSpan{view.settings.StartSeconds() + kStartLeadSeconds} * kSpanSecond;
    const bool keep = phase_ != 2 && newStart - lead - clock.now <= kMinute;
    const platform::SYSTEMTIME planned = view.reserve.start;
    bool givenUp = false;
    bool startChanged = false;
    const bool changed = Change(view, [&] {
        ReserveEntry& current = *view.current;
        if (CheckFollowLimit(current.resultText, TimeOf(newStart)) == 1) {
            givenUp = true;
            current.resultText += std::wstring(kNoteFollowLimit) + L" ";
            DropAssignments(view);
        } else {
            startChanged = SpanOf(current.start) != newStart;
            current.start = TimeOf(newStart);
            if (postpone) {
                current.postponed = 1;
            } else {
                // The whole programme: a part minute counts whole. A length the record leaves
                // unknown keeps the reserved one; the broadcast ends it once on air.
                if (const auto seconds = FollowingSeconds(event))
                    current.durationMinutes = static_cast<std::uint32_t>((*seconds + 59) / 60);
                current.postponed = 0;
            }
            if (startChanged) AppendStartChangedNote(current.resultText, planned);
            manager_->Reservations().RekeyById(current.id);
            AdjustChainedToMove(current, postpone, startChanged);
            if (keep) return;
            if (slot_->chainedReserve) slot_->chainedReserve->assigned = 0;
            current.assigned = 0;
        }
        // The slot lets go of both reservations; it only ends now.
        slot_->chainedFlag = 0;
        slot_->chainedReserve.reset();
        slot_->currentReserve.reset();
    });
    if (!changed) return EventStep::kLeave;
    if (keep && !givenUp) {
        if (startChanged) PostUnlessStopped(WM_RESERVATION_UPDATED);
        return EventStep::kMoved;
    }
    GiveBackMoved(clock, newStart, givenUp);
    return EventStep::kLeave;
}

// The viewer is closed (the new start is further ahead than a final minute, or given up), and
// the main window is told.
void RecordThread::GiveBackMoved(const CycleClock& clock, TimeSpan newStart, bool givenUp) {
    shared::PostPluginStopRec(viewer_);
    if (Pause(kBetweenPostsMs)) return;
    shared::PostPluginCloseViewer(viewer_);
    TerminateViewer(viewer_, &slot_->stopEvent);
    if (givenUp) {
        PostUnlessStopped(WM_RESERVATION_UPDATED);
        PostUnlessStopped(WM_RECORDING_ENDED);
        return;
    }
    if (Pause(kBeforeGivingBackMs)) return;
    PostUnlessStopped(newStart - clock.now > kRescheduleSoon ? WM_RECORDING_ENDED : WM_RESCHEDULE);
}

// Under the data lock: a chained reservation of the same channel in follow mode keeps behind
// the moved one. The chain is released afterwards.
void RecordThread::AdjustChainedToMove(const ReserveEntry& moved, bool postpone,
                                       bool startChanged) const {
    if (slot_->chainedFlag != 1 || !slot_->chainedReserve) return;
    ReserveEntry& chained = *slot_->chainedReserve;
    if (!SameFollowedChannel(chained, moved)) return;
    const TimeSpan movedEnd = SpanOf(moved.start) + MinutesSpan(moved.durationMinutes);
    if (postpone) {
        chained.start = TimeOf(movedEnd);
        manager_->Reservations().RekeyById(chained.id);
        if (startChanged) AppendStartChangedNote(chained.resultText, chained.start);
        return;
    }
    if (chained.serviceId != moved.serviceId || SpanOf(chained.start) >= movedEnd) return;
    const platform::SYSTEMTIME before = chained.start;
    chained.start = TimeOf(movedEnd);
    AppendStartChangedNote(chained.resultText, before);
    manager_->Reservations().RekeyById(chained.id);
}

bool RecordThread::OnAirStart(const SlotView& view, const CycleClock& clock,
                              const shared::PluginEventInfo& event) {
    period_ = kOnAirPeriodMs;
    const TimeSpan reservedStart = SpanOf(view.reserve.start);
    // Lengths count from the reservation's start, which stays: what is left of the programme
    // ends with it, to the second. With its end open the reserved length holds for now; the
    // recording runs on while the programme is on air.
    const TimeSpan presentEnd = PresentEnd(event).value_or(
        reservedStart +
        (std::int64_t{view.reserve.durationMinutes} * 60 + view.reserve.durationSeconds) *
            kSpanSecond);
    const std::int64_t own = std::max<std::int64_t>(0, CeilSeconds(presentEnd - reservedStart));
    std::int64_t planned = own;
    const bool changed = Change(view, [&] {
        ReserveEntry& current = *view.current;
        current.durationMinutes = static_cast<std::uint32_t>(own / 60);
        current.durationSeconds = static_cast<std::uint32_t>(own % 60);
        // Found on air at its reserved start (a timer started moments before it, a chained
        // programme on time), the programme has not moved.
        if (SpanOf(event.start) != reservedStart)
            AppendStartChangedNote(current.resultText, current.start);
        AdjustChainedToOnAir(current, event);
        if (slot_->chainedFlag == 1 && slot_->chainedReserve) {
            planned = std::max<std::int64_t>(
                0, LengthBeforeChained(current, *slot_->chainedReserve, own, view.settings));
        }
        Post(WM_RESERVATION_UPDATED);
    });
    if (!changed) return false;
    plannedSeconds_ = planned;
    // The viewer records from now: the minutes and the margin hold the time from now to the
    // planned end, and EndSec. A later length counts from the reservation's start, as ever.
    const std::int64_t fromNow =
        std::max<std::int64_t>(0, CeilSeconds(reservedStart + planned * kSpanSecond - clock.now));
    shared::RecordRequest request = BuildFinalMinuteRequest(view.reserve, view.settings, device_);
    request.minutes = static_cast<std::uint32_t>(fromNow / 60);
    request.marginSeconds = FollowMarginSeconds(fromNow % 60, view.settings.EndSeconds());
    if (phase_ != 1) {
        leadSeconds_ = CeilSeconds(reservedStart - clock.now);
        askedAt_ = clock.now;
        coverFrom_ = SpanOf(event.start);
        openEnd_.reset();
        onAirSeen_ = true;
        BeginWatch(shared::RecordFileName(request), true, clock);
        phase_ = 1;  // asked for: not again at r <= 1 s
    }
    rec_.WriteRec(request, viewer_);
    manager_->AutoDeleteForSpace();
    if (Pause(kBetweenPostsMs)) return false;
    shared::PostPluginStartRec(viewer_, static_cast<std::uint32_t>(view.reserve.channelValue),
                               view.reserve.serviceId);
    if (view.settings.NoInfoLog == 0) {
        if (Pause(kBetweenPostsMs)) return false;
        shared::PostPluginRequestProgramText(viewer_);
    }
    continuing_ = false;
    return true;
}

// Under the data lock: a chained reservation of the same channel in follow mode starts with
// its programme, or at the latest when the one on air ends.
void RecordThread::AdjustChainedToOnAir(const ReserveEntry& current,
                                        const shared::PluginEventInfo& event) const {
    if (slot_->chainedFlag != 1 || !slot_->chainedReserve) return;
    ReserveEntry& chained = *slot_->chainedReserve;
    if (!SameFollowedChannel(chained, current)) return;
    const std::optional<TimeSpan> presentEnd = PresentEnd(event);
    const platform::SYSTEMTIME before = chained.start;
    if (chained.eventId == event.nextEventId && TellsFollowingStart(event) &&
        SpanOf(chained.start) != SpanOf(event.nextStart)) {
        chained.start = event.nextStart;
    } else if (presentEnd && SpanOf(chained.start) < *presentEnd) {
        chained.start = TimeOf(*presentEnd);
    } else {
        return;
    }
    AppendStartChangedNote(chained.resultText, before);
    manager_->Reservations().RekeyById(chained.id);
}

}  // namespace timer_core
