#include "platform/end_removals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/tree_removal.h"

namespace platform {

namespace {

// A slot is claimed before its fields are written or wiped, so the removal
// never reads a slot being changed: it takes only ready slots, and marks
// them its own while it removes their path. A removed slot stays claimed
// until its owner drops it: only the owner closes the folder's descriptor,
// so the removal never uses one closed (or, worse, reused for another folder).
enum SlotState : int { kFree, kWriting, kReady, kRemoving, kRemoved };

struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;   // the slot's own descriptor of the folder
    dev_t device = 0;  // the folder's identity, to find the slot again
    ino_t node = 0;
    char path[kMaxEndRemovalPath];
};

Slot slots[kMaxEndRemovals];
// Serialises keeping and dropping (never taken by the removal): a path is
// only compared while no one writes one.
std::mutex changing;
// Set once the end's removal has begun: nothing more is kept or made.
std::atomic<bool> ending{false};
// Creations inside kept paths under way.
std::atomic<int> creations{0};
std::atomic<bool> removing{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");

// The removal's waits, in steps of this, a little over ten seconds at most:
// for creations under way (a few system calls each, on other threads), and
// for another thread's removal.
constexpr long kWaitStepNanoseconds = 1000 * 1000;
constexpr int kCreationWaitSteps = 10 * 1000;
constexpr int kRemovalWaitSteps = 10 * 1000;

void WaitStep() {
    const timespec pause{0, kWaitStepNanoseconds};
    nanosleep(&pause, nullptr);
}

bool IsFolder(int folder, struct stat& status) { return fstat(folder, &status) == 0 && S_ISDIR(status.st_mode); }

}  // namespace

bool AddEndRemoval(int folder, const std::string& path) {
    struct stat status {};
    if (path.size() >= kMaxEndRemovalPath || path.find('\0') != std::string::npos || !IsPathBelow(path.c_str()) ||
        !IsFolder(folder, status)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(changing);
    if (ending.load()) return false;
    for (Slot& slot : slots) {
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) continue;
        slot.folder = fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (slot.folder < 0) {
            slot.state.store(kFree, std::memory_order_release);
            return false;
        }
        slot.device = status.st_dev;
        slot.node = status.st_ino;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.state.store(kReady, std::memory_order_release);
        return true;
    }
    return false;
}

void DropEndRemoval(int folder, const std::string& path) {
    struct stat status {};
    if (!IsFolder(folder, status)) return;
    std::lock_guard<std::mutex> guard(changing);
    for (Slot& slot : slots) {
        int state = slot.state.load(std::memory_order_acquire);
        if (state != kReady && state != kRemoved) continue;
        if (slot.device != status.st_dev || slot.node != status.st_ino || path != slot.path) continue;
        // Taken by a removal meanwhile: it stays with it, and stays claimed.
        if (!slot.state.compare_exchange_strong(state, kWriting, std::memory_order_acquire)) continue;
        close(slot.folder);
        slot.folder = -1;
        slot.path[0] = '\0';
        slot.state.store(kFree, std::memory_order_release);
        return;
    }
}

KeptPathCreation::KeptPathCreation() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &signals_);
    // Counted before looking: a removal that begins after the look waits for
    // this creation, and one that began before it is seen.
    creations.fetch_add(1);
    allowed_ = !ending.load();
    if (!allowed_) creations.fetch_sub(1);
}

KeptPathCreation::~KeptPathCreation() {
    if (allowed_) creations.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &signals_, nullptr);
}

void RemoveEndRemovals() {
    ending.store(true);
    if (removing.exchange(true, std::memory_order_acq_rel)) {
        // Another thread removes them: wait for it.
        for (int i = 0; i < kRemovalWaitSteps && removing.load(std::memory_order_acquire); ++i) WaitStep();
        return;
    }
    // Whatever a creation under way makes is kept already; it is removed with the rest.
    for (int i = 0; i < kCreationWaitSteps && creations.load() != 0; ++i) WaitStep();
    for (Slot& slot : slots) {
        int expected = kReady;
        if (!slot.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acquire)) continue;
        static_cast<void>(RemoveTreeAt(slot.folder, slot.path));
        slot.state.store(kRemoved, std::memory_order_release);
    }
    removing.store(false, std::memory_order_release);
}

}  // namespace platform
