/*
 * Gives shared library loading and symbol lookup through dlopen, dlsym and dlclose, and names a
 * module's file from the loader's link map, or the running executable's file from /proc/self/exe.
 * The error mode is only a stored value handed back on each change.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>

#include <atomic>
#include <vector>

namespace platform {

namespace {
// Nothing here reads the mode except SetErrorMode, which answers it.
std::atomic<unsigned int> errorMode{0};
}

unsigned int SetErrorMode(unsigned int mode) { return errorMode.exchange(mode); }

ModuleHandle LoadLibrary(const wxString& path) {
    if (path.empty()) return nullptr;
    const wxScopedCharBuffer utf8 = path.utf8_str();
    // RTLD_LOCAL keeps the module's symbols from resolving those of modules loaded later.
    return ::dlopen(utf8.data(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(ModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr) return nullptr;
    return ::dlsym(module, name);
}

bool FreeLibrary(ModuleHandle module) {
    if (module == nullptr) return false;
    return ::dlclose(module) == 0;
}

bool GetModuleFileName(ModuleHandle module, wxString& fileName) {
    if (module == nullptr) {
        // The executable's own file, as the kernel knows it.
        std::vector<char> buffer(4096);
        for (;;) {
            // readlink neither ends the text with a NUL nor says it cut it short: a length equal
            // to the buffer may be cut, so the buffer doubles, 4096 to 8192, and the read is
            // repeated.
            const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (length < 0) return false;
            if (static_cast<size_t>(length) < buffer.size()) {
                fileName = wxString::FromUTF8(buffer.data(), static_cast<size_t>(length));
                return !fileName.empty();
            }
            buffer.resize(buffer.size() * 2);
        }
    }
    struct link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr ||
        map->l_name[0] == '\0') {
        return false;
    }
    // The loader keeps the name the module was opened by; make it absolute
    // and free of "." and ".." the way the system would report it.
    char* resolved = ::realpath(map->l_name, nullptr);
    if (resolved != nullptr) {
        fileName = wxString::FromUTF8(resolved);
        ::free(resolved);
    } else {
        fileName = wxString::FromUTF8(map->l_name);
    }
    return !fileName.empty();
}

}  // namespace platform
