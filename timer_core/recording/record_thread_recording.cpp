// The record thread's recording phase, once the prepared start has passed: it watches the
// viewer, follows a change of the programme's length in follow mode, ends the recording (earlier
// when a chained reservation on the same device takes over) and hands the slot over.
#include <algorithm>
#include <cwchar>
#include <optional>

#include "platform/clock.h"
#include "platform/process_snapshot.h"
#include "platform/window_messages.h"
#include "shared/plugin_posts.h"
#include "shared/shared_memory_readers.h"
#include "timer_core/recording/friio_view_processes.h"
#include "timer_core/recording/main_window_messages.h"
#include "timer_core/recording/programme_lengths.h"
#include "timer_core/recording/record_failure_log.h"
#include "timer_core/recording/record_request.h"
#include "timer_core/recording/record_thread.h"
#include "timer_core/recording/reservation_notes.h"
#include "timer_core/scheduling/reserve_time.h"

namespace timer_core {
namespace {

constexpr platform::DWORD kRecordingPeriodMs = 10000;
constexpr platform::DWORD kLastMinutePeriodMs = 1000;
constexpr platform::DWORD kHandOverPeriodMs = 1000;
constexpr TimeSpan kLastMinute = 60 * kSpanSecond;
// A viewer gone earlier than this before the end means the recording was cut short.
constexpr TimeSpan kLostBeforeEnd = 120 * kSpanSecond;
// The hand-over to a chained reservation leaves this much to the viewer's change.
constexpr int kHandOverSeconds = 20;
// A viewer writes the stream in pieces: a stretch this long without growth is its normal way of
// writing, and a recording asked for this much after its start still holds all of it. The viewer
// takes the stream in real time, so a simulated clock running fast makes the machine's delays (of
// the viewer's writes and of this thread's looks, a quarter of a second on a loaded machine) many
// seconds of the clock: the allowance never falls below a second of real time.
constexpr std::int64_t kWriteAllowanceSeconds = 4;
constexpr double kWriteAllowanceRealSeconds = 1.0;
// While it records, a viewer whose window does not answer is ended only after this long (the
// window counts as not answering after 5 s) and when its file has not grown meanwhile: on a
// loaded desktop a window may stall a while the stream still flows.
constexpr TimeSpan kStuckWhileRecording = 30 * kSpanSecond;
constexpr TimeSpan kHungAfter = 5 * kSpanSecond;
// A programme on air with its end open is recorded this far ahead of the clock, in steps, and at
// most this long past the length reserved before: a broadcast whose end is never told (one that
// stops sending its programme information) does not fill the disk for days.
constexpr TimeSpan kOpenEndLead = 120 * kSpanSecond;
constexpr TimeSpan kOpenEndStep = 300 * kSpanSecond;
constexpr TimeSpan kMostOpenEnd = 6 * 3600 * kSpanSecond;

TimeSpan SpanOf(const platform::SYSTEMTIME& time) {
    return static_cast<TimeSpan>(LocalFileTime(time));
}

TimeSpan WriteAllowance() {
    const double real = kWriteAllowanceRealSeconds * platform::Clock::Instance().Rate();
    return std::max(kWriteAllowanceSeconds * kSpanSecond,
                    static_cast<TimeSpan>(real * static_cast<double>(kSpanSecond)));
}

std::wstring ClockText(TimeSpan time) {
    const platform::SYSTEMTIME t = LocalSystemTime(static_cast<std::uint64_t>(time));
    wchar_t text[16];
    std::swprintf(text, 16, L"%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    return text;
}

std::int64_t OwnSeconds(const ReserveEntry& reserve) {
    return std::int64_t{reserve.durationMinutes} * 60 + reserve.durationSeconds;
}

// The reserved programme's end as the plug-in tells it: on air, or following the one on air (a
// programme delayed by an overrun of the one before it), or, after it ran with its end open, the
// start of the programme that came on after it. Event ids are a service's own: a record of
// another service tells nothing of this one.
std::optional<TimeSpan> ReservedEnd(const ReserveEntry& reserve,
                                    const shared::PluginEventInfo& event, bool endWasOpen) {
    if (event.serviceId != reserve.serviceId) return std::nullopt;
    if (event.eventId == reserve.eventId) return PresentEnd(event);
    if (event.nextEventId == reserve.eventId) return FollowingEnd(event);
    const auto after = static_cast<TimeSpan>(LocalFileTime(event.start));
    if (endWasOpen && after > SpanOf(reserve.start)) return after;
    return std::nullopt;
}

// The record of the reserved programme's service tells it neither on air nor next, and tells
// where the following programme ends.
bool Vanished(const ReserveEntry& reserve, const shared::PluginEventInfo& event) {
    return event.channel == static_cast<std::uint32_t>(reserve.channelValue) &&
           event.serviceId == reserve.serviceId && event.eventId != reserve.eventId &&
           (event.nextEventId != reserve.eventId || !TellsFollowing(event)) &&
           FollowingEnd(event).has_value();
}

bool CurrentWins(const ReserveEntry& current, const ReserveEntry& chained,
                 const TimerSettings& settings) {
    return current.priority > chained.priority ||
           (current.priority == chained.priority && settings.RecPriority != 1);
}

// The seconds of the programme a chained reservation takes away: it wins and begins before the
// programme ends. (The hand-over's margin before a chained start is no cut: the programme ends
// by then.)
std::int64_t SecondsCutFor(const ReserveEntry& current, const ReserveEntry& chained,
                           const TimerSettings& settings) {
    const std::int64_t own = OwnSeconds(current);
    return own - LengthBeforeChained(current, chained, own, settings);
}

}  // namespace

bool RecordThread::Recording(const SlotView& view, const CycleClock& clock) {
    continuing_ = false;
    phase_ = 2;
    period_ = kRecordingPeriodMs;
    const TimeSpan start = SpanOf(view.reserve.start);
    const std::int64_t own = OwnSeconds(view.reserve);
    const std::int64_t length = plannedSeconds_ != 0 ? plannedSeconds_ : own;
    TimeSpan end = start + length * kSpanSecond;
    if (view.chained) end = HandOverEnd(view, end);
    // The programme's end, or the hand-over before it (a fixed-mode end has the margins' minutes).
    const TimeSpan coveredUntil = std::min(end, start + own * kSpanSecond);

    lookOffset_ = clock.offset;
    file_.Look(clock.now);
    const bool hung = EndViewerIfStuck(view, clock.now);
    if ((hung || !IsFriioViewPid(viewer_)) && end - clock.now > kLostBeforeEnd) {
        return ViewerLost(view);
    }
    if (clock.now > end + view.settings.EndSeconds() * kSpanSecond) {
        return FinishRecording(view, clock, coveredUntil);
    }
    if (view.chained)
        plannedSeconds_ = LengthBeforeChained(view.reserve, view.next, own, view.settings);
    // Every second in the last minute, so that the last growth of the file is seen to the second.
    if (coveredUntil - clock.now <= kLastMinute || end - clock.now <= kLastMinute) {
        period_ = kLastMinutePeriodMs;
    }
    ProbeViewer();
    return FollowLength(view, clock);
}

void RecordThread::BeginWatch(const std::wstring& name, bool throughPlugIn,
                              const CycleClock& clock) {
    file_.Begin(name, throughPlugIn, WriteAllowance());
    lookOffset_ = clock.offset;
    watching_ = true;
    silentSince_.reset();
}

bool RecordThread::EndViewerIfStuck(const SlotView& view, TimeSpan now) {
    if (viewer_ == 0 || !shared::IsPluginWindowHung(viewer_)) {
        silentSince_.reset();
        return false;
    }
    if (!silentSince_) silentSince_ = now - kHungAfter;
    if (now - *silentSince_ < kStuckWhileRecording || file_.GrewSince(now - kStuckWhileRecording)) {
        return false;
    }
    return EndViewerIfHung(view);
}

void RecordThread::ProbeViewer() const {
    platform::HWND window = 0;
    if (viewer_ != 0 && shared::ReadPluginPostHwnd(viewer_, &window) == 1 && window != 0)
        platform::PostMessageW(window, platform::WM_NULL, 0, 0);
}

// The end moved ahead for a chained reservation that follows on without a gap: the viewer's
// change takes 20 s, and StartSec more when the chained programme wins.
TimeSpan RecordThread::HandOverEnd(const SlotView& view, TimeSpan end) const {
    const TimerSettings& settings = view.settings;
    const TimeSpan ownEnd = SpanOf(view.reserve.start) + OwnSeconds(view.reserve) * kSpanSecond;
    const TimeSpan chainedStart = SpanOf(view.next.start);
    const TimeSpan startSec = settings.StartSeconds() * kSpanSecond;
    if (ownEnd < chainedStart && ownEnd - startSec < chainedStart) return end;
    end -= settings.EndSeconds() * kSpanSecond;
    const TimeSpan handOver = kHandOverSeconds * kSpanSecond;
    if (view.reserve.priority == view.next.priority) {
        end -= settings.RecPriority == 1 ? startSec + handOver : handOver;
    } else if (view.reserve.priority < view.next.priority) {
        end -= startSec + handOver;
    }
    return end;
}

std::int64_t LengthBeforeChained(const ReserveEntry& current, const ReserveEntry& chained,
                                 std::int64_t ownSeconds, const TimerSettings& settings) {
    const TimeSpan start = SpanOf(current.start);
    const TimeSpan chainedStart = SpanOf(chained.start);
    if (start + ownSeconds * kSpanSecond < chainedStart) return ownSeconds;
    if (CurrentWins(current, chained, settings)) return ownSeconds;
    return (chainedStart - start) / kSpanSecond;
}

bool RecordThread::ViewerLost(const SlotView& view) {
    ReportFailure(L"viewer " + std::to_wstring(viewer_) + L" ended during the recording",
                  view.reserve);
    rec_.CloseAll();
    Change(view, [&] {
        AppendNote(view.current->resultText, kNoteViewerLost);
        DropAssignments(view);
        Post(WM_RECORDING_ENDED);
    });
    return false;
}

bool RecordThread::FinishRecording(const SlotView& view, const CycleClock& clock,
                                   TimeSpan coveredUntil) {
    if (view.reserve.follow != 0) {
        // The viewer's own end; the plug-in is told nothing more.
        CloseViewer(viewer_);
        rec_.CloseAll();
    } else if (IsFriioViewPid(viewer_)) {
        CloseViewer(viewer_);
    }
    // What the viewer still wrote as it closed counts as written at its close.
    file_.Look(clock.now);
    watching_ = false;
    const std::int64_t planned = plannedSeconds_;
    const bool whole = RecordedWhole(view, coveredUntil);
    // A recording cut for a chained reservation keeps the programme's length: the length it
    // recorded would read like a whole recording of a shorter programme.
    const bool cut = view.chained && SecondsCutFor(view.reserve, view.next, view.settings) > 0;
    if (!Change(view, [&] {
            ReserveEntry& current = *view.current;
            AppendNote(current.resultText, whole ? kNoteRecorded : kNoteViewerLost);
            current.assigned = 0;
            if (planned != 0 && !cut) {
                // In fixed mode this length has the margins' minutes in it.
                current.durationMinutes = static_cast<std::uint32_t>(planned / 60);
                current.durationSeconds = static_cast<std::uint32_t>(planned % 60);
            }
        })) {
        return false;
    }
    TerminateViewer(viewer_, &slot_->stopEvent);
    closedViewer_ = viewer_;
    launcher_.SaveWindowPos();
    bool chained = false;
    if (!Change(view, [&] {
            if (slot_->chainedFlag != 1 || !slot_->chainedReserve) return;
            slot_->currentReserve = std::move(slot_->chainedReserve);
            slot_->chainedReserve.reset();
            slot_->chainedFlag = 0;
            chained = true;
        })) {
        return false;
    }
    if (!chained) {
        PostUnlessStopped(WM_RECORDING_ENDED);
        return false;
    }
    period_ = kHandOverPeriodMs;
    continuing_ = true;
    manager_->AutoDeleteForSpace();
    PostUnlessStopped(WM_RECORDING_CHAINED);
    return true;
}

// "録画終了" is for a recording that was asked for by the programme's start and whose file grew
// throughout, from the programme's start to the moment it had to run to, but for the stretches
// a viewer leaves between its writes: a viewer that was killed, stopped, hung or stalled a while,
// that began writing late or could not write any more, leaves a stretch without growth; one asked
// for late (a chained programme whose tuner was held beyond its start) misses the beginning; a
// stretch in which this thread did not look cannot be vouched for. A recording cut for a chained
// reservation that wins lacks the programme's end.
bool RecordThread::RecordedWhole(const SlotView& view, TimeSpan coveredUntil) const {
    const TimeSpan allowance = WriteAllowance();
    if (view.chained) {
        const std::int64_t cut = SecondsCutFor(view.reserve, view.next, view.settings);
        if (cut > 0) {
            ReportFailure(L"the recording was ended for a chained reservation that wins, " +
                              std::to_wstring(cut) + L" s before the programme's end",
                          view.reserve);
            return false;
        }
    }
    if (askedAt_ > coverFrom_ + allowance) {
        ReportFailure(std::wstring(takenOver_ ? L"the recording was taken over "
                                              : L"the recording was asked for ") +
                          std::to_wstring(CeilSeconds(askedAt_ - coverFrom_)) +
                          L" s after the programme's start",
                      view.reserve);
        return false;
    }
    const auto quiet = file_.QuietWithin(coverFrom_, coveredUntil);
    if (!quiet) return true;
    if (!file_.GrewAtAll()) {
        ReportFailure(L"the recording holds nothing (" + file_.Path() + L")", view.reserve);
    } else if (quiet->to >= coveredUntil) {
        ReportFailure(L"the recording stopped growing before its end (" + file_.Path() + L"), at " +
                          ClockText(quiet->from),
                      view.reserve);
    } else {
        ReportFailure(L"the recording did not grow for " +
                          std::to_wstring(CeilSeconds(quiet->to - quiet->from)) + L" s from " +
                          ClockText(quiet->from) + L" (" + file_.Path() + L")",
                      view.reserve);
    }
    return false;
}

bool RecordThread::FollowLength(const SlotView& view, const CycleClock& clock) {
    if (view.reserve.follow == 0) return true;
    shared::PluginEventInfo event;
    if (!shared::ReadPluginEvent(viewer_, &event)) return true;
    const ReserveEntry& reserve = view.reserve;
    const bool onAir = event.serviceId == reserve.serviceId && event.eventId == reserve.eventId;
    onAirSeen_ = onAirSeen_ || onAir;
    if (!onAirSeen_ && Vanished(reserve, event)) {
        // Given way to another programme (under a new event id) before it came on: what the
        // viewer records is not it. As in the final minute, it is postponed behind the
        // following programme, and the viewer stops.
        MoveStart(view, clock, event, true);
        return false;
    }
    if (onAir && !PresentEnd(event)) {
        if (!FollowOpenEnd(view, clock, event)) return false;
    } else if (const auto reservedEnd = ReservedEnd(reserve, event, openEnd_.has_value())) {
        if (!FollowEnd(view, *reservedEnd)) return false;
    }
    if (!onAir) return true;
    if (view.chained && view.next.channelValue == reserve.channelValue && view.next.follow != 0 &&
        view.next.eventId == event.nextEventId && TellsFollowingStart(event) &&
        SpanOf(view.next.start) != SpanOf(event.nextStart)) {
        return Change(view, [&] {
            if (slot_->chainedReserve != view.chained) return;
            view.chained->start = event.nextStart;
            if (FollowingSeconds(event)) {
                view.chained->durationMinutes =
                    static_cast<std::uint32_t>(event.nextDurationMinutes);
            }
        });
    }
    return true;
}

// The recording runs to the reserved programme's end as the broadcaster tells it now (an
// extension on air, or a start delayed while it records): lengths count from the reservation's
// start. A programme that ends earlier keeps the reserved length, unless a chained reservation
// follows. The reservation takes the programme's length; the recording stops at a chained
// reservation's start when that one wins. After a while with its end open the recording ran ahead
// of the programme: the end told now counts against the length reserved before, to which the
// recording comes back.
bool RecordThread::FollowEnd(const SlotView& view, TimeSpan reservedEnd) {
    const ReserveEntry& reserve = view.reserve;
    const std::int64_t wanted = CeilSeconds(reservedEnd - SpanOf(reserve.start));
    const std::int64_t own = OwnSeconds(reserve);
    const std::int64_t least = openEnd_.value_or(own);
    openEnd_.reset();
    if (wanted <= 0 || wanted == own) return true;
    const std::int64_t programme = view.chained ? wanted : std::max(wanted, least);
    return ChangeLength(
        view, programme,
        view.chained ? LengthBeforeChained(reserve, view.next, programme, view.settings)
                     : programme);
}

// The reserved programme is on air with its end open (a live programme whose end is not decided
// yet): the recording keeps some minutes ahead of the clock while it is, until the broadcaster
// tells the end or the next programme comes on, whose start is then watched to the second.
bool RecordThread::FollowOpenEnd(const SlotView& view, const CycleClock& clock,
                                 const shared::PluginEventInfo& event) {
    const ReserveEntry& reserve = view.reserve;
    const std::int64_t own = OwnSeconds(reserve);
    if (!openEnd_) openEnd_ = own;
    if (TellsFollowingStart(event) && SpanOf(event.nextStart) - clock.now <= kLastMinute)
        period_ = kLastMinutePeriodMs;
    const TimeSpan start = SpanOf(reserve.start);
    const std::int64_t length = plannedSeconds_ != 0 ? plannedSeconds_ : own;
    if (start + length * kSpanSecond - clock.now > kOpenEndLead) return true;
    // In whole minutes, as a reservation's length is shown.
    const std::int64_t ahead = (CeilSeconds(clock.now + kOpenEndStep - start) + 59) / 60 * 60;
    const std::int64_t wanted = std::min(ahead, *openEnd_ + kMostOpenEnd / kSpanSecond);
    if (wanted <= length) return true;
    return ChangeLength(
        view, wanted,
        view.chained ? LengthBeforeChained(reserve, view.next, wanted, view.settings) : wanted);
}

// The reservation takes the programme's length (the main window is told), the viewer the
// recording's, which ends earlier when a chained reservation takes over.
bool RecordThread::ChangeLength(const SlotView& view, std::int64_t programme,
                                std::int64_t length) {
    if (programme != OwnSeconds(view.reserve)) {
        if (!Change(view, [&] {
                view.current->durationMinutes = static_cast<std::uint32_t>(programme / 60);
                view.current->durationSeconds = static_cast<std::uint32_t>(programme % 60);
            })) {
            return false;
        }
        PostUnlessStopped(WM_RESERVATION_UPDATED);
    }
    if (length == plannedSeconds_) return true;
    plannedSeconds_ = length;
    ReserveEntry changed = view.reserve;
    changed.durationMinutes = static_cast<std::uint32_t>(length / 60);
    changed.durationSeconds = static_cast<std::uint32_t>(length % 60);
    shared::RecordRequest request;
    BuildRecordRequest(&changed, &request, *manager_, device_);
    request.noErrLog = static_cast<std::uint32_t>(view.settings.NoErrLog);
    // The plug-in makes the viewer's planned length minutes x 60 + margin - 5 seconds from the
    // start of the recording: the margin covers the time from that start to the reservation's,
    // which the minutes count from, and EndSec.
    request.marginSeconds = FollowMarginSeconds(leadSeconds_, view.settings.EndSeconds());
    rec_.WriteRec(request, viewer_);
    shared::PostPluginUpdateRecLength(viewer_, request.minutes, request.marginSeconds);
    return true;
}

}  // namespace timer_core
