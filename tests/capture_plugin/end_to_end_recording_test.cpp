// The real FriioView with the real plug-in library on a synthetic broadcast, driven as the timer
// drives a recording in follow mode: the record request published under the viewer's process id,
// then 0x43D, 0x440, 0x43F and 0x43E posted to the plug-in window found through PostHwnd. The
// viewer's reception has errors and scrambled packets, so the error log grows tick by tick. The
// plug-in's EVENT, NowData and NextData objects carry the programmes on air, and a scripted
// extension of the present programme reaches EVENT.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "broadcast_sim/sim_time.h"
#include "broadcast_sim/time_builder.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/named_file_mapping.h"
#include "platform/paths.h"
#include "platform/private_profile.h"
#include "platform/registry.h"
#include "platform/window_messages.h"
#include "shared/plugin_posts.h"
#include "shared/shared_memory_block.h"
#include "shared/shared_memory_names.h"
#include "shared/shared_memory_readers.h"
#include "shared/window_message_ids.h"
#include "tests/capture_plugin/plugin_test_support.h"
#include "tests/capture_plugin/window_parts_environment.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/wait_until.h"
#include "tests/support/wall_clock_hold.h"
#include "tools/collection_world.h"
#include "tools/viewer_session.h"

namespace capture_plugin {
namespace {

namespace fs = std::filesystem;

constexpr double kViewerClockRate = 25.0;
constexpr std::uint32_t kChannel = 21;
constexpr std::uint16_t kService = 0x400;

// One service with an hour-long programme every hour; at 19:35 the programme of 19:00 runs over
// by half an hour and the one after it moves and shrinks to keep the schedule.
std::string Description() {
    std::string text = "channel\t21\t0x7F10\t0x7F10\t試験局\nservice\t0x400\t1\t局二十一\n";
    for (int hour = 17; hour <= 23; ++hour) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "event\t%d\t2026-12-09 %02d:00:00\t3600\t番組%d時\t%d時の番組の説明です。\n",
                      hour, hour, hour, hour);
        text += line;
    }
    text += "change\t2026-12-09 19:35:00\t21\t0x400\t19\tresize\t5400\n";
    text += "change\t2026-12-09 19:35:00\t21\t0x400\t20\tmove\t2026-12-09 20:30:00\n";
    text += "change\t2026-12-09 19:35:00\t21\t0x400\t20\tresize\t1800\n";
    return text;
}

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

int CountLines(const std::string& text) {
    int lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++lines;
    return lines;
}

