/*
 * Sorts an unpacked package's files by name into PackageFiles. Names come either from a given
 * list, kept only when plain, not hidden, not links and directly in the folder, or from the
 * folder's own file listing. Each name then sets one entry, and later names overwrite earlier
 * ones.
 */
#include "image/package_scan.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "image/package_files.h"
#include "platform/safe_files.h"
#include "utility/files.h"

namespace orvane {

bool ScanPackageFolder(const wxString& folder, PackageFiles& files, const std::vector<wxString>* order) {
    wxLogNull quiet;
    wxDir dir;
    if (folder.empty() || !wxDir::Exists(folder) || !dir.Open(folder)) return false;

    std::vector<wxString> names;
    if (order != nullptr) {
        for (const wxString& name : *order) {
            const wxString path = utility::JoinPath(folder, name);
            // A leading dot marks a hidden file; a symbolic link is dropped whatever it points at.
            if (name.Find('/') == wxNOT_FOUND && !name.StartsWith(".") && !platform::IsSymbolicLink(path) &&
                wxFileName::FileExists(path)) {
                names.push_back(name);
            }
        }
    } else {
        wxString name;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name)) {
            names.push_back(name);
        }
    }

    // Entries that no name sets keep the caller's values, and files changes only at the end.
    PackageFiles found = files;
    for (const wxString& name : names) {
        const wxString path = utility::JoinPath(folder, name);
        if (name == kPresentationStateFile) {
            found.presentationState = path;
        } else if (name == kAnnotationFile) {
            found.annotation = path;
        } else if (name == kProcessingStateFile) {
            found.processingState = path;
        } else if (name == kThumbnailFile) {
            found.thumbnail = path;
        } else {
            found.image = path;
        }
    }
    files = found;
    return true;
}

}  // namespace orvane
