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
    if (!bytes.data()) return std::string();
    return std::string(bytes.data(), bytes.length());
}

wxString FromNativePath(const std::string& path) { return wxString(path.c_str(), *wxConvFileName, path.size()); }

}  // namespace platform
