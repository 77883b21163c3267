// TimerManager::CheckOverlaps: the report of reservations that more tuners than a group has would
// be needed for.
#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

#include "timer_core/scheduling/reserve_time.h"
#include "timer_core/scheduling/timer_manager.h"
#include "timer_core/scheduling/timer_manager_state.h"
#include "timer_core/scheduling/tuner_group.h"

namespace timer_core {
namespace {

// One reservation of the start index with its times worked out once.
struct Timed {
    const ReserveEntry* entry;
    std::uint64_t start;  // 0: no valid date
    std::uint64_t end;
    int group;
};

// "<range> <title>" of a reservation.
std::wstring Described(const Timed& timed) {
    std::wstring range;
    FormatReserveTimeRange(&range, timed.entry->start, LocalSystemTime(timed.end));
    return range + L" " + timed.entry->title;
}

// Counts of start times seen so far, over the ranks of every start (a Fenwick tree): how many
// lie in [from, to) in a logarithmic number of steps.
class StartCounts {
  public:
    explicit StartCounts(const std::vector<std::uint64_t>& sortedStarts)
        : starts_(sortedStarts), counts_(sortedStarts.size() + 1, 0) {}

    void Add(std::uint64_t start) {
        for (std::size_t i = Rank(start) + 1; i < counts_.size(); i += i & (~i + 1))
            ++counts_[i];
    }
    std::size_t CountIn(std::uint64_t from, std::uint64_t to) const {
        return to <= from ? 0 : Below(Rank(to)) - Below(Rank(from));
    }

  private:
    std::size_t Rank(std::uint64_t start) const {
        return static_cast<std::size_t>(std::lower_bound(starts_.begin(), starts_.end(), start) -
                                        starts_.begin());
    }
    // How many counted starts have a rank below `rank`.
    std::size_t Below(std::size_t rank) const {
        std::size_t sum = 0;
        for (std::size_t i = rank; i > 0; i -= i & (~i + 1))
            sum += counts_[i];
        return sum;
    }

    const std::vector<std::uint64_t>& starts_;
    std::vector<std::size_t> counts_;
};

// For each position B: how many later reservations of B's group start while B runs. Walked from
// the end, so that the counts hold exactly the reservations after B.
std::vector<std::size_t> LaterStartsWithin(const std::vector<Timed>& all) {
    std::vector<std::uint64_t> starts;
    for (const Timed& timed : all) {
        if (timed.start != 0) starts.push_back(timed.start);
    }
    std::sort(starts.begin(), starts.end());
    StartCounts counted[2] = {StartCounts(starts), StartCounts(starts)};
    std::vector<std::size_t> within(all.size(), 0);
    for (std::size_t b = all.size(); b-- > 0;) {
        const Timed& first = all[b];
        if (first.start == 0) continue;
        within[b] = counted[first.group - 1].CountIn(first.start, first.end);
        counted[first.group - 1].Add(first.start);
    }
    return within;
}

}  // namespace

int TimerManager::CheckOverlaps(std::wstring* out, std::size_t maxLines) const {
    out->clear();
    const std::uint64_t now = LocalNowFileTime();
    const std::lock_guard lock(state_->dataLock);
    const TimerSettings& settings = state_->settings;

    std::vector<Timed> all;
    all.reserve(state_->reservations.Count());
    for (const ReserveEntry& entry : state_->reservations.Entries()) {
        all.push_back({&entry, LocalFileTime(entry.start), ReserveEndFileTime(entry),
                       TunerGroupOf(entry.channelValue)});
    }
    const std::vector<std::size_t> within = LaterStartsWithin(all);
    // The earliest start from each position on: the inner walk ends where nothing later can
    // begin before B ends (the index is in start order only to the minute and up to re-keyed
    // records, so the walk does not rely on it).
    std::vector<std::uint64_t> earliestFrom(all.size() + 1,
                                            std::numeric_limits<std::uint64_t>::max());
    for (std::size_t i = all.size(); i-- > 0;) {
        const std::uint64_t start =
            all[i].start == 0 ? std::numeric_limits<std::uint64_t>::max() : all[i].start;
        earliestFrom[i] = std::min(earliestFrom[i + 1], start);
    }

    std::uint64_t pairs = 0;
    std::size_t written = 0;
    for (std::size_t b = 0; b < all.size(); ++b) {
        const Timed& first = all[b];
        if (first.start == 0) continue;
        if (first.end < now && first.entry->postponed == 0) continue;
        if (static_cast<std::int64_t>(within[b]) < settings.TunerCountOf(first.group)) continue;
        pairs += within[b];
        std::size_t found = 0;
        for (std::size_t o = b + 1; o < all.size() && earliestFrom[o] < first.end &&
                                    found < within[b] && written < maxLines;
             ++o) {
            const Timed& other = all[o];
            if (other.start == 0 || other.group != first.group) continue;
            if (first.start <= other.start && other.start < first.end) {
                *out += Described(first) + L" と " + Described(other) + L"\r\n";
                ++found;
                ++written;
            }
        }
    }
    if (pairs == 0) return 1;
    if (pairs > written) *out += L"ほか" + std::to_wstring(pairs - written) + L"組\r\n";
    *out += L"の時間が重なっています\r\n";
    return 0;
}

}  // namespace timer_core
