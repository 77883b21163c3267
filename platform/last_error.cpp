/*
 * Keeps one last error per thread and turns POSIX errno values into Windows error codes, with
 * ERROR_ACCESS_DENIED for any errno not listed.
 */
#include "platform/last_error.h"

#include <cerrno>

namespace platform {
namespace {

// thread_local, so each thread starts at ERROR_SUCCESS and never sees another thread's code.
thread_local DWORD lastError = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD error) {
    lastError = error;
}

DWORD ErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        // EEXIST gives ERROR_ALREADY_EXISTS (183), not ERROR_FILE_EXISTS (80).
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
        case ENAMETOOLONG:
            return ERROR_INVALID_PARAMETER;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

}  // namespace platform
