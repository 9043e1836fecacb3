#include "platform/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Directory entries read at a time, per level of the walk (on the stack of
// whatever thread runs it, a signal handler's among them).
constexpr std::size_t kEntryBuffer = 1024;
// Passes over a folder: an entry removed while listing may hide another
// from the same listing, and an entry may change its kind meanwhile (a
// folder swapped for a link); a pass that sees nothing go ends it.
constexpr int kPasses = 8;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int OpenFolderAt(int folder, const char* name) {
    int fd;
    do {
        fd = openat(folder, name, kFolderFlags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool RemoveEntry(int folder, const char* name, int depth);

// Removes everything in the open folder: a folder below is opened itself
// (never through a link) and emptied, a link goes like a file.
void EmptyFolder(int folder, int depth) {
    alignas(dirent64) char buffer[kEntryBuffer];
    for (int pass = 0; pass < kPasses; ++pass) {
        bool goneAny = false;
        if (lseek(folder, 0, SEEK_SET) != 0) return;
        for (;;) {
            const ssize_t bytes = getdents64(folder, buffer, sizeof buffer);
            if (bytes <= 0) break;
            for (ssize_t at = 0; at < bytes;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (IsDotOrDotDot(entry->d_name)) continue;
                if (RemoveEntry(folder, entry->d_name, depth)) goneAny = true;
            }
        }
        if (!goneAny) return;
    }
}

// Removes the entry of the open folder, whatever it is now; true when it is
// gone, by this call or meanwhile by another (two removals of one tree, the
// end's at once in a signal handler and the one it interrupted, or two
// threads ending at the same time, each go on until nothing is left).
bool RemoveEntry(int folder, const char* name, int depth) {
    // Tried as a file or link first: most entries are, and unlinking never
    // follows a link. What is a folder (now) is opened itself and emptied.
    if (unlinkat(folder, name, 0) == 0) return true;
    if (errno == ENOENT) return true;
    if (errno != EISDIR && errno != EPERM) return false;
    if (depth < kMaxRemovalDepth) {
        const int child = OpenFolderAt(folder, name);
        if (child >= 0) {
            EmptyFolder(child, depth + 1);
            close(child);
        }
    }
    return unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// Copies the element that starts at `path` into `element`; answers where
// the rest of the path starts, or null when the element does not fit.
const char* NextElement(const char* path, char (&element)[NAME_MAX + 1]) {
    std::size_t length = 0;
    while (path[length] != '\0' && path[length] != '/') ++length;
    if (length == 0 || length > NAME_MAX) return nullptr;
    std::memcpy(element, path, length);
    element[length] = '\0';
    return path[length] == '/' ? path + length + 1 : path + length;
}

}  // namespace

bool IsPathBelow(const char* path) noexcept {
    if (path == nullptr || *path == '\0' || *path == '/') return false;
    char element[NAME_MAX + 1];
    for (const char* at = path; *at != '\0';) {
        const char* rest = NextElement(at, element);
        if (rest == nullptr || IsDotOrDotDot(element)) return false;
        // A trailing separator would leave an empty last element.
        if (*rest == '\0' && rest[-1] == '/') return false;
        at = rest;
    }
    return true;
}

bool RemoveTreeAt(int folder, const char* path) noexcept {
    if (folder < 0 || !IsPathBelow(path)) return false;
    const int savedErrno = errno;
    char element[NAME_MAX + 1];
    int at = folder;
    bool gone = false;
    for (const char* next = path;;) {
        next = NextElement(next, element);
        if (*next == '\0') {
            // The entry itself.
            gone = RemoveEntry(at, element, 0);
            break;
        }
        const int below = OpenFolderAt(at, element);
        // Not there: neither is the entry. A link (or anything but a folder): not entered.
        if (below < 0) {
            gone = errno == ENOENT;
            break;
        }
        if (at != folder) close(at);
        at = below;
    }
    if (at != folder) close(at);
    errno = savedErrno;
    return gone;
}

}  // namespace platform
