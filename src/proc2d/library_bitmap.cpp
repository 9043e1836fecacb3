/*
 * Checks that a handle is one of the library's bitmap blocks before either reading its description
 * or releasing it, so a foreign or too-short block is neither copied from nor released.
 */
#include "proc2d/library_bitmap.h"

#include <cstring>

namespace proc2d {

namespace {
bool IsLibraryBitmap(BitmapHandle bitmap) {
    // The header size must cover the whole block before any field past the magic is read.
    return bitmap != nullptr && bitmap->magic == WSM_BITMAP_MAGIC && bitmap->headerSize >= sizeof(WsmBitmapBlock);
}
}  // namespace

int GetObject(BitmapHandle bitmap, int size, void* out) {
    if (!IsLibraryBitmap(bitmap) || out == nullptr || size < static_cast<int>(sizeof(BitmapDescription))) {
        return 0;
    }
    std::memcpy(out, &bitmap->info, sizeof(BitmapDescription));
    return static_cast<int>(sizeof(BitmapDescription));
}

bool DeleteObject(BitmapHandle bitmap) {
    // A library bitmap without a release function is also answered false and left unreleased.
    if (!IsLibraryBitmap(bitmap) || bitmap->release == nullptr) return false;
    bitmap->release(bitmap);
    return true;
}

}  // namespace proc2d
