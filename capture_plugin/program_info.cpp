#include "capture_plugin/program_info.h"

#include <optional>

#include "capture_plugin/program_text.h"
#include "capture_plugin/program_time.h"
#include "platform/text_case.h"

namespace capture_plugin {

using broadcast::EpgEventRecord;
using platform::FILETIME;
using platform::SYSTEMTIME;

namespace {

std::optional<std::uint64_t> StartValue(const EpgEventRecord& event) {
    FILETIME start;
    const SYSTEMTIME startTime = EventStart(event);
    if (!platform::SystemTimeToFileTime(&startTime, &start)) return std::nullopt;
    return platform::FileTimeToU64(start);
}

// The times as the record tells them: an undefined start or duration as unknown.
void FillTimes(const EpgEventRecord& event, SYSTEMTIME& start, std::int32_t& minutes,
               std::int32_t& seconds) {
    start = StartValue(event) ? EventStart(event) : SYSTEMTIME{};
    start.wDayOfWeek = 0;
    const bool known = HasProgrammeLength(event);
    minutes = known ? event.durationHours * 60 + event.durationMinutes : shared::kUnknownLength;
    seconds = known ? event.durationSeconds : shared::kUnknownLength;
}

void FillPresent(shared::PluginEventInfo& record, const EpgEventRecord& event) {
    record.serviceId = event.serviceId;
    record.eventId = event.eventId;
    FillTimes(event, record.start, record.durationMinutes, record.durationSeconds);
}

void FillFollowing(shared::PluginEventInfo& record, const EpgEventRecord& event) {
    record.nextEventId = event.eventId;
    FillTimes(event, record.nextStart, record.nextDurationMinutes, record.nextDurationSeconds);
}

// Nothing is known to follow (a gap in the schedule, a following section not come yet, or
// none sent): event_id 0, no start, no length.
void UnknownFollowing(shared::PluginEventInfo& record) {
    record.nextEventId = 0;
    record.nextStart = SYSTEMTIME{};
    record.nextDurationMinutes = shared::kUnknownLength;
    record.nextDurationSeconds = shared::kUnknownLength;
}

void CopyFollowing(shared::PluginEventInfo& record, const shared::PluginEventInfo& from) {
    record.nextEventId = from.nextEventId;
    record.nextStart = from.nextStart;
    record.nextDurationMinutes = from.nextDurationMinutes;
    record.nextDurationSeconds = from.nextDurationSeconds;
}

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// The same programme of the same service of the same channel.
bool SameProgramme(const shared::PluginEventInfo& a, const shared::PluginEventInfo& b) {
    return a.channel == b.channel && a.serviceId == b.serviceId && a.eventId == b.eventId;
}

// The present programme as the record tells it: which one, from when, how long.
bool SamePresent(const shared::PluginEventInfo& a, const shared::PluginEventInfo& b) {
    return SameProgramme(a, b) && SameTime(a.start, b.start) &&
           a.durationMinutes == b.durationMinutes && a.durationSeconds == b.durationSeconds;
}

bool SameRecord(const shared::PluginEventInfo& a, const shared::PluginEventInfo& b) {
    return SamePresent(a, b) && a.nextEventId == b.nextEventId &&
           SameTime(a.nextStart, b.nextStart) && a.nextDurationMinutes == b.nextDurationMinutes &&
           a.nextDurationSeconds == b.nextDurationSeconds;
}

// The events the present and following programme are looked for among, in event_id order: those
// the service's present/following sections carry now, once both have come (a programme dropped
// or replaced under a new event_id is no longer one of them); before that, every event the holder
// keeps.
class Candidates {
  public:
    explicit Candidates(const broadcast::EventMapHolder& holder) : holder_(holder) {}

    // The first event for which `take` is true; null when none.
    template <class Take>
    const EpgEventRecord* Find(Take take) const {
        for (const auto& [eventId, event] : holder_.events) {
            if (Considered(eventId) && take(*event)) return event.get();
        }
        return nullptr;
    }

