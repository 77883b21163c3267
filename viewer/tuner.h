// The simulated tuner device: a thread that plays the tuned channel's packet source at the
// device's bitrate, in chunks of at most a fixed size, into a sink, and simulates reception
// errors. Sources are switched from any thread and taken over at the next round.
//
// What a recording holds must depend only on the clock moments at which it began and ended, not
// on how fast the machine ran: a round falls at each second of the clock (where the rate allows),
// the partly filled chunk goes out at least every tenth of a second of the clock, a recording that
// ends at the end of a round gets the rest of that round, and CatchUp plays up to this moment
// before a recording begins or ends, so that nothing lags the clock by more than a real tuner's
// buffer would.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "broadcast_sim/packet_source.h"
#include "broadcast_sim/stream_pacer.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "viewer/viewer_settings.h"

namespace viewer {

class Tuner {
  public:
    using ChunkSink = std::function<void(const std::uint8_t* data, std::size_t size)>;
    // Called after each round, on the thread that played it, with the clock's tick count the
    // round played up to and a way to hand over at once the partly filled chunk that would wait
    // for the next round (a recording that ends there needs the stream up to that moment).
    using RoundDone =
        std::function<void(std::uint64_t tickMs, const std::function<void()>& handOverRest)>;

    Tuner(const DeviceSettings& device, std::size_t chunkPackets, ChunkSink sink,
          RoundDone roundDone = {});
    ~Tuner();
    Tuner(const Tuner&) = delete;
    Tuner& operator=(const Tuner&) = delete;

    // Starts the thread and returns once it has played its first round: the tuned channel is on
    // air then (a synthetic broadcast builds its tables in that round, which may take a while on
    // a busy machine), so that a recording begun next gets the stream from its start.
    void Start();
    // Ends the thread after handing over the stream up to this moment; the sink is not called
    // any more once this returns.
    void Stop();

    // Plays a round now and hands over all of it, so that the stream is out up to this moment,
    // then runs `then` before any later round (a recording begun or ended there holds exactly the
    // stream until now; its length changed there is seen by the next round). Without the thread
    // running, only runs `then`.
    void CatchUp(const std::function<void()>& then);

    // Plays `source` from the next round on; null: no signal, nothing is delivered.
    void SetSource(std::unique_ptr<broadcast_sim::PacketSource> source);

    // Reception errors since the tuner started.
    std::int32_t ErrorCount() const { return errors_.load(); }

  private:
    platform::DWORD Run();
    void PlayRoundLocked(bool handOverAll);
    platform::DWORD WaitBeforeNextRound() const;
    bool TakePendingSource();
    void SimulateErrors(std::uint64_t tickMs);

    DeviceSettings device_;
    ChunkSink sink_;
    RoundDone roundDone_;

    std::mutex roundMutex_;  // one round at a time, on the thread or in CatchUp
    broadcast_sim::StreamPacer pacer_;
    bool running_ = false;            // under roundMutex_
    std::uint64_t handedOverAt_ = 0;  // under roundMutex_: tick when no partial chunk was left

    std::mutex pendingMutex_;
    bool hasPending_ = false;
    std::unique_ptr<broadcast_sim::PacketSource> pending_;
    std::unique_ptr<broadcast_sim::PacketSource> source_;  // under roundMutex_

    std::atomic<std::int32_t> errors_{0};
    std::uint64_t errorsStartTick_ = 0;  // under roundMutex_
    std::uint64_t errorsMade_ = 0;       // under roundMutex_

    platform::Event stop_{true, false};
    platform::Event firstRound_{true, false};  // set once the first round is played
    std::unique_ptr<platform::Thread> thread_;
};

}  // namespace viewer