class EndToEndRecordingTest : public ::testing::Test {
  protected:
    // Starts the viewer on channel 21 of the broadcast at 19:30 of the clock.
    void Begin(const std::string& description) {
        tools::ViewerFolderOptions options;
        options.broadcastDescription = description;
        options.channelsIni = L"[東京]\r\n21=試験２１\r\n";
        options.bitsPerSecond = 4000000;
        ASSERT_TRUE(world_.PrepareViewerFolder(options));
        const std::wstring viewerIni = platform::FromNativePath(
            (world_.ViewerPath().parent_path() / "FriioView.ini").native());
        platform::WritePrivateProfileStringW(L"Device0", L"ErrorsPerMinute", L"12",
                                             viewerIni.c_str());
        platform::WritePrivateProfileStringW(L"Device0", L"ScrambledPercent", L"5",
                                             viewerIni.c_str());
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "ORVANDEL_SIM_CLOCK"})
            env_.Preserve(name);
        world_.ExportEnvironment(broadcast_sim::JstTime(2026, 12, 9, 19, 30, 0), kViewerClockRate);
        viewerClock_ = std::make_unique<platform::Clock>(
            platform::ParseSimClockSetting(std::getenv("ORVANDEL_SIM_CLOCK")));
        recordings_ = root_.Root() / "e2e" / "recordings";
        fs::create_directories(recordings_);
        auto friio = platform::RegistryKey::Create(L"Software\\Friio");
        friio->SetString(L"SavePath", platform::FromNativePath(recordings_.native()));
        friio->SetString(L"Area", L"東京");
        ASSERT_TRUE(session_.Start(platform::FromNativePath(world_.ViewerPath().native()), 0));
        ASSERT_NE(session_.WaitForPluginWindow(20000), 0u);
    }
    void TearDown() override { session_.Close(); }

    // Asks the plug-in, as the timer does in the final minute, to tune the service.
    void TuneService(std::uint16_t service) {
        const auto request =
            window_parts_test::MakeRecordRequest(L"予約.ts", {kChannel, service, 1, 30, 0, 20});
        ASSERT_EQ(rec_.WriteRec(request, session_.Pid()), 1);
        ASSERT_EQ(shared::PostPluginSetChannel(session_.Pid(), kChannel, service), 1);
    }
    // Until the present programme of NowData bears the title (Shift-JIS of `title`).
    bool WaitForPresent(const std::wstring& title) {
        const std::string line = "program-title: " + platform::WideToShiftJis(title) + "\r\n";
        return test_support::WaitUntil(
            [&] { return ProgramText(shared::kNowDataName).find(line) != std::string::npos; });
    }

    // The viewer's (simulated) local time.
    platform::SYSTEMTIME ViewerNow() const {
        return broadcast_sim::ToCalendar(viewerClock_->NowLocal());
    }
    // Moves the held viewer clock on to the time (19:mm:ss).
    void AdvanceTo(test_support::WallClockHold& hold, int minute, int second) const {
        const std::uint64_t target =
            broadcast_sim::ToTimeValue(broadcast_sim::JstTime(2026, 12, 9, 19, minute, second));
        hold.Advance(static_cast<double>(target - viewerClock_->NowLocal()) / 1e7);
    }
    int ViewerMinuteSecond() const {
        const platform::SYSTEMTIME t = ViewerNow();
        return t.wMinute * 60 + t.wSecond;
    }
    // Real milliseconds for a span of the viewer's clock.
    static int RealMs(double clockSeconds) {
        return static_cast<int>(clockSeconds * 1000 / kViewerClockRate);
    }

    void Publish(const std::wstring& name, std::uint32_t minutes, std::int32_t margin) {
        const auto request = window_parts_test::MakeRecordRequest(
            name, {kChannel, kService, 19, minutes, 0, margin});
        ASSERT_EQ(rec_.WriteRec(request, session_.Pid()), 1);
    }

    std::optional<shared::PluginEventInfo> Event() const {
        shared::PluginEventInfo info;
        if (!shared::ReadPluginEvent(session_.Pid(), &info)) return std::nullopt;
        return info;
    }
    // Waits for a record that tells a following programme (the present one goes out first, with
    // the following unknown, when its section comes first).
    bool WaitForFollowing() const {
        return test_support::WaitUntil(
            [&] {
                const auto e = Event();
                return e && e->nextEventId != 0;
            },
            20000);
    }
    // NowData or NextData: the text up to its first zero byte. The plug-in publishes both anew
    // after every SI packet, so a reader finds them between two publications only: it tries
    // again.
    static std::string ProgramText(std::string_view name) {
        std::string bytes(shared::kProgramTextSize, '\0');
        const auto read = [&] {
            return platform::ReadNamedMapping(
                name, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
        };
        if (!test_support::WaitUntil(read)) return {};
        return bytes.substr(0, bytes.find('\0'));
    }

    // Waits until the file has not grown for `quietClockSeconds` of the viewer's clock; the
    // viewer time of its last growth, or -1.
    int WaitUntilStopped(const fs::path& file, double quietClockSeconds, int timeoutMs) {
        std::uintmax_t size = SizeOf(file);
        int changedAt = ViewerMinuteSecond();
        const bool quiet = test_support::WaitUntil(
            [&] {
                const int now = ViewerMinuteSecond();
                if (SizeOf(file) != size) {
                    size = SizeOf(file);
                    changedAt = now;
                }
                return now - changedAt > quietClockSeconds;
            },
            timeoutMs);
        return quiet ? changedAt : -1;
    }
    // Waits until the viewer's clock has moved on by `clockSeconds`.
    bool WaitForViewerClock(int clockSeconds) {
        const int from = ViewerMinuteSecond();
        return test_support::WaitUntil([&] { return ViewerMinuteSecond() - from >= clockSeconds; },
                                       RealMs(clockSeconds) + 10000);
    }

    plugin_test::PluginWorld root_;
    test_support::ScopedEnvironment env_;  // the viewer's environment, this test's only
    tools::CollectionWorld world_{root_.Root() / "e2e", fs::path(FRIIO_PLUGIN_PATH).parent_path()};
    std::unique_ptr<platform::Clock> viewerClock_;  // the viewer's, shared with it
    fs::path recordings_;
    tools::ViewerSession session_;
    shared::SharedMemoryBlock rec_;
};

