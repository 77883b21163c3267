/*
 * Holds the reservations in three indexes over the same records. byStart_ owns each record through
 * a shared pointer under its start key, byId_ finds numbered records, and byProgram_ finds them by
 * programme key; records with ID 0 are left out of byId_. LoadProgramFile rebuilds everything from
 * the reservation file, renumbering the lines and reusing the records a slot holds.
 * MergeNewFromProgramFile adds unnumbered lines written since. SaveProgramFile either rewrites the
 * file or only appends unnumbered records. takenUnnumbered_ remembers the unnumbered lines already
 * taken in, so neither a merge nor a rewrite counts them as new.
 */
#include "timer_core/reservations/reserve_list.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_errors.h"
#include "platform/known_folders.h"
#include "platform/last_error.h"
#include "platform/locked_file_update.h"
#include "platform/paths.h"
#include "platform/whole_file.h"
#include "shared/ch_set_file.h"
#include "shared/epg_data_folder.h"
#include "shared/text_lines.h"
#include "timer_core/reservations/program_line.h"

namespace timer_core {
namespace {

std::wstring ChSetPath() {
    return platform::JoinPath(shared::TimerDataFolder(platform::GetDocumentsFolder()),
                              L"ChSet.txt");
}

platform::SYSTEMTIME LocalNow() {
    platform::SYSTEMTIME now;
    platform::GetLocalTime(&now);
    return now;
}

// The parsed reservation of a line, or null when the line is rejected.
std::unique_ptr<ReserveEntry> ParsedLine(std::string_view line, const platform::SYSTEMTIME& now) {
    // Built on the heap, so an accepted line can go straight to Insert as a shared owner.
    auto entry = std::make_unique<ReserveEntry>();
    if (!ParseProgramLine(line, now, entry.get())) return nullptr;
    return entry;
}

// No moment at all: a line parsed with it is never marked as missed.
constexpr platform::SYSTEMTIME kNoMoment{};

// Whether a record stands for the reservation of a line: same ID, programme, start and title.
bool SameReservation(const ReserveEntry& record, const ReserveEntry& line) {
    return record.id == line.id && record.ProgramKey() == line.ProgramKey() &&
           StartKey(record.start) == StartKey(line.start) && record.title == line.title;
}

// The index entry that holds `entry`. A record stands under the key it had when it was filed; its
// fields may have changed since (the scheduler files a record a minute before its start on
// purpose), so the present key is only the first place to look.
template <class Index, class Key>
auto FindRecord(Index& index, const Key& key, const ReserveEntry* entry) {
    // Records are matched by address, so among several records under one key only the very one
    // asked for is found. When it is not under `key`, the whole index is scanned; end() comes back
    // when it is in neither.
    const auto holds = [entry](const auto& item) { return &*item.second == entry; };
    const auto [first, last] = index.equal_range(key);
    const auto found = std::find_if(first, last, holds);
    return found != last ? found : std::find_if(index.begin(), index.end(), holds);
}

// Removes one copy of the line from the lines; false when there is none.
bool TakeOne(std::multiset<std::string>& lines, std::string_view line) {
    // One element is erased by iterator, so among duplicate lines only one copy is used up.
    const auto found = lines.find(std::string(line));
    if (found == lines.end()) return false;
    lines.erase(found);
    return true;
}

bool EndsWithLineEnd(std::string_view text) {
    // An empty text counts as ended, so an append to an empty file adds no blank first line.
    return text.empty() || text.back() == '\n' || text.back() == '\r';
}


}  // namespace

// Only the indexes and the notes of taken and handed-over lines are emptied; unreadFile_ stays as
// it is until the next load.
void ReserveList::Clear() {
    byId_.clear();
    byProgram_.clear();
    byStart_.clear();
    takenUnnumbered_.clear();
    handedOver_.clear();
}

int ReserveList::LoadProgramFile(std::wstring_view path,
                                 const std::function<bool(const ReserveEntry&)>& stillRecorded) {
    if (path.empty()) return 0;
    shared::ChSetFile channels;
    channels.Load(ChSetPath());
    const platform::SYSTEMTIME now = LocalNow();
    // Both lists are gathered before Clear. The held records are put back as they are, so a slot's
    // pointer stays valid, and the past unnoted ones show which past lines were already known.
    std::vector<std::shared_ptr<ReserveEntry>> held = HeldRecords();
    const std::vector<ReserveEntry> unnoted = UnnotedPastRecords(now);
    // The list is emptied before the read, so a failed read leaves it empty.
    Clear();
    std::string bytes;
    if (!platform::ReadWholeFile(path, &bytes, platform::kMaxListFileBytes)) {
        // A missing file holds nothing that a save could lose.
        unreadFile_ = !platform::FoundNoFile(platform::GetLastError());
        return 0;
    }
    unreadFile_ = false;
    std::int32_t counter = 1;
    // A past line without a result counts as missed only when it is new to this load. It must not
    // match a past record already known and unnoted, nor one that stillRecorded reports.
    const auto missed = [&](const ReserveEntry& entry) {
        return entry.resultText.empty() && IsTimePast(now, entry.start) &&
               std::none_of(
                   unnoted.begin(), unnoted.end(),
                   [&](const ReserveEntry& known) { return SameReservation(known, entry); }) &&
               !(stillRecorded && stillRecorded(entry));
    };
    ForEachReservationLine(bytes, [&](std::string_view line) {
        // Parsing with no moment means the parser marks nothing as missed; `missed` decides
        // instead, against the records gathered above.
        auto parsed = ParsedLine(line, kNoMoment);
        if (!parsed) return;
        // The raw line text is noted before renumbering, so a later merge or rewrite can still
        // recognise it in the file.
        if (parsed->id == 0) takenUnnumbered_.emplace(line);
        // A held record keeps its own fields and takes only the new number and the channel value
        // below.
        std::shared_ptr<ReserveEntry> entry = TakeHeld(held, *parsed);
        if (!entry) {
            if (missed(*parsed)) parsed->resultText = kMissedStartText;
            entry = std::move(parsed);
        }
        // Each record is numbered by its place among the accepted lines: the third accepted line
        // gets 3, whatever ID the file gave it.
        entry->id = counter++;
        // A channel name missing from the list leaves channelValue as it was parsed or held.
        const auto channel = channels.entries().find(platform::WideToShiftJis(entry->channelName));
        if (channel != channels.entries().end()) entry->channelValue = channel->second;
        Insert(std::move(entry));
    });
    return 1;
}

std::vector<std::shared_ptr<ReserveEntry>> ReserveList::HeldRecords() const {
    std::vector<std::shared_ptr<ReserveEntry>> held;
    for (const auto& [key, entry] : byStart_) {
        if (entry->assigned == 1 && entry->id != 0) held.push_back(entry);
    }
    return held;
}

std::vector<ReserveEntry> ReserveList::UnnotedPastRecords(const platform::SYSTEMTIME& now) const {
    std::vector<ReserveEntry> unnoted;
    for (const auto& [key, entry] : byStart_) {
        if (entry->resultText.empty() && entry->id != 0 && IsTimePast(now, entry->start))
            unnoted.push_back(*entry);
    }
    return unnoted;
}

std::shared_ptr<ReserveEntry> ReserveList::TakeHeld(
    std::vector<std::shared_ptr<ReserveEntry>>& held, const ReserveEntry& line) {
    // The match is taken out of `held`, so two equal lines never share one record; the second gets
    // a fresh one.
    const auto it = std::find_if(held.begin(), held.end(),
                                 [&](const auto& entry) { return SameReservation(*entry, line); });
    if (it == held.end()) return nullptr;
    std::shared_ptr<ReserveEntry> entry = std::move(*it);
    held.erase(it);
    return entry;
}

int ReserveList::ParseLine(std::string_view line, ReserveEntry* entry) {
    return ParseProgramLine(line, LocalNow(), entry);
}

int ReserveList::MergeNewFromProgramFile(std::wstring_view path) {
    std::string bytes;
    if (path.empty() || !platform::ReadWholeFile(path, &bytes, platform::kMaxListFileBytes)) {
        return 0;
    }
    const platform::SYSTEMTIME now = LocalNow();
    std::int32_t next = NextId();
    // Lines taken in before and not yet saved over are still in the file: they are not new.
    std::multiset<std::string> known = takenUnnumbered_;
    // Each line already taken cancels one equal line of the file. If one copy was taken and the
    // file now has two, the second is new.
    ForEachReservationLine(bytes, [&](std::string_view line) {
        auto entry = ParsedLine(line, now);
        // Numbered lines are left to a load; only unnumbered lines can be new here.
        if (!entry || entry->id != 0 || TakeOne(known, line)) return;
        // The line joins takenUnnumbered_ so the next merge skips it, and the record gets an ID
        // after the highest in use.
        takenUnnumbered_.emplace(line);
        entry->id = next++;
        Insert(std::move(entry));
    });
    return 1;
}

int ReserveList::SaveProgramFile(std::wstring_view path) {
    if (path.empty() || unreadFile_) return 0;
    // byId_ leaves out records with ID 0, so a larger start index means some were added
    // unnumbered. In that case only those are appended, and the rest of the file is left as it
    // stands.
    const bool holdsUnnumbered = byStart_.size() > byId_.size();
    return holdsUnnumbered ? AppendUnnumbered(path) : RewriteProgramFile(path);
}

int ReserveList::RewriteProgramFile(std::wstring_view path) {
    std::string stored;
    for (const ReserveEntry& entry : Entries())
        stored += FormatProgramLine(entry);
    // The present file is read again inside the locked update, so lines others wrote since the
    // load can be kept.
    const bool written = platform::UpdateFileLocked(path, [&](std::string_view current) {
        std::string bytes = stored;
        const auto keep = [&bytes](std::string_view line) {
            bytes += line;
            bytes += "\r\n";
        };
        // The set is copied for each call, so takenUnnumbered_ itself changes only once the write
        // has succeeded. An unnumbered line of the file is dropped only when it matches a line
        // already taken in, copy for copy.
        std::multiset<std::string> taken = takenUnnumbered_;
        ForEachReservationLine(current, [&](std::string_view line) {
            if (IsUnnumberedLine(line) && !TakeOne(taken, line)) keep(line);
        });
        ForEachReservationLine(current, [&](std::string_view line) {
            // Lines that IsBrokenLine accepts are carried over unchanged, after the kept
            // unnumbered ones.
            if (IsBrokenLine(line)) keep(line);
        });
        // A kept line that begins with a byte-order mark must not come first: the next load
        // would skip the mark and read another line than the one kept.
        if (bytes.starts_with(shared::kUtf8ByteOrderMark)) bytes.insert(0, "\r\n");
        return std::optional<std::string>(std::move(bytes));
    }, platform::kMaxListFileBytes);
    if (!written) return 0;
    // The rewritten file holds the taken lines as numbered records, so none of them is left to
    // match.
    takenUnnumbered_.clear();
    return 1;
}

int ReserveList::AppendUnnumbered(std::wstring_view path) {
    std::string added;
    std::vector<const ReserveEntry*> appended;
    for (const ReserveEntry& entry : Entries()) {
        // handedOver_ holds the addresses of records already appended, so each unnumbered record
        // reaches the file once.
        if (entry.id != 0 || handedOver_.contains(&entry)) continue;
        added += FormatProgramLine(entry);
        appended.push_back(&entry);
    }
    // Nothing to append counts as success, and the file is not touched.
    if (appended.empty()) return 1;
    const bool written = platform::UpdateFileLocked(path, [&](std::string_view current) {
        std::string bytes(current);
        // A file whose last line has no line end gets one, so the first appended line does not run
        // into it.
        if (!EndsWithLineEnd(bytes)) bytes += "\r\n";
        bytes += added;
        return std::optional<std::string>(std::move(bytes));
    }, platform::kMaxListFileBytes);
    if (!written) return 0;
    // Records are marked only after the write, so a failed append is tried again on the next save.
    handedOver_.insert(appended.begin(), appended.end());
    return 1;
}

int ReserveList::Add(const ReserveEntry* entry, int mode) {
    if (entry == nullptr) return 0;
    if (entry->id != 0) {
        const auto found = byId_.find(entry->id);
        if (found == byId_.end()) return 0;
        ReserveEntry* stored = found->second;
        // The old programme key is read before the copy, because the record still sits under it in
        // byProgram_.
        const std::uint32_t programKey = stored->ProgramKey();
        stored->CopyFrom(*entry);
        // The start index waits for the caller's RekeyById; the programme index must follow at
        // once, or a later Remove would leave it pointing at a deleted record.
        if (stored->ProgramKey() != programKey) {
            EraseFromProgramIndex(stored, programKey);
            byProgram_.emplace(stored->ProgramKey(), stored);
        }
        return 1;
    }
    auto added = std::make_shared<ReserveEntry>(*entry);
    // A new record starts with postponed, assigned and durationSeconds at 0, whatever the copied
    // entry held.
    added->postponed = 0;
    added->assigned = 0;
    added->durationSeconds = 0;
    // Mode 1 leaves the record unnumbered. It then stays out of byId_, so the next save appends it
    // instead of rewriting the file.
    added->id = mode == 1 ? 0 : NextId();
    Insert(std::move(added));
    return 1;
}

int ReserveList::Remove(std::int32_t id) {
    const auto found = byId_.find(id);
    if (found == byId_.end()) return 0;
    ReserveEntry* entry = found->second;
    // Removal from the indexes goes by address. byStart_ drops its owning pointer here, so the
    // record lives on only while another shared pointer, such as one from ShareById, still holds
    // it.
    byId_.erase(found);
    EraseFromProgramIndex(entry, entry->ProgramKey());
    const auto filed = FindRecord(byStart_, StartKey(entry->start), entry);
    if (filed != byStart_.end()) byStart_.erase(filed);
    return 1;
}

int ReserveList::RekeyById(std::int32_t id) {
    // A linear scan for the first record with that ID; an unknown ID still returns 1.
    for (auto it = byStart_.begin(); it != byStart_.end(); ++it) {
        if (it->second->id != id) continue;
        // The node is extracted and reinserted with its shared pointer, so the record is neither
        // copied nor released.
        auto node = byStart_.extract(it);
        node.key() = StartKey(node.mapped()->start);
        byStart_.insert(std::move(node));
        break;
    }
    return 1;
}

ReserveEntry* ReserveList::At(std::size_t index) const {
    if (index >= byStart_.size()) return nullptr;
    // Counting goes along the start order, so the cost grows with the index.
    return std::next(byStart_.begin(), static_cast<std::ptrdiff_t>(index))->second.get();
}

ReserveEntry* ReserveList::FindById(std::int32_t id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

std::shared_ptr<ReserveEntry> ReserveList::ShareById(std::int32_t id) const {
    const ReserveEntry* entry = FindById(id);
    if (entry == nullptr) return nullptr;
    const auto filed = FindRecord(byStart_, StartKey(entry->start), entry);
    return filed != byStart_.end() ? filed->second : nullptr;
}

ReserveEntry* ReserveList::FirstAfter(std::wstring_view key) const {
    // Records filed exactly under `key` are skipped along with earlier ones.
    const auto found = byStart_.upper_bound(key);
    return found == byStart_.end() ? nullptr : found->second.get();
}

ReserveEntry* ReserveList::FirstAfter(
    std::wstring_view key, const std::function<bool(const ReserveEntry&)>& accept) const {
    for (auto it = byStart_.upper_bound(key); it != byStart_.end(); ++it) {
        if (accept(*it->second)) return it->second.get();
    }
    return nullptr;
}

std::vector<std::shared_ptr<ReserveEntry>> ReserveList::FiledBetween(
    std::wstring_view afterKey, std::wstring_view beforeKey) const {
    std::vector<std::shared_ptr<ReserveEntry>> filed;
    // Both ends are exclusive: a record filed at afterKey or at beforeKey is left out.
    for (auto it = byStart_.upper_bound(afterKey); it != byStart_.end() && it->first < beforeKey;
         ++it)
        filed.push_back(it->second);
    return filed;
}

void ReserveList::Insert(std::shared_ptr<ReserveEntry> entry) {
    ReserveEntry* record = entry.get();
    // Only byStart_ owns the record; the other two indexes hold plain pointers into it.
    if (record->id != 0) byId_.emplace(record->id, record);
    byProgram_.emplace(record->ProgramKey(), record);
    byStart_.emplace(StartKey(record->start), std::move(entry));
}

std::int32_t ReserveList::NextId() const {
    // The next ID is one more than the highest in use: with IDs 1, 2 and 7 it is 8, and gaps are
    // not reused.
    return byId_.empty() ? 1 : byId_.rbegin()->first + 1;
}

void ReserveList::EraseFromProgramIndex(const ReserveEntry* entry, std::uint32_t programKey) {
    const auto found = FindRecord(byProgram_, programKey, entry);
    if (found != byProgram_.end()) byProgram_.erase(found);
}

}  // namespace timer_core
