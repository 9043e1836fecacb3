#include "platform/native_dialogs.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"

namespace platform {

namespace {

// GTK, which the toolkit has loaded into the process, is asked by name: the
// program is built without its headers, and a toolkit built on another port
// simply finds nothing.
using GetTypeFunction = unsigned long (*)();
using IsAFunction = int (*)(void* instance, unsigned long type);
using ResponseFunction = void (*)(void* dialog, int response);

using GetFileNameFunction = char* (*)(void* chooser);
using FreeFunction = void (*)(void* memory);

using GetDefaultFunction = void* (*)();
using FindPropertyFunction = void* (*)(void* objectClass, const char* name);
using SetPropertiesFunction = void (*)(void* object, const char* firstName, ...);

// GTK_RESPONSE_CANCEL
constexpr int kCancelResponse = -6;
// The setting that lets GTK (its file chooser among others) add to the list.
constexpr const char* kRecentFilesEnabled = "gtk-recent-files-enabled";
// GLib's choice of settings store, and its store that lives in the process.
constexpr const char* kSettingsBackendVariable = "GSETTINGS_BACKEND";
constexpr const char* kMemoryBackend = "memory";

template <class Function>
Function Find(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

}  // namespace

bool CancelNativeDialog(void* handle) {
    if (handle == nullptr) return false;
    const auto dialogType = Find<GetTypeFunction>("gtk_dialog_get_type");
    const auto isA = Find<IsAFunction>("g_type_check_instance_is_a");
    const auto respond = Find<ResponseFunction>("gtk_dialog_response");
    if (dialogType == nullptr || isA == nullptr || respond == nullptr) return false;
    if (!isA(handle, dialogType())) return false;
    respond(handle, kCancelResponse);
    return true;
}

wxString ChosenFileOfNativeDialog(void* handle) {
    if (handle == nullptr) return wxString();
    const auto chooserType = Find<GetTypeFunction>("gtk_file_chooser_get_type");
    const auto isA = Find<IsAFunction>("g_type_check_instance_is_a");
    const auto fileName = Find<GetFileNameFunction>("gtk_file_chooser_get_filename");
    const auto release = Find<FreeFunction>("g_free");
    if (chooserType == nullptr || isA == nullptr || fileName == nullptr || release == nullptr) return wxString();
    if (!isA(handle, chooserType())) return wxString();
    // In the system's bytes (GLib's file-name encoding, the bytes as they stand here).
    char* name = fileName(handle);
    if (name == nullptr) return wxString();
    const std::string bytes(name);
    release(name);
    return FromNativePath(bytes);
}

bool KeepFilesOutOfRecentList() {
    const auto defaultSettings = Find<GetDefaultFunction>("gtk_settings_get_default");
    const auto findProperty = Find<FindPropertyFunction>("g_object_class_find_property");
    const auto set = Find<SetPropertiesFunction>("g_object_set");
    if (defaultSettings == nullptr || findProperty == nullptr || set == nullptr) return false;
    void* settings = defaultSettings();
    if (settings == nullptr) return false;
    // An instance's first member is its class (GTypeInstance); asking for the
    // property first keeps a GTK without it from warning.
    void* settingsClass = *static_cast<void**>(settings);
    if (findProperty(settingsClass, kRecentFilesEnabled) == nullptr) return false;
    // Not the maximum age: 0 there would empty the shared list for every program.
    set(settings, kRecentFilesEnabled, 0, static_cast<const char*>(nullptr));
    return true;
}

void KeepDialogSettingsInProcess() {
    // Also over a store the user chose: the viewer reads and writes none.
    ::setenv(kSettingsBackendVariable, kMemoryBackend, 1);
}

}  // namespace platform
