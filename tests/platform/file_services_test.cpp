/*
 * Exercises a POSIX implementation of Windows-style file services against real files: CreateFileW
 * dispositions and share modes, whole-file reads, wildcard search, sizes, copies, folder creation,
 * free space, and replacement of a file through a temporary beside it. Each test builds its files
 * with the fixture's Make or with direct POSIX calls, drives one service, then checks the returned
 * value, the GetLastError code and the bytes read back with Read. Every error-code check follows
 * its call directly, because only that call's code is being tested. Some tests start a helper
 * process so that a share record or a temporary file belongs to another process id; they signal it
 * through marker files in the sandbox and poll with WaitUntil.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/atomic_file_writer.h"
#include "platform/file_handle.h"
#include "platform/file_operations.h"
#include "platform/file_search.h"
#include "platform/file_size.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/private_profile.h"
#include "platform/process.h"
#include "platform/process_identity.h"
#include "platform/whole_file.h"
#include "tests/support/sandbox.h"
#include "tests/support/services_helper.h"
#include "tests/support/wait_until.h"

namespace platform {
namespace {

// gtest builds a new fixture for each test, so each test has its own Sandbox. Native paths go to
// standard and POSIX calls, and Wide paths go to the services under test.
class FileServicesTest : public ::testing::Test {
  protected:
    // Reads in binary so CR LF pairs come back as written. If the file is missing, the stream
    // fails, nothing is inserted and the result is an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream in(sandbox.Native(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The default ofstream mode truncates, so calling this again on an existing name replaces its
    // content. The default content is the single byte "x".
    void Make(const std::string& name, const std::string& bytes = "x") const {
        std::ofstream(sandbox.Native(name)) << bytes;
    }
    test_support::Sandbox sandbox;
};

TEST_F(FileServicesTest, OpenModesCreateTruncateAndRefuseAsWindowsDoes) {
    const std::wstring path = sandbox.Wide("a.txt");
    EXPECT_FALSE(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING).IsValid());
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The parent folder "no" is missing, so the error is ERROR_PATH_NOT_FOUND rather than
    // ERROR_FILE_NOT_FOUND, as on Windows.
    EXPECT_FALSE(CreateFileW(sandbox.Wide("no/a.txt"), GENERIC_WRITE, 0, CREATE_ALWAYS).IsValid());
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    {
        FileHandle f = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
        ASSERT_TRUE(f.IsValid());
        // CREATE_ALWAYS that makes a new file reports ERROR_SUCCESS. Over an existing file it
        // reports ERROR_ALREADY_EXISTS, as checked further down.
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        EXPECT_TRUE(f.WriteAll("hello"));
    }
    {
        FileHandle f = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
        // OPEN_ALWAYS on an existing file still returns a usable handle; the error code only tells
        // the caller that nothing was created.
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_EQ(f.Size(), 5u);
        // Moving to FILE_END returns the new position, 5 for "hello", so the next write appends to
        // give "hello!".
        EXPECT_EQ(f.SetPointer(0, FILE_END), 5u);
        EXPECT_TRUE(f.WriteAll("!"));
    }
    EXPECT_EQ(Read("a.txt"), "hello!");
    EXPECT_FALSE(CreateFileW(path, GENERIC_WRITE, 0, CREATE_NEW).IsValid());
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // Wide("") names the sandbox folder itself. Opening a folder as a file is refused with
    // ERROR_ACCESS_DENIED.
    EXPECT_FALSE(
        CreateFileW(sandbox.Wide(""), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING).IsValid());
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // CREATE_ALWAYS on the existing file truncates it to 0 bytes and still sets
    // ERROR_ALREADY_EXISTS.
    FileHandle again = CreateFileW(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(again.Size(), 0u);
}

// Settings and tables are read whole; a pipe, a device or a huge file must neither hang the
// reader nor fill its memory.
TEST_F(FileServicesTest, WholeFileReadsTakeOnlyRegularFilesUpToTheirBound) {
    Make("small.ini", "[a]\r\nb=1\r\n");
    // The output starts as "old" to show that a read replaces the string rather than appending to
    // it.
    std::string bytes = "old";
    EXPECT_TRUE(ReadWholeFile(sandbox.Wide("small.ini"), &bytes));
    EXPECT_EQ(bytes, "[a]\r\nb=1\r\n");
    // The bound is inclusive: the file is exactly 10 bytes, so a bound of 10 is accepted, and 9
    // fails with ERROR_FILE_TOO_LARGE.
    EXPECT_TRUE(ReadWholeFile(sandbox.Wide("small.ini"), &bytes, 10));
    EXPECT_FALSE(ReadWholeFile(sandbox.Wide("small.ini"), &bytes, 9));
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    // A failed read leaves the output empty, not holding the earlier content.
    EXPECT_EQ(bytes, "");

    ASSERT_EQ(::mkfifo(sandbox.Native("pipe.ini").c_str(), 0600), 0);
    // None of these is a regular file: a FIFO with no writer, a device that never ends, and the
    // sandbox folder. Each is refused before any read, so the call neither blocks nor grows the
    // string.
    for (const std::wstring& path :
         {sandbox.Wide("pipe.ini"), std::wstring(L"/dev/zero"), sandbox.Wide("")}) {
        EXPECT_FALSE(ReadWholeFile(path, &bytes)) << platform::ToNativePath(path);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(bytes, "");
    }
    EXPECT_FALSE(ReadWholeFile(sandbox.Wide("missing.ini"), &bytes));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Share-mode rules: an open succeeds only if it allows what every open handle already does and
// asks only for what they allow. The writer allows only reading.
TEST_F(FileServicesTest, ShareModesHoldBetweenOpens) {
    const std::wstring path = sandbox.Wide("rec.ts");
    Make("rec.ts", "data");
    FileHandle writer = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_TRUE(writer.IsValid());
    // Readers that let the writer write get in; an exclusive open and a second writer do not.
    EXPECT_TRUE(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING)
                    .IsValid());
    // Allowing only reading shuts out the writer that already has write access, so the open is
    // refused.
    EXPECT_FALSE(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING).IsValid());
    EXPECT_FALSE(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING).IsValid());
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(CreateFileW(path, GENERIC_WRITE, 0, CREATE_ALWAYS).IsValid());
    // The writer did not allow deletion, so DeleteFileW fails with ERROR_SHARING_VIOLATION while
    // it is open.
    EXPECT_FALSE(DeleteFileW(path));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Read("rec.ts"), "data");  // the refused CREATE_ALWAYS did not truncate
    // Once the writer is closed, no handle remains, because the probing opens were temporaries. An
    // exclusive open then succeeds.
    writer.Close();
    FileHandle exclusive = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    EXPECT_TRUE(exclusive.IsValid());
    exclusive.Close();
    EXPECT_TRUE(DeleteFileW(path));
    // Deleting the same path a second time reports ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(DeleteFileW(path));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileServicesTest, AFileHeldByAnotherProcessIsNeitherOpenedExclusivelyNorDeleted) {
    const std::wstring path = sandbox.Wide("held.ts");
    // The helper holds the file for writing, as the viewer holds a recording.
    const DWORD pid =
        test_support::StartServicesHelper(L"hold-file " + path + L" " + sandbox.Wide("release"));
    ASSERT_NE(pid, 0u);
    // Once the helper's open (with its share record) is done, the exclusive open fails.
    EXPECT_TRUE(test_support::WaitUntil([&] {
        // The && short-circuit reads GetLastError only after a failed open, so the code belongs to
        // that open.
        return !CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING).IsValid() &&
               GetLastError() == ERROR_SHARING_VIOLATION;
    }));
    EXPECT_FALSE(DeleteFileW(path));
    EXPECT_TRUE(std::filesystem::exists(sandbox.Native("held.ts")));
    // Making the marker file lets the helper close its handle and exit; FinishServicesHelper
    // returns its exit code.
    Make("release");
    EXPECT_EQ(test_support::FinishServicesHelper(pid), 0);
    // Its end releases the file.
    EXPECT_TRUE(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING).IsValid());
    EXPECT_TRUE(DeleteFileW(path));
}

TEST_F(FileServicesTest, WildcardsMatchAsOnWindows) {
    // Matching ignores case, as the upper-case ".TS" and the full-width letters further down show.
    EXPECT_TRUE(MatchesWildcard(L"202612092100-MINATO.ts", L"*-*.ts"));
    EXPECT_TRUE(MatchesWildcard(L"2026-A.TS", L"*-*.ts"));
    // Each literal in the pattern must appear, so a name with no '-' fails.
    EXPECT_FALSE(MatchesWildcard(L"202612092100.ts", L"*-*.ts"));
    // The pattern's end is anchored: ".ts" must end the name, so ".tsx" does not match.
    EXPECT_FALSE(MatchesWildcard(L"a-b.tsx", L"*-*.ts"));
    EXPECT_TRUE(MatchesWildcard(L"ch27_epg.dat", L"*_epg.dat"));
    EXPECT_TRUE(MatchesWildcard(L"ＡＢＣ.txt", L"ａｂｃ.TXT"));
    EXPECT_TRUE(MatchesWildcard(L"abc", L"a?c"));
    // '?' takes exactly one character, so "ac" cannot match "a?c".
    EXPECT_FALSE(MatchesWildcard(L"ac", L"a?c"));
    // As on Windows, "*.*" also matches a name that has no dot.
    EXPECT_TRUE(MatchesWildcard(L"noext", L"*.*"));
    // '*' may span dots, so "a.b.c" matches "*.c".
    EXPECT_TRUE(MatchesWildcard(L"a.b.c", L"*.c"));
    // '*' matches the empty name.
    EXPECT_TRUE(MatchesWildcard(L"", L"*"));
}

TEST_F(FileServicesTest, SearchListsMatchingEntriesWithTheirKind) {
    Make("1-a.ts");
    Make("2-b.TS", "12345");
    Make("plain.ts");
    std::filesystem::create_directories(sandbox.Native("dir-x.ts"));
    // Three entries match "*-*.ts": "1-a.ts", "2-b.TS" (matched regardless of case) and the folder
    // "dir-x.ts". "plain.ts" has no '-'.
    auto hits = FindFiles(sandbox.Wide("*-*.ts"));
    // The order of search results is not fixed, so they are sorted by name. This puts "1-a.ts",
    // "2-b.TS" and "dir-x.ts" at indices 0 to 2.
    std::sort(hits.begin(), hits.end(),
              [](const FindData& a, const FindData& b) { return a.fileName < b.fileName; });
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].fileName, L"1-a.ts");
    EXPECT_EQ(hits[1].fileName, L"2-b.TS");
    EXPECT_EQ(hits[1].size, 5u);
    EXPECT_FALSE(hits[1].IsDirectory());
    EXPECT_TRUE(hits[2].IsDirectory());
    // The four entries plus "." and ".." make 6.
    EXPECT_EQ(FindFiles(sandbox.Wide("*")).size(), 6u);  // "." and ".." match "*"
    EXPECT_TRUE(FindFiles(sandbox.Wide("*.dat")).empty());
    // A search in a missing folder gives an empty list, not an error the caller must handle.
    EXPECT_TRUE(FindFiles(sandbox.Wide("missing/*")).empty());
}

TEST_F(FileServicesTest, TheSizeOfAFileByItsPathIsThatOfARegularFileOnly) {
    Make("rec.ts", "1234567");
    // The result is optional, so an empty file's 0 can be told apart from "no regular file", which
    // is nullopt for a folder, a missing name or an empty path.
    EXPECT_EQ(FileSizeOf(sandbox.Wide("rec.ts")), 7u);
    Make("empty.ts", "");
    EXPECT_EQ(FileSizeOf(sandbox.Wide("empty.ts")), 0u);
    std::filesystem::create_directories(sandbox.Native("folder.ts"));
    EXPECT_EQ(FileSizeOf(sandbox.Wide("folder.ts")), std::nullopt);
    EXPECT_EQ(FileSizeOf(sandbox.Wide("missing.ts")), std::nullopt);
    EXPECT_EQ(FileSizeOf(L""), std::nullopt);
}

TEST_F(FileServicesTest, CopyCreateFolderAndFreeSpace) {
    Make("src.dat", "epg");
    ::chmod(sandbox.Native("src.dat").c_str(), 0640);
    // The copy keeps the source's permission bits, 0640, as the stat check below shows.
    EXPECT_TRUE(CopyFileW(sandbox.Wide("src.dat"), sandbox.Wide("dst.dat"), FALSE));
    EXPECT_EQ(Read("dst.dat"), "epg");
    struct stat st {};
    ::stat(sandbox.Native("dst.dat").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    Make("src.dat", "epg2");
    // With the fail-if-exists flag TRUE, an existing target is refused with ERROR_FILE_EXISTS. The
    // next copy, with FALSE, overwrites it.
    EXPECT_FALSE(CopyFileW(sandbox.Wide("src.dat"), sandbox.Wide("dst.dat"), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_TRUE(CopyFileW(sandbox.Wide("src.dat"), sandbox.Wide("dst.dat"), FALSE));
    EXPECT_EQ(Read("dst.dat"), "epg2");
    EXPECT_FALSE(CopyFileW(sandbox.Wide("none"), sandbox.Wide("x"), FALSE));

    EXPECT_TRUE(CreateDirectoryW(sandbox.Wide("Orvandel")));
    // Creating an existing folder fails with ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CreateDirectoryW(sandbox.Wide("Orvandel")));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Folders are not created recursively: the missing parent "a" gives ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(CreateDirectoryW(sandbox.Wide("a/b")));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    std::uint64_t avail = 0, total = 0, free = 0;
    // On a real file system the figures satisfy available ≤ free ≤ total.
    ASSERT_TRUE(GetDiskFreeSpaceExW(sandbox.Wide("Orvandel"), &avail, &total, &free));
    EXPECT_GT(total, 0u);
    EXPECT_LE(avail, free);
    EXPECT_LE(free, total);
    // The total and free outputs may be null when only the available space is wanted.
    EXPECT_FALSE(GetDiskFreeSpaceExW(sandbox.Wide("missing"), &avail, nullptr, nullptr));
}

TEST_F(FileServicesTest, FreeSpaceOfTheSimulatedDiskFollowsTheFolderContents) {
    ASSERT_TRUE(CreateDirectoryW(sandbox.Wide("rec")));
    Make("rec/a-1.ts", std::string(1000, 'x'));
    Make("disk", "5000\n");
    // The environment variable names a file that holds the simulated total size. Free space is
    // that total minus the bytes in the queried folder: 5000 − 1000 = 4000.
    sandbox.SetEnv("ORVANDEL_SIM_DISK", sandbox.Native("disk"));
    std::uint64_t avail = 0, total = 0, free = 0;
    EXPECT_TRUE(GetDiskFreeSpaceExW(sandbox.Wide("rec"), &avail, &total, &free));
    EXPECT_EQ(avail, 4000u);
    EXPECT_EQ(free, 4000u);
    EXPECT_EQ(total, 5000u);
    // Files come and go, the figure is rewritten while the simulation runs.
    std::filesystem::resize_file(sandbox.Native("rec/a-1.ts"), 7000);
    EXPECT_TRUE(GetDiskFreeSpaceExW(sandbox.Wide("rec"), &avail, nullptr, nullptr));
    EXPECT_EQ(avail, 0u);
    // The size file is read again on every query, with or without a trailing newline: 9000 − 7000
    // = 2000.
    Make("disk", "9000");
    EXPECT_TRUE(GetDiskFreeSpaceExW(sandbox.Wide("rec"), &avail, nullptr, nullptr));
    EXPECT_EQ(avail, 2000u);
    // The path is checked first: a missing folder gives ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(GetDiskFreeSpaceExW(sandbox.Wide("missing"), &avail, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A size file that holds no number makes the query fail with ERROR_NOT_READY.
    Make("disk", "lots");
    EXPECT_FALSE(GetDiskFreeSpaceExW(sandbox.Wide("rec"), &avail, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
}

TEST_F(FileServicesTest, OpeningAFifoNeverWaitsForItsOtherEnd) {
    ASSERT_EQ(::mkfifo(sandbox.Native("pipe").c_str(), 0600), 0);
    // A read-only open of a FIFO with no writer returns at once instead of blocking.
    FileHandle reader = CreateFileW(sandbox.Wide("pipe"), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_TRUE(reader.IsValid());
    // IsRegularFile tells the FIFO apart from the file just created.
    EXPECT_FALSE(reader.IsRegularFile());
    FileHandle file = CreateFileW(sandbox.Wide("a.txt"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    EXPECT_TRUE(file.IsRegularFile());
    // Without a writer the FIFO reads as the end of data.
    char byte = 0;
    // got starts at 1, so the check below proves the read set it to 0, which means end of data.
    DWORD got = 1;
    EXPECT_TRUE(reader.Read(&byte, 1, &got));
    EXPECT_EQ(got, 0u);
}

// The names in the folder, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator has no fixed order, so the names are sorted. It never yields "." or "..",
    // but dot-files are included.
    std::sort(names.begin(), names.end());
    return names;
}

// Files beside a recording lie in a folder others may write to: a link planted under the name is
// never followed, and only a regular file is opened or created there.
TEST_F(FileServicesTest, RegularFileOpensRefuseLinksAndSpecialFiles) {
    // Four traps are planted under names a caller might open: a link to an existing file, a link
    // to a missing file, a FIFO and a folder. Each is refused under all three dispositions, 12
    // cases in all, with ERROR_ACCESS_DENIED.
    Make("victim.txt", "mine");
    ::symlink(sandbox.Native("victim.txt").c_str(), sandbox.Native("a.err").c_str());
    ::symlink(sandbox.Native("nowhere.txt").c_str(), sandbox.Native("b.err").c_str());
    ASSERT_EQ(::mkfifo(sandbox.Native("c.err").c_str(), 0600), 0);
    std::filesystem::create_directory(sandbox.Native("d.err"));
    for (const char* name : {"a.err", "b.err", "c.err", "d.err"}) {
        for (const DWORD disposition : {OPEN_ALWAYS, CREATE_ALWAYS, OPEN_EXISTING}) {
            EXPECT_FALSE(CreateRegularFileW(sandbox.Wide(name), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ, disposition)
                             .IsValid())
                << name;
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << name;
        }
    }
    // The link was not followed: the file it points at keeps its content.
    EXPECT_EQ(Read("victim.txt"), "mine");
    // The link to "nowhere.txt" was not followed either, so OPEN_ALWAYS and CREATE_ALWAYS did not
    // create its target.
    EXPECT_FALSE(std::filesystem::exists(sandbox.Native("nowhere.txt")));
    // The plain open follows the link, as before.
    EXPECT_TRUE(
        CreateFileW(sandbox.Wide("a.err"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING).IsValid());
    // A regular file is created and opened as by CreateFileW.
    {
        FileHandle file = CreateRegularFileW(sandbox.Wide("e.err"), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ, OPEN_ALWAYS);
        ASSERT_TRUE(file.IsValid());
        // A new regular file reports ERROR_SUCCESS, as CreateFileW does.
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        EXPECT_TRUE(file.WriteAll("line"));
    }
    FileHandle again = CreateRegularFileW(sandbox.Wide("e.err"), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ, OPEN_ALWAYS);
    // OPEN_ALWAYS on the existing file reports ERROR_ALREADY_EXISTS and keeps its 4 bytes, because
    // this disposition does not truncate.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(again.Size(), 4u);
}

// A file written piece by piece replaces its target whole, or not at all.
TEST_F(FileServicesTest, AReplacementWrittenInPiecesIsPutInPlaceWholeOrNotAtAll) {
    Make("ch21_epg.dat", "old file");
    {
        FileReplacement file(sandbox.Wide("ch21_epg.dat"));
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Write("new "));
        EXPECT_TRUE(file.Write("file"));
        // While pieces are written, the target keeps its old bytes. The new bytes go to a second
        // entry in the folder, so there are 2 names.
        EXPECT_EQ(Read("ch21_epg.dat"), "old file");
        EXPECT_EQ(FolderNames(sandbox.Native("")).size(), 2u);
    }  // abandoned
    // Destroying the replacement without Commit removes the temporary and leaves the target as it
    // was.
    EXPECT_EQ(Read("ch21_epg.dat"), "old file");
    EXPECT_EQ(FolderNames(sandbox.Native("")), std::vector<std::string>{"ch21_epg.dat"});
    FileReplacement file(sandbox.Wide("ch21_epg.dat"));
    EXPECT_TRUE(file.Write("new "));
    EXPECT_TRUE(file.Write("file"));
    EXPECT_TRUE(file.Commit());
    // Commit closes the replacement, so any later Write fails.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("more"));
    EXPECT_EQ(Read("ch21_epg.dat"), "new file");
    EXPECT_EQ(FolderNames(sandbox.Native("")), std::vector<std::string>{"ch21_epg.dat"});
    // A missing folder is found when the replacement is constructed. It sets ERROR_PATH_NOT_FOUND,
    // and the later Commit also fails.
    FileReplacement missing(sandbox.Wide("missing/ch21_epg.dat"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(missing.Commit());
}

TEST_F(FileServicesTest, AtomicReplacementKeepsModeAndLeavesNothingBehind) {
    Make("Program.txt", "old");
    ::chmod(sandbox.Native("Program.txt").c_str(), 0600);
    // A reader that opened the old file keeps reading the old content.
    std::ifstream reader(sandbox.Native("Program.txt"));
    // The reader opened before the write still gets "old". This shows the target was replaced by a
    // new file, not rewritten in place.
    ASSERT_TRUE(WriteFileAtomically(sandbox.Wide("Program.txt"), "new content"));
    EXPECT_EQ(Read("Program.txt"), "new content");
    std::string old;
    reader >> old;
    EXPECT_EQ(old, "old");
    struct stat st {};
    ::stat(sandbox.Native("Program.txt").c_str(), &st);
    // The replacement keeps the target's permission bits, 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Exactly one entry remains, so no temporary was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox.Native("")),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(WriteFileAtomically(sandbox.Wide("missing/Program.txt"), "x"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileServicesTest, AtomicReplacementRemovesWhatKilledWritersLeftAndNothingOfLiveOnes) {
    Make("ChSet.txt", "old");
    // A writer of another process stops in the middle of its write and stays there.
    const DWORD pid = test_support::StartServicesHelper(
        L"write-stalled " + sandbox.Wide("ChSet.txt") + L" " + sandbox.Wide("stalled"));
    ASSERT_NE(pid, 0u);
    ASSERT_TRUE(test_support::WaitUntil(
        [&] { return std::filesystem::exists(sandbox.Native("stalled")); }, 20000));
    // A temporary's name is "." + target + ".tmp-" + process id + "-" + process start time + "-" +
    // a counter. The helper stalled after writing 4096 bytes to its temporary.
    const std::string stalled = ".ChSet.txt.tmp-" + std::to_string(pid) + "-" +
                                std::to_string(ProcessStartTime(pid)) + "-0";
    ASSERT_EQ(std::filesystem::file_size(sandbox.Native(stalled)), 4096u);

    // Names this process's own writer would use (alive), a writer whose id now belongs to this
    // process (ended), other targets' and other files.
    const std::string self = std::to_string(::getpid());
    // The name carries this process's id and its real start time, so its writer counts as alive
    // and the file is kept.
    const std::string live = ".ChSet.txt.tmp-" + self + "-" +
                             std::to_string(ProcessStartTime(static_cast<DWORD>(::getpid()))) +
                             "-77";
    // The id is this process's, but the start time does not match. The writer that had this id has
    // ended, so this file is the only planted one that is removed.
    const std::string reused = ".ChSet.txt.tmp-" + self + "-1-0";
    // These names are kept: a temporary for another target, one whose start time is 0, and one
    // that does not fit the naming scheme.
    const std::string other = ".ChSet2.txt.tmp-" + self + "-1-0";
    const std::string unknownStart = ".ChSet.txt.tmp-" + self + "-0-0";
    const std::string notOurs = ".ChSet.txt.tmp-x";
    for (const std::string& name : {live, reused, other, unknownStart, notOurs})
        Make(name);

    ASSERT_TRUE(WriteFileAtomically(sandbox.Wide("ChSet.txt"), "second"));
    EXPECT_EQ(Read("ChSet.txt"), "second");
    // The expected list is every planted name except reused, plus the stalled helper's temporary,
    // the target and the marker file.
    std::vector<std::string> expected = {stalled, live,        other,    unknownStart,
                                         notOurs, "ChSet.txt", "stalled"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(sandbox.Native("")), expected);

    // Killed: its temporary file goes with the next write.
    ASSERT_TRUE(TerminateProcess(pid, 9));
    ASSERT_EQ(WaitForProcess(pid, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(WriteFileAtomically(sandbox.Wide("ChSet.txt"), "third"));
    EXPECT_EQ(Read("ChSet.txt"), "third");
    EXPECT_FALSE(std::filesystem::exists(sandbox.Native(stalled)));
    EXPECT_TRUE(std::filesystem::exists(sandbox.Native(live)));
}

// A file the user keeps elsewhere and links into place (Program.txt, AutoSearch.txt, an ini) is
// written through the link: the file it points at gets the new content and the link stays.
TEST_F(FileServicesTest, AtomicReplacementWritesThroughSymbolicLinks) {
    std::filesystem::create_directories(sandbox.Native("elsewhere"));
    Make("elsewhere/Program.txt", "old");
    ::chmod(sandbox.Native("elsewhere/Program.txt").c_str(), 0640);
    // A relative link to a relative link, each counted from its own folder.
    std::filesystem::create_symlink("../elsewhere/Program.txt", sandbox.Native("elsewhere/hop"));
    std::filesystem::create_directories(sandbox.Native("data"));
    // The chain is data/Program.txt → elsewhere/hop → elsewhere/Program.txt. Each relative target
    // is resolved from the folder of its own link.
    std::filesystem::create_symlink("../elsewhere/hop", sandbox.Native("data/Program.txt"));
    ASSERT_TRUE(WriteFileAtomically(sandbox.Wide("data/Program.txt"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(sandbox.Native("data/Program.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(sandbox.Native("elsewhere/hop")));
    // The new bytes reach the final file, keeping its 0640 mode, and neither link is replaced by a
    // regular file.
    EXPECT_EQ(Read("elsewhere/Program.txt"), "new");
    struct stat st {};
    ::stat(sandbox.Native("elsewhere/Program.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The temporary is made beside the final file and is gone afterwards, so neither folder holds
    // anything extra.
    EXPECT_EQ(FolderNames(sandbox.Native("data")), std::vector<std::string>{"Program.txt"});
    EXPECT_EQ(FolderNames(sandbox.Native("elsewhere")),
              (std::vector<std::string>{"Program.txt", "hop"}));

    // An absolute link to a file not there yet: the write creates that file.
    std::filesystem::create_symlink(sandbox.Native("elsewhere/AutoSearch.txt"),
                                    sandbox.Native("data/AutoSearch.txt"));
    // A link whose target does not exist yet is still followed: the write creates
    // elsewhere/AutoSearch.txt.
    ASSERT_TRUE(WriteFileAtomically(sandbox.Wide("data/AutoSearch.txt"), "made"));
    EXPECT_TRUE(std::filesystem::is_symlink(sandbox.Native("data/AutoSearch.txt")));
    EXPECT_EQ(Read("elsewhere/AutoSearch.txt"), "made");

    // The keys of an ini are written through its link too.
    Make("elsewhere/Orvandel.ini", "[SET]\r\nRecEnd=0\r\n");
    std::filesystem::create_symlink("../elsewhere/Orvandel.ini",
                                    sandbox.Native("data/Orvandel.ini"));
    // Saving a key rewrites the whole ini through the same link resolution, so the link survives.
    ASSERT_TRUE(WritePrivateProfileStringW(L"SET", L"RecEnd", L"1",
                                           sandbox.Wide("data/Orvandel.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(sandbox.Native("data/Orvandel.ini")));
    EXPECT_EQ(Read("elsewhere/Orvandel.ini"), "[SET]\r\nRecEnd=1\r\n");

    // So is a file written piece by piece (a channel's EPG data file): one rule for every save.
    Make("elsewhere/ch21_epg.dat", "old");
    std::filesystem::create_symlink("../elsewhere/ch21_epg.dat",
                                    sandbox.Native("data/ch21_epg.dat"));
    // A piece-by-piece replacement resolves the link once, when it is constructed, and commits at
    // the final file.
    FileReplacement pieces(sandbox.Wide("data/ch21_epg.dat"));
    EXPECT_TRUE(pieces.Write("new ") && pieces.Write("data"));
    EXPECT_TRUE(pieces.Commit());
    EXPECT_TRUE(std::filesystem::is_symlink(sandbox.Native("data/ch21_epg.dat")));
    EXPECT_EQ(Read("elsewhere/ch21_epg.dat"), "new data");

    // Links that lead round in a circle name no file: nothing is written.
    std::filesystem::create_symlink("loop-b", sandbox.Native("data/loop-a"));
    std::filesystem::create_symlink("loop-a", sandbox.Native("data/loop-b"));
    // Two links pointing at each other never reach a file. Every kind of save fails with
    // ERROR_CANT_RESOLVE_FILENAME and leaves the links as they are.
    EXPECT_FALSE(WriteFileAtomically(sandbox.Wide("data/loop-a"), "x"));
    EXPECT_EQ(GetLastError(), ERROR_CANT_RESOLVE_FILENAME);
    EXPECT_FALSE(FileReplacement(sandbox.Wide("data/loop-a")).IsOpen());
    EXPECT_TRUE(std::filesystem::is_symlink(sandbox.Native("data/loop-a")));
    EXPECT_FALSE(
        WritePrivateProfileStringW(L"SET", L"RecEnd", L"1", sandbox.Wide("data/loop-a").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_CANT_RESOLVE_FILENAME);
}

// A changed key goes through a link whose file is not there yet as any save does: the file is made
// where the link points. Into a folder that does not exist it is refused at once. (In a process of
// its own: a save that never ends must fail the test, not hang it.)
TEST_F(FileServicesTest, AKeySavedThroughALinkToNoFileYetMakesTheFileOrIsRefusedAtOnce) {
    std::filesystem::create_directories(sandbox.Native("elsewhere"));
    std::filesystem::create_symlink(sandbox.Native("elsewhere/Orvandel.ini"),
                                    sandbox.Native("Orvandel.ini"));
    std::filesystem::create_symlink(sandbox.Native("missing/Orvandel.ini"),
                                    sandbox.Native("lost.ini"));
    const auto save = [&](const std::string& name) {
        const DWORD pid =
            test_support::StartServicesHelper(L"ini-write " + sandbox.Wide(name) + L" SET Key 2");
        const int code = test_support::FinishServicesHelper(pid);
        // On a negative result the helper is terminated, so no process outlives the test.
        if (code < 0) TerminateProcess(pid, 1);
        return code;
    };
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(save("Orvandel.ini"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(sandbox.Native("Orvandel.ini")));
    EXPECT_EQ(Read("elsewhere/Orvandel.ini"), "[SET]\r\nKey0=Key0\r\nKey1=Key1\r\n");
    // Exit code 1 is the helper's refused save. The check below shows that the missing folder was
    // not created for it.
    ASSERT_EQ(save("lost.ini"), 1);
    EXPECT_FALSE(std::filesystem::exists(sandbox.Native("missing")));
    // Both saves together finish well within 20 seconds, so the refusal comes at once rather than
    // after retries.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    // The same save made in this process is refused with ERROR_PATH_NOT_FOUND, the code for a
    // missing folder.
    EXPECT_FALSE(
        WritePrivateProfileStringW(L"SET", L"Key", L"x", sandbox.Wide("lost.ini").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace platform
