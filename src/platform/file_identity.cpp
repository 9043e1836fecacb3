/*
 * Answers the device and inode numbers of what a path leads to, taken by stat, so links are
 * followed.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <string>

#include "platform/paths.h"

namespace platform {

bool GetFileIdentity(const wxString& path, FileIdentity& identity) {
    const std::string native = ToNativePath(path);
    struct stat info {};
    // An empty native path fails before stat is asked.
    if (native.empty() || ::stat(native.c_str(), &info) != 0) return false;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.node = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

}  // namespace platform
