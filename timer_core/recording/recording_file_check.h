// Whether a recording holds what it was meant to: the file the viewer records into, looked at
// when the recording is asked for and then every second while it runs. A viewer that hung, was
// stopped or killed, never began, began late, stalled a while or could not write (a full disk)
// leaves its file missing, as an earlier recording of that name left it, or without growth for a
// stretch of the recording.
//
// The file's own times cannot tell when it grew: they are the file system's, and the timer's
// clock may be simulated. So the record thread looks at the file's size once a second of its
// clock and notes the clock time of each look that found it larger than the look before: the
// file grew at most a look before. A stretch between two such looks is one in which the file was
// not seen growing, whether the viewer wrote nothing then or the timer did not look (its own
// cycle came far too late, as when the whole machine stood still): either way nobody can vouch
// for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace timer_core {

class RecordingFileCheck {
  public:
    // A stretch of clock time (FILETIME units).
    struct Stretch {
        std::int64_t from = 0;
        std::int64_t to = 0;
    };

    // Notes the file of that name as it is now, before the viewer is asked to record into it.
    // The file lies in the viewer's recording folder; without one, a viewer that records by
    // itself uses the Documents folder, and a recording through the plug-in a name of the
    // viewer's own, which nobody can check. A stretch without growth up to `allowance` long is
    // a viewer's normal way of writing (it writes the stream in pieces).
    void Begin(const std::wstring& name, bool throughPlugIn, std::int64_t allowance);

    // Whether a program holds the file open for writing (a viewer recording into it): an open
    // that refuses to share writing is refused.
    bool HeldForWriting() const;

    // Looks at the file at clock time `now`: when it is larger than at the previous look (or
    // than at Begin), it grew at `now`.
    void Look(std::int64_t now);

    // The first stretch within [from, until] longer than the allowance in which the file was not
    // seen growing (up to the look that saw it grow again, or to `until` when it has not since),
    // cut to [from, until]; nullopt when it grew throughout, or when that cannot be known.
    std::optional<Stretch> QuietWithin(std::int64_t from, std::int64_t until) const;

    // True when the file was seen growing at or after `time`, or when it cannot be known.
    bool GrewSince(std::int64_t time) const;
    // Whether the file was seen growing at all (or cannot be checked).
    bool GrewAtAll() const;
    // The path looked at, for the debug line.
    const std::wstring& Path() const { return path_; }

  private:
    // The size of the file at the first of the paths the viewer may have used (a name too long
    // for the file system is shortened, with room for the files that go beside it).
    std::optional<std::uint64_t> Size() const;
    std::optional<Stretch> Within(Stretch quiet, std::int64_t from, std::int64_t until) const;

    std::vector<std::wstring> paths_;
    std::wstring path_;
    std::int64_t allowance_ = 0;
    std::uint64_t lastSize_ = 0;  // at the previous look; 0 for a missing file
    std::optional<std::int64_t> lastGrowth_;
    // The stretches longer than the allowance between two looks that saw the file grow; the
    // first begins before the recording was asked for.
    std::vector<Stretch> quiet_;
};

}  // namespace timer_core
