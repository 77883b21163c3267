/*
 * Opens paths in the manner of CreateFileW on POSIX descriptors and wraps each descriptor in a
 * movable FileHandle that owns it. OpenChecked turns the disposition into open flags and opens
 * without blocking on a FIFO. It refuses folders, and for CreateRegularFileW it also refuses
 * anything that is not a regular file or whose last component is a symlink. It then takes the
 * share-mode locks, truncates where asked and sets the last error, including ERROR_ALREADY_EXISTS.
 * FileHandle's methods read, write, seek, size, truncate and sync that descriptor, turning errno
 * into last-error codes.
 */
#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fd_io.h"
#include "platform/file_errors.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/share_mode_locks.h"

namespace platform {
namespace {

// Other dispositions (such as TRUNCATE_EXISTING) carry no O_CREAT, so a missing file fails with
// ENOENT.
int CreationFlags(DWORD disposition) {
    switch (disposition) {
        case CREATE_NEW:
            return O_CREAT | O_EXCL;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            return O_CREAT;
        default:
            return 0;
    }
}

int OpenWithoutWaiting(const std::string& native, int flags) {
    // Opening a FIFO waits for its other end; Windows' open of a path never waits, so the open
    // itself does not block and the descriptor blocks as usual afterwards.
    const int fd = ::open(native.c_str(), flags | O_NONBLOCK, 0666);
    // O_NONBLOCK is cleared again at once, so later reads and writes on the descriptor block.
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Share-mode records need a descriptor open for reading, so a write-only open is made read-write
// when the file allows it.
int OpenForAccess(const std::string& native, DWORD access, DWORD disposition, int extraFlags) {
    const int flags = CreationFlags(disposition) | O_CLOEXEC | extraFlags;
    if (access & GENERIC_WRITE) {
        const int fd = OpenWithoutWaiting(native, O_RDWR | flags);
        // Write-only is tried only when read-write failed with EACCES and no read access was asked
        // for; for example, GENERIC_WRITE on a file with mode 0200 fails as O_RDWR and succeeds as
        // O_WRONLY.
        if (fd >= 0 || errno != EACCES || (access & GENERIC_READ)) return fd;
        return OpenWithoutWaiting(native, O_WRONLY | flags);
    }
    return OpenWithoutWaiting(native, O_RDONLY | flags);
}

// Called before the open, so a file that CREATE_ALWAYS or OPEN_ALWAYS has just created is not
// reported as existing.
bool Existed(const std::string& native) {
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0;
}

}  // namespace

// The moved-from handle keeps -1, so its destructor and Close leave the descriptor alone.
FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this check a self-move would close the descriptor and then keep -1.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileHandle::~FileHandle() {
    Close();
}

void FileHandle::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FileHandle::Read(void* buffer, DWORD size, DWORD* bytesRead) {
    ssize_t n = 0;
    // The empty body repeats a read that a signal interrupted.
    while ((n = ::read(fd_, buffer, size)) < 0 && errno == EINTR) {
    }
    // A success with 0 bytes read means end of file; on an error the count is also 0.
    if (bytesRead != nullptr) *bytesRead = n > 0 ? static_cast<DWORD>(n) : 0;
    if (n < 0) SetLastError(ErrorFromErrno(errno));
    return n >= 0;
}

bool FileHandle::Write(const void* data, DWORD size, DWORD* bytesWritten) {
    const bool ok = WriteAll(std::string_view(static_cast<const char*>(data), size));
    // The count is all or nothing: after a failure it reports 0 even when part of the data reached
    // the file.
    if (bytesWritten != nullptr) *bytesWritten = ok ? size : 0;
    return ok;
}

bool FileHandle::WriteAll(std::string_view bytes) {
    if (WriteAllToFd(fd_, bytes)) return true;
    SetLastError(ErrorFromErrno(errno));
    return false;
}

std::optional<std::uint64_t> FileHandle::SetPointer(std::int64_t distance, DWORD moveMethod) {
    // Any method other than FILE_END or FILE_CURRENT counts from the start of the file.
    const int whence = moveMethod == FILE_END       ? SEEK_END
                       : moveMethod == FILE_CURRENT ? SEEK_CUR
                                                    : SEEK_SET;
    const off_t at = ::lseek(fd_, distance, whence);
    if (at < 0) {
        SetLastError(ErrorFromErrno(errno));
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at);
}

std::optional<std::uint64_t> FileHandle::Size() const {
    struct stat st {};
    // A failed fstat sets no last error.
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool FileHandle::SetEndOfFile() {
    // Truncates or extends the file to the current position, as SetEndOfFile does.
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(fd_, at) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool FileHandle::IsRegularFile() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

bool FileHandle::Flush() {
    // No last error is set when fsync fails.
    return ::fsync(fd_) == 0;
}

namespace {

// The descriptor of CreateFileW (regularOnly: of CreateRegularFileW), or -1 with the last error.
int OpenChecked(std::wstring_view path, DWORD desiredAccess, DWORD shareMode,
                DWORD creationDisposition, bool regularOnly) {
    const std::string native = ToNativePath(path);
    const bool existed = Existed(native);
    const int fd =
        OpenForAccess(native, desiredAccess, creationDisposition, regularOnly ? O_NOFOLLOW : 0);
    if (fd < 0) {
        SetLastError(regularOnly && errno == ELOOP ? ERROR_ACCESS_DENIED
                                                   : FileErrorFromErrno(errno, native));
        return -1;
    }
    // Every refusal after a successful open closes the descriptor, so none is left open.
    const auto refuse = [fd](DWORD error) {
        ::close(fd);
        SetLastError(error);
        return -1;
    };
    struct stat st {};
    // A folder is not a file; where others may write, only a regular file is.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode)))
        return refuse(ERROR_ACCESS_DENIED);
    // Share modes are checked before any truncation, so a refused open never empties a file that
    // other holders use.
    if (!AcquireShareMode(fd, desiredAccess, shareMode)) return refuse(ERROR_SHARING_VIOLATION);
    const bool truncate =
        creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
    if (truncate && ::ftruncate(fd, 0) != 0) return refuse(ErrorFromErrno(errno));
    const bool reportsExisting =
        creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    // The last error is set on success too, so a caller can tell a newly created file from an
    // existing one.
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return fd;
}

}  // namespace

FileHandle CreateFileW(std::wstring_view path, DWORD desiredAccess, DWORD shareMode,
                       DWORD creationDisposition, DWORD /*flagsAndAttributes*/) {
    return FileHandle(OpenChecked(path, desiredAccess, shareMode, creationDisposition, false));
}

FileHandle CreateRegularFileW(std::wstring_view path, DWORD desiredAccess, DWORD shareMode,
                              DWORD creationDisposition) {
    return FileHandle(OpenChecked(path, desiredAccess, shareMode, creationDisposition, true));
}

}  // namespace platform
