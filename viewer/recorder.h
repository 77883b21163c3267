// The viewer's recording: every chunk of the tuned stream written to one file while it runs.
// The file is held open for writing through the platform layer, so that nobody can delete it
// meanwhile; every chunk goes to the file as it comes (no buffer of our own), so a recording
// that ends in any way, even by a kill, has every chunk received before it ended.
//
// The file only ever holds whole packets. A write that fails (a full disk) cuts the file back
// to its last whole packet and ends the recording there, with a debug line; WriteError tells
// the owner, who keeps the error log.
//
// The planned length (seconds of clock time, counted from the start) can grow and shrink while
// it runs; the owner ends the recording once the tuner has played the stream up to the moment its
// time is up (DueBy) and handed all of it over, so that the file holds the stream on air until
// then, however late the machine ran the round.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/file_handle.h"

namespace viewer {

class Recorder {
  public:
    // Opens (replaces) the file and starts; plannedSeconds nullopt: until stopped. False when
    // already recording or the file cannot be opened; a link, pipe, device or folder under the
    // name is never opened (another user of a shared folder may have put it there).
    bool Start(const std::wstring& path, std::optional<std::int64_t> plannedSeconds);

    // Tuner thread: writes the chunk's whole packets when recording; a failed write ends it.
    void Write(const std::uint8_t* data, std::size_t size);

    // Every recording stalls once, `atMs` of clock time after its start, for `forMs` of the real
    // time the clock runs: what comes to be written meanwhile is lost. atMs 0: never.
    void SetStall(std::uint64_t atMs, int forMs);

    // Adds (or with a negative value removes) seconds to the planned length.
    void Adjust(std::int32_t seconds);

    // Whether a stream played up to the clock's tick count `streamTickMs` has reached the end of
    // the planned length.
    bool DueBy(std::uint64_t streamTickMs) const;
    // Closes the file; false when nothing was recording.
    bool Stop();

    bool IsRecording() const { return recording_.load(); }
    // Planned length in seconds (0 without one), for the status block.
    std::int32_t PlannedSeconds() const { return planned_.load(); }
    std::int64_t ElapsedSeconds() const;
    std::uint64_t Packets() const { return packets_.load(); }
    std::uint64_t ScrambledPackets() const { return scrambled_.load(); }
    // The error of the write that ended the latest recording; 0 when none failed.
    platform::DWORD WriteError() const { return writeError_.load(); }
    std::wstring Path() const;

  private:
    void CloseLocked();
    std::wstring KeepWholePacketsLocked(const std::uint8_t* data, platform::DWORD error);
    void CountLocked(const std::uint8_t* data, std::size_t packets);

    mutable std::mutex mutex_;
    platform::FileHandle file_;
    std::wstring path_;
    bool limited_ = false;
    std::uint64_t startTick_ = 0;
    std::uint64_t stallAtMs_ = 0;
    std::chrono::milliseconds stallFor_{0};
    // When this recording's stall began (real time the clock ran), and whether it is over.
    std::optional<std::chrono::nanoseconds> stallBegan_;
    bool stallOver_ = false;

    bool StallingLocked();
    std::uint64_t bytes_ = 0;  // whole packets in the file
    std::atomic<bool> recording_{false};
    std::atomic<std::int32_t> planned_{0};
    std::atomic<std::uint64_t> packets_{0};
    std::atomic<std::uint64_t> scrambled_{0};
    std::atomic<platform::DWORD> writeError_{0};
};

}  // namespace viewer
