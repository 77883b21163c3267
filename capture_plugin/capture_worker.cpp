/*
 * A worker thread that drains the dialog's queue of stream chunks and, depending on whether a
 * collection target is current, either watches the stream for programme information or collects
 * EPG data channel by channel. Both paths feed whole packets of selected PIDs into `context_`, a
 * capture context bound to the dialog's `store_`, under `storeLock_`. During a collection, packets
 * go raw to a per-channel data file, opened on the first collected packet. A channel ends once
 * enough time has passed. It then merges the channel tables, tunes the next channel, commits and
 * copies the file, and either continues or finishes the collection through the dialog.
 */
#include "capture_plugin/capture_worker.h"

#include "capture_plugin/channel_class.h"
#include "capture_plugin/channel_table_merge.h"
#include "capture_plugin/epg_data_copy.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/paths.h"
#include "shared/window_message_ids.h"

namespace capture_plugin {
namespace {

// A channel ends at the first collected packet after 60 s once the schedule is complete, and in
// any case once more than 420 s have passed.
constexpr std::size_t kPacketSize = 188;
constexpr platform::DWORD kIdleSleepMs = 4;
constexpr platform::DWORD kTuneSettleMs = 1000;
constexpr std::int64_t kMinChannelSeconds = 60;
constexpr std::int64_t kMaxChannelSeconds = 420;

int PacketPid(const platform::BYTE* packet) {
    // The 13-bit PID spans the low five bits of byte 1 and all of byte 2.
    return ((packet[1] & 0x1F) << 8) | packet[2];
}

bool IsScrambled(const platform::BYTE* packet) {
    // Any nonzero transport_scrambling_control bits (the top two of byte 3) count as scrambled.
    return (packet[3] & 0xC0) != 0;
}

// PAT, SDT, EIT and TDT/TOT: what the watch step parses.
bool IsWatchedPid(int pid) {
    return pid == 0x0000 || pid == 0x0011 || pid == 0x0012 || pid == 0x0014;
}

// The NIT as well, while a collection writes the data file.
bool IsCollectedPid(int pid) {
    return IsWatchedPid(pid) || pid == 0x0010;
}

int BasicOnlyMode(std::uint32_t channel, int bsBasicOnly, int csBasicOnly) {
    // Gives 1 for a BS channel with `bsBasicOnly` 1 or a CS channel with `csBasicOnly` 1, and 0
    // otherwise; the value becomes `otherTsMode`.
    return (IsBsChannel(channel) && bsBasicOnly == 1) || (IsCsChannel(channel) && csBasicOnly == 1)
               ? 1
               : 0;
}

std::wstring DataFileName(std::uint32_t channel) {
    // Example: channel 5 gives "ch5_epg.dat"; the signed cast prints a channel with the top bit
    // set as negative.
    return L"ch" + std::to_wstring(static_cast<std::int32_t>(channel)) + L"_epg.dat";
}

}  // namespace

platform::DWORD CaptureThreadProc(CQuorvantelDlg* dlg, platform::HWND window) {
    return CaptureWorker(*dlg, window).Run();
}

platform::DWORD CaptureWorker::Run() {
    // Taken from the dialog, so a collection already running at thread start keeps its context
    // instead of restarting its timer.
    wasCapturing_ = dlg_.capturing_ != 0;
    // Polls the stop event without waiting; the idle wait happens inside Round.
    while (platform::WaitForSingleObject(dlg_.stopEvent_, 0) != platform::WAIT_OBJECT_0) {
        Round();
    }
    // Stopped in the middle of a channel: the channel's file stays as it was.
    dataFile_.reset();
    context_.reset();
    return 0;
}

void CaptureWorker::Round() {
    // `context_` is reset when a channel or a collection ends, so the next round builds one on the
    // current store.
    if (!context_) NewContext();
    bool queueEmpty = false;
    // The flag is cleared atomically; if the queued chunks cannot be dropped it is set again, and
    // the round returns so the next one retries.
    if (dlg_.channelChanged_.exchange(0) != 0) {
        if (!RestartOnChannelChange()) {
            dlg_.channelChanged_ = 1;
            return;
        }
        queueEmpty = true;
    } else {
        std::unique_ptr<StreamBuffer> chunk;
        if (!Pop(&chunk, &queueEmpty)) return;
        if (chunk) {
            // Without a current target, even while `capturing_` is set, the chunk is only watched.
            const auto target = dlg_.capturing_ != 0 ? dlg_.CurrentCaptureTarget() : std::nullopt;
            if (target) {
                CollectionStep(*chunk, *target);
            } else {
                WatchStep(*chunk);
            }
            // Recorded after the step, so the first collection chunk after watching starts a fresh
            // context and timer.
            wasCapturing_ = dlg_.capturing_ != 0;
            if (context_) dlg_.currentTransportStreamId_ = context_->transportStreamId;
        }
    }
    if (queueEmpty) platform::WaitForSingleObject(dlg_.stopEvent_, kIdleSleepMs);
}

bool CaptureWorker::RestartOnChannelChange() {
    {
        // Context and store are cleared together under the store lock, and the store is tagged
        // with the new channel.
        std::lock_guard lock(dlg_.storeLock_);
        context_->Clear();
        dlg_.store_->Clear();
        dlg_.storeChannel_ = dlg_.currentChannel_;
    }
    return dlg_.DropQueuedChunks();
}

bool CaptureWorker::Pop(std::unique_ptr<StreamBuffer>* chunk, bool* queueEmpty) {
    if (!dlg_.TakeQueueLock()) return false;
    auto& queue = dlg_.streamQueue_;
    // Keeps the newest `kQueueLimit` - 1 chunks; e.g. with a limit of 100 and 105 queued, 6 are
    // erased and 99 remain.
    if (queue.size() > kQueueLimit) {
        queue.erase(queue.begin(),
                    queue.begin() + static_cast<std::ptrdiff_t>(queue.size() - (kQueueLimit - 1)));
        platform::OutputDebugStringW(L"BuffOverr");
    }
    if (!queue.empty()) {
        *chunk = std::move(queue.front());
        queue.pop_front();
    }
    *queueEmpty = queue.empty();
    dlg_.ReleaseQueueLock();
    return true;
}

void CaptureWorker::WatchStep(const StreamBuffer& chunk) {
    context_->scheduleCollectionOff = 1;
    dataFile_.reset();  // a collection cancelled mid-channel: its file stays as it was
    std::int64_t scrambled = 0;
    std::lock_guard lock(dlg_.storeLock_);
    // Only whole packets are read, so trailing bytes short of a packet are ignored; scrambled
    // packets are counted on every PID.
    for (std::size_t offset = 0; offset + kPacketSize <= chunk.length; offset += kPacketSize) {
        const platform::BYTE* packet = chunk.data.get() + offset;
        if (IsScrambled(packet)) ++scrambled;
        if (!IsWatchedPid(PacketPid(packet))) continue;
        Feed(packet);
        dlg_.UpdateProgramInfo(*context_);
    }
    dlg_.scrambleCount_ += scrambled;
}

void CaptureWorker::CollectionStep(const StreamBuffer& chunk, const CaptureTarget& target) {
    // The first collection chunk after watching gets a fresh context and start time.
    if (!wasCapturing_) {
        NewContext();
        startTime_ = NowSeconds();
    }
    context_->scheduleCollectionOff = 0;
    const int basicOnly = BasicOnlyMode(target.entry.channel, dlg_.bsBasicOnly_, dlg_.csBasicOnly_);
    // A change of the basic-only mode, e.g. between a BS and a CS channel, clears what the context
    // held.
    if (context_->otherTsMode != basicOnly) context_->Clear();
    context_->otherTsMode = basicOnly;
    // A recording in progress cancels the collection before any packet of this chunk is used.
    if (dlg_.PolledStatus().recording == 1) {
        EndCollection(target, shared::WM_CAPTURE_CANCELLED_REC, kStatusIdle);
        dlg_.captureRunning_ = 0;
        return;
    }
    const WalkResult result = CollectPackets(chunk, target, basicOnly);
    // Runs before ChannelEnd, so the packets of the chunk that ended the channel are in the file
    // before it is committed.
    const bool written = WritePending();
    if (result == WalkResult::kFileError || !written) {
        dataFile_.reset();
        EndCollection(target, shared::WM_CAPTURE_FILE_ERROR, kStatusFileError);
        return;
    }
    if (result == WalkResult::kChannelDone) ChannelEnd(target);
}

CaptureWorker::WalkResult CaptureWorker::CollectPackets(const StreamBuffer& chunk,
                                                        const CaptureTarget& target,
                                                        int basicOnly) {
    std::int64_t scrambled = 0;
    WalkResult result = WalkResult::kGoOn;
    std::lock_guard lock(dlg_.storeLock_);
    for (std::size_t offset = 0; offset + kPacketSize <= chunk.length; offset += kPacketSize) {
        const platform::BYTE* packet = chunk.data.get() + offset;
        if (IsScrambled(packet)) ++scrambled;
        if (!IsCollectedPid(PacketPid(packet))) continue;
        // The file is opened lazily on the first collected packet; opening also replaces the store
        // and context, so that packet feeds the new context.
        if (!dataFile_ && !OpenDataFile(target, basicOnly)) {
            result = WalkResult::kFileError;
            break;
        }
        pending_.append(reinterpret_cast<const char*>(packet), kPacketSize);
        const int added = Feed(packet);
        const std::int64_t now = NowSeconds();
        if (startTime_ == 0) startTime_ = now;
        const std::int64_t elapsed = now - startTime_;
        // Example: complete at 30 s goes on, complete at 61 s ends the channel, and incomplete
        // ends it at 421 s; the packets after the break are neither written nor fed.
        if ((elapsed > kMaxChannelSeconds || added == broadcast::kScheduleComplete) &&
            elapsed > kMinChannelSeconds) {
            result = WalkResult::kChannelDone;
            break;
        }
        dlg_.UpdateProgramInfo(*context_);
    }
    dlg_.scrambleCount_ += scrambled;
    return result;
}

bool CaptureWorker::OpenDataFile(const CaptureTarget& target, int basicOnly) {
    dataName_ = DataFileName(target.entry.channel);
    dataPath_ = platform::JoinPath(target.savePath, dataName_);
    dataFile_ = std::make_unique<platform::FileReplacement>(dataPath_);
    // A failed open is reported to the caller as `kFileError`.
    if (!dataFile_->IsOpen()) {
        dataFile_.reset();
        return false;
    }
    // A fresh store for the channel; the caller holds the store lock.
    dlg_.store_ = std::make_unique<broadcast::EpgStore>();
    NewContext();
    context_->otherTsMode = basicOnly;
    return true;
}

bool CaptureWorker::WritePending() {
    if (pending_.empty()) return true;
    // `pending_` is emptied even after a failed write; the caller then ends the collection.
    const bool written = dataFile_ && dataFile_->Write(pending_);
    pending_.clear();
    return written;
}

void CaptureWorker::ChannelEnd(const CaptureTarget& target) {
    const std::uint32_t channel = target.entry.channel;
    MergeChannelTables(*dlg_.store_, context_->transportStreamId, channel, dlg_.chSetPath_,
                       dlg_.chSet2Path_);
    const auto next = dlg_.AdvanceCollection(target.generation, target.index, channel);
    // No next index means the collection was cancelled: the file is still committed, but
    // FinishCollection is skipped.
    if (!next || static_cast<std::size_t>(*next) >= dlg_.CaptureListSize()) {
        // The last channel, or a collection cancelled while this channel ended: the file is
        // complete either way.
        const bool committed = CommitAndCopyDataFile(channel);
        context_.reset();
        if (!next) return;
        dlg_.FinishCollection(target.generation, window_,
                              committed ? shared::WM_CAPTURE_DONE : shared::WM_CAPTURE_FILE_ERROR,
                              committed ? kStatusFinished : kStatusFileError);
        return;
    }
    const auto nextTarget = dlg_.CurrentCaptureTarget();
    // Only tunes when the current target still belongs to this collection's generation.
    if (nextTarget && nextTarget->generation == target.generation) {
        if (PluginHost* host = dlg_.Host()) host->SetChannel(nextTarget->entry.channel);
    }
    // Waits up to a second, or until stop, for the tuner to settle, then drops chunks from the old
    // channel before committing this channel's file.
    platform::WaitForSingleObject(dlg_.stopEvent_, kTuneSettleMs);
    dlg_.DropQueuedChunks();
    const bool committed = CommitAndCopyDataFile(channel);
    context_.reset();
    if (committed) {
        dlg_.ContinueCollection(target.generation, window_);
    } else {
        EndCollection(target, shared::WM_CAPTURE_FILE_ERROR, kStatusFileError);
    }
}

bool CaptureWorker::CommitAndCopyDataFile(std::uint32_t channel) {
    // A channel that produced no collected packet has no file and counts as committed.
    if (!dataFile_) return true;
    const bool committed = dataFile_->Commit() != 0;
    dataFile_.reset();
    if (!committed) {
        platform::OutputDebugStringW(L"EPG data file could not be written: " + dataPath_);
        return false;
    }
    // A failed copy is only logged; the commit stands and the collection goes on.
    if (!CopyToEpgData(dataPath_, dlg_.documentsFolder_, dataName_)) {
        platform::OutputDebugStringW(L"EPG data copy failed for channel " +
                                     std::to_wstring(static_cast<std::int32_t>(channel)) + L": " +
                                     EpgDataPath(dlg_.documentsFolder_, dataName_));
    }
    return true;
}

void CaptureWorker::EndCollection(const CaptureTarget& target, platform::UINT message,
                                  std::int32_t status) {
    dlg_.FinishCollection(target.generation, window_, message, status);
    context_.reset();
}

int CaptureWorker::Feed(const platform::BYTE* packet) {
    const int added = context_->AddPacket(packet);
    // Each nonzero broadcast time the context holds is passed to the dialog after every fed
    // packet.
    if (context_->broadcastTime != 0) dlg_.SetBroadcastTimeOffset(context_->broadcastTime);
    return added;
}

void CaptureWorker::NewContext() {
    context_ = std::make_unique<broadcast::StreamSiCapture>();
    context_->store = dlg_.store_.get();
}

std::int64_t CaptureWorker::NowSeconds() const {
    // Whole seconds of the platform clock's local time.
    return static_cast<std::int64_t>(platform::Clock::Instance().NowLocal() /
                                     platform::kFileTimePerSecond);
}

}  // namespace capture_plugin
