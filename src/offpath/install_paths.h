#pragma once
// Where the maker's other installed components keep their folders and files,
// which the viewer never asks for: the maker's folders under the common
// program-files folder, files under the application-data folders and the
// temporary folder, the system's own installation folder from the registry
// and the running module's folder, and the maker's data and document
// folders. The processing and executable folders, which the viewer does ask
// for, are in utility/install_paths.h.
//
// Every function answers a path as text and never fails loudly: a path that
// cannot be determined comes back empty. Folders that end "in a separator"
// end in exactly the platform's separator. Nothing is tested for existence or
// created unless a function says so. The shell folders come from
// platform/shell_folders.h, registry values from offpath_platform/registry.h.

#include <wx/string.h>

namespace utility {

// The common program-files folder followed by "Quorvel/Acquisition/".
wxString GetAcquisitionFolder();
// The 32-bit common program-files folder followed by "Quorvel/Pirrel/Pirrel.exe".
wxString GetTraceViewerPath();
// The processing folder, a separator and "Sulvaro.exe" (two separators before
// the name, as the processing folder already ends in one).
wxString GetDicomImageHelperPath();

// Files and folders under the application-data folders.
wxString GetSingleSignOnInfoPath();            // local: Velmora Vevuro/SSO/login_info.json
wxString GetStorageServiceConfigPath();        // common: Velmora/TORVIK/config.xml
wxString GetStorageServiceRepositoryFolder();  // common: Velmora/TORVIK/store_scp/data_repository/
wxString GetImagingServerConfigPath();         // common: Velmora/Arvenna Server/config.json

// The common documents folder, without a trailing separator.
wxString GetCommonDocumentsFolder();
// The common documents folder followed directly by the subfolder text (which
// begins with a separator), created with its parents when missing; answers
// that folder, the file name and, with an extension, a point and the extension.
wxString MakeCommonDocumentsFilePath(const wxString& subfolder, const wxString& fileName, const wxString& extension);
// The temporary folder followed by "Rasquel.txt".
wxString GetTempDataFilePath();

// The value "InstallDir" of the system's installation key as a folder ending
// in a separator; empty without the key.
wxString GetInstallFolder();
wxString GetDicomHelperLibraryPath();  // install folder + "fendrelo/fendrelo.dll"
wxString GetThirdPartyLicensesPath();  // install folder + "thirdparty-licenses.html"
// The folder of the running executable module, ending in a separator.
wxString GetModuleFolder();

// The maker's data folders, each ending in a separator when not empty: the
// registry value "AppDataPath" / "DocumentsPath" of the maker's key when
// present (expanded when of the expandable kind), else the application's
// user-local data folder / the user's documents folder with its last element
// replaced by the maker's folder (ToMakerFolder).
wxString GetAppDataPath();
// The registry value "AppDataPath", else the common application-data folder
// followed by "SENDRA" (just the separator and "SENDRA" when that folder
// cannot be had).
wxString GetCommonAppDataPath();
wxString GetDocumentsPath();
wxString GetRadiologicalLogFolder();  // documents path + "RadiologicalLog/"
wxString GetFmsTemplatesFolder();     // documents path + "FMSTemplates/"
// GetAppDataPath, the product name, "/log/".
wxString GetLogFolder(const wxString& productName);

// Replaces the last folder of a folder path by the maker's folder "Velmora":
// "/data/product/" and "/data/product" both give "/data/Velmora/". A path with
// no folder to replace (empty, or the root) gives the maker's folder below
// the root, "/Velmora/".
wxString ToMakerFolder(const wxString& path);

}  // namespace utility
