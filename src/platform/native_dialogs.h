#pragma once
// Dialogs that the toolkit shows as the desktop's own (its message boxes on
// GTK) run a modal loop of the desktop library's, which the toolkit's
// EndModal does not reach. This answers such a dialog as if the user had
// cancelled it, so that an orderly end of the program is not held up by it.

#include <wx/string.h>

namespace platform {

// Answers the native dialog behind the toolkit handle (wxWindow::GetHandle)
// with Cancel; false when the handle is no such dialog or the desktop
// library is not in the process. Interface thread only.
[[nodiscard]] bool CancelNativeDialog(void* handle);

// The file chosen in the desktop's own file dialog behind the toolkit handle
// (wxWindow::GetHandle), once the dialog has been answered, as the system
// names it. The toolkit reads the dialog's answer as UTF-8 and loses a name
// whose bytes are not valid UTF-8 (a name from an old archive or a share):
// here the bytes are kept, as the toolkit's file-name conversion keeps them
// (FromNativePath). Empty when the handle is no such dialog, nothing was
// chosen, or the desktop library is not in the process. Interface thread only.
wxString ChosenFileOfNativeDialog(void* handle);

// Keeps this process's file dialogs out of the desktop's list of recently
// used files (~/.local/share/recently-used.xbel), which every other program
// of the user shows: the names of patients' files must not land there. Only
// this process's setting changes; the list itself is left as it is. False
// when the desktop library is not in the process. Interface thread only,
// once the toolkit has opened its display.
bool KeepFilesOutOfRecentList();

// Keeps the settings that the desktop library's dialogs keep of themselves
// (the file dialog's size and place, its location mode, its sort order and
// the like) in this process's memory: they are neither read from nor written
// to the desktop's settings store (dconf, or the key file under the user's
// configuration folder), where the viewer keeps nothing. Call before the
// toolkit starts, on the main thread: it sets this process's environment,
// which the desktop library reads when it first needs a setting.
void KeepDialogSettingsInProcess();

}  // namespace platform
