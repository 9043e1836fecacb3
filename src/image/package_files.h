#pragma once
// Image packages: zip archives holding one image, a thumbnail
// ("thumbnail.png") and up to three XML side files ("general.xml",
// "annotation.xml", "processing.xml"). The names of those files, of the
// folder packages are unpacked below, and the limits on the side files.
//
// A side file larger than any real package holds is not unpacked (and not
// read): reading what a hostile package inflates to would cost the loader
// many times its size in memory.
#include <cstdint>

#include <wx/string.h>

namespace orvane {

// The name of the package folder in the user's local application-data folder.
inline constexpr const char* kPackageFolderName = "Arvenna Brin Vale Software";

// The names of the package's side files (compared whole and with case).
inline constexpr const char* kPresentationStateFile = "general.xml";
inline constexpr const char* kAnnotationFile = "annotation.xml";
inline constexpr const char* kProcessingStateFile = "processing.xml";
inline constexpr const char* kThumbnailFile = "thumbnail.png";

// The largest side files taken, in bytes; a larger one is skipped like an
// unreadable one. Real packages stay far below them: a presentation state or
// a processing state is a few kilobytes of parameters, a thumbnail a small
// picture, and an annotation document of hundreds of drawn shapes well under
// a megabyte (one at every limit its reader keeps, about a megabyte). Parsing
// an annotation document takes some twenty times its size.
inline constexpr std::uint64_t kMaxPresentationStateBytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMaxAnnotationBytes = std::uint64_t{4} << 20;
inline constexpr std::uint64_t kMaxProcessingStateBytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMaxThumbnailBytes = std::uint64_t{16} << 20;

// The largest size taken for a side file of that name (compared whole and
// with case); 0 for any other name.
std::uint64_t GetSideFileLimit(const wxString& name);

}  // namespace orvane
