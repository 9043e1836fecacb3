/*
 * Maps a side file's exact name to its byte limit; any other name, including one differing only in
 * case, gets 0.
 */
#include "image/package_files.h"

namespace orvane {

std::uint64_t GetSideFileLimit(const wxString& name) {
    if (name == kPresentationStateFile) return kMaxPresentationStateBytes;
    if (name == kAnnotationFile) return kMaxAnnotationBytes;
    if (name == kProcessingStateFile) return kMaxProcessingStateBytes;
    if (name == kThumbnailFile) return kMaxThumbnailBytes;
    return 0;
}

}  // namespace orvane
