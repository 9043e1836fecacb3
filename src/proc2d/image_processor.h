#pragma once
// The front end of the outside processing library for one opened image.

#include "proc2d/processing_dll.h"

namespace proc2d {

class ImageProcessor {
public:
    // The process-wide binding, bound first when it can be (never null).
    static ProcessingDLL* GetProcessingDLL();
    // The binding is loaded (after trying to bind it).
    static bool IsLibraryBound();
};

}  // namespace proc2d
