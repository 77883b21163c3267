/*
 * Gets a path's size with one stat call, which follows symbolic links.
 */
#include "platform/file_size.h"

#include <sys/stat.h>

#include <string>

#include "platform/paths.h"

namespace platform {

std::optional<std::uint64_t> FileSizeOf(std::wstring_view path) {
    struct stat st {};
    // Folders, devices and failed lookups all give nullopt.
    if (path.empty() || ::stat(ToNativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace platform
