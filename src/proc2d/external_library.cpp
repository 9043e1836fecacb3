#include "proc2d/external_library.h"

ExternalLibrary::ExternalLibrary(unsigned char flag) : flag_(flag) {}

// Nothing loaded, or a module the system will not free: nothing more to do at the end.
ExternalLibrary::~ExternalLibrary() { static_cast<void>(ExternalLibrary::Unload()); }

bool ExternalLibrary::AnswerFalse() { return false; }

bool ExternalLibrary::Unload() {
    if (module_ == nullptr) return false;
    const bool freed = platform::FreeLibrary(module_);
    ResetNames();
    return freed;
}

void ExternalLibrary::ResetNames() {
    module_ = nullptr;
    requestedPath_.clear();
    moduleFileName_.clear();
    flag_ = 1;
}

wchar_t ExternalLibrary::GetPathSeparator() { return platform::kPathSeparator; }

platform::ModuleHandle ExternalLibrary::LoadWithErrorMode(const wxString& path) {
    const unsigned int previous = platform::SetErrorMode(platform::kFailCriticalErrors);
    platform::ModuleHandle module = platform::LoadLibrary(path);
    platform::SetErrorMode(previous);
    return module;
}

wxString ExternalLibrary::GetModulePath(platform::ModuleHandle module, const wxString& fallback) {
    wxString fileName;
    if (!platform::GetModuleFileName(module, fileName)) return fallback;
    return fileName;
}

bool ExternalLibrary::Load(const wxString& path) {
    // Nothing loaded is no failure here, and a module the system will not
    // free is forgotten all the same.
    static_cast<void>(Unload());
    module_ = LoadWithErrorMode(path);
    if (module_ == nullptr) {
        // A bare name that the system's search does not find may still lie
        // beside the executable.
        const wxString executable = GetModulePath(nullptr, wxString());
        const int last = executable.Find(GetPathSeparator(), true);
        if (!executable.empty() && last != wxNOT_FOUND) {
            const wxString retry = executable.Left(static_cast<size_t>(last)) + GetPathSeparator() + path;
            module_ = LoadWithErrorMode(retry);
        }
    }
    if (module_ != nullptr) {
        requestedPath_ = path;
        moduleFileName_ = GetModulePath(module_, requestedPath_);
    }
    return module_ != nullptr;
}
