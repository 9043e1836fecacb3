#pragma once
// OpenCV's parallel loops (ours and those inside its own functions) run on
// threads of this library's own: a thread the system refuses to start only
// leaves fewer of them, down to the calling thread alone. OpenCV's built-in
// pool (TBB here) ends the process when it cannot start a worker, or waits
// for one that never comes.

namespace wessomar {

// Puts the library's pool in place of OpenCV's; once, before the library's
// first loop (a static initialiser of the library does it on loading).
void InstallParallelBackend();

}  // namespace wessomar
