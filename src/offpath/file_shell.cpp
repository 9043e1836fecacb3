#include "offpath/file_shell.h"

#include <memory>
#include <vector>

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mimetype.h>

#include "offpath_platform/process.h"
#include "utility/files.h"

namespace utility {

namespace {

constexpr int kJumboIconSize = 256;
constexpr int kExtraLargeIconSize = 48;
// The points looked at for content, in rows and columns of the 256-pixel icon.
constexpr int kContentProbes[][2] = {{128, 128}, {80, 80}, {80, 176}, {176, 80}, {176, 176}};

// The theme's icon names for the path's type, the most particular first.
std::vector<wxString> TypeIconNames(const wxString& path) {
    std::vector<wxString> names;
    wxString mime;
    const wxString extension = GetFileExtension(path);
    if (!extension.empty() && wxTheMimeTypesManager) {
        wxLogNull quiet;
        std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(extension));
        if (type) type->GetMimeType(&mime);
    }
    if (!mime.empty()) {
        wxString name = mime;
        name.Replace("/", "-");
        names.push_back(name);
        names.push_back(mime.BeforeFirst('/') + "-x-generic");
    }
    names.push_back("text-x-generic");
    names.push_back("application-x-generic");
    return names;
}

wxIcon ThemeIcon(const std::vector<wxString>& names, int size) {
    for (const wxString& name : names) {
        wxIcon icon = wxArtProvider::GetIcon(name, wxART_OTHER, wxSize(size, size));
        if (icon.IsOk()) return icon;
    }
    return wxIcon();
}

void Open(const wxString& path) {
    if (path.empty()) return;
    platform::ChildProcess child;
    // Opening is a request to the desktop: nothing waits on it, and one that
    // cannot start shows the user no window, as one the desktop turns down.
    static_cast<void>(platform::SpawnProcess({platform::GetDesktopOpener(), wxFileName(path).GetFullPath()}, child));
}

}  // namespace

wxIcon GetShellIcon(const wxString& path) { return GetLargeShellIcon(path); }

wxIcon GetLargeShellIcon(const wxString& path) {
    const std::vector<wxString> names = TypeIconNames(path);
    wxIcon jumbo = ThemeIcon(names, kJumboIconSize);
    if (HasLargeIconContent(jumbo)) return jumbo;
    return ThemeIcon(names, kExtraLargeIconSize);
}

bool HasLargeIconContent(const wxIcon& icon) {
    if (!icon.IsOk() || icon.GetWidth() != kJumboIconSize || icon.GetHeight() != kJumboIconSize) return false;
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icon);
    const wxImage image = bitmap.ConvertToImage();
    if (!image.IsOk() || !image.HasAlpha() || image.GetWidth() != kJumboIconSize ||
        image.GetHeight() != kJumboIconSize) {
        return false;
    }
    for (const auto& probe : kContentProbes) {
        const int x = probe[1];
        const int y = kJumboIconSize - 1 - probe[0];  // rows are counted from the bottom
        if (image.GetRed(x, y) || image.GetGreen(x, y) || image.GetBlue(x, y) || image.GetAlpha(x, y)) return true;
    }
    return false;
}

void ShowInExplorer(const wxString& path) {
    if (path.empty()) return;
    const wxFileName name(path);
    // The file manager is not told which item to select; it opens the folder that holds it.
    Open(name.IsDir() ? name.GetFullPath() : name.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
}

void OpenInExplorer(const wxString& path) { Open(path); }

void OpenFolderInExplorer(const wxString& path) { Open(path); }

}  // namespace utility
