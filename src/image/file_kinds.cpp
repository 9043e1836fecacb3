/*
 * Sorts paths by their extension. The two list tests lower-case the extension and compare it with
 * lower-case texts. The package test compares without regard to case directly.
 */
#include "image/file_kinds.h"

#include <algorithm>
#include <array>

#include <wx/filename.h>

namespace orvane {

namespace {

constexpr std::array kDicomForProcessing = {"dx",   "dxfp", "io",  "iofp", "sc",     "vl",     "sc",     "kestrum",
                                            "pano", "ceph", "stv", "crio", "crpano", "crceph", "csendra"};
constexpr std::array kOtherImages = {"jpg", "png", "bmp", "tif", "tiff"};

// Any container of C strings works here. Each entry must be lower case, because only the extension
// is lower-cased: "X.TIF" gives "tif" and matches, while an entry "TIF" could never match.
template <class List>
bool LowerExtensionIn(const wxString& path, const List& list) {
    const wxString extension = GetFileExtension(path).Lower();
    // A name without an extension answers false before any entry is compared.
    if (extension.empty()) return false;
    return std::any_of(list.begin(), list.end(), [&](const char* e) { return extension == e; });
}

}  // namespace

wxString GetFileExtension(const wxString& path) { return wxFileName(path).GetExt(); }

wxString GetFileName(const wxString& path) { return wxFileName(path).GetName(); }

bool IsSendraPackage(const wxString& path) { return GetFileExtension(path).IsSameAs("sendra", false); }

bool IsDicomForProcessingFile(const wxString& path) { return LowerExtensionIn(path, kDicomForProcessing); }

bool IsOtherImageFile(const wxString& path) { return LowerExtensionIn(path, kOtherImages); }

}  // namespace orvane
