#pragma once
// What must not outlive the program, however it ends: the folders that loads
// unpack a patient's image into, and their lock files. Their owners keep them
// here while they exist and drop them once they have removed them;
// RemoveEndRemovals removes those still kept, at the end: in the orderly end,
// and in the ends at once (a second end request, end_requests.h; the loss of
// the display, display_loss.h).
//
// A path is kept as an entry below a folder its owner holds open
// (folder_handle.h): the removal starts from that folder and follows no link
// at any depth below it (tree_removal.h), whatever was done to the folder's
// own path meanwhile.
//
// The end's removal is final: once it has begun, nothing more is kept, and
// nothing more is made inside a kept path. Everything made inside one is made
// within a KeptPathCreation, which the removal waits for; so a load that
// still unpacks when the program ends cannot leave anything behind after it.
//
// RemoveEndRemovals runs inside a signal handler, or in the toolkit's
// handler of a lost display, on whatever thread met the end, while other
// threads go on: it only makes system calls, takes no lock and allocates
// nothing, and the table it reads is a fixed one of atomically claimed
// slots. A path that does not fit a slot, or finds the table full, is not
// kept: its owner must then not make it.

#include <signal.h>

#include <cstddef>
#include <string>

namespace platform {

// The most paths kept at once, and the longest (in bytes, native form).
inline constexpr std::size_t kMaxEndRemovals = 64;
inline constexpr std::size_t kMaxEndRemovalPath = 4096;

// Keeps the entry that `path` names below the open folder (a path below it:
// relative, without "." or ".." elements, see tree_removal.h) for removal at
// the end; false when it was not kept (no room, a path that does not fit or
// is not one below, a folder that is not open, or the end's removal has
// begun). The folder's descriptor is duplicated: the caller's may close.
// A path may be kept more than once. Any thread.
[[nodiscard]] bool AddEndRemoval(int folder, const std::string& path);
// Drops one keeping of the path below that folder (the same folder, by
// whatever descriptor); once its owner has removed it. Once the end's
// removal has begun, nothing is dropped any more (the removal may be using
// what the keeping holds; the process is ending). Any thread.
void DropEndRemoval(int folder, const std::string& path);

// Making something inside a kept path (a folder, a file). While one is under
// way, the end's removal waits for it; once the removal has begun, none is
// allowed, and nothing may be made. The end requests' signals wait while one
// is under way (as they do while a path is kept or dropped), so that an end
// in a signal handler never waits for the thread it interrupted.
// Keep each to the few system calls that make the entry, and keep the entry
// before it is made. Any thread but one in a signal handler.
class KeptPathCreation {
public:
    KeptPathCreation();
    ~KeptPathCreation();
    KeptPathCreation(const KeptPathCreation&) = delete;
    KeptPathCreation& operator=(const KeptPathCreation&) = delete;

    [[nodiscard]] bool Allowed() const { return allowed_; }

private:
    bool allowed_;
    sigset_t signals_;  // the thread's signal mask before
};

// Removes every kept path: a folder with everything in it, a file, a link
// (never what it points to; no link is followed at any depth). Ends the
// keeping for good (see above). Async-signal-safe. A call while another runs
// (a second thread ending at the same time, or a second end request in a
// signal handler that interrupted the orderly end's call) waits for no one:
// each call removes every kept path itself, those the other call is
// removing too, so that once any call returns, nothing kept is left.
void RemoveEndRemovals();

// For tests: a function that the next removal runs once, in the middle of
// it (it has taken a kept path and not yet removed it), so that a test can
// end the program there. Null for none.
using EndRemovalHook = void (*)();
void SetEndRemovalSlotTakenHook(EndRemovalHook hook);

}  // namespace platform
