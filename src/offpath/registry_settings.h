#pragma once
// Settings of this system and of the maker's other products installed on the
// same computer, as their registry keys hold them (offpath_platform/registry.h):
// flags, installation folders and program paths, shared and data folders,
// and whether a product is installed. Paths come back empty when they
// cannot be determined; nothing is created, and the only value ever written
// is the first-launch flag.

#include <wx/string.h>

namespace utility {

// The system's own settings.

// True on the first call for this user: afterwards the key
// "HKEY_CURRENT_USER\SOFTWARE\QUORVEL\Hembrock\General" holds "FirstLaunch"
// = "False" and the answer is false. The key itself is never made: without
// it every call answers true.
bool IsFirstLaunch();
bool IsFormlabsEnabled();
bool IsSprintRayEnabled();
// Reads a value of "HKEY_CURRENT_USER\Software\Quorvel" followed by subkey
// (which brings its own leading backslash). Answers whether the key exists;
// value is set only when the value can be read as text.
[[nodiscard]] bool ReadUserSetting(const wxString& subkey, const wxString& valueName, wxString& value);

// "InstallDir" and "Target" of the key joined by one separator; empty when
// the key, either value or its text is missing.
wxString ReadInstallTarget(const wxString& fullKeyName);

// The maker's other products.
bool IsWendrixPluginInstalled();
wxString GetWendrixPluginPath();
wxString GetWendrixAppDataFolder();
wxString GetWendrixConfigPath();
bool IsDrobanyInstalled();
wxString GetDrobanyTarget();
wxString GetCalvennoShareFolder();
wxString GetTarrowenShareFolder(const wxString& name);
wxString GetArvennaDemoPath();
wxString GetUlverinExecutablePath();
wxString GetUlverinPluginsFolder();
wxString GetPalleskLiteFolder();
wxString GetMervassePath();
wxString GetNudraDicomServerPath();
wxString GetGorrindelPath();
wxString GetArvennaServerPath();
wxString GetObertinePath();
bool IsObertineInstalled();
wxString GetBrastowPath();
bool IsBrastowInstalled();
wxString GetHarrowdelPath();
bool IsHarrowdelInstalled();
wxString GetQuenbrookPath();
bool IsQuenbrookInstalled();
wxString GetDunvatchPath();
// "InstallDir" followed directly by "Target", when a regular file is there.
// Either value of 260 characters or more is refused (the path would not fit
// the fixed buffers the product's own tools read it into).
wxString GetLaskaroPath();
wxString GetPavrioPath();
// Works the path out on the first call and keeps it for the process.
bool IsPavrioInstalled();
wxString GetSendraProjectionPath();

}  // namespace utility