TEST_F(EndToEndRecordingTest, RecordsLogsFollowsTheLengthWritesTheProgrammeAndStops) {
    ASSERT_NO_FATAL_FAILURE(Begin(Description()));
    // The programmes on air and next, as the plug-in publishes them.
    ASSERT_TRUE(WaitForFollowing());
    shared::PluginEventInfo info = *Event();
    platform::HWND pluginWindow = 0;
    ASSERT_EQ(shared::ReadPluginPostHwnd(session_.Pid(), &pluginWindow), 1);
    EXPECT_EQ(info.pluginWindow, pluginWindow);
    EXPECT_EQ(info.viewerWindow, session_.ViewerWindow());
    EXPECT_EQ(info.channel, kChannel);
    EXPECT_EQ(info.serviceId, kService);
    EXPECT_EQ(info.eventId, 19);
    EXPECT_EQ(info.start.wHour, 19);
    EXPECT_EQ(info.durationMinutes, 60);
    EXPECT_EQ(info.nextEventId, 20);
    EXPECT_EQ(info.nextStart.wHour, 20);
    EXPECT_EQ(info.nextStart.wMinute, 0);
    // The station's name comes with the service table, which may follow the first events.
    const std::string station = "station: " + platform::WideToShiftJis(L"局二十一") + "\r\n";
    std::string now;
    EXPECT_TRUE(test_support::WaitUntil([&] {
        now = ProgramText(shared::kNowDataName);
        return now.find(station) != std::string::npos;
    }));
    EXPECT_NE(now.find("start: 19:00\r\nend: 20:00\r\nprogram-title: " +
                       platform::WideToShiftJis(L"番組19時") + "\r\n"),
              std::string::npos);
    EXPECT_TRUE(test_support::WaitUntil([&] {
        return ProgramText(shared::kNextDataName).find("start: 20:00\r\nend: 21:00\r\n") !=
               std::string::npos;
    }));

    // A one-minute recording with a margin of 5 s, its programme text, then 2 minutes.
    const std::wstring name = L"夜の番組 19時.ts";
    Publish(name, 1, 5);
    ASSERT_EQ(shared::PostPluginStartRec(session_.Pid(), kChannel, kService), 1);
    ASSERT_EQ(shared::PostPluginRequestProgramText(session_.Pid()), 1);
    const fs::path recording = recordings_ / platform::ToNativePath(name);
    const fs::path log = recordings_ / platform::ToNativePath(name + L".err");
    const fs::path program = recordings_ / platform::ToNativePath(name + L".program.txt");
    ASSERT_TRUE(test_support::WaitUntil([&] { return SizeOf(recording) > 0; }, 20000));
    const int started = ViewerMinuteSecond();
    ASSERT_TRUE(test_support::WaitUntil([&] { return SizeOf(program) > 0; }, 20000));
    EXPECT_EQ(plugin_test::ReadFile(program).rfind(
                  platform::WideToShiftJis(
                      L"2026/12/09(水) 19:00～20:00\r\n\r\n番組19時\r\n\r\n19時の番組の説明です。"),
                  0),
              0u);
    ASSERT_TRUE(test_support::WaitUntil([&] { return SizeOf(log) > 0; }, RealMs(30) + 5000));
    ASSERT_EQ(shared::PostPluginUpdateRecLength(session_.Pid(), 2, 5), 1);

    // Still recording past the first minute; stopped by the viewer after two.
    const int stoppedAt = WaitUntilStopped(recording, 10, RealMs(200) + 10000);
    ASSERT_GE(stoppedAt, 0);
    EXPECT_GE(stoppedAt - started, 110);
    EXPECT_LE(stoppedAt - started, 135);

    // The error log: the first line at once, then one line per tick as the counts change. The
    // stop is sent, so that it has been handled when the call returns.
    const int logged = ViewerMinuteSecond() - started;
    platform::SendMessageW(pluginWindow, shared::WM_PLUGIN_REC_STOP, 0, 0);
    const std::string lines = plugin_test::ReadFile(log);
    EXPECT_EQ(lines.rfind("2026/12/09 19:", 0), 0u);
    EXPECT_NE(lines.find(" Scramble:0 Card:DTV_CARD_OK\r\n"), std::string::npos);
    EXPECT_GE(CountLines(lines), logged / 15 - 2);
    EXPECT_LE(CountLines(lines), logged / 15 + 1);
    ASSERT_TRUE(WaitForViewerClock(20));           // more than a tick of the log timer
    EXPECT_EQ(plugin_test::ReadFile(log), lines);  // 0x43E ended the log

    // A name with characters file names cannot hold: recorded under the sanitised name; its
    // side files would need the name as it is and are left out. 0x43E stops it.
    Publish(L"録画: 試験/2?.ts", 30, 5);
    ASSERT_EQ(shared::PostPluginStartRec(session_.Pid(), kChannel, kService), 1);
    const fs::path sanitised = recordings_ / platform::ToNativePath(L"録画： 試験／2？.ts");
    ASSERT_TRUE(test_support::WaitUntil([&] { return SizeOf(sanitised) > 0; }, 20000));
    ASSERT_EQ(shared::PostPluginStopRec(session_.Pid()), 1);
    EXPECT_GE(WaitUntilStopped(sanitised, 5, 10000), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(recordings_), fs::directory_iterator()), 4);

    // At 19:35 the programme runs over: EVENT carries the longer present programme at once, and
    // the moved following one as soon as its section has come too.
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            const auto e = Event();
            return e && e->durationMinutes == 90 && e->nextStart.wMinute == 30;
        },
        RealMs(std::max(0, 35 * 60 - ViewerMinuteSecond())) + 10000));
    info = *Event();
    EXPECT_EQ(info.eventId, 19);
    EXPECT_EQ(info.nextEventId, 20);
    EXPECT_EQ(info.nextStart.wHour, 20);
    EXPECT_EQ(info.nextStart.wMinute, 30);
    EXPECT_EQ(info.nextDurationMinutes, 30);
    // The texts are published after the event record.
    EXPECT_TRUE(test_support::WaitUntil([&] {
        return ProgramText(shared::kNowDataName).find("end: 20:30\r\n") != std::string::npos;
    }));
}

