#include "capture_plugin/program_info.h"

#include <optional>

#include "capture_plugin/program_text.h"
#include "capture_plugin/program_time.h"
#include "platform/text_case.h"

namespace capture_plugin {

using broadcast::EpgEventRecord;
using broadcast::EventMap;
using platform::FILETIME;
using platform::SYSTEMTIME;

namespace {

void FillTimes(const EpgEventRecord& event, SYSTEMTIME& start, std::int32_t& minutes,
               std::int32_t& seconds) {
    start = EventStart(event);
    start.wDayOfWeek = 0;
    minutes = event.durationHours * 60 + event.durationMinutes;
    seconds = event.durationSeconds;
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

std::optional<std::uint64_t> StartValue(const EpgEventRecord& event) {
    FILETIME start;
    const SYSTEMTIME startTime = EventStart(event);
    if (!platform::SystemTimeToFileTime(&startTime, &start)) return std::nullopt;
    return platform::FileTimeToU64(start);
}

// The start of the first programme the map knows of after `start`; 0 when none.
std::uint64_t NextStartAfter(const EventMap& events, std::uint64_t start) {
    std::uint64_t next = 0;
    for (const auto& [eventId, event] : events) {
        const auto other = StartValue(*event);
        if (other && *other > start && (next == 0 || *other < next)) next = *other;
    }
    return next;
}

}  // namespace

// A duration no programme has (undefined while the end is not decided) says nothing of the end:
// such a programme is on air from its start until the next one starts, or on while none is known.
ProgramInfo::Present ProgramInfo::FindPresent(const EventMap& events, std::uint64_t now) {
    for (const auto& [eventId, event] : events) {
        const SYSTEMTIME start = EventStart(*event);
        Present present{event.get(), 0, {}};
        if (HasProgrammeLength(*event)) {
            FILETIME end;
            if (!IsTimeInWindow(start, nullptr, EventDurationSeconds(*event),
                                platform::U64ToFileTime(now), &end)) {
                continue;
            }
            present.end = platform::FileTimeToU64(end);
        } else {
            const auto begin = StartValue(*event);
            if (!begin || now < *begin) continue;
            present.end = NextStartAfter(events, *begin);
            if (present.end != 0 && now > present.end) continue;
        }
        if (present.end != 0) {
            const FILETIME end = platform::U64ToFileTime(present.end);
            platform::FileTimeToSystemTime(&end, &present.endTime);
        } else {
            AddSecondsToSystemTime(start, &present.endTime, EventDurationSeconds(*event));
        }
        return present;
    }
    return {};
}

const EpgEventRecord* ProgramInfo::FindFollowing(const EventMap& events, std::uint64_t presentEnd) {
    if (presentEnd == 0) return nullptr;
    for (const auto& [eventId, event] : events) {
        if (StartValue(*event) == presentEnd) return event.get();
    }
    return nullptr;
}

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
    const EventMap& events = holder->second->events;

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

    const EpgEventRecord* following = FindFollowing(events, present.end);
    if (following == nullptr) {
        PublishRecord(context, *present.event, nullptr, false, output);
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
// this record alone. Such a change of the present programme alone goes out only for the
// programme of the record last published, with that record's following programme; anything
// else waits for its following programme. Until a following programme was first found, nothing
// is published.
void ProgramInfo::PublishRecord(const ProgramInfoContext& context, const EpgEventRecord& present,
                                const EpgEventRecord* following, bool followingChanged,
                                ProgramInfoOutput& output) {
    if (!HasProgrammeLength(present)) return;
    shared::PluginEventInfo record;
    record.channel = context.currentChannel;
    FillPresent(record, present);
    if (following != nullptr && following->eventId != present.eventId &&
        HasProgrammeLength(*following)) {
        FillFollowing(record, *following);
        if (followingChanged || !published_ || !SameRecord(record, lastPublished_))
            Publish(record, context, output);
        return;
    }
    if (!published_ || !SameProgramme(record, lastPublished_) ||
        SamePresent(record, lastPublished_)) {
        return;
    }
    CopyFollowing(record, lastPublished_);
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
