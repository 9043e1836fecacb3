#include "platform/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

// Larger than any picture buffer of a 4000 by 3000 image (48 MB with alpha).
constexpr int kMapThreshold = 256 * 1024 * 1024;
constexpr int kTrimThreshold = 512 * 1024 * 1024;

}  // namespace

void KeepLargeBuffersForReuse() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

}  // namespace platform
