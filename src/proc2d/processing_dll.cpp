#include "proc2d/processing_dll.h"

#include <atomic>
#include <mutex>

namespace proc2d {

wxString ProcessingFolder;

namespace {

// One resolution step: the name to look up and how to store what was found.
struct EntrySlot {
    const char* name;
    void (*store)(ProcessingDLL& dll, void* address);
};

#define PROC2D_ENTRY_SLOT(entry)                                                         \
    EntrySlot{#entry, [](ProcessingDLL& dll, void* address) {                            \
                  dll.entry = reinterpret_cast<decltype(ProcessingDLL::entry)>(address); \
              }},

// The order of resolution is part of the library's contract.
const EntrySlot kEntrySlots[] = {PROC2D_REQUIRED_ENTRY_POINTS(PROC2D_ENTRY_SLOT)
                                     PROC2D_OPTIONAL_ENTRY_POINTS(PROC2D_ENTRY_SLOT)};

#undef PROC2D_ENTRY_SLOT

static_assert(std::size(kEntrySlots) == kEntryPointCount);

// Serialises binding attempts made through the accessor; `published` lets a
// bound library be used without taking it.
std::mutex bindMutex;
std::atomic<bool> published{false};
// The process-wide binding, whose clearing withdraws the publication too.
std::atomic<const ProcessingDLL*> processWide{nullptr};

}  // namespace

const char* EntryPointName(std::size_t index) { return index < kEntryPointCount ? kEntryPointNames[index] : nullptr; }

bool IsRequired(std::size_t index) { return index < kRequiredEntryPointCount; }

ProcessingDLL::ProcessingDLL(const wxString& folder, const wxString& fileName, unsigned char flag)
    : ExternalLibrary(flag) {
    // Whether it bound shows in IsLoaded.
    if (!folder.empty()) static_cast<void>(Bind(folder, fileName));
}

ProcessingDLL::~ProcessingDLL() { Clear(); }

ProcessingDLL& ProcessingDLL::Instance() {
    static ProcessingDLL instance(wxString(), wxString(WSM_LIBRARY_FILE_NAME), 1);
    processWide.store(&instance, std::memory_order_relaxed);
    return instance;
}

void ProcessingDLL::Clear() {
    // First, so that no caller takes a binding in change for a published one.
    if (this == processWide.load(std::memory_order_relaxed)) {
        published.store(false, std::memory_order_release);
    }
    // The binding is cleared whether or not the system freed the module.
    static_cast<void>(Unload());
    for (const EntrySlot& slot : kEntrySlots) slot.store(*this, nullptr);
}

void* ProcessingDLL::GetProcAddress(const char* name) const {
    if (module_ == nullptr) return nullptr;
    return platform::GetProcAddress(module_, name);
}

bool ProcessingDLL::Bind(const wxString& folder, const wxString& fileName) {
    Clear();
    // The processing folder already ends in a separator, so the joined path
    // holds two; the system accepts that.
    wxString path = fileName;
    if (!folder.empty()) path = folder + GetPathSeparator() + fileName;
    if (path.empty()) {
        Clear();
        return false;
    }
    if (!Load(path)) {
        Clear();
        return false;
    }
    for (std::size_t index = 0; index < kEntryPointCount; ++index) {
        void* address = GetProcAddress(kEntrySlots[index].name);
        kEntrySlots[index].store(*this, address);
        if (address == nullptr && IsRequired(index)) {
            Clear();
            return false;
        }
    }
    return true;
}

std::string ProcessingDLL::InfoText(const char* key, const char* fallback) const {
    if (ImageProcessor2DInfo != nullptr) {
        const char* text = nullptr;
        if (ImageProcessor2DInfo(key, &text) != 0 && text != nullptr) return text;
    }
    return fallback;
}

std::string ProcessingDLL::GetApiVersion() const { return InfoText("apiversion", "1.0"); }

std::string ProcessingDLL::GetDllVersion() const { return InfoText("dllversion", ""); }

bool ProcessingDLL::CanBind(const wxString& folder, const wxString& fileName, unsigned char flag) {
    ProcessingDLL probe(folder, fileName, flag);
    return probe.IsLoaded();
}

ProcessingDLL* GetProcessingDLL() {
    ProcessingDLL& dll = ProcessingDLL::Instance();
    if (published.load(std::memory_order_acquire) && dll.IsLoaded()) return &dll;
    std::lock_guard<std::mutex> lock(bindMutex);
    // Another caller may have bound it while this one waited.
    if (!dll.IsLoaded() && !ProcessingFolder.empty()) {
        // Whether it bound shows in IsLoaded, published below.
        static_cast<void>(dll.Bind(ProcessingFolder, wxString(WSM_LIBRARY_FILE_NAME)));
    }
    published.store(dll.IsLoaded(), std::memory_order_release);
    return &dll;
}

}  // namespace proc2d
