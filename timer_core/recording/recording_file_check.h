// Whether a recording holds what it was meant to: the file the viewer records into, looked at
// when the recording is asked for and then in every cycle of the recording phase. A viewer that
// hung, was stopped or killed, never began or could not write (a full disk) leaves its file
// missing, as an earlier recording of that name left it, or no longer growing long before the
// recording's end.
//
// The file's own times cannot tell when it last grew: they are the file system's, and the
// timer's clock may be simulated. So the record thread looks at the file's size in its cycles
// (every second in the last minute) and notes the clock time of each look that found it larger
// than the look before; that time is at most one cycle after the growth itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace timer_core {

class RecordingFileCheck {
  public:
    // Notes the file of that name as it is now, before the viewer is asked to record into it.
    // The file lies in the viewer's recording folder; without one, a viewer that records by
    // itself uses the Documents folder, and a recording through the plug-in a name of the
    // viewer's own, which nobody can check.
    void Begin(const std::wstring& name, bool throughPlugIn);

    // Looks at the file at clock time `now` (FILETIME units): when it is larger than at the
    // previous look (or than at Begin), it grew at `now`.
    void Look(std::int64_t now);

    // True when the file was seen growing at or after `time` (and so still grew then), or when
    // it cannot be known. The path looked at, for the debug line.
    bool GrewSince(std::int64_t time) const;
    const std::wstring& Path() const { return path_; }

  private:
    // The size of the file at the first of the paths the viewer may have used (a name too long
    // for the file system is shortened, with room for the files that go beside it).
    std::optional<std::uint64_t> Size() const;

    std::vector<std::wstring> paths_;
    std::wstring path_;
    std::uint64_t lastSize_ = 0;  // at the previous look; 0 for a missing file
    std::optional<std::int64_t> lastGrowth_;
};

}  // namespace timer_core
