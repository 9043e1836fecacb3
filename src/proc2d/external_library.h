#pragma once
// A small run-time library loader: opens one shared library by path, falling
// back to the executable's own folder, and remembers what it opened.

#include <wx/string.h>

#include "platform/module.h"

class ExternalLibrary {
public:
    explicit ExternalLibrary(unsigned char flag);
    virtual ~ExternalLibrary();

    ExternalLibrary(const ExternalLibrary&) = delete;
    ExternalLibrary& operator=(const ExternalLibrary&) = delete;

    // Answers false; kept for the loader's interface, nothing calls it.
    virtual bool AnswerFalse();
    // Unloads what is loaded, then opens the path; when that fails, tries the
    // path once more inside the executable's folder. True when a module is loaded.
    [[nodiscard]] virtual bool Load(const wxString& path);
    // Frees the loaded module and forgets it; false when nothing is loaded or
    // the system refuses to free it.
    [[nodiscard]] virtual bool Unload();

    // The path last given to a successful Load.
    const wxString& GetPath() const { return requestedPath_; }
    // The full file name of the loaded module as the system reports it.
    const wxString& GetModuleFileName() const { return moduleFileName_; }
    unsigned char GetFlag() const { return flag_; }
    // Forgets handle and names without freeing anything.
    void ResetNames();
    static wchar_t GetPathSeparator();
    // One attempt to open the path, under the quiet error mode.
    static platform::ModuleHandle LoadWithErrorMode(const wxString& path);
    // The module's full file name (the executable's for a null module), or the
    // fallback when the system cannot tell.
    static wxString GetModulePath(platform::ModuleHandle module, const wxString& fallback);

protected:
    platform::ModuleHandle module_ = nullptr;
    wxString requestedPath_;
    wxString moduleFileName_;
    unsigned char flag_;
};
