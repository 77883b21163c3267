/*
 * Turns elapsed real time into a packet budget for each round, lets the source fill it, and holds
 * the output until whole chunks can go to the sink. `produced_` counts packets since `start_`, so
 * Restart resets the budget. Round compares that count with seconds × `packetsPerSecond_` and caps
 * any backlog at `kMostCatchUpSeconds`. `pending_` keeps the remainder smaller than a chunk
 * between rounds, and Flush hands it out.
 */
#include "broadcast_sim/stream_pacer.h"

#include <algorithm>

namespace broadcast_sim {
namespace {

constexpr auto kLongestRound = std::chrono::milliseconds(20);
constexpr auto kShortestRound = std::chrono::milliseconds(2);

}  // namespace

// A negative bitrate counts as 0, so nothing ever falls due; a chunk size of 0 becomes 1, so a
// round can always complete a chunk.
StreamPacer::StreamPacer(double bitsPerSecond, std::size_t chunkPackets)
    : packetsPerSecond_(std::max(bitsPerSecond, 0.0) / (8.0 * sizeof(TsPacket))),
      chunkPackets_(std::max<std::size_t>(chunkPackets, 1)) {
    pending_.reserve(chunkPackets_ * 2);
}

void StreamPacer::Restart(RealTime now) {
    start_ = now;
    produced_ = 0;
    pending_.clear();
}

void StreamPacer::Round(PacketSource& source, RealTime now, std::uint64_t nowLocal,
                        std::uint64_t tickMs, const Sink& sink) {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double behind = seconds * packetsPerSecond_ - static_cast<double>(produced_);
    // Example: at 1000 packets/s, 3 s after `start_` with 500 produced, `behind` is 2500 > 1000,
    // so `produced_` becomes 2000 and this round's budget is 1000.
    if (behind > kMostCatchUpSeconds * packetsPerSecond_) {
        // Forget the backlog: the budget starts again one second behind now.
        produced_ = static_cast<std::uint64_t>(seconds * packetsPerSecond_ -
                                               kMostCatchUpSeconds * packetsPerSecond_);
    }
    const auto due = static_cast<std::uint64_t>(seconds * packetsPerSecond_);
    const std::size_t budget = due > produced_ ? static_cast<std::size_t>(due - produced_) : 0;
    round_.clear();
    source.Produce(nowLocal, tickMs, budget, round_);
    // Counts what the source actually produced, which may exceed the budget; any overshoot lowers
    // later budgets.
    produced_ += round_.size();
    pending_.insert(pending_.end(), round_.begin(), round_.end());
    std::size_t offset = 0;
    // Each complete chunk goes to the sink straight from `pending_`'s storage; only the tail
    // shorter than a chunk is kept.
    while (pending_.size() - offset >= chunkPackets_) {
        sink(pending_[offset].data(), chunk_bytes());
        offset += chunkPackets_;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
}

void StreamPacer::Flush(const Sink& sink) {
    if (pending_.empty()) return;
    sink(pending_.front().data(), pending_.size() * sizeof(TsPacket));
    pending_.clear();
}

std::chrono::nanoseconds StreamPacer::RoundInterval() const {
    // With no bitrate the owner still polls every 20 ms.
    if (packetsPerSecond_ <= 0) return kLongestRound;
    // Example: 7 packets at 1000 packets/s give 7 ms, inside the 2–20 ms range.
    const auto chunk = std::chrono::duration<double>(chunkPackets_ / packetsPerSecond_);
    const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(chunk);
    return std::clamp<std::chrono::nanoseconds>(interval, kShortestRound, kLongestRound);
}

}  // namespace broadcast_sim
