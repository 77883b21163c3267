/*
 * Follows one recording file by its size alone. Begin works out the paths the viewer may use and
 * takes the present size as the baseline. Look is then called with rising clock times and notes
 * each look that found the file larger. The queries read the quiet stretches between such looks,
 * plus the open stretch since the last growth, which is judged only when asked. When no path could
 * be formed, the queries answer as if nothing can be known.
 */
#include "timer_core/recording/recording_file_check.h"

#include <algorithm>
#include <limits>

#include "platform/file_handle.h"
#include "platform/file_name_length.h"
#include "platform/file_size.h"
#include "platform/known_folders.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "shared/friio_save_path.h"

namespace timer_core {
namespace {

// The bytes of the names the viewer and the plug-in keep room for beside a recording whose name
// is too long: none, "<name>.err" and "<name>.program.txt".
constexpr std::size_t kSideFileRooms[] = {0, 4, 12};

}  // namespace

void RecordingFileCheck::Begin(const std::wstring& name, bool throughPlugIn,
                               std::int64_t allowance) {
    paths_.clear();
    path_.clear();
    allowance_ = allowance;
    lastGrowth_.reset();
    quiet_.clear();
    std::wstring folder;
    shared::ReadFriioSavePath(&folder);
    // A plug-in recording with no recording folder gets no path at all, which leaves paths_ empty.
    if (folder.empty() && !throughPlugIn) folder = platform::GetDocumentsFolder();
    if (!folder.empty() && !name.empty()) {
        path_ = platform::JoinPath(folder, name);
        // Each room gives the name the viewer would use when shortened for that side file. Equal
        // results are kept once, so a name that needs no shortening yields a single path.
        for (const std::size_t room : kSideFileRooms) {
            std::wstring path = platform::FitFileName(path_, room);
            if (std::find(paths_.begin(), paths_.end(), path) == paths_.end())
                paths_.push_back(std::move(path));
        }
    }
    // An earlier recording of that name is replaced: only growth beyond what is there now, or
    // after the replacement began anew, is this recording's.
    lastSize_ = Size().value_or(0);
}

void RecordingFileCheck::Look(std::int64_t now) {
    if (paths_.empty()) return;
    const std::uint64_t size = Size().value_or(0);
    // A growth seen at the same clock time as the last one, or earlier, opens no stretch and only
    // moves the baseline below.
    if (size > lastSize_ && (!lastGrowth_ || now > *lastGrowth_)) {
        const Stretch quiet{lastGrowth_.value_or(std::numeric_limits<std::int64_t>::min()), now};
        // With allowance 10 and growth seen at 100, 105 and 130, quiet_ gets {lowest, 100} and
        // {105, 130}, but not {100, 105}.
        if (!lastGrowth_ || quiet.to - quiet.from > allowance_) quiet_.push_back(quiet);
        lastGrowth_ = now;
    }
    // The baseline is taken even when the file shrank or vanished, so later growth is measured
    // from the latest size.
    lastSize_ = size;
}

std::optional<RecordingFileCheck::Stretch> RecordingFileCheck::QuietWithin(
    std::int64_t from, std::int64_t until) const {
    if (paths_.empty()) return std::nullopt;
    for (const Stretch& quiet : quiet_) {
        if (const auto within = Within(quiet, from, until)) return within;
    }
    return Within({lastGrowth_.value_or(std::numeric_limits<std::int64_t>::min()),
                   std::numeric_limits<std::int64_t>::max()},
                  from, until);
}

std::optional<RecordingFileCheck::Stretch> RecordingFileCheck::Within(Stretch quiet,
                                                                      std::int64_t from,
                                                                      std::int64_t until) const {
    const Stretch cut{std::max(quiet.from, from), std::min(quiet.to, until)};
    // A stretch no longer than the allowance counts as normal writing, so only strictly longer
    // cuts are returned.
    if (cut.to <= cut.from || cut.to - cut.from <= allowance_) return std::nullopt;
    return cut;
}

bool RecordingFileCheck::HeldForWriting() const {
    for (const std::wstring& path : paths_) {
        const platform::FileHandle probe = platform::CreateFileW(
            path, platform::GENERIC_READ, platform::FILE_SHARE_READ, platform::OPEN_EXISTING);
        // The probe shares reading only, so it is refused with a sharing violation while a program
        // holds the file open for writing. A missing file or any other failure moves on to the
        // next path.
        if (!probe.IsValid() && platform::GetLastError() == platform::ERROR_SHARING_VIOLATION)
            return true;
    }
    return false;
}

bool RecordingFileCheck::GrewSince(std::int64_t time) const {
    if (paths_.empty()) return true;
    return lastGrowth_ && *lastGrowth_ >= time;
}

bool RecordingFileCheck::GrewAtAll() const {
    return paths_.empty() || lastGrowth_.has_value();
}

std::optional<std::uint64_t> RecordingFileCheck::Size() const {
    for (const std::wstring& path : paths_) {
        if (const auto size = platform::FileSizeOf(path)) return size;
    }
    return std::nullopt;
}

}  // namespace timer_core
