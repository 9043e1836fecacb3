#pragma once
// The progress-and-cancel interface that long file operations (folder copies,
// archive writing) report to. Passed by pointer; null means nobody listens.

namespace utility {

class ProgressObserver {
public:
    virtual ~ProgressObserver() = default;
    // One file has been handled.
    virtual void OnStep() = 0;
    // Asked before the next file is handled; true stops the whole operation.
    virtual bool IsCancelled() = 0;
};

}  // namespace utility
