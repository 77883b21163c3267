/*
 * Keeps one slot per section number and overwrites a slot whole on each call; the queries look at
 * the event_ids only while Known holds, so a table or version mismatch between the two slots hides
 * both lists until the other section catches up.
 */
#include "broadcast/present_following_sections.h"

#include <algorithm>

namespace broadcast {

void PresentFollowingSections::Stored(std::uint8_t tableId, std::uint8_t version,
                                      std::uint8_t sectionNumber,
                                      std::vector<std::uint16_t> eventIds) {
    // Only section numbers 0 and 1 have a slot, so any higher number is dropped here rather than
    // indexing past the array.
    if (sectionNumber >= sections_.size()) return;
    sections_[sectionNumber] = {true, tableId, version, std::move(eventIds)};
}

bool PresentFollowingSections::Known() const {
    const Section& present = sections_[0];
    const Section& following = sections_[1];
    return present.stored && following.stored && present.tableId == following.tableId &&
           present.version == following.version;
}

bool PresentFollowingSections::Carries(std::uint16_t eventId) const {
    if (!Known()) return false;
    return std::ranges::any_of(sections_, [eventId](const Section& section) {
        return std::ranges::find(section.eventIds, eventId) != section.eventIds.end();
    });
}

std::optional<std::uint16_t> PresentFollowingSections::Following() const {
    // front() needs a non-empty list, and a following section can carry no event at all.
    if (!Known() || sections_[1].eventIds.empty()) return std::nullopt;
    return sections_[1].eventIds.front();
}

}  // namespace broadcast
