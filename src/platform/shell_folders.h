#pragma once
// The system's well-known folders, in the roles the shell gives them elsewhere:
// the common program-files folder, the user's local and roaming application
// data, the machine's common application data, the documents and downloads
// folders and the temporary folder. On this system they are:
//  - common program files (both word widths): <prefix>/lib, where <prefix> is
//    the parent of the executable's folder (so a build tree's <build>/lib and an
//    installation's <prefix>/lib);
//  - local application data: $XDG_DATA_HOME, else $HOME/.local/share;
//  - roaming application data: $XDG_CONFIG_HOME, else $HOME/.config;
//  - common application data: the first folder of $XDG_DATA_DIRS, else
//    /usr/local/share;
//  - documents (the user's and the common ones): the user's XDG documents
//    folder; downloads: the user's XDG downloads folder, else documents;
//  - temporary: $TMPDIR, else /tmp.
// XDG variables that hold a relative path are ignored, as the XDG rules say.
// Tests put a source of their own in place of the system's.

#include <wx/string.h>

namespace platform {

enum class ShellFolder {
    CommonProgramFiles,
    CommonProgramFilesX86,
    LocalAppData,
    RoamingAppData,
    CommonAppData,
    CommonDocuments,
    Documents,
    Downloads,
    Temp,
};

// Where the folders come from.
class ShellFolderSource {
public:
    virtual ~ShellFolderSource() = default;
    // The folder without a trailing separator; false when it cannot be told.
    [[nodiscard]] virtual bool Query(ShellFolder kind, wxString& folder) = 0;
};

// The system's source, as described above; the environment is read on every query.
class SystemShellFolderSource : public ShellFolderSource {
public:
    [[nodiscard]] bool Query(ShellFolder kind, wxString& folder) override;
};

// Asks the current source (the system's unless replaced). The folder is not
// tested for existence and nothing is created.
[[nodiscard]] bool GetShellFolder(ShellFolder kind, wxString& folder);

// Puts a source in place of the current one and answers the previous one;
// null puts the system's source back. The caller keeps ownership.
ShellFolderSource* SetShellFolderSource(ShellFolderSource* source);

// Replaces the source for the object's life (tests).
class ScopedShellFolderSource {
public:
    explicit ScopedShellFolderSource(ShellFolderSource* source) : previous_(SetShellFolderSource(source)) {}
    ~ScopedShellFolderSource() { SetShellFolderSource(previous_); }
    ScopedShellFolderSource(const ScopedShellFolderSource&) = delete;
    ScopedShellFolderSource& operator=(const ScopedShellFolderSource&) = delete;

private:
    ShellFolderSource* previous_;
};

// Whether the operating system runs 64-bit programs.
bool IsPlatform64Bit();

}  // namespace platform