// Names longer than the file system takes (255 bytes on Linux, counted in UTF-8): the recording
// is made under a shortened name that leaves room for ".program.txt", and its error log and
// programme text take that same name, so the three lie side by side.
TEST_F(EndToEndRecordingTest, AnOverLongNameIsShortenedForTheRecordingAndItsSideFilesAlike) {
    ASSERT_NO_FATAL_FAILURE(Begin(Description()));
    ASSERT_TRUE(test_support::WaitUntil([&] { return Event().has_value(); }, 20000));
    std::wstring kanji;
    for (int i = 0; i < 43; ++i)
        kanji += L"番組";
    struct Case {
        std::wstring requested;
        std::wstring recorded;  // 255 - 12 bytes at most, the extension kept
    };
    const Case cases[] = {
        {std::wstring(300, L'a') + L".ts", std::wstring(240, L'a') + L".ts"},
        {kanji + L".ts", kanji.substr(0, 80) + L".ts"},
    };
    for (const Case& c : cases) {
        Publish(c.requested, 30, 5);
        ASSERT_EQ(shared::PostPluginStartRec(session_.Pid(), kChannel, kService), 1);
        ASSERT_EQ(shared::PostPluginRequestProgramText(session_.Pid()), 1);
        const fs::path recording = recordings_ / platform::ToNativePath(c.recorded);
        const fs::path log = recordings_ / platform::ToNativePath(c.recorded + L".err");
        const fs::path program = recordings_ / platform::ToNativePath(c.recorded + L".program.txt");
        ASSERT_TRUE(test_support::WaitUntil([&] { return SizeOf(recording) > 0; }, 20000));
        ASSERT_TRUE(test_support::WaitUntil([&] { return SizeOf(program) > 0; }, 20000));
        ASSERT_TRUE(test_support::WaitUntil([&] { return SizeOf(log) > 0; }, RealMs(30) + 5000));
        EXPECT_EQ(plugin_test::ReadFile(program).rfind(
                      platform::WideToShiftJis(L"2026/12/09(水) 19:00～20:00\r\n"), 0),
                  0u);
        EXPECT_NE(plugin_test::ReadFile(log).find(" Card:DTV_CARD_OK\r\n"), std::string::npos);
        ASSERT_EQ(shared::PostPluginStopRec(session_.Pid()), 1);
        EXPECT_GE(WaitUntilStopped(recording, 5, 10000), 0);
    }
    // Nothing else: no file under any other name.
    EXPECT_EQ(std::distance(fs::directory_iterator(recordings_), fs::directory_iterator()), 6);
}

