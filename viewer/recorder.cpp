/*
 * Start opens the file and resets the counters, the tuner thread's Write appends whole packets,
 * and Stop or a failed write closes the file through CloseLocked. Each public member defined here
 * takes mutex_, and the ...Locked helpers expect their caller to hold it. The counters and flags
 * the header reads without the lock are atomics, so the status block can read them while the tuner
 * writes.
 */
#include "viewer/recorder.h"

#include <algorithm>
#include <limits>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/last_error.h"

namespace viewer {
namespace {

constexpr std::size_t kPacketSize = 188;

// Counts the packets whose fourth byte has either of its top two bits set; a trailing partial
// packet is not looked at.
std::uint64_t CountScrambled(const std::uint8_t* data, std::size_t size) {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i + kPacketSize <= size; i += kPacketSize)
        n += (data[i + 3] & 0xC0) != 0 ? 1 : 0;
    return n;
}

}  // namespace

bool Recorder::Start(const std::wstring& path, std::optional<std::int64_t> plannedSeconds) {
    std::lock_guard lock(mutex_);
    if (recording_) return false;
    // The recording folder may be shared: a link planted under the name is not followed.
    file_ = platform::CreateRegularFileW(path, platform::GENERIC_WRITE, platform::FILE_SHARE_READ,
                                         platform::CREATE_ALWAYS);
    if (!file_.IsValid()) return false;
    path_ = path;
    limited_ = plannedSeconds.has_value();
    // The plan is clamped to 0..INT32_MAX seconds, so -5 becomes 0; without a plan it stays 0 and
    // limited_ stays false.
    const std::int64_t planned = std::clamp<std::int64_t>(plannedSeconds.value_or(0), 0,
                                                          std::numeric_limits<std::int32_t>::max());
    planned_ = static_cast<std::int32_t>(planned);
    // The start tick anchors the stall, DueBy and ElapsedSeconds.
    startTick_ = platform::GetTickCount64();
    // Cleared for each recording, so the stall set by SetStall happens once in every recording.
    stallBegan_.reset();
    stallOver_ = false;
    bytes_ = 0;
    packets_ = 0;
    scrambled_ = 0;
    writeError_ = 0;
    recording_ = true;
    return true;
}

void Recorder::SetStall(std::uint64_t atMs, int forMs) {
    std::lock_guard lock(mutex_);
    stallAtMs_ = atMs;
    stallFor_ = std::chrono::milliseconds(forMs);
}

bool Recorder::StallingLocked() {
    // There is no stall when none is set, when this recording's stall is over, or before atMs of
    // tick time have passed since the start.
    if (stallAtMs_ == 0 || stallOver_ || platform::GetTickCount64() < startTick_ + stallAtMs_)
        return false;
    // The stall's length is measured in the clock's running real time, from the first chunk that
    // arrives after the stall point; once forMs have passed, stallOver_ keeps it from stalling
    // again.
    const std::chrono::nanoseconds now = platform::Clock::Instance().RunningRealTime();
    if (!stallBegan_) stallBegan_ = now;
    stallOver_ = now - *stallBegan_ >= stallFor_;
    return !stallOver_;
}

void Recorder::Write(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    if (!recording_ || StallingLocked()) return;
    // Only whole packets are written: a 400-byte chunk writes 376 bytes (two packets) and drops
    // the other 24.
    const std::size_t whole = size / kPacketSize * kPacketSize;
    if (!file_.WriteAll(std::string_view(reinterpret_cast<const char*>(data), whole))) {
        // The report is made before CloseLocked, while the handle can still be moved and
        // truncated.
        const std::wstring report = KeepWholePacketsLocked(data, platform::GetLastError());
        CloseLocked();
        platform::OutputDebugStringW(report);
        return;
    }
    bytes_ += whole;
    CountLocked(data, whole / kPacketSize);
}

// After a failed write the file may end inside a packet: what part of the chunk did reach the
// file is kept as far as its packets are whole, and the rest is cut off. Returns the report.
std::wstring Recorder::KeepWholePacketsLocked(const std::uint8_t* data, platform::DWORD error) {
    // The file pointer shows how far the failed write got, or bytes_ if it cannot be read. With
    // bytes_ 376 and the pointer at 600, kept is 564: one more packet of the chunk is counted and
    // 36 bytes are cut.
    const std::uint64_t reached = file_.SetPointer(0, platform::FILE_CURRENT).value_or(bytes_);
    const std::uint64_t kept = reached / kPacketSize * kPacketSize;
    const bool cut = file_.SetPointer(static_cast<std::int64_t>(kept), platform::FILE_BEGIN) &&
                     file_.SetEndOfFile();
    if (kept > bytes_) CountLocked(data, static_cast<std::size_t>((kept - bytes_) / kPacketSize));
    bytes_ = kept;
    // A failure without an error code is reported as a full disk, so WriteError is not 0 after a
    // failed write.
    writeError_ = error != 0 ? error : platform::ERROR_DISK_FULL;
    return L"FriioView: cannot write the recording " + path_ + L" (error " +
           std::to_wstring(writeError_.load()) + L"); it ends after " + std::to_wstring(packets_) +
           L" whole packets" + (cut ? L"" : L", but a part of a packet could not be cut off");
}

void Recorder::CountLocked(const std::uint8_t* data, std::size_t packets) {
    packets_ += packets;
    scrambled_ += CountScrambled(data, packets * kPacketSize);
}

void Recorder::Adjust(std::int32_t seconds) {
    std::lock_guard lock(mutex_);
    if (!recording_) return;
    // Summed in 64 bits and clamped, so a plan of 30 adjusted by -50 becomes 0; adjusting also
    // gives an open-ended recording a limit, counted from 0.
    const std::int64_t planned = std::int64_t{planned_} + seconds;
    planned_ = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(planned, 0, std::numeric_limits<std::int32_t>::max()));
    limited_ = true;
}

bool Recorder::DueBy(std::uint64_t streamTickMs) const {
    std::lock_guard lock(mutex_);
    // Due once the stream tick reaches the start tick plus the planned seconds: started at tick
    // 10000 with 30 planned, it is due from 40000.
    return recording_ && limited_ &&
           streamTickMs >= startTick_ + static_cast<std::uint64_t>(planned_) * 1000;
}

bool Recorder::Stop() {
    std::lock_guard lock(mutex_);
    if (!recording_) return false;
    CloseLocked();
    return true;
}

std::int64_t Recorder::ElapsedSeconds() const {
    std::lock_guard lock(mutex_);
    if (!recording_) return 0;
    // Whole seconds of tick time since the start, not the stream's position.
    return static_cast<std::int64_t>((platform::GetTickCount64() - startTick_) / 1000);
}

std::wstring Recorder::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void Recorder::CloseLocked() {
    // Flushes and closes the file, then clears recording_ so that Start can begin a new recording.
    file_.Flush();
    file_.Close();
    recording_ = false;
}

}  // namespace viewer
