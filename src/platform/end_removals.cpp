#include "platform/end_removals.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// A slot is claimed before its path is written or wiped, so the signal
// handler never reads a path being changed: it takes only ready slots, and
// marks them its own while it reads them.
enum SlotState : int { kFree, kWriting, kReady, kRemoving };

struct Slot {
    std::atomic<int> state{kFree};
    char path[kMaxEndRemovalPath];
};

Slot slots[kMaxEndRemovals];
// Serialises adding and dropping (never taken by the removal): a path is
// only compared while no one writes one.
std::mutex changing;
std::atomic<bool> removing{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");

// Deeper than any unpacked package goes (its member names are limited to 32 elements).
constexpr int kMaxDepth = 48;
// Directory entries read at a time, per level of the walk (on the stack of
// whatever thread the signal interrupted).
constexpr std::size_t kEntryBuffer = 1024;
// Passes over a folder: an entry removed while listing may hide another
// from the same listing; a pass that removes nothing ends it.
constexpr int kPasses = 8;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes everything in the open folder without following links: a link is
// an entry like a file and goes itself.
void EmptyFolder(int folder, int depth) {
    alignas(dirent64) char buffer[kEntryBuffer];
    for (int pass = 0; pass < kPasses; ++pass) {
        bool removedAny = false;
        if (lseek(folder, 0, SEEK_SET) != 0) return;
        for (;;) {
            const ssize_t bytes = getdents64(folder, buffer, sizeof buffer);
            if (bytes <= 0) break;
            for (ssize_t at = 0; at < bytes;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (IsDotOrDotDot(entry->d_name)) continue;
                bool isFolder = entry->d_type == DT_DIR;
                if (entry->d_type == DT_UNKNOWN) {
                    struct stat status;
                    isFolder =
                        fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
                }
                if (isFolder && depth < kMaxDepth) {
                    const int child = openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (child >= 0) {
                        EmptyFolder(child, depth + 1);
                        close(child);
                    }
                }
                if (unlinkat(folder, entry->d_name, isFolder ? AT_REMOVEDIR : 0) == 0) removedAny = true;
            }
        }
        if (!removedAny) return;
    }
}

void RemovePath(const char* path) {
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        EmptyFolder(folder, 0);
        close(folder);
        rmdir(path);
    } else {
        unlink(path);  // a file, or a link itself (unlink never follows it)
    }
}

}  // namespace

bool AddEndRemoval(const std::string& path) {
    if (path.empty() || path.size() >= kMaxEndRemovalPath || path.find('\0') != std::string::npos) return false;
    std::lock_guard<std::mutex> guard(changing);
    for (Slot& slot : slots) {
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.state.store(kReady, std::memory_order_release);
        return true;
    }
    return false;
}

void DropEndRemoval(const std::string& path) {
    std::lock_guard<std::mutex> guard(changing);
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) != kReady || path != slot.path) continue;
        int expected = kReady;
        // Taken by a removal meanwhile: it stays with it.
        if (!slot.state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) continue;
        slot.path[0] = '\0';
        slot.state.store(kFree, std::memory_order_release);
        return;
    }
}

void RemoveEndRemovals() {
    if (removing.exchange(true, std::memory_order_acq_rel)) {
        // Another thread removes them: wait for it (a little over ten seconds at most).
        const timespec pause{0, 10 * 1000 * 1000};
        for (int i = 0; i < 1024 && removing.load(std::memory_order_acquire); ++i) nanosleep(&pause, nullptr);
        return;
    }
    for (Slot& slot : slots) {
        int expected = kReady;
        if (!slot.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acquire)) continue;
        RemovePath(slot.path);
        slot.path[0] = '\0';
        slot.state.store(kFree, std::memory_order_release);
    }
    removing.store(false, std::memory_order_release);
}

}  // namespace platform
