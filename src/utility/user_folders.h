#pragma once
// The system's own folders and files under the user's standard folders: the
// resources folder (the executable's folder), files in the user's data
// folder, a help folder, the configuration and downloads folders, and named,
// numbered and uniquely named folders in the user's local application-data
// folder, created on demand.
//
// The application's folders are made of the shell folders of
// platform/shell_folders.h and the application's name (the toolkit's
// application name, else the executable's name):
//  - user data folder: roaming application data / name;
//  - user-local data folder: local application data / name;
//  - user configuration folder: roaming application data.
// Folders are created with the permission bits 0777 (before the process's
// mask). No function reports a failure: a folder that cannot be created
// leaves the answer as it would have been.

#include <wx/string.h>

namespace utility {

// The application's name as the folders use it.
wxString GetApplicationName();
// The application's user-local data folder (local application data followed
// by the application's name), without a trailing separator; empty when the
// local application-data folder cannot be had. Nothing is created.
wxString GetUserLocalDataDir();
// The application's user data folder (roaming application data followed by
// the application's name), without a trailing separator. Nothing is created.
wxString GetUserDataDir();

// Resources.
wxString GetResourcesFolder();                         // the executable's folder, with a separator
wxString GetResourcesSubfolder(const wxString& name);  // ... name + separator
wxString GetResourcesSubfolderFile(const wxString& folderName, const wxString& fileName);
wxString GetResourcesFile(const wxString& fileName);
wxString GetDemoToolbarConfigPath();  // resources folder + "demo_acquire_toolbar_config.xml"

// The user data folder (created with its parents when missing) and the file name.
wxString GetUserDataFile(const wxString& fileName);
wxString GetStderrLogPath();       // GetUserDataFile("stderr.log")
wxString GetUserConfigFilePath();  // GetUserDataFile("config.xml")
// The user data folder's "help" folder (created with its parents), with a separator.
wxString GetHelpFolder();
// The user configuration folder, without a trailing separator.
wxString GetUserConfigFolder();
// The user's downloads folder (the documents folder when there is none), with a separator.
wxString GetDownloadsFolder();

// The folder `name` beside the user-local data folder (in the local
// application-data folder), ending in a separator; the user-local data folder
// is created with its parents and the named folder (one level) when missing.
wxString GetLocalDataFolder(const wxString& name);
// The path GetLocalDataFolder(name) answers, ending in a separator, with
// nothing created (for those that only look into the folder); empty when the
// local application-data folder cannot be had.
wxString GetLocalDataFolderPath(const wxString& name);
// GetLocalDataFolder(folderName), the file name and, with an extension, a point and the extension.
wxString GetLocalDataFile(const wxString& folderName, const wxString& fileName, const wxString& extension);
// The subfolder of GetLocalDataFolder(folderName), created (one level) when
// missing, ending in a separator.
wxString GetLocalDataSubfolder(const wxString& folderName, const wxString& subfolderName);
// GetLocalDataSubfolder with a new random UUID (36 lower-case characters) as the subfolder.
wxString MakeUniqueLocalDataFolder(const wxString& folderName);
// The first of GetLocalDataFolder(name) followed by 0, 1, 2, ... that this
// call creates, ending in a separator. Creating is the test, so two callers
// never get the same folder.
wxString MakeNumberedLocalDataFolder(const wxString& name);
// Creates the folder with its parents when missing; answers the folder, the
// file name and, with an extension, a point and the extension.
wxString MakeFilePath(const wxString& folder, const wxString& fileName, const wxString& extension);

}  // namespace utility