// The programme record carries the broadcaster's times as they are, seconds included, and a
// delay told while the recording of the programme runs; a duration the broadcaster leaves
// undefined for a while is never told as a length.
TEST_F(EndToEndRecordingTest, TheRecordTellsLengthsWithSecondsAndADelayButNoUndefinedLength) {
    std::string text = "channel\t21\t0x7F10\t0x7F10\t試験局\nservice\t0x400\t1\t局二十一\n";
    text += "event\t18\t2026-12-09 18:00:00\t3600\t番組18時\n";
    text += "event\t19\t2026-12-09 19:00:00\t3570\t番組19時\n";
    text += "event\t20\t2026-12-09 19:59:30\t1830\t番組20時\n";
    text += "event\t21\t2026-12-09 20:30:00\t3600\t番組21時\n";
    text += "change\t2026-12-09 19:30:40\t21\t0x400\t20\tdelay\t300\n";
    text += "change\t2026-12-09 19:31:00\t21\t0x400\t19\tundefine\tduration\n";
    text += "change\t2026-12-09 19:31:20\t21\t0x400\t19\tresize\t3870\n";
    ASSERT_NO_FATAL_FAILURE(Begin(text));
    ASSERT_TRUE(WaitForFollowing());
    shared::PluginEventInfo info = *Event();
    EXPECT_EQ(info.eventId, 19);
    EXPECT_EQ(info.durationMinutes, 59);
    EXPECT_EQ(info.durationSeconds, 30);
    EXPECT_EQ(info.nextEventId, 20);
    EXPECT_EQ(info.nextStart.wSecond, 30);
    EXPECT_EQ(info.nextDurationMinutes, 30);
    EXPECT_EQ(info.nextDurationSeconds, 30);

    {
        // The recording runs before the delay is told.
        test_support::WallClockHold hold(*viewerClock_);
        Publish(L"番組19時.ts", 60, 20);
        ASSERT_EQ(shared::PostPluginStartRec(session_.Pid(), kChannel, kService), 1);
        ASSERT_TRUE(test_support::WaitUntil([&] { return SizeOf(recordings_ / "番組19時.ts") > 0; },
                                            20000));
        ASSERT_LT(ViewerMinuteSecond(), 30 * 60 + 40);
    }
    // 19:30:40, the recording running: the next programme is delayed five minutes, the present
    // one runs on to it. Until 19:31:40 the record never tells a length no programme has.
    int longest = 0;
    const bool delayed = test_support::WaitUntil(
        [&] {
            const auto e = Event();
            if (e) longest = std::max({longest, e->durationMinutes, e->nextDurationMinutes});
            return ViewerMinuteSecond() >= 31 * 60 + 40 && e && e->durationMinutes == 64;
        },
        RealMs(std::max(0, 31 * 60 + 40 - ViewerMinuteSecond())) + 20000);
    ASSERT_TRUE(delayed);
    info = *Event();
    EXPECT_EQ(info.eventId, 19);
    EXPECT_EQ(info.durationSeconds, 30);
    EXPECT_EQ(info.nextEventId, 20);
    EXPECT_EQ(info.nextStart.wHour, 20);
    EXPECT_EQ(info.nextStart.wMinute, 4);
    EXPECT_EQ(info.nextStart.wSecond, 30);
    EXPECT_EQ(info.nextDurationMinutes, 30);
    EXPECT_EQ(longest, 64);
    ASSERT_EQ(shared::PostPluginStopRec(session_.Pid()), 1);
}

