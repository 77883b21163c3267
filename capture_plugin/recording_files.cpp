/*
 * Builds the paths of a recording and of its side files (".err" error log, ".program.txt" program
 * text) inside one folder, and writes the program text. A recording name is sanitised, while a
 * side-file name is refused outright if it has a bad character. Both are then passed through
 * FitWithRoomForSideFiles before any suffix is added, so a name shortened for the file system
 * leaves room for the longest suffix. CopyToHostBuffer hands a finished path to a caller's fixed
 * buffer.
 */
#include "capture_plugin/recording_files.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/file_handle.h"
#include "platform/file_name_length.h"
#include "platform/utf8.h"

namespace capture_plugin {

namespace {

constexpr std::wstring_view kErrorLogSuffix = L".err";
constexpr std::wstring_view kProgramTextSuffix = L".program.txt";

// Control characters here are those below 0x20, plus DEL (0x7F).
bool IsControlCharacter(wchar_t c) {
    return c < 0x20 || c == 0x7F;
}

std::wstring InFolder(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    path += L'/';
    path += name;
    return path;
}

// The path with its file name shortened, if the file system needs that, so that the longest side
// file's name made from it still fits; recording and side files then share the shortened name.
std::wstring FitWithRoomForSideFiles(const std::wstring& path) {
    // The room is the UTF-8 byte length of ".program.txt", which is 12. It is computed once, on
    // the first call.
    static const std::size_t room = platform::WideToUtf8(kProgramTextSuffix).size();
    return platform::FitFileName(path, room);
}

std::optional<std::wstring> SideFilePath(std::wstring_view folder, std::wstring_view name,
                                         std::wstring_view suffix) {
    // A refused name gives no path at all; it is not sanitised here.
    if (!IsAcceptedFileName(name)) return std::nullopt;
    // The suffix is added after fitting, so it is never cut.
    return FitWithRoomForSideFiles(InFolder(folder, name)) + std::wstring(suffix);
}

}  // namespace

bool IsAcceptedFileName(std::wstring_view name) {
    static constexpr std::wstring_view kRefused = L"\\/:*?\"<>|";
    return !name.empty() && std::none_of(name.begin(), name.end(), [](wchar_t c) {
        return IsControlCharacter(c) || kRefused.find(c) != std::wstring_view::npos;
    });
}

std::optional<std::wstring> RecordingPath(std::wstring_view folder, std::wstring sanitisedName) {
    // Control characters become '_' (for example "a\tb" becomes "a_b"), but other characters such
    // as ':' stay.
    std::replace_if(sanitisedName.begin(), sanitisedName.end(), IsControlCharacter, L'_');
    // "." or ".." would name the folder itself or its parent, and a '/' would reach outside the
    // folder, so these give nullopt.
    if (sanitisedName.empty() || sanitisedName == L"." || sanitisedName == L".." ||
        sanitisedName.find(L'/') != std::wstring::npos) {
        return std::nullopt;
    }
    return FitWithRoomForSideFiles(InFolder(folder, sanitisedName));
}

std::optional<std::wstring> ErrorLogPath(std::wstring_view folder, std::wstring_view name) {
    return SideFilePath(folder, name, kErrorLogSuffix);
}

std::optional<std::wstring> ProgramTextPath(std::wstring_view folder, std::wstring_view name) {
    return SideFilePath(folder, name, kProgramTextSuffix);
}

bool CopyToHostBuffer(std::wstring_view path, wchar_t* buffer, std::size_t capacity) {
    // The capacity must exceed the path length so the terminating null fits: a 10-character path
    // needs 11. On failure the buffer is left untouched.
    if (buffer == nullptr || path.size() >= capacity) return false;
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = L'\0';
    return true;
}

// CREATE_ALWAYS truncates an existing file. The text is converted to Shift_JIS before writing, and
// the result is false if either the open or the write fails.
bool WriteProgramTextFile(std::wstring_view path, std::wstring_view text) {
    // The recording folder may be shared: a link planted under the name is not followed.
    platform::FileHandle file =
        platform::CreateRegularFileW(path, platform::GENERIC_READ | platform::GENERIC_WRITE,
                                     platform::FILE_SHARE_READ, platform::CREATE_ALWAYS);
    if (!file.IsValid()) return false;
    return file.WriteAll(platform::WideToShiftJis(text));
}

}  // namespace capture_plugin
