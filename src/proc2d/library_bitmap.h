#pragma once
// The processing library's bitmaps: self-describing blocks (see
// "wessomar/wessomar.h") that stand in for the system's bitmap objects. These
// two functions are what the binding's users call in place of asking the
// system for a bitmap's description and deleting it.

#include "wessomar/wessomar.h"

namespace proc2d {

// A bitmap handed out by the processing library; null when none.
using BitmapHandle = WsmBitmap;

// Description of a bitmap, laid out like the system's BITMAP record.
using BitmapDescription = WsmBitmapInfo;

// Copies the bitmap's description into out (of size bytes) and answers the
// number of bytes written: 0 for a null handle, a block that is not a
// library bitmap (wrong magic or header size), a null out or a size smaller
// than the description.
[[nodiscard]] int GetObject(BitmapHandle bitmap, int size, void* out);

// Releases the bitmap through the library's own release function. False for
// a null handle or a block that is not a library bitmap (left untouched).
[[nodiscard]] bool DeleteObject(BitmapHandle bitmap);

}  // namespace proc2d
