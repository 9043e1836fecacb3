#pragma once
// Work for the very end of a thread: after its C++ thread-local objects have
// gone and after the per-thread data that the libraries it used (the
// toolkit's among them) free when a thread ends. Once the call has run, the
// thread runs only the system's own thread-exit code.

namespace platform {

using ThreadEndCall = void (*)(void* argument);

// Has the call run with the argument when the calling thread ends; once per
// thread (a second registration replaces the first). False when it could not
// be arranged (no memory, no per-thread slot left): the call then never runs.
bool CallAtThreadEnd(ThreadEndCall call, void* argument);

}  // namespace platform
