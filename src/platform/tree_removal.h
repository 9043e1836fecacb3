#pragma once
// Removing a folder with everything in it without ever being led elsewhere
// by a symbolic link, at any depth: the removal starts from a folder its
// caller holds open and goes down from there, opening every folder on the
// way, and every folder it empties, relative to the one above it and
// without following a link (O_NOFOLLOW | O_DIRECTORY); every entry is
// removed relative to the open folder that holds it. A link put in place of
// a folder at any moment, before or during the removal, is never entered:
// met on the way to the entry, it ends the removal there; met inside, it is
// removed itself, not what it points to. Nothing above the open folder is
// looked at again, so it may since have been moved or replaced by a link.
// Two removals of one tree may run at once: an entry the other removed
// counts as gone, and each goes on until nothing is left.
//
// Async-signal-safe: only system calls, no allocation, no lock; its stack use
// is bounded (a small buffer for each level). So it serves the end at once
// in a signal handler (end_removals.h) as well as ordinary removals.

#include <cstddef>

namespace platform {

// Levels below the entry that are emptied; deeper ones are left (more than
// an unpacked package holds: its member names are limited to 32 elements).
inline constexpr int kMaxRemovalDepth = 48;

// Whether the path names something below a folder: relative, its elements
// separated by '/', none of them empty, "." or ".." or longer than a file
// name may be. Async-signal-safe.
[[nodiscard]] bool IsPathBelow(const char* path) noexcept;

// Removes the entry that `path` (see IsPathBelow) names below the open
// folder `folder`: a folder goes with everything in it, a file or a link
// goes itself. The folders on the way are opened as above; one that is a
// link, or not there, ends it. True when the entry is gone (also when there
// was none); false when something stays (or the path is not one below).
[[nodiscard]] bool RemoveTreeAt(int folder, const char* path) noexcept;

}  // namespace platform
