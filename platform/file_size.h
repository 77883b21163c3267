// The size of a file by its path, without opening it: one look at the file system, cheap enough to
// repeat every second (the timer watches a recording's file grow while a viewer writes it).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The size of the regular file at the path (a symbolic link is followed); nullopt when there is
// none there (missing, a folder, a device) or it cannot be looked at.
std::optional<std::uint64_t> FileSizeOf(std::wstring_view path);

}  // namespace platform
