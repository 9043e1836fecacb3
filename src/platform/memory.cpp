#include "platform/memory.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

// Larger than any picture buffer of a 4000 by 3000 image (48 MB with alpha).
constexpr int kMapThreshold = 256 * 1024 * 1024;
constexpr int kTrimThreshold = 512 * 1024 * 1024;
// The C library's own threshold, where the viewer has not raised it.
constexpr int kDefaultTrimThreshold = 128 * 1024;
// While an image goes: every freed page at a heap's end goes back.
constexpr int kReturningTrimThreshold = 0;

std::mutex g_lock;
// The threshold outside ReturnFreedMemoryScope.
int g_trimThreshold = kDefaultTrimThreshold;
int g_openScopes = 0;

}  // namespace

void KeepLargeBuffersForReuse() {
#if defined(__GLIBC__)
    std::lock_guard<std::mutex> guard(g_lock);
    g_trimThreshold = kTrimThreshold;
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    if (g_openScopes == 0) mallopt(M_TRIM_THRESHOLD, g_trimThreshold);
#endif
}

ReturnFreedMemoryScope::ReturnFreedMemoryScope() {
#if defined(__GLIBC__)
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_openScopes++ == 0) mallopt(M_TRIM_THRESHOLD, kReturningTrimThreshold);
#endif
}

ReturnFreedMemoryScope::~ReturnFreedMemoryScope() {
#if defined(__GLIBC__)
    std::lock_guard<std::mutex> guard(g_lock);
    if (--g_openScopes > 0) return;
    // Freed pieces amid the heaps go too (the ends went as they were freed).
    malloc_trim(0);
    mallopt(M_TRIM_THRESHOLD, g_trimThreshold);
#endif
}

}  // namespace platform
