/*
 * Applies scheduled changes to copies of a simulated channel's programme lists and judges what a
 * single change breaks. ApplyScheduleChange finds one event by channel, service and event_id,
 * edits it according to the change's kind and re-sorts the service's events by start.
 * WithChangesUntil replays every change due by a time in list order, while ChangeFault replays the
 * due changes twice, with and without one of them, and reports the first fault only that change
 * brings. LastChangeOf and NextChangeAfter give the change times on either side of now.
 */
#include "broadcast_sim/broadcast_description.h"

#include <algorithm>
#include <cstdio>

#include "broadcast_sim/sim_time.h"

namespace broadcast_sim {
namespace {

// One template serves both the const and non-const FindService: a linear search that returns the
// first service with that id, or nullptr.
template <class Services>
auto* FindIn(Services& services, std::uint16_t serviceId) {
    const auto it = std::find_if(services.begin(), services.end(),
                                 [&](const auto& s) { return s.service_id == serviceId; });
    return it == services.end() ? nullptr : &*it;
}

void SortByStart(std::vector<EventDescription>& events) {
    // A stable sort keeps events with equal starts in their list order, so repeated re-sorts after
    // each change do not reshuffle ties.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return ToTimeValue(a.start) < ToTimeValue(b.start);
    });
}

std::uint64_t EndOf(const EventDescription& event) {
    return ToTimeValue(event.start) + event.duration_seconds * platform::kFileTimePerSecond;
}

// The programme that ended where the delayed one started runs on (or ends earlier) with it; the
// delayed one and all after it move.
void Delay(std::vector<EventDescription>& events, std::uint64_t from, std::int32_t seconds) {
    // A negative count moves programmes earlier. Example: a delay of -600 s moves every start at
    // or after from 10 minutes earlier and shortens the programme that ended at from by 600 s,
    // clamped at 0.
    const std::int64_t shift = std::int64_t{seconds} * platform::kFileTimePerSecond;
    for (EventDescription& event : events) {
        const std::uint64_t start = ToTimeValue(event.start);
        if (start >= from) {
            event.start =
                ToCalendar(static_cast<std::uint64_t>(static_cast<std::int64_t>(start) + shift));
        } else if (EndOf(event) == from) {
            event.duration_seconds = static_cast<std::uint32_t>(
                std::max<std::int64_t>(0, std::int64_t{event.duration_seconds} + seconds));
        }
    }
}

// The longest duration the tables carry: 99:59:59.
constexpr std::uint32_t kMostSeconds = 100 * 3600 - 1;

std::string EventName(const EventDescription& event) {
    char name[16];
    // Example: event_id 4660 gives "0x1234"; four hex digits at most fit the 16-byte buffer.
    std::snprintf(name, sizeof name, "0x%X", unsigned{event.event_id});
    return name;
}

// What is wrong with the service's programmes (in start order).
std::vector<std::string> Faults(const ServiceSchedule* service) {
    std::vector<std::string> faults;
    if (service == nullptr) return faults;
    const std::vector<EventDescription>& events = service->events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string name = EventName(events[i]);
        if (events[i].duration_seconds == 0)
            faults.push_back("programme " + name + " has no length");
        if (events[i].duration_seconds > kMostSeconds)
            faults.push_back("programme " + name + " lasts 100 hours or more");
        // Events are sorted by start, so only neighbours are compared; an event overlapping one
        // two places on is reported only if it also overlaps the next.
        if (i + 1 < events.size() && EndOf(events[i]) > ToTimeValue(events[i + 1].start)) {
            faults.push_back("programmes " + name + " and " + EventName(events[i + 1]) +
                             " overlap");
        }
    }
    return faults;
}

}  // namespace

