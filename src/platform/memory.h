#pragma once
// How the C library's allocator treats the large picture buffers the viewer
// makes and frees on every change of an image (tens of megabytes each).

namespace platform {

// Keeps freed large buffers in the process for reuse instead of handing them
// back to the system at once, so that the next picture of the same size does
// not fault in every page anew. Call once at start-up; harmless to repeat.
void KeepLargeBuffersForReuse();

}  // namespace platform
