#pragma once
// The loss of the display (the X server ends, as at logout, or the
// connection of a remote session drops) ends the program from within the
// X library: the toolkit's handler of a broken connection ends the process
// on the spot, on whatever thread met the broken connection, while loads on
// other threads go on. Nothing of the program's own orderly end runs.
//
// Watched here: before the toolkit's handler ends the program, the paths kept
// for the end (end_removals.h) are removed, and nothing more is made inside
// them; then the toolkit's handler runs as before.

namespace platform {

// Removes the kept paths when the display is lost, before the toolkit's
// handling ends the program. For the start-up, once the toolkit has opened
// its display (its handler is in place then); a later call does nothing.
void RemoveEndRemovalsOnDisplayLoss();

}  // namespace platform
