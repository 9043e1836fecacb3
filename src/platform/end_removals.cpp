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

#include "platform/end_requests.h"
#include "platform/tree_removal.h"

namespace platform {

namespace {

// A slot is claimed before its fields are written or wiped, so the removal
// never reads a slot being changed: it takes ready slots, and marks them its
// own while it removes their path. A removal that finds a slot another one
// has taken removes its path as well: the other may be the code this one
// interrupted (a second end request on the thread of the orderly end), which
// never runs again. Once the end has begun, a slot stays as it is: its owner
// leaves it when dropping it, so only before the end does the owner close
// the folder's descriptor, and no removal ever uses one closed (or, worse,
// reused for another folder).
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
// only compared while no one writes one. Held only with the end signals
// blocked (EndSignalsBlocked): an end in a signal handler waits for the
// creations under way, one of which may wait for this mutex; were its holder
// the thread the handler interrupted, neither would ever go on.
std::mutex changing;
// Set once the end's removal has begun: nothing more is kept or made.
std::atomic<bool> ending{false};
// Creations inside kept paths under way.
std::atomic<int> creations{0};
// Run once a removal has taken its first slot, before it removes the path.
std::atomic<EndRemovalHook> slotTakenHook{nullptr};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<EndRemovalHook>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");

// The removal's wait for creations under way (a few system calls each, on
// other threads), in steps of this, a little over ten seconds at most.
constexpr long kWaitStepNanoseconds = 1000 * 1000;
constexpr int kCreationWaitSteps = 10 * 1000;

void WaitStep() {
    const timespec pause{0, kWaitStepNanoseconds};
    nanosleep(&pause, nullptr);
}

// Blocks the end requests' signals on this thread (and only those: a fault
// signal must still end the program where it happens); `before` receives
// the mask to set again.
void BlockEndSignals(sigset_t& before) {
    sigset_t end;
    sigemptyset(&end);
    for (int signal : kEndSignals) sigaddset(&end, signal);
    pthread_sigmask(SIG_BLOCK, &end, &before);
}

// The end requests' signals blocked on this thread while it exists.
class EndSignalsBlocked {
public:
    EndSignalsBlocked() { BlockEndSignals(before_); }
    ~EndSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    EndSignalsBlocked(const EndSignalsBlocked&) = delete;
    EndSignalsBlocked& operator=(const EndSignalsBlocked&) = delete;

private:
    sigset_t before_;
};

bool IsFolder(int folder, struct stat& status) { return fstat(folder, &status) == 0 && S_ISDIR(status.st_mode); }

}  // namespace

bool AddEndRemoval(int folder, const std::string& path) {
    struct stat status {};
    if (path.size() >= kMaxEndRemovalPath || path.find('\0') != std::string::npos || !IsPathBelow(path.c_str()) ||
        !IsFolder(folder, status)) {
        return false;
    }
    const EndSignalsBlocked blocked;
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
    const EndSignalsBlocked blocked;
    std::lock_guard<std::mutex> guard(changing);
    for (Slot& slot : slots) {
        int state = slot.state.load(std::memory_order_acquire);
        if (state != kReady && state != kRemoved) continue;
        if (slot.device != status.st_dev || slot.node != status.st_ino || path != slot.path) continue;
        // Taken by a removal meanwhile: it stays with it, and stays claimed.
        if (!slot.state.compare_exchange_strong(state, kWriting)) continue;
        // The end has begun: another removal may be using the slot's
        // descriptor (it saw the slot taken, which only happens once the end
        // has begun, and the end is seen here since the slot was claimed
        // after that). The slot stays as it was; the process is ending.
        if (ending.load()) {
            slot.state.store(state);
            return;
        }
        close(slot.folder);
        slot.folder = -1;
        slot.path[0] = '\0';
        slot.state.store(kFree, std::memory_order_release);
        return;
    }
}

KeptPathCreation::KeptPathCreation() {
    BlockEndSignals(signals_);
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

void SetEndRemovalSlotTakenHook(EndRemovalHook hook) { slotTakenHook.store(hook); }

void RemoveEndRemovals() {
    // Before any slot is taken: see DropEndRemoval.
    ending.store(true);
    // Whatever a creation under way makes is kept already; it is removed with the rest.
    for (int i = 0; i < kCreationWaitSteps && creations.load() != 0; ++i) WaitStep();
    for (Slot& slot : slots) {
        int state = slot.state.load();
        if (state == kReady && slot.state.compare_exchange_strong(state, kRemoving)) {
            if (EndRemovalHook hook = slotTakenHook.exchange(nullptr)) hook();
            static_cast<void>(RemoveTreeAt(slot.folder, slot.path));
            slot.state.store(kRemoved);
        } else if (state == kRemoving) {
            // Another removal's, under way or interrupted for good: removed
            // here too. Its descriptor stays open (see DropEndRemoval).
            static_cast<void>(RemoveTreeAt(slot.folder, slot.path));
        }
    }
}

}  // namespace platform
