// A full file system under the runtime folder: named objects and each thread's activity are
// files written through mappings, and a write to a page the file system cannot back is a SIGBUS.
// What cannot get its room is refused (a start is refused at once, with its reason); nothing is
// ever mapped without its pages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fd_io.h"
#include "platform/named_file_mapping.h"
#include "platform/runtime_folder.h"
#include "platform/window_messages.h"
#include "tests/support/fresh_folder.h"
#include "tests/support/full_file_system.h"
#include "tests/support/private_runtime.h"

namespace platform {
namespace {

class FullFileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override { test_support::UsePrivateRuntime(); }
    void TearDown() override { SetFileSpaceReservationFailure(0); }
};

class QuietWindow : public WindowTarget {
  public:
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

// The reservation fails the way it fails on a full disk.
TEST_F(FullFileSystemTest, WithoutRoomNothingIsMappedAndTheStartIsRefusedWithItsReason) {
    SetFileSpaceReservationFailure(ENOSPC);
    bool existed = true;
    EXPECT_FALSE(NamedFileMapping::Create("Global\\NoRoom", 16, &existed).Valid());
    const std::filesystem::path mappings = RuntimeSubfolder("mappings");
    EXPECT_FALSE(
        std::filesystem::exists(mappings / NamedObjectStore::FileNameOf("Global\\NoRoom")));
    std::wstring refusal;
    EXPECT_TRUE(UsableRuntimeFolder(&refusal).empty());
    EXPECT_EQ(refusal, RuntimeFolder().wstring() +
                           L": its file system has no room left (No space left on device)");
    // A window of the process still works; its activity stays the process's own.
    QuietWindow target;
    const HWND hwnd = CreateWindowHandle(&target, L"no room", 0, true);
    ASSERT_NE(hwnd, 0u);
    EXPECT_TRUE(PostMessageW(hwnd, WM_USER, 0, 0));
    PumpThreadMessages();
    DestroyWindowHandle(hwnd);

    SetFileSpaceReservationFailure(0);
    EXPECT_FALSE(UsableRuntimeFolder(&refusal).empty());
    auto mapping = NamedFileMapping::Create("Global\\NoRoom", 16, &existed);
    ASSERT_TRUE(mapping.Valid());
    const std::uint8_t bytes[] = {7};
    EXPECT_TRUE(mapping.Write(bytes));
}

// A real file system of its own, filled to its last block, in a child's private mount.
TEST_F(FullFileSystemTest, AProgramOnAFullFileSystemEndsNormally) {
    const std::filesystem::path mount = test_support::FreshFolder("full");
    const auto helper =
        test_support::StartOnFullFileSystem(mount, 1024 * 1024, PLATFORM_TEST_HELPER, {"full-disk"},
                                            {"XDG_RUNTIME_DIR=" + (mount / "run").string()});
    if (helper == nullptr) GTEST_SKIP() << "no private mount of a file system can be made here";
    EXPECT_EQ(helper->ReadLine(), std::optional<std::string>("runtime refused"));
    EXPECT_EQ(helper->ReadLine(), std::optional<std::string>("mapping refused"));
    // The window registry has no room either: refused or made, the window does not end it.
    EXPECT_TRUE(helper->ReadLine().value_or("").starts_with("window "));
    const std::optional<int> status = helper->WaitFor(std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
}  // namespace platform
