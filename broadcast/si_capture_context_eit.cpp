// The EIT side of both capture contexts: present/following and schedule sections into the store,
// the per-table and per-segment bookkeeping, and the shape of the completeness verdict.
#include "broadcast/eit_event_records.h"
#include "broadcast/section_record.h"
#include "broadcast/si_capture_context.h"

namespace broadcast {
namespace {

constexpr std::uint8_t kPfActual = 0x4E, kPfOther = 0x4F;
constexpr std::uint8_t kServiceTypeTv = 0x01, kServiceTypeBookmarkTv = 0xA5;
// In a long-form section header the table_id byte, two bytes of flags and length, the two-byte
// service_id and the version byte come before section_number, which puts it at offset 6.
constexpr std::size_t kSectionNumberByte = 6;

// Basic schedules are the first eight table_ids of each range; DispatchEitSections sends every
// other id from 0x50 to 0x6F (0x58-0x5F and 0x68-0x6F) to the extended path.
bool IsBasicScheduleId(std::uint8_t id) {
    return (id >= 0x50 && id <= 0x57) || (id >= 0x60 && id <= 0x67);
}

ServiceScheduleRecord& FindOrCreate(
    std::map<std::uint32_t, std::unique_ptr<ServiceScheduleRecord>>& map, std::uint32_t key,
    std::uint16_t serviceId) {
    // operator[] inserts an empty pointer for a new key, which is filled here, so each key gets
    // one heap-owned record that keeps its address while the map grows.
    auto& slot = map[key];
    if (!slot) slot = std::make_unique<ServiceScheduleRecord>(serviceId);
    return *slot;
}

}  // namespace

void SiCaptureContext::DispatchEitSections() {
    for (const auto& section : eitAssembler_.published_sections()) {
        if (!section || !section->eit) continue;
        const std::uint8_t id = section->table_id;
        const EitSection* eit = section->eit.get();
        // Ids below 0x50 all reach the present/following handler, which itself keeps only 0x4E and
        // 0x4F; schedule ids need collection switched on and, unless otherTsMode is nonzero, this
        // transport stream's id; ids from 0x70 up are dropped.
        if (id < 0x50) {
            OnEitPresentFollowing(id, eit);
        } else if (id < 0x70 && scheduleCollectionOff == 0 &&
                   (eit->transport_stream_id == transportStreamId || otherTsMode != 0)) {
            if (IsBasicScheduleId(id)) {
                OnEitScheduleBasic(id, eit);
            } else {
                OnEitScheduleExtended(id, eit);
            }
        }
    }
}

int SiCaptureContext::ScheduleVerdict(
    const std::function<bool(const EitTableMap&)>& complete) const {
    // An empty tracking map yields kScheduleIncomplete, since both flags start false and the loop
    // never runs.
    bool basic = !trackingMap_.empty();
    bool extended = basic;
    for (const auto& [key, record] : trackingMap_) {
        // Basic holds only while every service has basic tables and each passes the predicate;
        // once false it stays false.
        if (basic && (record->basicTables.empty() || !complete(record->basicTables))) {
            basic = false;
        }
        if (extended) {
            // A service without extended tables counts as extended-complete only if it has basic
            // tables and basic still holds after it. Example: service A has both classes complete,
            // B has incomplete basic tables and complete extended ones: basic turns false at B,
            // extended stays true, giving kScheduleExtendedComplete.
            extended = record->extendedTables.empty() ? !record->basicTables.empty() && basic
                                                      : complete(record->extendedTables);
        }
    }
    if (basic && extended) return kScheduleComplete;
    if (basic) return kScheduleBasicComplete;
    if (extended) return kScheduleExtendedComplete;
    return kScheduleIncomplete;
}

int SiCaptureContext::OnEitPresentFollowing(std::uint8_t tableId, const EitSection* eit) {
    if (eit == nullptr || store == nullptr || (tableId != kPfActual && tableId != kPfOther)) {
        return 0;
    }
    // Keyed by transport stream and service, so the same service_id in two streams gets two
    // holders; the holder is made on the first section of that service.
    auto& holder = store->presentFollowing[ServiceKey(eit->transport_stream_id, eit->service_id)];
    if (!holder) holder = std::make_unique<EventMapHolder>();
    // The repeat memory belongs to one store; when the store pointer changes it is emptied, so a
    // section already seen for the old store is still written into the new one.
    if (repeatsStore_ != store) {
        presentFollowingRepeats_.Clear();
        repeatsStore_ = store;
    }
    // A repeat that the memory finds unchanged for this holder returns 1 without rebuilding any
    // record.
    if (presentFollowingRepeats_.Unchanged(tableId, *eit, *holder)) return 1;
    std::vector<std::uint16_t> eventIds;
    for (const EitEventEntry& event : eit->events) {
        // The latest section wins: the record is rebuilt whole.
        holder->events[event.event_id] = BuildEpgEventRecord(*eit, event, true);
        eventIds.push_back(event.event_id);
    }
    // Only the section as received tells its section number (the parsed one holds its segment).
    if (eit->bytes.size() > kSectionNumberByte) {
        // Stored keeps only section numbers 0 and 1, so the ids of any other section are discarded
        // there.
        holder->sections.Stored(tableId, eit->version_number, eit->bytes[kSectionNumberByte],
                                std::move(eventIds));
    }
    presentFollowingRepeats_.Stored(tableId, *eit, *holder);
    return 1;
}

int SiCaptureContext::OnEitScheduleBasic(std::uint8_t tableId, const EitSection* eit) {
    return OnEitSchedule(tableId, eit, ScheduleClass::kBasic);
}

int SiCaptureContext::OnEitScheduleExtended(std::uint8_t tableId, const EitSection* eit) {
    return OnEitSchedule(tableId, eit, ScheduleClass::kExtended);
}

bool SiCaptureContext::InScheduleWindow(std::uint8_t tableId, ScheduleClass cls) const {
    const std::uint8_t first = cls == ScheduleClass::kBasic ? 0x50 : 0x58;
    // Example for the extended class: first is 0x58, so 0x58-0x5F always pass and 0x68-0x6F pass
    // only when otherTsMode is exactly 1, although DispatchEitSections lets them through for any
    // nonzero mode.
    if (tableId >= first && tableId <= first + 7) return true;
    return otherTsMode == 1 && tableId >= first + 0x10 && tableId <= first + 0x17;
}

int SiCaptureContext::OnEitSchedule(std::uint8_t tableId, const EitSection* eit,
                                    ScheduleClass cls) {
    if (eit == nullptr || store == nullptr || scheduleCollectionOff == 1) return 0;
    if (!InScheduleWindow(tableId, cls)) return 0;
    const std::uint32_t key = ServiceKey(eit->transport_stream_id, eit->service_id);
    const auto service = store->services.find(key);
    // The service must already be in the store from the SDT with type 0x01 or 0xA5; a schedule
    // section for a service not yet seen is dropped whole, so the SDT has to arrive first.
    if (service == store->services.end() ||
        (service->second->serviceType != kServiceTypeTv &&
         service->second->serviceType != kServiceTypeBookmarkTv)) {
        return 0;
    }
    // The section is booked twice: in the store's schedule, which keeps the events and texts, and
    // in trackingMap_, which has its own version bookkeeping and only feeds ScheduleVerdict.
    ServiceScheduleRecord& stored = FindOrCreate(store->schedules, key, eit->service_id);
    RecordSection(stored, tableId, *eit, cls);
    RecordSection(FindOrCreate(trackingMap_, key, eit->service_id), tableId, *eit, cls);
    // Schedule events and extended texts are first-come until a version change empties them.
    for (const EitEventEntry& event : eit->events) {
        // Basic sections yield event records and extended sections only the extended text of each
        // event_id, so a service's two classes fill separate maps.
        if (cls == ScheduleClass::kBasic) {
            if (!stored.events.contains(event.event_id)) {
                stored.events[event.event_id] = BuildEpgEventRecord(*eit, event, false);
            }
        } else if (!stored.extendedTexts.contains(event.event_id)) {
            stored.extendedTexts[event.event_id] = BuildExtendedEventText(event);
        }
    }
    return 1;
}

// Table and segment bookkeeping of one section. A version change of any table of the class drops
// every table of that class with the events (basic) or extended texts (extended) of the service.
void SiCaptureContext::RecordSection(ServiceScheduleRecord& record, std::uint8_t tableId,
                                     const EitSection& eit, ScheduleClass cls) const {
    EitTableMap& tables = cls == ScheduleClass::kBasic ? record.basicTables : record.extendedTables;
    const auto found = tables.find(tableId);
    // With the version unchanged, only a segment not yet seen is added; a repeat of a known
    // segment leaves its span and the current segment as they were.
    if (found != tables.end() && found->second->versionNumber == eit.version_number) {
        if (!found->second->segments.contains(eit.section_segment)) {
            AddSegment(*found->second, eit);
        }
        return;
    }
    // The first section of a table that is not yet known adds it beside the others without
    // clearing anything; only a differing version of a known table empties the class.
    if (found != tables.end()) {
        tables.clear();
        if (cls == ScheduleClass::kBasic) {
            record.events.clear();
        } else {
            record.extendedTexts.clear();
        }
    }
    auto table = std::make_unique<EitTableRecord>();
    table->tableId = tableId;
    table->versionNumber = eit.version_number;
    table->lastSectionNumber = eit.last_section_segment;
    table->lastTableId = eit.last_table_id;
    // Reset before AddSegment, which sets it again only if this first segment's span holds the
    // broadcast time.
    table->currentSegment = 0;
    AddSegment(*table, eit);
    tables[tableId] = std::move(table);
}

void SiCaptureContext::AddSegment(EitTableRecord& table, const EitSection& eit) const {
    SegmentSpan span;
    GetEitFirstEventStart(&eit, &span.start);
    GetEitLastEventEnd(&eit, &span.end);
    table.segments[eit.section_segment] = span;
    // The span test is inclusive at both ends, and a later segment whose span holds the time
    // replaces the earlier choice. Example: with broadcastTime at 21:00 and segment 3 spanning
    // 18:00 to 24:00, currentSegment becomes 3.
    if (span.start <= broadcastTime && broadcastTime <= span.end) {
        table.currentSegment = eit.section_segment;
    }
}

}  // namespace broadcast