// After the viewer is switched to another service of the channel, whose following section comes
// late (or never), the record never pairs that service's present programme with the following
// programme of the service before it, nor a programme with itself: it tells the service's
// present programme at once, with the following one unknown until it has come.
TEST_F(EndToEndRecordingTest, ASecondServicesLateOrMissingFollowingIsNeverMixedIntoTheRecord) {
    std::string text = "channel\t21\t0x7F10\t0x7F10\t試験局\nservice\t0x400\t1\t局一\n";
    text += "event\t1\t2026-12-09 19:00:00\t3600\t一の19時\n";
    text += "event\t2\t2026-12-09 20:00:00\t3600\t一の20時\n";
    text += "service\t0x401\t1\t局二\nfollowing\tlate\t20\n";
    text += "event\t11\t2026-12-09 19:00:00\t1920\t二の19時\n";
    text += "event\t12\t2026-12-09 19:32:00\t1680\t二の19時半\n";
    text += "event\t13\t2026-12-09 20:00:00\t3600\t二の20時\n";
    text += "service\t0x402\t1\t局三\nfollowing\tmissing\n";
    text += "event\t21\t2026-12-09 19:00:00\t3600\t三の19時\n";
    text += "event\t22\t2026-12-09 20:00:00\t3600\t三の20時\n";
    ASSERT_NO_FATAL_FAILURE(Begin(text));
    // The viewer's clock stands still but for the test's moves: the switches all happen well
    // before 19:32, however slowly a busy machine makes them.
    test_support::WallClockHold hold(*viewerClock_);
    ASSERT_TRUE(WaitForFollowing());
    EXPECT_EQ(Event()->serviceId, 0x400);
    EXPECT_EQ(Event()->nextEventId, 2);
    // Every record read from here on: the mixed ones are counted (the third service has no
    // following programme to tell).
    int mixed = 0;
    const auto look = [&] {
        const auto e = Event();
        if (e && ((e->serviceId == 0x402 && e->nextEventId != 0) || e->eventId == e->nextEventId))
            ++mixed;
        return e;
    };
    const auto present = [&](const std::wstring& title) {
        return test_support::WaitUntil([&] {
            look();
            return ProgramText(shared::kNowDataName)
                       .find("program-title: " + platform::WideToShiftJis(title) + "\r\n") !=
                   std::string::npos;
        });
    };

    // Its following section never comes: its present programme is told alone.
    ASSERT_NO_FATAL_FAILURE(TuneService(0x402));
    ASSERT_TRUE(present(L"三の19時"));
    ASSERT_TRUE(test_support::WaitUntil([&] {
        const auto e = look();
        return e && e->serviceId == 0x402 && e->eventId == 21;
    }));
    EXPECT_EQ(Event()->nextDurationMinutes, shared::kUnknownLength);
    // Its following section came long ago: the record is the second service's at once.
    ASSERT_NO_FATAL_FAILURE(TuneService(0x401));
    ASSERT_TRUE(test_support::WaitUntil([&] {
        const auto e = look();
        return e && e->serviceId == 0x401 && e->eventId == 11 && e->nextEventId == 12;
    }));
    // 19:32 the next programme comes on; its following section only 20 s later.
    AdvanceTo(hold, 32, 5);
    ASSERT_TRUE(present(L"二の19時半"));
    ASSERT_TRUE(test_support::WaitUntil([&] {
        const auto e = look();
        return e && e->eventId == 12;
    }));
    EXPECT_EQ(Event()->nextEventId, 0);
    AdvanceTo(hold, 32, 25);
    ASSERT_TRUE(test_support::WaitUntil([&] {
        const auto e = look();
        return e && e->eventId == 12 && e->nextEventId != 0;
    }));
    EXPECT_EQ(Event()->nextEventId, 13);
    EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace capture_plugin
