/*
 * Supports the plug-in tests. A friend struct reaches the capture dialog's locked state, and the
 * plugin_test helpers build a temporary world, synthetic channels and a host that plays them.
 * FakeHost keeps one factory per channel; Attach or SetChannel builds a fresh packet source under
 * mutex_, and the Play thread paces that source into the plug-in each round until stop_ is
 * signalled. A channel change made through SetChannel reaches the plug-in later, through a message
 * posted to ChannelNotices, so OnChannelChanged runs on the window's thread rather than the
 * caller's.
 */
#include "tests/capture_plugin/plugin_test_support.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "broadcast_sim/live_channel_stream.h"
#include "broadcast_sim/sample_schedule.h"
#include "broadcast_sim/si_packet_stream.h"
#include "broadcast_sim/sim_time.h"
#include "broadcast_sim/stream_pacer.h"
#include "broadcast_sim/time_builder.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/paths.h"
#include "platform/private_profile.h"
#include "platform/registry.h"
#include "tests/capture_plugin/window_parts_environment.h"
#include "ui/message_box.h"

namespace capture_plugin {

void CQuorvantelDlgTestAccess::SetCollection(CQuorvantelDlg& d, std::vector<ChannelItem> list,
                                             int bsBasicOnly, int csBasicOnly) {
    // The list is swapped under captureLock_, and the index and both done counters go back to 0,
    // so the next advance starts from the first item.
    std::lock_guard lock(d.captureLock_);
    d.captureList_ = std::move(list);
    d.captureIndex_ = 0;
    d.bsBasicOnly_ = bsBasicOnly;
    d.csBasicOnly_ = csBasicOnly;
    d.cs1Done_ = 0;
    d.cs2Done_ = 0;
}

std::size_t CQuorvantelDlgTestAccess::QueueSize(CQuorvantelDlg& d) {
    // A lock that cannot be taken yields SIZE_MAX, which lets a test tell a failed read from an
    // empty queue.
    if (!d.TakeQueueLock()) return static_cast<std::size_t>(-1);
    const std::size_t size = d.streamQueue_.size();
    d.ReleaseQueueLock();
    return size;
}

bool CQuorvantelDlgTestAccess::KnowsServicesOf(CQuorvantelDlg& d, std::uint16_t tsid) {
    // The keys carry the stream id in their upper 16 bits. lower_bound from ServiceKey(tsid, 0)
    // lands on the stream's lowest key, or on a later stream's key, or on end. For tsid 5, a key
    // whose top bits are 6 means stream 5 has no services stored.
    if (d.CurrentTransportStreamId() != tsid) return false;
    std::lock_guard lock(d.storeLock_);
    if (!d.store_) return false;
    const auto first = d.store_->services.lower_bound(broadcast::ServiceKey(tsid, 0));
    return first != d.store_->services.end() && first->first >> 16 == tsid;
}

std::optional<int> CQuorvantelDlgTestAccess::Advance(CQuorvantelDlg& d, int index,
                                                     std::uint32_t channel) {
    std::uint64_t generation = 0;
    {
        // The generation is read and the index set in one locked step. AdvanceCollection is then
        // called after the lock is released, acting as the pass of that generation.
        std::lock_guard lock(d.captureLock_);
        generation = d.captureGeneration_;
        d.captureIndex_ = index;
    }
    return d.AdvanceCollection(generation, index, channel);
}

}  // namespace capture_plugin

