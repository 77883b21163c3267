// Parts of the viewer on their own: the command line, the channel lists, the recording and the
// tuner.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>

#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/event.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/utf16.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"
#include "viewer/channel_list.h"
#include "viewer/recorder.h"
#include "viewer/recording_error_log.h"
#include "viewer/tuner.h"
#include "viewer/viewer_command_line.h"

namespace viewer {
namespace {

std::optional<ViewerCommandLine> Parse(std::vector<std::wstring> args,
                                       std::wstring* error = nullptr) {
    return ParseViewerCommandLine(args, error);
}

TEST(ViewerCommandLineTest, TheTimersFormsParse) {
    auto line = Parse({L"-n", L"-o", L"3"});
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->noVideo);
    EXPECT_EQ(line->device, 3);
    EXPECT_FALSE(line->channel);

    line = Parse({L"-n", L"-c", L"782385168", L"-r", L"31", L"-x", L"-f",
                  L"202612091020 0-ニュース.ts", L"-d", L"5", L"-e", L"-o", L"1"});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->channel, 782385168u);
    EXPECT_EQ(line->minutes, 31);
    EXPECT_TRUE(line->record);
    EXPECT_EQ(line->file, L"202612091020 0-ニュース.ts");
    EXPECT_EQ(line->d, 5);
    EXPECT_TRUE(line->errorLog);
    EXPECT_EQ(line->device, 1);

    line = Parse({});
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->record);
    EXPECT_EQ(line->device, 0);
}

