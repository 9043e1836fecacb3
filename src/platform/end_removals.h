#pragma once
// Paths that must not outlive the program even when it is ended at once (a
// second end request, see end_requests.h): the folders that loads unpack a
// patient's image into, and their lock files. Their owners add them while
// they exist and drop them once they have removed them; RemoveEndRemovals
// removes those still there.
//
// RemoveEndRemovals runs inside a signal handler, on whatever thread the
// signal interrupted, while other threads go on: it only makes system calls,
// takes no lock and allocates nothing, and the table it reads is a fixed one
// of atomically claimed slots. A path that does not fit a slot, or finds the
// table full, is not kept (the next viewer's start-up sweep still removes
// what it leaves).

#include <cstddef>
#include <string>

namespace platform {

// The most paths kept at once, and the longest (in bytes, native form).
inline constexpr std::size_t kMaxEndRemovals = 64;
inline constexpr std::size_t kMaxEndRemovalPath = 4096;

// Keeps the path (native form) for removal at a sudden end; false when it
// was not kept. A path may be kept more than once. Any thread.
bool AddEndRemoval(const std::string& path);
// Drops one keeping of the path; once it has been removed by its owner. Any thread.
void DropEndRemoval(const std::string& path);

// Removes every kept path: a folder with everything in it, a file, a link
// (never what it points to; no link is followed, also inside a folder).
// Async-signal-safe. A call while another runs (a second thread ending at
// the same time) waits until that one is done, and removes nothing itself.
void RemoveEndRemovals();

}  // namespace platform
