#pragma once
// Reading settings of the registry kind (keys below a root, named text values
// in them). This system has no registry of its own: a reader is put in place
// by whoever keeps such a store, and until then every key and value answers
// "absent".

#include <wx/string.h>

namespace platform {

enum class RegistryRoot {
    LocalMachine,
    CurrentUser,
};

// One text value as stored: its text, and whether it is of the kind whose
// environment variables are to be expanded when read.
struct RegistryText {
    wxString text;
    bool expandable = false;
};

class RegistryReader {
public:
    virtual ~RegistryReader() = default;
    // The key (backslash-separated path below the root) exists.
    virtual bool KeyExists(RegistryRoot root, const wxString& key) = 0;
    // The named value of the key, as stored; false when the key or the value is absent.
    virtual bool ReadText(RegistryRoot root, const wxString& key, const wxString& name, RegistryText& value) = 0;
};

// Asks the current reader (one that answers "absent" unless replaced).
bool RegistryKeyExists(RegistryRoot root, const wxString& key);
bool ReadRegistryText(RegistryRoot root, const wxString& key, const wxString& name, RegistryText& value);

// Puts a reader in place of the current one and answers the previous one
// (null for the default); null puts the default back. The caller keeps ownership.
RegistryReader* SetRegistryReader(RegistryReader* reader);

// Replaces the reader for the object's life (tests).
class ScopedRegistryReader {
public:
    explicit ScopedRegistryReader(RegistryReader* reader) : previous_(SetRegistryReader(reader)) {}
    ~ScopedRegistryReader() { SetRegistryReader(previous_); }
    ScopedRegistryReader(const ScopedRegistryReader&) = delete;
    ScopedRegistryReader& operator=(const ScopedRegistryReader&) = delete;

private:
    RegistryReader* previous_;
};

}  // namespace platform
