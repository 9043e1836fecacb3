#pragma once
// Run-time loading of shared libraries: the one place that knows how this
// operating system finds, opens and closes a module and names its file.

#include <wx/string.h>

#include "platform/paths.h"  // kPathSeparator, for callers that join module paths

namespace platform {

// An opened module; null when none.
using ModuleHandle = void*;

// Error-mode bit that keeps the system from showing its own boxes while a
// module loads. This system never shows such boxes; the mode is only kept so
// that the loader can bracket a load as it would elsewhere.
inline constexpr unsigned int kFailCriticalErrors = 1;

// Sets the process error mode and answers the previous one.
unsigned int SetErrorMode(unsigned int mode);

// Opens a shared library by path (a bare file name is looked up on the
// system's library search path); null on failure. Every symbol is resolved
// at once, so a module that opens is complete.
ModuleHandle LoadLibrary(const wxString& path);

// The address of an exported symbol, or null (also for a null module).
void* GetProcAddress(ModuleHandle module, const char* name);

// Closes a module opened by LoadLibrary; false on failure or for null.
[[nodiscard]] bool FreeLibrary(ModuleHandle module);

// The full file name of a module as the system reports it; with a null module,
// the running executable's own file. False when the system cannot tell.
[[nodiscard]] bool GetModuleFileName(ModuleHandle module, wxString& fileName);

}  // namespace platform
