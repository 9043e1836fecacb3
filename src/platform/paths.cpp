/*
 * Turns paths into the system's byte form and back through the toolkit's file-name conversion, and
 * tests separators and root paths. ArgumentToText falls back to a UTF-8 conversion that keeps the
 * bytes when the locale cannot convert an argument.
 */
#include "platform/paths.h"

#include <wx/strconv.h>

namespace platform {

bool IsFolderSeparator(wxUniChar c) { return c == kPathSeparator; }

bool IsRootPath(const wxString& path) {
    if (path.empty()) return false;
    for (wxUniChar c : path) {
        if (!IsFolderSeparator(c)) return false;
    }
    return true;
}

std::string ToNativePath(const wxString& path) {
    const wxCharBuffer bytes = path.fn_str();
    // A null buffer means some character has no byte form; the answer is then empty rather than a
    // partial path.
    if (!bytes.data()) return std::string();
    return std::string(bytes.data(), bytes.length());
}

wxString FromNativePath(const std::string& path) { return wxString(path.c_str(), *wxConvFileName, path.size()); }

wxString ArgumentToText(const char* argument) {
    if (argument == nullptr || *argument == '\0') return wxString();
    wxString text(argument, wxConvLocal);
    // An empty result from a non-empty argument means the locale conversion failed.
    if (!text.empty()) return text;
    // The toolkit's file-name conversion under a UTF-8 locale.
    return wxString(argument, wxMBConvUTF8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA));
}

}  // namespace platform
