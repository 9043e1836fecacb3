/*
 * Answers install folders, program paths and feature switches of other components from registry
 * values. Keys are named in full, root included, and KeyExists and ReadText parse such a name into
 * root and path before each access. Text turns every failure into an empty string, so most getters
 * answer empty when a key or value is missing. Exists and IsRegularFile check the file system
 * using the error-code overloads, so that a failing check reads as "not there". Only IsFirstLaunch
 * writes to the registry.
 */
#include "offpath/registry_settings.h"

#include <boost/filesystem/operations.hpp>
#include <wx/filename.h>

#include "platform/paths.h"
#include "offpath_platform/registry.h"
#include "utility/files.h"

namespace utility {

namespace {

// Each key name carries its root, which ParseRegistryKeyName separates from the path.
const wxString kFirstLaunchKey = "HKEY_CURRENT_USER\\SOFTWARE\\QUORVEL\\Hembrock\\General";
const wxString kAdvanceKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\Hembrock\\Advance";
const wxString kUserSettingsKey = "HKEY_CURRENT_USER\\Software\\Quorvel";
const wxString kWendrixPluginKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\QUORVEL\\Wendrix\\Plugin";
const wxString kWendrixKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\QUORVEL\\Wendrix";
const wxString kDrobanyKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\QUORVEL\\Drobany";
const wxString kCalvennoKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\QUORVEL\\Calvenno";
const wxString kTarrowenKey = "HKEY_CURRENT_USER\\SOFTWARE\\QUORVEL\\Shared\\Tarrowen";
const wxString kArvennaDemoKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\Arvenna Demo";
const wxString kUlverinKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\Ulverin";
const wxString kPalleskKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\PALLESK Dade";
const wxString kArvennaServerKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\Arvenna Server";
const wxString kObertineKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\Obertine";
const wxString kBrastowKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\Brastow";
const wxString kHarrowdelKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\Harrowdel";
const wxString kQuenbrookKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\Quenbrook";
const wxString kDunvatchKey = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvel\\Dunvatch";
const wxString kLaskaroKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\QUORVEL\\Laskaro";
const wxString kPavrioKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Pavrio.exe";
const wxString kSendraProjectionKey = "HKEY_CURRENT_USER\\SOFTWARE\\QUORVEL\\SENDRA\\ProjectionPath";

// Value names shared by many of the keys below.
const wxString kInstallDir = "InstallDir";
const wxString kTarget = "Target";
const wxString kShareFolder = "ShareFolder";

// The longest value, in characters without its terminator, that a buffer of
// 260 characters holds.
constexpr size_t kMaxBufferedValueLength = 259;

bool KeyExists(const wxString& fullName) {
    platform::RegistryRoot root;
    wxString path;
    // False both for a name that cannot be parsed and for a key that is absent.
    return platform::ParseRegistryKeyName(fullName, root, path) && platform::RegistryKeyExists(root, path);
}

// Raw keeps environment-variable references exactly as stored.
enum class Expansion { Expand, Raw };

// A text value of the key; an expandable one has its variables expanded
// unless read raw. False for a missing key or value and for a value that is
// not text.
bool ReadText(const wxString& fullName, const wxString& name, wxString& text, Expansion expansion = Expansion::Expand) {
    platform::RegistryRoot root;
    wxString path;
    platform::RegistryValue value;
    // A parse or read failure gives false and leaves text untouched.
    if (!platform::ParseRegistryKeyName(fullName, root, path) ||
        !platform::ReadRegistryValue(root, path, name, value)) {
        return false;
    }
    switch (value.type) {
        case platform::RegistryValueType::String:
            text = value.data;
            return true;
        case platform::RegistryValueType::ExpandString:
            text = expansion == Expansion::Expand ? platform::ExpandEnvironmentText(value.data) : value.data;
            return true;
        case platform::RegistryValueType::Number:
        case platform::RegistryValueType::Binary:
            // Numbers and binary data are not converted to text; text is left untouched.
            return false;
    }
    // Reached only for a type outside the enumerators handled above.
    return false;
}

wxString Text(const wxString& fullName, const wxString& name) {
    wxString text;
    // The result is ignored: text starts empty, so a missing value and an empty one look the same
    // to callers.
    ReadText(fullName, name, text);
    return text;
}

bool Exists(const wxString& path) {
    // The error-code overload returns false on failure instead of throwing.
    boost::system::error_code ec;
    // An empty path is rejected first, so an empty getter result counts as "not installed".
    return !path.empty() && boost::filesystem::exists(platform::ToNativePath(path), ec);
}

bool IsRegularFile(const wxString& path) {
    boost::system::error_code ec;
    return !path.empty() && boost::filesystem::is_regular_file(platform::ToNativePath(path), ec);
}

// The folder of a path taken whole as a folder, with volume and separator.
wxString AsFolder(const wxString& path) {
    // The whole path is taken as a folder, so "C:\x" gives "C:\x\".
    return wxFileName::DirName(path).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

wxString ArvennaServerProgram(const wxString& valueName) {
    // Both values come through Text, so a missing one joins as empty.
    if (!KeyExists(kArvennaServerKey)) return wxString();
    return JoinPath(Text(kArvennaServerKey, kInstallDir), Text(kArvennaServerKey, valueName));
}

}  // namespace

bool IsFirstLaunch() {
    const wxString kValue = "FirstLaunch";
    const wxString kSeen = "False";
    wxString text;
    // Only the exact text "False" counts as seen; a missing key or value, or any other text, means
    // a first launch.
    if (KeyExists(kFirstLaunchKey) && ReadText(kFirstLaunchKey, kValue, text) && text == kSeen) return false;
    platform::RegistryRoot root;
    wxString path;
    // The note is written on every first launch, so this call answers true and the next call, even
    // in the same run, answers false.
    if (platform::ParseRegistryKeyName(kFirstLaunchKey, root, path)) {
        // A note that cannot be written only makes the next start a first one again.
        static_cast<void>(
            platform::WriteRegistryValue(root, path, kValue, {platform::RegistryValueType::String, kSeen}));
    }
    return true;
}

// Only the exact text "1" enables it; a missing value reads as empty and gives false.
bool IsFormlabsEnabled() { return Text(kAdvanceKey, "EnableFormlabs") == "1"; }

bool IsSprintRayEnabled() { return Text(kAdvanceKey, "EnableSprintRay") == "1"; }

bool ReadUserSetting(const wxString& subkey, const wxString& valueName, wxString& value) {
    // The subkey is appended directly, so it must begin with a backslash.
    const wxString key = kUserSettingsKey + subkey;
    if (!KeyExists(key)) return false;
    wxString text;
    // An existing key with a missing or non-text value still gives true, with value left
    // unchanged.
    if (ReadText(key, valueName, text)) value = text;
    return true;
}

wxString ReadInstallTarget(const wxString& fullKeyName) {
    if (!KeyExists(fullKeyName)) return wxString();
    wxString folder;
    wxString target;
    // Both values must be present, text and non-empty; otherwise the result is empty.
    if (!ReadText(fullKeyName, kInstallDir, folder) || folder.empty()) return wxString();
    if (!ReadText(fullKeyName, kTarget, target) || target.empty()) return wxString();
    return JoinPath(folder, target);
}

bool IsWendrixPluginInstalled() {
    // Installed means that the key exists and its install folder value is non-empty text.
    return KeyExists(kWendrixPluginKey) && !Text(kWendrixPluginKey, kInstallDir).empty();
}

wxString GetWendrixPluginPath() {
    if (!KeyExists(kWendrixPluginKey)) return wxString();
    // The separator is inserted unconditionally: a missing target gives the folder followed by a
    // separator.
    return Text(kWendrixPluginKey, kInstallDir) + wxUniChar(platform::kPathSeparator) +
           Text(kWendrixPluginKey, kTarget);
}

wxString GetWendrixAppDataFolder() { return Text(kWendrixKey, "AppDataDir"); }

wxString GetWendrixConfigPath() { return EnsureTrailingSeparator(GetWendrixAppDataFolder()) + "moskel-config.xml"; }

bool IsDrobanyInstalled() { return KeyExists(kDrobanyKey) && !Text(kDrobanyKey, kInstallDir).empty(); }

wxString GetDrobanyTarget() { return KeyExists(kDrobanyKey) ? Text(kDrobanyKey, kTarget) : wxString(); }

wxString GetCalvennoShareFolder() { return KeyExists(kCalvennoKey) ? Text(kCalvennoKey, kShareFolder) : wxString(); }

wxString GetTarrowenShareFolder(const wxString& name) {
    // The name selects a subkey of the shared key.
    const wxString key = kTarrowenKey + "\\" + name;
    return KeyExists(key) ? Text(key, kShareFolder) : wxString();
}

wxString GetArvennaDemoPath() {
    if (!KeyExists(kArvennaDemoKey)) return wxString();
    return Text(kArvennaDemoKey, kInstallDir) + wxUniChar(platform::kPathSeparator) + Text(kArvennaDemoKey, kTarget);
}

wxString GetUlverinExecutablePath() {
    // No key check is needed here, as Text already answers empty for a missing key.
    const wxString folder = Text(kUlverinKey, kInstallDir);
    return folder.empty() ? wxString() : JoinPath(folder, "ulverin.exe");
}

wxString GetUlverinPluginsFolder() {
    const wxString folder = Text(kUlverinKey, "PluginsPath");
    // AsFolder adds the volume and trailing separator.
    return folder.empty() ? wxString() : AsFolder(folder);
}

wxString GetPalleskLiteFolder() {
    if (!KeyExists(kPalleskKey)) return wxString();
    const wxString folder = Text(kPalleskKey, kInstallDir);
    // The separator is added only to a non-empty folder.
    return folder.empty() ? folder : folder + wxUniChar(platform::kPathSeparator);
}

// These four getters read differently named values of the same key, each joined onto its install
// folder.
wxString GetMervassePath() { return ArvennaServerProgram("Mervasse"); }

wxString GetNudraDicomServerPath() { return ArvennaServerProgram("NudraDicomServer"); }

wxString GetGorrindelPath() { return ArvennaServerProgram("Gorrindel"); }

wxString GetArvennaServerPath() { return ArvennaServerProgram("ArvennaServer"); }

wxString GetObertinePath() { return ReadInstallTarget(kObertineKey); }

// Exists accepts a folder as well as a file; the next check accepts only a regular file.
bool IsObertineInstalled() { return Exists(GetObertinePath()); }

wxString GetBrastowPath() { return ReadInstallTarget(kBrastowKey); }

bool IsBrastowInstalled() { return IsRegularFile(GetBrastowPath()); }

wxString GetHarrowdelPath() { return ReadInstallTarget(kHarrowdelKey); }

bool IsHarrowdelInstalled() { return Exists(GetHarrowdelPath()); }

wxString GetQuenbrookPath() {
    if (!KeyExists(kQuenbrookKey)) return wxString();
    // Joined with no separator, so the stored folder must already end in one.
    return Text(kQuenbrookKey, kInstallDir) + Text(kQuenbrookKey, kTarget);
}

bool IsQuenbrookInstalled() { return Exists(GetQuenbrookPath()); }

wxString GetDunvatchPath() {
    if (!KeyExists(kDunvatchKey)) return wxString();
    wxString folder;
    wxString target;
    // Read raw: variable references stay unexpanded, and only a failed read aborts, so empty
    // values are allowed.
    if (!ReadText(kDunvatchKey, kInstallDir, folder, Expansion::Raw)) return wxString();
    if (!ReadText(kDunvatchKey, kTarget, target, Expansion::Raw)) return wxString();
    // AsFolder makes sure a separator precedes the target.
    return JoinPath(AsFolder(folder), target);
}

wxString GetLaskaroPath() {
    if (!KeyExists(kLaskaroKey)) return wxString();
    wxString folder;
    wxString target;
    // A value longer than 259 characters is rejected, as a 260-character buffer could not hold it
    // with its terminator: 259 passes and 260 gives empty.
    if (!ReadText(kLaskaroKey, kInstallDir, folder, Expansion::Raw) || folder.length() > kMaxBufferedValueLength) {
        return wxString();
    }
    if (!ReadText(kLaskaroKey, kTarget, target, Expansion::Raw) || target.length() > kMaxBufferedValueLength) {
        return wxString();
    }
    // Joined with no separator, then kept only when it names an existing regular file.
    const wxString path = folder + target;
    return IsRegularFile(path) ? path : wxString();
}

wxString GetPavrioPath() {
    if (!KeyExists(kPavrioKey)) return wxString();
    return EnsureTrailingSeparator(Text(kPavrioKey, "Path")) + "Pavrio.exe";
}

bool IsPavrioInstalled() {
    // The path is read once, on the first call, so later registry changes go unseen; existence is
    // still tested on every call.
    static const wxString path = GetPavrioPath();
    return Exists(path);
}

wxString GetSendraProjectionPath() {
    // Reads the value with the empty name.
    return KeyExists(kSendraProjectionKey) ? Text(kSendraProjectionKey, wxString()) : wxString();
}

}  // namespace utility
