// The one routine that replaces a file whole (ini files, the registry file, Program.txt,
// AutoSearch.txt, ChSet.txt, ChSet2.txt, the EPG data files and their copy): the new content is
// written to a temporary file beside the target, flushed to disk, and renamed over the target,
// then the folder is flushed. FileReplacement does the same for a file written piece by piece. A
// crash or kill at any instant leaves either the old file or the new one, never a half-written one;
// readers keep reading by path as before. An existing target keeps its permission bits. A path
// given as a symbolic link (or a chain of them) is written through, by both: the file it finally
// points at is the one replaced, and the link stays, as editors that keep links do.
//
// The temporary file is ".<name>.tmp-<pid>-<start time>-<count>": the writer's process id with
// its start time (ProcessStartTime; ids are reused, the pair names one process) and a count within
// the process. A writer killed in the middle leaves its temporary file; the next write of the same
// target removes those whose writer has certainly ended, never one of a live writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace platform {

// The file a native path finally names: symbolic links followed as the system follows them (a
// relative link counts from its own folder). A link to a file not there yet names that file,
// which a write creates. Nullopt (errno ELOOP) for a loop or a chain longer than the system
// follows.
std::optional<std::string> FinalTarget(std::string path);

// TRUE when the file now holds exactly `bytes`; FALSE (last error set, target untouched) when
// the folder is missing or not writable or the disk is full.
BOOL WriteFileAtomically(std::wstring_view path, std::string_view bytes);

// The target's new content, written piece by piece into the temporary file beside it; Commit puts
// it in place whole. Until then, or when the replacement is abandoned (Abandon, the destructor,
// a failed write, a kill), the target stays as it was. The temporary file is created afresh beside
// the file the path finally names, never through a link.
class FileReplacement {
  public:
    // Creates the temporary file; IsOpen() false (last error set) when it cannot be made or the
    // path's links lead round in a circle.
    explicit FileReplacement(std::wstring_view path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // False (last error set, the replacement abandoned) when the bytes could not be written.
    bool Write(std::string_view bytes);
    // TRUE when the target now holds what was written; FALSE (last error set, target untouched)
    // otherwise. The replacement is over either way.
    BOOL Commit();
    // Removes the temporary file; the target stays as it was.
    void Abandon();

  private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace platform
