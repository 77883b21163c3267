// Snapshots of the running processes, from /proc, and the comparison of image names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace platform {

struct ProcessEntry {
    DWORD processId = 0;
    DWORD parentProcessId = 0;
    // The executable's file name without folder ("FriioView"); for processes whose executable
    // cannot be read (another user's, kernel threads) the kernel's short name.
    std::wstring imageName;
};

// Every live process of the calling user in the caller's ORVANDEL_NAMESPACE, in ascending id
// order: as with windows and named objects, the processes that another namespace started (a test
// world beside this one) are not seen, and a program without a namespace sees those started
// without one. Processes of other users, and those whose environment cannot be read, are never
// seen: they are not this user's to count, close or end. The caller itself is always in. Processes
// that have ended but are not reaped yet (zombies) are left out: the timer, looking for a running
// viewer, must not count them.
std::vector<ProcessEntry> TakeProcessSnapshot();

// The process of that id as a snapshot would hold it; nullopt when a snapshot would not hold it.
// Looking at one process reads only its own files, where a snapshot reads every process's.
std::optional<ProcessEntry> FindProcess(DWORD processId);

// Whether a live process of the caller's namespace has one of the image names (compared as
// ImageNamesEqual), whichever user runs it: unlike a snapshot, which holds only what is the
// caller's to count, close or end, this asks whether such a program runs on the machine at all
// (a process whose environment cannot be read counts as started without a namespace). Cheaper
// than looking through a snapshot: a process whose name matches none is read no further.
bool IsProcessRunning(const std::vector<std::wstring>& imageNames);

// The value of a variable in the environment a process was started with; nullopt when the
// environment cannot be read (another user's process, one that has ended) or lacks the variable.
std::optional<std::string> ProcessEnvironmentValue(DWORD processId, std::string_view name);

// The environment block a process was started with (entries ended by zero bytes): empty for a
// program that has ended, and for a moment while one just started is being set up; nullopt when
// this process may not read it (another user's process, a set-user-id program).
std::optional<std::string> ProcessEnvironment(DWORD processId);

// Image names compare without regard to case and without a trailing ".exe", so the timer's
// "FriioView.exe" matches the executable "FriioView".
bool ImageNamesEqual(std::wstring_view a, std::wstring_view b);

}  // namespace platform
