/*
 * Tests a path with lstat, which examines the link itself; false when the path has no byte form or
 * lstat fails.
 */
#include "platform/safe_files.h"

#include <sys/stat.h>

#include <string>

#include "platform/paths.h"

namespace platform {

bool IsSymbolicLink(const wxString& path) {
    const std::string native = ToNativePath(path);
    struct stat info {};
    return !native.empty() && ::lstat(native.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace platform