namespace plugin_test {
namespace {

// A channel's live stream without its EIT: its schedules never complete.
class WithoutEit : public broadcast_sim::PacketSource {
  public:
    explicit WithoutEit(std::unique_ptr<broadcast_sim::PacketSource> inner)
        : inner_(std::move(inner)) {}
    void Produce(std::uint64_t nowLocal, std::uint64_t tickMs, std::size_t budget,
                 std::vector<broadcast_sim::TsPacket>& out) override {
        // round_ is reused as a scratch buffer, so it is cleared before the inner source fills it.
        round_.clear();
        inner_->Produce(nowLocal, tickMs, budget, round_);
        for (const auto& packet : round_) {
            // The 13-bit PID is built from the low 5 bits of byte 1 and all of byte 2. For bytes
            // 0x41 0x00 this gives 0x100. Only non-EIT packets are passed on.
            if ((((packet[1] & 0x1F) << 8) | packet[2]) != broadcast_sim::kPidEit)
                out.push_back(packet);
        }
    }

  private:
    std::unique_ptr<broadcast_sim::PacketSource> inner_;
    std::vector<broadcast_sim::TsPacket> round_;
};

// kBitsPerRealSecond and kChunkPackets size the StreamPacer in Play; kScheduleCycleMs sets each
// live stream's schedule carousel in AddChannel.
constexpr double kBitsPerRealSecond = 400000.0;
constexpr std::size_t kChunkPackets = 32;
constexpr std::uint64_t kScheduleCycleMs = 5000;
constexpr auto kRoundClockMs = static_cast<platform::DWORD>(2 * window_parts_test::kClockRate);

}  // namespace

std::vector<ui::MessageBoxRequest>& MessageBoxes() {
    // A function-local static, shared by every test in the program; PluginWorld clears it.
    static std::vector<ui::MessageBoxRequest> boxes;
    return boxes;
}

double ClockSeconds() {
    // NowLocal counts units of 1e-7 s, so 25,000,000 gives 2.5.
    return static_cast<double>(platform::Clock::Instance().NowLocal()) / 1e7;
}

std::string ReadFile(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::filesystem::path PartOf(const std::filesystem::path& path) {
    // For "/x/list.ini" the prefix is ".list.ini.tmp-". The first match in directory order is
    // returned. The error_code makes a missing folder yield an empty path instead of throwing.
    const std::string prefix = "." + path.filename().string() + ".tmp-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec)) {
        if (entry.path().filename().string().starts_with(prefix)) return entry.path();
    }
    return {};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are on disk when
    // the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

HostWindow::HostWindow(int tunerKind) : tunerKind_(tunerKind) {
    hwnd_ = platform::CreateWindowHandle(this, L"Friio HDTV Player", 0, true);
}

HostWindow::~HostWindow() {
    platform::DestroyWindowHandle(hwnd_);
}

platform::LRESULT HostWindow::WindowProc(platform::UINT message, platform::WPARAM,
                                         platform::LPARAM) {
    // Every other message is answered with 0.
    return message == 0x101C ? tunerKind_ : 0;
}

broadcast_sim::ChannelBroadcast MakeChannel(
    std::uint32_t channel, std::uint16_t tsid,
    std::vector<std::pair<std::uint16_t, std::uint8_t>> servicesAndTypes) {
    broadcast_sim::ChannelBroadcast result;
    result.channel = channel;
    result.transport_stream_id = tsid;
    result.original_network_id = tsid;
    result.ts_name = L"試験" + std::to_wstring(channel);
    for (const auto& [sid, type] : servicesAndTypes) {
        broadcast_sim::ServiceSchedule service;
        service.service_id = sid;
        service.service_type = type;
        service.name = L"局" + std::to_wstring(sid);
        // Start of today minus one day: the 240 sample events begin at yesterday's midnight. The
        // third argument is sid*7 cut to 16 bits, e.g. 21 for service 3.
        const std::uint64_t yesterday =
            broadcast_sim::StartOfDay(platform::Clock::Instance().NowLocal()) -
            platform::kFileTimePerDay;
        service.events =
            broadcast_sim::MakeSampleEvents(broadcast_sim::ToCalendar(yesterday), 24 * 10,
                                            static_cast<std::uint16_t>(sid * 7), sid);
        result.services.push_back(std::move(service));
    }
    return result;
}

FakeHost::FakeHost() = default;

FakeHost::~FakeHost() {
    Detach();
}

void FakeHost::AddChannel(const broadcast_sim::ChannelBroadcast& channel, bool withEit) {
    // A channel without services maps to service 0, which is what OnChannelChanged then receives.
    firstService_[channel.channel] =
        channel.services.empty() ? 0 : channel.services.front().service_id;
    // The broadcast is captured by value, so each tune builds a new stream from the start; the
    // stream gets the same broadcast for every time and no schedule changes.
    channels_[channel.channel] = [channel,
                                  withEit]() -> std::unique_ptr<broadcast_sim::PacketSource> {
        broadcast_sim::LiveStreamSettings settings;
        settings.schedule_cycle_ms = kScheduleCycleMs;
        auto live = std::make_unique<broadcast_sim::LiveChannelStream>(
            [channel](std::uint64_t) { return channel; },
            std::vector<broadcast_sim::ScheduleChange>{}, settings);
        if (withEit) return live;
        return std::make_unique<WithoutEit>(std::move(live));
    };
}

void FakeHost::Attach(IDTVPlugin* plugin, std::uint32_t channel) {
    plugin_ = plugin;
    {
        std::lock_guard lock(mutex_);
        // An unknown channel leaves source_ null, so Play sends nothing.
        source_ = channels_.count(channel) ? channels_[channel]() : nullptr;
    }
    // Called on the caller's thread before the player thread exists. operator[] records service 0
    // for a channel that was never added.
    plugin->OnChannelChanged(channel, firstService_[channel]);
    player_ = std::make_unique<platform::Thread>([this] { return Play(); }, false);
}

void FakeHost::Detach() {
    // Clearing plugin_ first stops both the sink and posted notices from reaching the plug-in,
    // even before the player thread has ended.
    plugin_ = nullptr;
    if (!player_) return;
    platform::SetEvent(stop_);
    player_->Wait(platform::INFINITE);
    player_.reset();
}

int FakeHost::SetChannel(platform::DWORD channel) {
    {
        std::lock_guard lock(mutex_);
        // Noted before the check, so refused channels appear in Tunings() too.
        tunings_.push_back({channel, ClockSeconds()});
        // A channel it does not carry is refused, as the viewer refuses one its tuner cannot
        // receive: the tuned channel plays on.
        if (!channels_.count(channel)) return 0;
        source_ = channels_[channel]();
        retuned_ = true;
    }
    // Read only: the worker tunes channels it was never given as well.
    const auto first = firstService_.find(channel);
    // Posted outside the lock; the plug-in hears of the change only when the window's thread
    // handles the message.
    notices_.Post(channel, first == firstService_.end() ? 0 : first->second);
    return 1;
}

FakeHost::ChannelNotices::ChannelNotices(const std::atomic<IDTVPlugin*>& plugin)
    : plugin_(plugin), hwnd_(platform::CreateWindowHandle(this, L"", 0, false)) {}

FakeHost::ChannelNotices::~ChannelNotices() {
    platform::DestroyWindowHandle(hwnd_);
}

void FakeHost::ChannelNotices::Post(platform::DWORD channel, std::uint16_t service) const {
    platform::PostMessageW(hwnd_, platform::WM_USER, channel, service);
}

platform::LRESULT FakeHost::ChannelNotices::WindowProc(platform::UINT message,
                                                       platform::WPARAM wParam,
                                                       platform::LPARAM lParam) {
    if (message != platform::WM_USER) return 0;
    // plugin_ is read at delivery, so a notice posted before Detach is dropped if it arrives after
    // it.
    if (IDTVPlugin* plugin = plugin_.load())
        plugin->OnChannelChanged(static_cast<platform::DWORD>(wParam),
                                 static_cast<std::uint16_t>(lParam));
    return 0;
}

int FakeHost::GetStatus(PluginHostStatus* status) {
    if (status == nullptr) return 0;
    *status = PluginHostStatus{};
    status->recording = recording_ ? 1 : 0;
    return 1;
}

std::vector<FakeHost::Tuning> FakeHost::Tunings() const {
    std::lock_guard lock(mutex_);
    return tunings_;
}

platform::DWORD FakeHost::Play() {
    broadcast_sim::StreamPacer pacer(kBitsPerRealSecond, kChunkPackets);
    pacer.Restart(std::chrono::steady_clock::now());
    // plugin_ is read for each chunk, so delivery stops as soon as Detach clears it.
    const auto sink = [this](const std::uint8_t* data, std::size_t size) {
        if (IDTVPlugin* plugin = plugin_.load())
            plugin->OnStreamData(data, static_cast<platform::DWORD>(size));
    };
    // A zero-timeout poll: the loop runs until stop_ is signalled.
    while (platform::WaitForSingleObject(stop_, 0) != platform::WAIT_OBJECT_0) {
        {
            std::lock_guard lock(mutex_);
            // A new channel starts a new stream: the part of a chunk left from the channel
            // before is dropped, as a tuner drops it.
            if (std::exchange(retuned_, false)) pacer.Restart(std::chrono::steady_clock::now());
            if (source_) {
                const platform::Clock& clock = platform::Clock::Instance();
                // Round runs while mutex_ is held, so SetChannel cannot replace source_ mid-round
                // and waits for the round to end.
                pacer.Round(*source_, std::chrono::steady_clock::now(), clock.NowLocal(),
                            clock.TickMs(), sink);
            }
        }
        // The next round comes about 2 ms of real time later; a stop ends the wait at once.
        platform::WaitForSingleObject(stop_, kRoundClockMs);
    }
    return 0;
}

PluginWorld::PluginWorld() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvandel-plugin-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer and returns it, giving a new folder per world.
    root_ = ::mkdtemp(pattern.data());
    for (const char* sub : {"home/Documents", "config", "viewer", "capture"})
        std::filesystem::create_directories(root_ / sub);
    env_.Set("HOME", (root_ / "home").string());
    env_.Set("XDG_CONFIG_HOME", (root_ / "config").string());
    // Written after HOME and XDG_CONFIG_HOME point into the root, so the ini lands in this world's
    // viewer folder.
    SetPluginSetting(L"SavePath", platform::FromNativePath(CaptureFolder().native()));
    // Modal boxes answer at once; each test sees only the boxes of its own world.
    MessageBoxes().clear();
    ui::SetMessageBoxAnswer([](const ui::MessageBoxRequest& request) {
        MessageBoxes().push_back(request);
        return ui::IDOK;
    });
}

PluginWorld::~PluginWorld() {
    // Message boxes are refused again before the folder is removed; errors from remove_all are
    // ignored through ec.
    window_parts_test::RefuseMessageBoxes();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::wstring PluginWorld::HostFolder() const {
    // The trailing slash lets callers append a file name directly, as SetPluginSetting does.
    return platform::FromNativePath(ViewerFolder().native()) + L"/";
}

void PluginWorld::WriteChannelsIni(const std::wstring& text) {
    // The channel list is stored in Shift JIS.
    WriteFile(ViewerFolder() / "channels.ini", platform::WideToShiftJis(text));
}

void PluginWorld::WriteBscsIni(const std::wstring& text) {
    WriteFile(ViewerFolder() / "bscs.ini", platform::WideToShiftJis(text));
}

void PluginWorld::SetPluginSetting(const std::wstring& key, const std::wstring& value) {
    platform::WritePrivateProfileStringW(L"Set", key.c_str(), value.c_str(),
                                         (HostFolder() + L"friio_Quorvantel.ini").c_str());
}

void PluginWorld::SetArea(const std::wstring& area) {
    platform::RegistryKey::Create(L"Software\\Friio")->SetString(L"Area", area);
}

}  // namespace plugin_test