TEST(ViewerCommandLineTest, MalformedLinesSayWhy) {
    const struct {
        std::vector<std::wstring> args;
        const wchar_t* message;
    } cases[] = {
        {{L"-o"}, L"-o needs a value"},
        {{L"-o", L"256"}, L"-o needs a number from 0 to 255, not \"256\""},
        {{L"-c", L"+21"}, L"-c needs a number from 0 to 4294967295, not \"+21\""},
        {{L"-x", L"-r", L"65536"}, L"-r needs a number from 1 to 65535, not \"65536\""},
        {{L"-e"}, L"-e is only allowed with -x"},
        {{L"-x", L"-x"}, L"-x is given twice"},
        {{L"/c"}, L"unknown argument \"/c\""},
    };
    for (const auto& c : cases) {
        std::wstring error;
        EXPECT_FALSE(Parse(c.args, &error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(ChannelListTest, ReadsShiftJisAndUtf16FilesBySectionWithoutCase) {
    test_support::Sandbox sandbox;
    const std::string sjis = platform::WideToShiftJis(
        L"; コメント\r\n[大阪]\r\n16=他地域\r\n[東京]\r\n21=みなと総合\r\n 22 = さくらテレビ \r\n"
        L"ｘ=名前\r\n[BS110CS]\r\n12034,4030=ＢＳ\r\n11727,40F1=ＢＳさくら\r\nnoequals\r\n");
    std::ofstream(sandbox.Native("channels.ini"), std::ios::binary) << sjis;
    const auto tokyo = LoadChannelList(sandbox.Wide("channels.ini"), L"東京");
    ASSERT_EQ(tokyo.size(), 3u);
    EXPECT_EQ(tokyo[0].channel, 21u);
    EXPECT_EQ(tokyo[0].name, L"みなと総合");
    EXPECT_EQ(tokyo[1].channel, 22u);
    EXPECT_EQ(tokyo[1].name, L"さくらテレビ");
    EXPECT_EQ(tokyo[2].channel, 0u);

    std::ofstream(sandbox.Native("bscs.ini"), std::ios::binary)
        << "\xFF\xFE" +
               platform::WideToUtf16Le(L"[bs110cs]\r\n12034,4030=ＢＳ\r\n11727,40F1=ＢＳさくら");
    const auto bs = LoadChannelList(sandbox.Wide("bscs.ini"), L"BS110CS");
    ASSERT_EQ(bs.size(), 2u);
    EXPECT_EQ(bs[0].channel, (12034u << 16) | 0x4030);
    EXPECT_EQ(bs[1].channel, (11727u << 16) | 0x40F1);
    EXPECT_EQ(bs[1].name, L"ＢＳさくら");

    EXPECT_TRUE(LoadChannelList(sandbox.Wide("channels.ini"), L"名古屋").empty());
    EXPECT_TRUE(LoadChannelList(sandbox.Wide("missing.ini"), L"東京").empty());
}

// Four packets, the second one scrambled.
std::vector<std::uint8_t> FourPackets() {
    std::vector<std::uint8_t> chunk(188 * 4, 0xFF);
    for (std::size_t i = 0; i < chunk.size(); i += 188) {
        chunk[i] = 0x47;
        chunk[i + 3] = 0x10;
    }
    chunk[188 + 3] = 0xC0;
    return chunk;
}

TEST(RecorderTest, WritesWhileRecordingAndIsDueOnceTheStreamReachesItsEnd) {
    test_support::Sandbox sandbox;
    Recorder recorder;
    const std::vector<std::uint8_t> chunk = FourPackets();
    recorder.Write(chunk.data(), chunk.size());  // not recording: nothing
    const std::uint64_t before = platform::GetTickCount64();
    ASSERT_TRUE(recorder.Start(sandbox.Wide("a.ts"), 120));
    const std::uint64_t after = platform::GetTickCount64();
    EXPECT_FALSE(recorder.Start(sandbox.Wide("b.ts"), 120));
    recorder.Write(chunk.data(), chunk.size());
    EXPECT_EQ(recorder.Packets(), 4u);
    EXPECT_EQ(recorder.ScrambledPackets(), 1u);
    recorder.Adjust(-60);
    EXPECT_EQ(recorder.PlannedSeconds(), 60);

    // Due when the stream played has reached its end, not when the clock has: a chunk still in
    // the tuner at that moment belongs in the file.
    EXPECT_FALSE(recorder.DueBy(before + 60000 - 1));
    EXPECT_TRUE(recorder.DueBy(after + 60000));
    recorder.Write(chunk.data(), chunk.size());
    EXPECT_TRUE(recorder.Stop());
    EXPECT_FALSE(recorder.DueBy(after + 60000));
    recorder.Write(chunk.data(), chunk.size());
    EXPECT_EQ(std::filesystem::file_size(sandbox.Native("a.ts")), chunk.size() * 2);

    // A length cut below what has passed is due at once.
    ASSERT_TRUE(recorder.Start(sandbox.Wide("c.ts"), 60));
    recorder.Adjust(-1000);
    EXPECT_EQ(recorder.PlannedSeconds(), 0);
    EXPECT_TRUE(recorder.DueBy(platform::GetTickCount64()));
    EXPECT_TRUE(recorder.Stop());

    // Without a length it runs until stopped; a folder that does not exist cannot be recorded to.
    ASSERT_TRUE(recorder.Start(sandbox.Wide("a.ts"), std::nullopt));
    EXPECT_FALSE(recorder.DueBy(after + 1000000000));
    EXPECT_TRUE(recorder.Stop());
    EXPECT_FALSE(recorder.Stop());
    EXPECT_FALSE(recorder.Start(sandbox.Wide("missing/a.ts"), 60));
}

// In a recording folder a household shares, another user may plant a link (or a pipe) under the
// predictable names of a recording and its error log: neither is followed or opened, and the file
// the link points at stays as it was. A regular file under the names is written as always.
TEST(RecorderTest, ALinkOrPipeUnderTheRecordingsOrTheLogsNameIsLeftAlone) {
    test_support::Sandbox sandbox;
    const auto victim = sandbox.Native("Program.txt");
    std::ofstream(victim) << "reservations";
    std::filesystem::create_symlink(victim, sandbox.Native("planted.ts"));
    std::filesystem::create_symlink(sandbox.Native("made-by-the-link"), sandbox.Native("new.ts"));
    ASSERT_EQ(::mkfifo(sandbox.Native("pipe.ts").c_str(), 0600), 0);
    for (const char* name : {"planted.ts", "new.ts", "pipe.ts"})
        EXPECT_FALSE(Recorder().Start(sandbox.Wide(name), 60)) << name;
    std::filesystem::create_symlink(victim, sandbox.Native("a.ts.err"));
    RecordingErrorLog(sandbox.Wide("a.ts")).Started(21, 1024, {});
    EXPECT_TRUE(std::filesystem::is_symlink(sandbox.Native("a.ts.err")));
    EXPECT_FALSE(std::filesystem::exists(sandbox.Native("made-by-the-link")));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "reservations");

    Recorder recorder;
    ASSERT_TRUE(recorder.Start(sandbox.Wide("b.ts"), 60));
    EXPECT_TRUE(recorder.Stop());
    RecordingErrorLog(sandbox.Wide("b.ts")).Started(21, 1024, {});
    EXPECT_GT(std::filesystem::file_size(sandbox.Native("b.ts.err")), 0u);
}

// A recording stalls once, at its moment, for the stall's real time: what comes meanwhile is lost,
// what comes after goes to the file; the next recording stalls again.
TEST(RecorderTest, ARecordingStallsOnceAtItsMomentForItsRealTime) {
    test_support::Sandbox sandbox;
    Recorder recorder;
    recorder.SetStall(1, 300);
    const std::vector<std::uint8_t> chunk = FourPackets();
    const platform::Clock& clock = platform::Clock::Instance();
    for (const char* name : {"a.ts", "b.ts"}) {
        ASSERT_TRUE(recorder.Start(sandbox.Wide(name), 120));
        const std::uint64_t started = platform::GetTickCount64();
        ASSERT_TRUE(
            test_support::WaitUntil([&] { return platform::GetTickCount64() > started + 1; }));
        const auto stalled = clock.RunningRealTime();
        recorder.Write(chunk.data(), chunk.size());
        EXPECT_EQ(recorder.Packets(), 0u);
        ASSERT_TRUE(test_support::WaitUntil([&] {
            recorder.Write(chunk.data(), chunk.size());
            return recorder.Packets() > 0u;
        }));
        EXPECT_GE(clock.RunningRealTime() - stalled, std::chrono::milliseconds(300));
        EXPECT_EQ(recorder.Packets(), 4u);
        EXPECT_TRUE(recorder.Stop());
    }
}

// Lowers this process's file size limit for one scope: writes past it fail (EFBIG) part-way,
// as on a full disk, instead of ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

TEST(RecorderTest, AFailedWriteKeepsTheWholePacketsAndEndsTheRecording) {
    test_support::Sandbox sandbox;
    Recorder recorder;
    const std::vector<std::uint8_t> chunk = FourPackets();
    ASSERT_TRUE(recorder.Start(sandbox.Wide("full.ts"), std::nullopt));
    {
        // Room for ten packets and 64 bytes of the eleventh.
        const FileSizeLimit limit(188 * 10 + 64);
        for (int i = 0; i < 4; ++i)
            recorder.Write(chunk.data(), chunk.size());
    }
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_EQ(recorder.WriteError(), platform::ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(recorder.Packets(), 10u);
    EXPECT_EQ(recorder.ScrambledPackets(), 3u);
    EXPECT_EQ(std::filesystem::file_size(sandbox.Native("full.ts")), 188u * 10);
    // The next recording starts without the old failure.
    ASSERT_TRUE(recorder.Start(sandbox.Wide("next.ts"), std::nullopt));
    EXPECT_EQ(recorder.WriteError(), 0u);
    recorder.Write(chunk.data(), chunk.size());
    EXPECT_TRUE(recorder.Stop());
    EXPECT_EQ(std::filesystem::file_size(sandbox.Native("next.ts")), chunk.size());
}

// One packet a round beyond any budget, and what the budget allows: each packet carries the tick
// count of the round that made it.
class StampingSource : public broadcast_sim::PacketSource {
  public:
    void Produce(std::uint64_t, std::uint64_t tickMs, std::size_t budget,
                 std::vector<broadcast_sim::TsPacket>& out) override {
        for (std::size_t i = 0; i <= budget; ++i) {
            broadcast_sim::TsPacket& p = out.emplace_back();
            p.fill(0xFF);
            p[0] = 0x47;
            std::memcpy(&p[4], &tickMs, sizeof tickMs);
        }
    }
};

std::vector<std::uint64_t> StampsIn(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint64_t> stamps;
    broadcast_sim::TsPacket p{};
    while (in.read(reinterpret_cast<char*>(p.data()), p.size())) {
        std::uint64_t tick = 0;
        std::memcpy(&tick, &p[4], sizeof tick);
        stamps.push_back(tick);
    }
    return stamps;
}

// A recording holds the stream from the moment it began to the moment it ended, however the
// tuner's rounds fell: a chunk that never fills (here a million packets) goes out all the same,
// within a tenth of a second of the clock, at a recording's start and stop, and when its time is up
// at the end of a round; and a stop of the tuner hands over what was on air until then.
TEST(TunerTest, ARecordingHoldsTheStreamFromItsStartToItsEndWhateverTheChunks) {
    test_support::Sandbox sandbox;
    DeviceSettings device;
    device.bitrate = 188 * 8 * 1000.0;
    Recorder recorder;
    std::atomic<std::uint64_t> latest{0};
    std::atomic<int> chunks{0};
    std::atomic<std::uint64_t> endsAt{0};
    std::atomic<std::uint64_t> endedAt{0};
    platform::Event round(false, false);
    Tuner tuner(
        device, 1'000'000,
        [&](const std::uint8_t* data, std::size_t size) {
            recorder.Write(data, size);
            std::uint64_t tick = 0;
            std::memcpy(&tick, data + size - 184, sizeof tick);
            latest = tick;
            ++chunks;
        },
        [&](std::uint64_t tick, const std::function<void()>& handOverRest) {
            if (endsAt != 0 && tick >= endsAt && recorder.IsRecording()) {
                handOverRest();
                endedAt = tick;
                recorder.Stop();
            }
            platform::SetEvent(round);
        });
    tuner.SetSource(std::make_unique<StampingSource>());
    tuner.Start();
    const auto rounds = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (platform::WaitForSingleObject(round, 5000) != platform::WAIT_OBJECT_0) return false;
        }
        return true;
    };

    // Out within a tenth of a second of the clock, though the chunk never fills.
    ASSERT_TRUE(rounds(2));
    const std::uint64_t played = platform::GetTickCount64();
    ASSERT_TRUE(test_support::WaitUntil([&] { return latest >= played; }));

    // Begun and stopped between rounds.
    std::uint64_t begun = 0;
    tuner.CatchUp([&] {
        begun = platform::GetTickCount64();
        ASSERT_TRUE(recorder.Start(sandbox.Wide("a.ts"), std::nullopt));
    });
    ASSERT_TRUE(rounds(3));
    const std::uint64_t asked = platform::GetTickCount64();
    std::uint64_t ended = 0;
    tuner.CatchUp([&] {
        ended = platform::GetTickCount64();
        recorder.Stop();
    });
    std::vector<std::uint64_t> stamps = StampsIn(sandbox.Native("a.ts"));
    ASSERT_FALSE(stamps.empty());
    EXPECT_GE(stamps.front(), begun);
    EXPECT_GE(stamps.back(), asked);
    EXPECT_LE(stamps.back(), ended);

    // Ended by its owner at the end of a round: that round's stream is in the file.
    tuner.CatchUp([&] {
        ASSERT_TRUE(recorder.Start(sandbox.Wide("b.ts"), std::nullopt));
        endsAt = platform::GetTickCount64() + 1;
    });
    ASSERT_TRUE(test_support::WaitUntil([&] { return endedAt != 0; }));
    stamps = StampsIn(sandbox.Native("b.ts"));
    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(stamps.back(), endedAt.load());

    const std::uint64_t stopping = platform::GetTickCount64();
    tuner.Stop();
    EXPECT_GE(latest.load(), stopping);
    const int handedOver = chunks;
    tuner.CatchUp([] {});  // a stopped tuner plays no more
    EXPECT_EQ(chunks.load(), handedOver);
}

}  // namespace
}  // namespace viewer
