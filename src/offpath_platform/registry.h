#pragma once
// A settings registry in the manner of the one the maker's products share on
// their home system: keys in a tree (names joined by backslashes), each with
// named values, under two roots: one for the whole computer and one for the
// user. Here each root is a file of its own under the configuration folders
// (XDG); tests put files of their own in their place. Key and value names are
// compared without regard to letter case. Values are read fresh from the
// file on every call, and a change rewrites the file atomically (a new file
// that replaces the old by renaming), so a reader never sees half a file;
// writers take turns (a lock on the file's folder), so none loses another's.

#include <wx/string.h>

namespace platform {

enum class RegistryRoot {
    LocalMachine,  // the whole computer
    CurrentUser,   // the user running this program
};

enum class RegistryValueType {
    String,        // text
    ExpandString,  // text in which %NAME% stands for the environment variable NAME
    Number,        // a 32-bit number, kept as its decimal text
    Binary,        // bytes, kept as hexadecimal text
};

struct RegistryValue {
    RegistryValueType type = RegistryValueType::String;
    wxString data;
};

// Splits a full key name ("HKEY_LOCAL_MACHINE\Software\..." or
// "HKEY_CURRENT_USER\...", also spelled HKLM and HKCU, any letter case) into
// its root and its path below the root. False for any other root.
[[nodiscard]] bool ParseRegistryKeyName(const wxString& fullName, RegistryRoot& root, wxString& path);

// True when the key (or a key below it) is in the root. The root's own empty
// path always exists.
bool RegistryKeyExists(RegistryRoot root, const wxString& path);

// Reads a value of an existing key; the empty name is the key's default
// value. False when the key or the value is missing or the file cannot be read.
[[nodiscard]] bool ReadRegistryValue(RegistryRoot root, const wxString& path, const wxString& name,
                                     RegistryValue& value);

// Sets a value of a key that exists already; a missing key is not made
// (false). False too when the file cannot be written.
[[nodiscard]] bool WriteRegistryValue(RegistryRoot root, const wxString& path, const wxString& name,
                                      const RegistryValue& value);

// Makes the key with every missing parent (what an installer does); true
// when it exists afterwards.
[[nodiscard]] bool CreateRegistryKey(RegistryRoot root, const wxString& path);

// Replaces %NAME% by the value of the environment variable NAME; a name that
// is not set is left as it stands, with its percent signs.
wxString ExpandEnvironmentText(const wxString& text);

// The file that holds a root: $XDG_CONFIG_HOME/velmora/registry for the user
// (~/.config when unset), the first of $XDG_CONFIG_DIRS (/etc/xdg when unset)
// followed by velmora/registry for the computer, unless replaced.
wxString GetRegistryFile(RegistryRoot root);
// Puts another file in place of the root's and answers the previous one; an
// empty text puts the system's location back.
wxString SetRegistryFile(RegistryRoot root, const wxString& file);

}  // namespace platform
