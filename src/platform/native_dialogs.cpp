#include "platform/native_dialogs.h"

#include <dlfcn.h>

namespace platform {

namespace {

// GTK, which the toolkit has loaded into the process, is asked by name: the
// program is built without its headers, and a toolkit built on another port
// simply finds nothing.
using GetTypeFunction = unsigned long (*)();
using IsAFunction = int (*)(void* instance, unsigned long type);
using ResponseFunction = void (*)(void* dialog, int response);

// GTK_RESPONSE_CANCEL
constexpr int kCancelResponse = -6;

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

}  // namespace platform
