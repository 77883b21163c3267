// What a synthetic broadcast carries: per physical channel (channel value) its transport stream
// and services, per service its programmes, and changes to those programmes that go on air at
// any given time, before or while they are on air (a start that moves, a programme extended or
// shortened, a delay of the rest of the day, a programme replaced, a time that becomes
// undecided). Like a real broadcast it may be rough: gaps between programmes, lengths and starts
// with seconds, undefined starts and durations, and a service whose following programme is sent
// late, empty or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "broadcast_sim/event_description.h"
#include "platform/system_time.h"

namespace broadcast_sim {

// How the section of the following programme (present/following section 1) of a service goes
// out when its present and following programmes change.
enum class FollowingSection {
    kOnTime,   // with the present one
    kLate,     // only `following_late_seconds` of the clock after the change
    kMissing,  // never
    kEmpty,    // always, without its programme
};

struct ServiceSchedule {
    std::uint16_t service_id = 0;
    std::uint8_t service_type = 0x01;  // digital TV
    std::wstring name;
    std::vector<EventDescription> events;  // in start order
    FollowingSection following = FollowingSection::kOnTime;
    std::uint32_t following_late_seconds = 0;
};

struct ChannelBroadcast {
    std::uint32_t channel = 0;  // channel value
    std::uint16_t transport_stream_id = 0;
    std::uint16_t original_network_id = 0;
    std::wstring ts_name;
    std::vector<ServiceSchedule> services;

    const ServiceSchedule* FindService(std::uint16_t serviceId) const;
    ServiceSchedule* FindService(std::uint16_t serviceId);
};

enum class ChangeKind {
    kMove,      // the event starts at new_start (now defined), its duration kept
    kResize,    // the event lasts new_duration_seconds (now defined), its start kept
    kReplace,   // the event gives way to replacement (which may carry another event_id)
    kDelay,     // the event and every later one of its service start delay_seconds later (or
                // earlier, when negative); the programme that ended at its start ends with it
    kUndefine,  // the tables carry the event's start (undefine_start) or duration as undefined
};

struct ScheduleChange {
    platform::SYSTEMTIME at;  // JST wall time from which the change is on air
    std::uint32_t channel = 0;
    std::uint16_t service_id = 0;
    std::uint16_t event_id = 0;
    ChangeKind kind = ChangeKind::kMove;
    platform::SYSTEMTIME new_start;
    std::uint32_t new_duration_seconds = 0;
    std::int32_t delay_seconds = 0;
    bool undefine_start = false;  // kUndefine: the start, else the duration
    EventDescription replacement;
};

struct BroadcastDescription {
    std::vector<ChannelBroadcast> channels;
    std::vector<ScheduleChange> changes;  // in the order they were given

    const ChannelBroadcast* FindChannel(std::uint32_t channel) const;
};

// Applies the change when it concerns this channel and its event exists; the service's events
// stay in start order. False when nothing was changed.
bool ApplyScheduleChange(ChannelBroadcast& channel, const ScheduleChange& change);

// What the change at `index` makes wrong once it is on air (with every change due by then, in
// the order given), that was not wrong without it: programmes of its service that overlap, one
// of no length, or one of 100 hours or more, which the tables cannot carry. Empty when nothing.
std::string ChangeFault(const BroadcastDescription& description, std::size_t index);

// The channel with every change of `changes` whose time is at or before `now` (FILETIME value)
// applied in order.
ChannelBroadcast WithChangesUntil(ChannelBroadcast channel,
                                  const std::vector<ScheduleChange>& changes, std::uint64_t now);

// The latest change time of the service at or before `now`; 0 when none.
std::uint64_t LastChangeOf(std::uint32_t channel, std::uint16_t serviceId,
                           const std::vector<ScheduleChange>& changes, std::uint64_t now);

// The earliest change time of the channel after `now`; 0 when none is left.
std::uint64_t NextChangeAfter(std::uint32_t channel, const std::vector<ScheduleChange>& changes,
                              std::uint64_t now);

}  // namespace broadcast_sim
