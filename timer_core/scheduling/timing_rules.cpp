// The reservation timing rules shared by the assignment, the record thread and the automatic
// reservations: effective duration, re-filing a minute early, adding unless known, follow limit.
#include <mutex>

#include "shared/text_lines.h"
#include "timer_core/scheduling/reserve_time.h"
#include "timer_core/scheduling/timer_manager.h"

namespace timer_core {
namespace {

// Six hours expressed in file-time units, the limit on how far a follow-mode move may push a
// start.
constexpr std::int64_t kFollowLimit = 6 * static_cast<std::int64_t>(kFileTimePerHour);

// "year/month/day hour:minute" as the follow mode writes it; false when a separator is missing.
bool ParsePlannedStart(std::wstring_view text, platform::SYSTEMTIME* planned) {
    // The text is split at the first two slashes, then at the first blank after the second slash
    // and the first colon after that blank; any missing separator rejects the whole text.
    const std::size_t slash1 = text.find(L'/');
    if (slash1 == text.npos) return false;
    const std::size_t slash2 = text.find(L'/', slash1 + 1);
    if (slash2 == text.npos) return false;
    const std::wstring_view rest = text.substr(slash2 + 1);
    const std::size_t blank = rest.find(L' ');
    if (blank == rest.npos) return false;
    const std::wstring_view clock = rest.substr(blank + 1);
    const std::size_t colon = clock.find(L':');
    if (colon == clock.npos) return false;
    *planned = platform::SYSTEMTIME{};
    planned->wYear = static_cast<platform::WORD>(shared::LeadingDecimal(text.substr(0, slash1)));
    planned->wMonth = static_cast<platform::WORD>(
        shared::LeadingDecimal(text.substr(slash1 + 1, slash2 - slash1 - 1)));
    // The day is read from the start of `rest`, which still runs on past the blank into the clock.
    planned->wDay = static_cast<platform::WORD>(shared::LeadingDecimal(rest));
    planned->wHour = static_cast<platform::WORD>(shared::LeadingDecimal(clock.substr(0, colon)));
    planned->wMinute = static_cast<platform::WORD>(shared::LeadingDecimal(clock.substr(colon + 1)));
    return true;
}

}  // namespace

int GetEffectiveDuration(const RecThreadSlot* slot, const TimerManager& manager) {
    if (slot == nullptr) return 0;
    const std::lock_guard lock(manager.DataLock());
    if (!slot->currentReserve) return 0;
    const ReserveEntry& current = *slot->currentReserve;
    const int own = static_cast<int>(current.durationMinutes);
    // Without a chain whose flag is 1, the reservation's own length is the answer.
    if (slot->chainedFlag != 1 || !slot->chainedReserve) return own;
    const ReserveEntry& chained = *slot->chainedReserve;
    const auto chainedStart = static_cast<std::int64_t>(LocalFileTime(chained.start));
    // A current reservation that ends strictly before the chained start keeps its length; an end
    // equal to that start goes on to the priority test.
    if (static_cast<std::int64_t>(ReserveEndFileTime(current)) < chainedStart) return own;
    const bool currentWins =
        current.priority > chained.priority ||
        (current.priority == chained.priority && manager.Settings().RecPriority != 1);
    if (currentWins) return own;
    const auto currentStart = static_cast<std::int64_t>(LocalFileTime(current.start));
    // The chained reservation wins, so recording stops at its start: a current start of 20:00 with
    // a chained start of 20:45 gives 45 minutes, truncated to whole minutes.
    return static_cast<int>((chainedStart - currentStart) /
                            static_cast<std::int64_t>(kFileTimePerMinute));
}

void TimerManager::RekeyReserve(ReserveEntry* entry) {
    const std::lock_guard lock(DataLock());
    const platform::SYSTEMTIME start = entry->start;
    const std::uint64_t time = LocalFileTime(start);
    // A start that is no valid date (file time 0) is left unshifted and is filed under its own
    // minute.
    if (time != 0) entry->start = LocalSystemTime(time - kFileTimePerMinute);
    // The store files the entry under the shifted start; the lock held throughout means no other
    // thread ever sees that start.
    Reservations().RekeyById(entry->id);
    entry->start = start;
}

int AddReserveUnlessKnown(TimerManager& manager, const ReserveEntry* entry) {
    const std::lock_guard lock(manager.DataLock());
    // A known programme key wins even when the stored entry differs in other fields.
    if (manager.Reservations().ContainsProgramKey(entry->ProgramKey())) return 0;
    return manager.Reservations().Add(entry, 0);
}

int AddGuideReservation(TimerManager& manager, const ReserveEntry* entry) {
    const std::uint64_t now = LocalNowFileTime();
    std::shared_ptr<ReserveEntry> onAir;
    {
        const std::lock_guard lock(manager.DataLock());
        // A programme that has already ended, or ends at this moment, is never stored.
        if (ReserveEndFileTime(*entry) <= now) return 0;
        if (AddReserveUnlessKnown(manager, entry) != 1) return 0;
        // Starting after the present minute, it is left to the scheduler's tick.
        if (StartKey(entry->start) > StartKey(LocalSystemTime(now))) return 1;
        for (const ReserveEntry& stored : manager.Reservations().Entries()) {
            // Of several unassigned entries with this key, the last one in the store's order is
            // taken.
            if (stored.ProgramKey() == entry->ProgramKey() && stored.assigned == 0)
                onAir = manager.Reservations().ShareById(stored.id);
        }
    }
    // Assigned after the lock is released, because the assignment takes the data lock itself.
    if (onAir) manager.AssignGroup1(onAir);  // a BS/CS reservation is passed on
    return 1;
}

int CheckFollowLimit(std::wstring_view resultText, const platform::SYSTEMTIME& currentStart) {
    constexpr std::wstring_view kMark = L"(予約時 ";
    const std::size_t mark = resultText.find(kMark);
    if (mark == resultText.npos) return 0;
    const std::size_t from = mark + kMark.size();
    // The planned start runs from the end of the mark up to the first closing parenthesis after
    // it.
    const std::size_t close = resultText.find(L')', from);
    if (close == resultText.npos) return 0;
    platform::SYSTEMTIME planned;
    if (!ParsePlannedStart(resultText.substr(from, close - from), &planned)) return 0;
    const std::uint64_t plannedTime = LocalFileTime(planned);
    const std::uint64_t currentTime = LocalFileTime(currentStart);
    // An unparsable or invalid date on either side gives 0, never a limit breach.
    if (plannedTime == 0 || currentTime == 0) return 0;
    const auto moved =
        static_cast<std::int64_t>(currentTime) - static_cast<std::int64_t>(plannedTime);
    // Strictly more than six hours: a planned 20:30 moved to 02:30 the next day gives 0, moved to
    // 02:31 gives 1; a move to an earlier time is negative and gives 0.
    return moved > kFollowLimit ? 1 : 0;
}

}  // namespace timer_core
