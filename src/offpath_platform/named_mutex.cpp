/*
 * Names a mutex shared between processes by a lock file, placed in a folder shared by all users or
 * in one private to this user, and tells the first holder from later ones. SetFolders replaces the
 * two folders under a process-wide mutex, and each constructor copies the one it needs; when that
 * folder is empty, a default is used. The constructor makes the folder and opens the name's file.
 * It then tries an exclusive lock without waiting and, in every successful case, ends up holding a
 * shared lock. Close and the destructor let go by closing the descriptor.
 */
#include "offpath_platform/named_mutex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/paths.h"

namespace platform {

namespace {

// Guards both folder strings so that SetFolders and constructors on other threads never see a
// string while it is being written.
std::mutex g_foldersMutex;
std::string g_globalFolder;
std::string g_userFolder;

std::string DefaultGlobalFolder() { return "/tmp/.velmora-mutex"; }

// XDG_RUNTIME_DIR is used only when it is set to an absolute path; otherwise the user id goes into
// the name, so user 1000 gets "/tmp/velmora-mutex-1000".
std::string DefaultUserFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') return std::string(runtime) + "/velmora-mutex";
    return "/tmp/velmora-mutex-" + std::to_string(getuid());
}

// A name becomes one file name: letters, digits and "-_." stay, every other
// byte of its UTF-8 form is written as %XX.
std::string FileNameOf(const wxString& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string file = "mutex-";
    const wxScopedCharBuffer utf8 = name.utf8_str();
    // The name "a b" gives "mutex-a%20b", and "..x" gives "mutex-%2E.x": only a leading dot is
    // escaped, so no name turns into a hidden file or a "." or ".." element.
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && i > 0);
        if (plain) {
            file.push_back(static_cast<char>(c));
        } else {
            file.push_back('%');
            file.push_back(kHex[c >> 4]);
            file.push_back(kHex[c & 0xF]);
        }
    }
    return file;
}

// True when the folder was just made or is already a real folder; lstat makes a link in its place
// a failure. The global folder is sticky and writable by all, so that users can add files but
// cannot remove each other's.
bool EnsureFolder(const std::string& folder, bool global) {
    const mode_t mode = global ? (S_ISVTX | 0777) : 0700;
    if (mkdir(folder.c_str(), mode) == 0) {
        chmod(folder.c_str(), mode);  // past the umask: every user must be able to add names
        return true;
    }
    struct stat status;
    return errno == EEXIST && lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A zero length covers the whole file however long it grows. F_OFD_ locks belong to the open file
// description, so two descriptors in one process conflict like two processes. Calls interrupted by
// a signal are retried.
bool SetLock(int fd, short type, bool wait) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    int result;
    do {
        result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

void NamedMutexLock::SetFolders(const wxString& globalFolder, const wxString& userFolder) {
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    g_globalFolder = ToNativePath(globalFolder);
    g_userFolder = ToNativePath(userFolder);
}

NamedMutexLock::NamedMutexLock(const wxString& name, bool global) {
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(g_foldersMutex);
        // Copied under the lock, so a later SetFolders does not affect this holder.
        folder = global ? g_globalFolder : g_userFolder;
    }
    if (folder.empty()) folder = global ? DefaultGlobalFolder() : DefaultUserFolder();
    if (!EnsureFolder(folder, global)) return;

    const std::string path = folder + "/" + FileNameOf(name);
    // O_NOFOLLOW refuses a symbolic link at the file's path, and O_CLOEXEC keeps child processes
    // from inheriting the lock.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) {
        result_ = errno == EACCES || errno == EPERM ? NamedMutexResult::AccessDenied : NamedMutexResult::Failed;
        return;
    }
    if (global) fchmod(fd_, 0666);  // shared by every user; fails harmlessly on another user's file

    if (SetLock(fd_, F_WRLCK, false)) {
        // First holder: keep the name, shared, so that later holders can join.
        result_ = SetLock(fd_, F_RDLCK, false) ? NamedMutexResult::Created : NamedMutexResult::Failed;
    } else if (errno == EAGAIN || errno == EACCES) {
        // Someone holds it; join once the first holder's exclusive moment is over.
        result_ = SetLock(fd_, F_RDLCK, true) ? NamedMutexResult::AlreadyExists : NamedMutexResult::Failed;
    }
    // Any other error from the first attempt leaves result_ at its initial Failed; closing then
    // drops whatever lock the descriptor held.
    if (result_ == NamedMutexResult::Failed) Close();
}

NamedMutexLock::~NamedMutexLock() { Close(); }

// Calling it a second time does nothing, because fd_ is already -1.
void NamedMutexLock::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