std::string ChangeFault(const BroadcastDescription& description, std::size_t index) {
    // at() throws std::out_of_range for an index past the list.
    const ScheduleChange& change = description.changes.at(index);
    const ChannelBroadcast* channel = description.FindChannel(change.channel);
    if (channel == nullptr) return {};
    const std::uint64_t due = ToTimeValue(change.at);
    ChannelBroadcast with = *channel;
    ChannelBroadcast without = *channel;
    // Every change due at or before this one is replayed in list order, including changes on other
    // channels, which ApplyScheduleChange rejects without effect.
    for (std::size_t i = 0; i < description.changes.size(); ++i) {
        if (ToTimeValue(description.changes[i].at) > due) continue;
        ApplyScheduleChange(with, description.changes[i]);
        if (i != index) ApplyScheduleChange(without, description.changes[i]);
    }
    const std::vector<std::string> before = Faults(without.FindService(change.service_id));
    for (const std::string& fault : Faults(with.FindService(change.service_id))) {
        // Faults are compared as text, so a fault already present without this change is not
        // blamed on it; the first new one in start order is returned, or an empty string when
        // there is none.
        if (std::find(before.begin(), before.end(), fault) == before.end()) return fault;
    }
    return {};
}

const ServiceSchedule* ChannelBroadcast::FindService(std::uint16_t serviceId) const {
    return FindIn(services, serviceId);
}

ServiceSchedule* ChannelBroadcast::FindService(std::uint16_t serviceId) {
    return FindIn(services, serviceId);
}

const ChannelBroadcast* BroadcastDescription::FindChannel(std::uint32_t channel) const {
    const auto it = std::find_if(channels.begin(), channels.end(),
                                 [&](const auto& c) { return c.channel == channel; });
    return it == channels.end() ? nullptr : &*it;
}

bool ApplyScheduleChange(ChannelBroadcast& channel, const ScheduleChange& change) {
    // Returns false, leaving the channel as it was, when the channel, service or event_id does not
    // match.
    if (change.channel != channel.channel) return false;
    ServiceSchedule* service = channel.FindService(change.service_id);
    if (service == nullptr) return false;
    auto event = std::find_if(service->events.begin(), service->events.end(),
                              [&](const auto& e) { return e.event_id == change.event_id; });
    if (event == service->events.end()) return false;
    switch (change.kind) {
        case ChangeKind::kMove:
            event->start = change.new_start;
            event->start_undefined = false;
            break;
        case ChangeKind::kResize:
            event->duration_seconds = change.new_duration_seconds;
            event->duration_undefined = false;
            break;
        case ChangeKind::kReplace:
            *event = change.replacement;
            break;
        case ChangeKind::kDelay:
            // The delay begins at the changed event's own start, so it moves that event and every
            // later one.
            Delay(service->events, ToTimeValue(event->start), change.delay_seconds);
            break;
        case ChangeKind::kUndefine:
            (change.undefine_start ? event->start_undefined : event->duration_undefined) = true;
            break;
    }
    // Every successful change re-sorts, since a move or delay can change the order of starts.
    SortByStart(service->events);
    return true;
}

// The channel is taken by value, so the caller's copy is untouched; changes apply in list order,
// not in order of their times.
ChannelBroadcast WithChangesUntil(ChannelBroadcast channel,
                                  const std::vector<ScheduleChange>& changes, std::uint64_t now) {
    for (const ScheduleChange& change : changes) {
        if (ToTimeValue(change.at) <= now) ApplyScheduleChange(channel, change);
    }
    return channel;
}

std::uint64_t LastChangeOf(std::uint32_t channel, std::uint16_t serviceId,
                           const std::vector<ScheduleChange>& changes, std::uint64_t now) {
    // Zero stands for no change at or before now on this service.
    std::uint64_t last = 0;
    for (const ScheduleChange& change : changes) {
        const std::uint64_t at = ToTimeValue(change.at);
        if (change.channel == channel && change.service_id == serviceId && at <= now)
            last = std::max(last, at);
    }
    return last;
}

std::uint64_t NextChangeAfter(std::uint32_t channel, const std::vector<ScheduleChange>& changes,
                              std::uint64_t now) {
    std::uint64_t next = 0;
    for (const ScheduleChange& change : changes) {
        const std::uint64_t at = ToTimeValue(change.at);
        // Changes of any service on the channel count; zero means none is due after now.
        if (change.channel == channel && at > now && (next == 0 || at < next)) next = at;
    }
    return next;
}

}  // namespace broadcast_sim
