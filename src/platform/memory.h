#pragma once
// How the C library's allocator treats the large picture buffers the viewer
// makes and frees on every change of an image (tens of megabytes each).

namespace platform {

// Keeps freed large buffers in the process for reuse instead of handing them
// back to the system at once, so that the next picture of the same size does
// not fault in every page anew. Call once at start-up; harmless to repeat.
void KeepLargeBuffersForReuse();

// Hands the memory that freed buffers still hold back to the system (of
// every thread's heap). For the end of a load: what the reading and decoding
// needed only for a while would otherwise stay resident as long as the image
// is shown. Safe from any thread.
void ReturnFreedMemory();

}  // namespace platform