    // The event the following section carries; null while the sections are not known.
    const EpgEventRecord* CarriedFollowing() const {
        const auto eventId = holder_.sections.Following();
        if (!eventId) return nullptr;
        const auto found = holder_.events.find(*eventId);
        return found == holder_.events.end() ? nullptr : found->second.get();
    }

  private:
    bool Considered(std::uint16_t eventId) const {
        return !holder_.sections.Known() || holder_.sections.Carries(eventId);
    }

    const broadcast::EventMapHolder& holder_;
};

struct Present {
    const EpgEventRecord* event = nullptr;
    std::uint64_t end = 0;  // FILETIME; 0 while its end is not known
    SYSTEMTIME endTime;
};

// The start of the first programme known after `start`; 0 when none.
std::uint64_t NextStartAfter(const Candidates& events, std::uint64_t start) {
    std::uint64_t next = 0;
    events.Find([&](const EpgEventRecord& event) {
        const auto other = StartValue(event);
        if (other && *other > start && (next == 0 || *other < next)) next = *other;
        return false;
    });
    return next;
}

// A duration no programme has (undefined while the end is not decided) says nothing of the end:
// such a programme is on air from its start until the next one starts, or on while none is known.
Present FindPresent(const Candidates& events, std::uint64_t now) {
    Present present;
    present.event = events.Find([&](const EpgEventRecord& event) {
        if (HasProgrammeLength(event)) {
            FILETIME end;
            if (!IsTimeInWindow(EventStart(event), nullptr, EventDurationSeconds(event),
                                platform::U64ToFileTime(now), &end)) {
                return false;
            }
            present.end = platform::FileTimeToU64(end);
            return true;
        }
        const auto begin = StartValue(event);
        if (!begin || now < *begin) return false;
        present.end = NextStartAfter(events, *begin);
        return present.end == 0 || now <= present.end;
    });
    if (present.event == nullptr) return {};
    if (present.end != 0) {
        const FILETIME end = platform::U64ToFileTime(present.end);
        platform::FileTimeToSystemTime(&end, &present.endTime);
    } else {
        AddSecondsToSystemTime(EventStart(*present.event), &present.endTime,
                               EventDurationSeconds(*present.event));
    }
    return present;
}

// The programme that starts where the present one ends; with the present one's end open, the
// one the following section carries, whose start may be open as well.
const EpgEventRecord* FindFollowing(const Candidates& events, const Present& present) {
    if (present.end == 0) {
        const EpgEventRecord* carried = events.CarriedFollowing();
        return carried != present.event ? carried : nullptr;
    }
    return events.Find(
        [&](const EpgEventRecord& event) { return StartValue(event) == present.end; });
}

}  // namespace

bool ProgramInfo::ReplaceText(std::wstring& text, std::wstring next) {
    std::lock_guard lock(mutex_);
    if (platform::EqualsNoCase(text, next)) return false;
    text = std::move(next);
    return true;
}

bool ProgramInfo::TakeProgramTextRequest(const EpgEventRecord& present) {
    std::lock_guard lock(mutex_);
    if (!requestFlag_ || present.serviceId != requestServiceId_ ||
        present.eventId != requestEventId_) {
        return false;
    }
    requestFlag_ = false;
    return true;
}

void ProgramInfo::Update(const broadcast::EpgStore& store, const ProgramInfoContext& context,
                         ProgramInfoOutput& output) {
    if (context.broadcastTime == 0) return;
    const std::uint32_t key = (static_cast<std::uint32_t>(context.transportStreamId) << 16) |
                              static_cast<std::uint32_t>(context.currentService);
    const auto service = store.services.find(key);
    const std::wstring station =
        service != store.services.end() ? service->second->serviceName : std::wstring();
    const auto holder = store.presentFollowing.find(key);
    if (holder == store.presentFollowing.end()) return;
    const Candidates events(*holder->second);

    const Present present = FindPresent(events, context.broadcastTime);
    if (present.event == nullptr) return;
    const SYSTEMTIME presentStart = EventStart(*present.event);
    const std::wstring presentText =
        BuildProgramDisplayText(*present.event, presentStart, present.endTime);
    if (ReplaceText(presentText_, presentText)) output.RefreshTexts();
    if (TakeProgramTextRequest(*present.event)) output.WriteProgramTxt(presentText);
    std::string iepg;
    BuildIepgText(&iepg, presentStart, present.endTime, present.event->name, station);
    output.PublishNowData(iepg);

    const EpgEventRecord* following = FindFollowing(events, present);
    // A programme whose start is not decided yet is told only in the record; the texts keep
    // what they showed.
    if (following == nullptr || !StartValue(*following)) {
        PublishRecord(context, *present.event, following, false, output);
        return;
    }
    const SYSTEMTIME followingStart = EventStart(*following);
    SYSTEMTIME followingEnd = followingStart;
    AddSecondsToSystemTime(followingStart, &followingEnd, EventDurationSeconds(*following));
    std::wstring followingText = BuildProgramDisplayText(*following, followingStart, followingEnd);
    const bool followingChanged = ReplaceText(followingText_, std::move(followingText));
    PublishRecord(context, *present.event, following, followingChanged, output);
    if (followingChanged) output.RefreshTexts();
    BuildIepgText(&iepg, followingStart, followingEnd, following->name, station);
    output.PublishNextData(iepg);
}

// A programme that runs longer (or shorter) while on air is told to the timer at once, whether
// or not the broadcaster moves the following one with it: the timer lengthens its recording from
// this record alone. Such a change of the present programme alone goes out for the programme of
// the record last published with that record's following programme; another programme with no
// following one known goes out with the following told as unknown, never with the following
// programme of another (another service's, or its own), so that the timer learns at once which
// programme is on air. Times left undefined go out as unknown likewise: the timer learns what the
// broadcast does tell, that a programme runs with no end yet, and which one follows it.
void ProgramInfo::PublishRecord(const ProgramInfoContext& context, const EpgEventRecord& present,
                                const EpgEventRecord* following, bool followingChanged,
                                ProgramInfoOutput& output) {
    shared::PluginEventInfo record;
    record.channel = context.currentChannel;
    FillPresent(record, present);
    if (following != nullptr && following->eventId != present.eventId) {
        FillFollowing(record, *following);
        if (followingChanged || !published_ || !SameRecord(record, lastPublished_))
            Publish(record, context, output);
        return;
    }
    if (published_ && SameProgramme(record, lastPublished_)) {
        if (SamePresent(record, lastPublished_)) return;
        CopyFollowing(record, lastPublished_);
    } else {
        UnknownFollowing(record);
    }
    Publish(record, context, output);
}

void ProgramInfo::Publish(shared::PluginEventInfo record, const ProgramInfoContext& context,
                          ProgramInfoOutput& output) {
    record.status = context.captureRunning;
    record.pluginWindow = context.pluginWindow;
    record.viewerWindow = context.hostWindow;
    output.PublishEvent(record);
    lastPublished_ = record;
    published_ = true;
}

std::wstring ProgramInfo::PresentText() const {
    std::lock_guard lock(mutex_);
    return presentText_;
}

std::wstring ProgramInfo::FollowingText() const {
    std::lock_guard lock(mutex_);
    return followingText_;
}

void ProgramInfo::RequestProgramText(std::uint16_t serviceId, std::uint16_t eventId) {
    std::lock_guard lock(mutex_);
    requestFlag_ = true;
    requestServiceId_ = serviceId;
    requestEventId_ = eventId;
}

bool ProgramInfo::ProgramTextRequested() const {
    std::lock_guard lock(mutex_);
    return requestFlag_;
}

}  // namespace capture_plugin
