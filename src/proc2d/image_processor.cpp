#include "proc2d/image_processor.h"

namespace proc2d {

ProcessingDLL* ImageProcessor::GetProcessingDLL() {
    return proc2d::GetProcessingDLL();
}

bool ImageProcessor::IsLibraryBound() {
    return GetProcessingDLL()->IsLoaded();
}

}  // namespace proc2d
