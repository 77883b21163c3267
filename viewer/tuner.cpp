#include "viewer/tuner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/clock.h"

namespace viewer {
namespace {

// The error count saturates here (the status block holds it in 32 bits).
constexpr double kMostErrors = static_cast<double>(std::numeric_limits<std::int32_t>::max());
// However fast the simulated clock runs, rounds come no closer than this in real time.
constexpr double kShortestRoundRealMs = 2.0;
// A partly filled chunk waits no longer than this much of the clock for the rest of its packets.
constexpr std::uint64_t kLongestChunkWaitMs = 100;

// The stream is paced by the real time the clock runs: while a simulated clock stands still (a
// program of the world is starting) the broadcast stands still too.
broadcast_sim::StreamPacer::RealTime RealNow() {
    return broadcast_sim::StreamPacer::RealTime(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            platform::Clock::Instance().RunningRealTime()));
}

}  // namespace

Tuner::Tuner(const DeviceSettings& device, std::size_t chunkPackets, ChunkSink sink,
             RoundDone roundDone)
    : device_(device),
      sink_(std::move(sink)),
      roundDone_(std::move(roundDone)),
      pacer_(device.bitrate, chunkPackets) {}

Tuner::~Tuner() {
    Stop();
}

void Tuner::Start() {
    if (thread_) return;
    {
        const std::lock_guard lock(roundMutex_);
        errorsStartTick_ = platform::Clock::Instance().TickMs();
        pacer_.Restart(RealNow());
        running_ = true;
    }
    platform::ResetEvent(stop_);
    platform::ResetEvent(firstRound_);
    thread_ = std::make_unique<platform::Thread>([this] { return Run(); }, false);
    platform::WaitForSingleObject(firstRound_, platform::INFINITE);
}

void Tuner::Stop() {
    if (!thread_) return;
    platform::SetEvent(stop_);
    // A round plays what fell due since the one before (at most a second of the stream); wait
    // for it whatever it takes, since the thread uses this object.
    thread_->Wait(platform::INFINITE);
    thread_.reset();
    // What was on air until the stop goes out still: a recording closed next holds the stream up
    // to that moment, as a real tuner's file does within milliseconds.
    const std::lock_guard lock(roundMutex_);
    PlayRoundLocked(true);
    running_ = false;
}

void Tuner::CatchUp(const std::function<void()>& then) {
    const std::lock_guard lock(roundMutex_);
    if (running_) PlayRoundLocked(true);
    then();
}

void Tuner::SetSource(std::unique_ptr<broadcast_sim::PacketSource> source) {
    std::lock_guard lock(pendingMutex_);
    pending_ = std::move(source);
    hasPending_ = true;
}

bool Tuner::TakePendingSource() {
    std::unique_ptr<broadcast_sim::PacketSource> old;  // freed outside the lock
    std::lock_guard lock(pendingMutex_);
    if (!hasPending_) return false;
    old = std::move(source_);
    source_ = std::move(pending_);
    hasPending_ = false;
    return true;
}

// The errors that fell due since the last round, counted at once: the work of a round does not
// grow with the error rate. One break per round is as many as the stream shows.
void Tuner::SimulateErrors(std::uint64_t tickMs) {
    if (!(device_.errorsPerMinute > 0)) return;
    const double minutes = static_cast<double>(tickMs - errorsStartTick_) / 60000.0;
    const double due = std::min(std::floor(minutes * device_.errorsPerMinute), kMostErrors);
    if (!(due > static_cast<double>(errorsMade_))) return;
    errorsMade_ = static_cast<std::uint64_t>(due);
    errors_ = static_cast<std::int32_t>(
        std::min<std::uint64_t>(errorsMade_, std::numeric_limits<std::int32_t>::max()));
    if (source_) source_->BreakContinuity();
}

void Tuner::PlayRoundLocked(bool handOverAll) {
    const platform::Clock& clock = platform::Clock::Instance();
    if (TakePendingSource()) pacer_.Restart(RealNow());
    const std::uint64_t tick = clock.TickMs();
    SimulateErrors(tick);
    if (source_) pacer_.Round(*source_, RealNow(), clock.NowLocal(), tick, sink_);
    const auto handOverRest = [this, tick] {
        pacer_.Flush(sink_);
        handedOverAt_ = tick;
    };
    if (handOverAll || !pacer_.HasPartialChunk() || tick >= handedOverAt_ + kLongestChunkWaitMs)
        handOverRest();
    if (roundDone_) roundDone_(tick, handOverRest);
}

// About a chunk's worth of real time, but no later than the next second of the clock, so that
// each second's time mark goes out as that second begins.
platform::DWORD Tuner::WaitBeforeNextRound() const {
    const platform::Clock& clock = platform::Clock::Instance();
    const double rate = clock.Rate();
    const double interval =
        std::chrono::duration<double, std::milli>(pacer_.RoundInterval()).count() * rate;
    const auto msIntoSecond = static_cast<double>(clock.NowLocal() / 10000 % 1000);
    const double wait =
        std::max(std::min(interval, 1000.0 - msIntoSecond + 1.0), kShortestRoundRealMs * rate);
    return static_cast<platform::DWORD>(std::max(1.0, wait));
}

platform::DWORD Tuner::Run() {
    do {
        {
            const std::lock_guard lock(roundMutex_);
            PlayRoundLocked(false);
        }
        platform::SetEvent(firstRound_);
    } while (platform::WaitForSingleObject(stop_, WaitBeforeNextRound()) == platform::WAIT_TIMEOUT);
    return 0;
}

}  // namespace viewer
