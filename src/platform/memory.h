#pragma once
// How the C library's allocator treats the large picture buffers the viewer
// makes and frees on every change of an image (tens of megabytes each), and
// the memory of an image that goes.
//
// Thread rules: every function here may be called from any thread.

namespace platform {

// Keeps freed large buffers in the process for reuse instead of handing them
// back to the system at once, so that the next picture of the same size does
// not fault in every page anew. Call once at start-up; harmless to repeat.
void KeepLargeBuffersForReuse();

// While one exists, memory freed in any heap of the process goes back to the
// system; when the last one goes, what the heaps still hold freed goes back
// too, and freed buffers are kept for reuse again as before. For the release
// of an image: its frames, and the buffers its load decoded them in, were
// made on the processing library's threads, each in a heap of its own, and
// such a heap keeps freed memory at its end for as long as the viewer runs
// (asking the allocator to trim afterwards does not reach it; only a free
// made while the threshold is low does). Scopes on several threads at once
// are counted: the last one to end restores the threshold.
class ReturnFreedMemoryScope {
public:
    ReturnFreedMemoryScope();
    ~ReturnFreedMemoryScope();
    ReturnFreedMemoryScope(const ReturnFreedMemoryScope&) = delete;
    ReturnFreedMemoryScope& operator=(const ReturnFreedMemoryScope&) = delete;
};

}  // namespace platform
