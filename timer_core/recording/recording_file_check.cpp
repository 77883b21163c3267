#include "timer_core/recording/recording_file_check.h"

#include <algorithm>

#include "platform/file_name_length.h"
#include "platform/file_search.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "shared/friio_save_path.h"

namespace timer_core {
namespace {

// The bytes of the names the viewer and the plug-in keep room for beside a recording whose name
// is too long: none, "<name>.err" and "<name>.program.txt".
constexpr std::size_t kSideFileRooms[] = {0, 4, 12};

}  // namespace

void RecordingFileCheck::Begin(const std::wstring& name, bool throughPlugIn) {
    paths_.clear();
    path_.clear();
    lastGrowth_.reset();
    std::wstring folder;
    shared::ReadFriioSavePath(&folder);
    if (folder.empty() && !throughPlugIn) folder = platform::GetDocumentsFolder();
    if (!folder.empty() && !name.empty()) {
        path_ = platform::JoinPath(folder, name);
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
    if (size > lastSize_) lastGrowth_ = std::max(now, lastGrowth_.value_or(now));
    lastSize_ = size;
}

bool RecordingFileCheck::GrewSince(std::int64_t time) const {
    if (paths_.empty()) return true;
    return lastGrowth_ && *lastGrowth_ >= time;
}

std::optional<std::uint64_t> RecordingFileCheck::Size() const {
    for (const std::wstring& path : paths_) {
        const std::wstring name = path.substr(platform::FolderOf(path).size());
        for (const platform::FindData& found : platform::FindFiles(path)) {
            if (found.fileName == name && !found.IsDirectory()) return found.size;
        }
    }
    return std::nullopt;
}

}  // namespace timer_core
