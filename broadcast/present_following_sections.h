// Which events a service's present/following sections carry now. The holder of a service's
// present and following events keeps every event a section ever gave it (a later section with
// the same event_id replaces its record), so a programme the broadcaster dropped, or replaced
// under a new event_id, stays there. Once both sections of one version of the sub-table have come
// (section 0 the present programme, section 1 the following one), the events they carry are the
// service's present and following programmes; until then nothing is known beyond the holder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace broadcast {

class PresentFollowingSections {
  public:
    // Notes a section that was stored: its table, version, section number (0 or 1; others are
    // no present/following sections and are passed over) and the event_ids it carries.
    void Stored(std::uint8_t tableId, std::uint8_t version, std::uint8_t sectionNumber,
                std::vector<std::uint16_t> eventIds);

    // Both sections of one version have come.
    bool Known() const;
    // The event is carried by one of them (false while not Known).
    bool Carries(std::uint16_t eventId) const;
    // The event the following section carries; nullopt while not Known or when it carries none.
    std::optional<std::uint16_t> Following() const;

  private:
    struct Section {
        bool stored = false;
        std::uint8_t tableId = 0;
        std::uint8_t version = 0;
        std::vector<std::uint16_t> eventIds;
    };

    std::array<Section, 2> sections_;
};

}  // namespace broadcast
