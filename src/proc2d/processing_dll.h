#pragma once
// The binding of the outside 2-D processing library: its 39 C entry points,
// resolved by name at run time from the processing folder.

#include <cstddef>
#include <iterator>
#include <string>

#include <wx/string.h>

#include "proc2d/external_library.h"
#include "wessomar/wessomar.h"

namespace proc2d {

// The folder the processing library is bound from (ending in a separator, or
// empty). Start-up sets it once; while it is empty nothing is bound.
extern wxString ProcessingFolder;

// The entry points in the order they are resolved: the required ones, then
// those a library may lack. This one list makes the binding's pointers, its
// table of names and its counts; the checks below hold it to the library's
// header.
#define PROC2D_REQUIRED_ENTRY_POINTS(X)      \
    X(ImageProcessor2DCreate)                \
    X(ImageProcessor2DDestroy)               \
    X(ImageProcessor2DLoadImage)             \
    X(ImageProcessor2DLoadImageEx)           \
    X(ImageProcessor2DLoadFrame)             \
    X(ImageProcessor2DLoadFrameEx)           \
    X(ImageProcessor2DGetImageInformation)   \
    X(ImageProcessor2DSaveImage)             \
    X(ImageProcessor2DGetStepCount)          \
    X(ImageProcessor2DGetStepId)             \
    X(ImageProcessor2DIsStepInExclusiveMode) \
    X(ImageProcessor2DGetStepAlgoCount)      \
    X(ImageProcessor2DGetStepAlgoId)         \
    X(ImageProcessor2DGetAlgoParameter)      \
    X(ImageProcessor2DGetAlgoParameterRange) \
    X(ImageProcessor2DSetAlgoParameter)      \
    X(ImageProcessor2DEnableAlgo)            \
    X(ImageProcessor2DIsAlgoEnabled)         \
    X(ImageProcessor2DLoadState)             \
    X(ImageProcessor2DSaveState)             \
    X(ImageProcessor2DSetState)              \
    X(ImageProcessor2DGetState)              \
    X(ImageProcessor2DResetState)            \
    X(ImageProcessor2DGetOriginalHBITMAP)    \
    X(ImageProcessor2DGetProcessedHBITMAP)   \
    X(ImageProcessor2DGetIntegerValue)       \
    X(ImageProcessor2DGetFloatValue)         \
    X(ImageProcessor2DGetStringValue)        \
    X(LocalProcessor2DCreate)                \
    X(LocalProcessor2DDestroy)               \
    X(LocalProcessor2DGetParameterCount)     \
    X(LocalProcessor2DGetParameterId)        \
    X(LocalProcessor2DGetParameter)          \
    X(LocalProcessor2DGetParameterRange)     \
    X(LocalProcessor2DSetParameter)          \
    X(LocalProcessor2DExecute)
#define PROC2D_OPTIONAL_ENTRY_POINTS(X) \
    X(ImageProcessor2DInfo)             \
    X(ImageProcessor2DPurgeBuffers)     \
    X(ImageProcessor2DPurgeBuffersFromStep)

#define PROC2D_ENTRY_POINT_NAME(entry) #entry,
inline constexpr const char* kRequiredEntryPointNames[] = {PROC2D_REQUIRED_ENTRY_POINTS(PROC2D_ENTRY_POINT_NAME)};
inline constexpr const char* kEntryPointNames[] = {PROC2D_REQUIRED_ENTRY_POINTS(PROC2D_ENTRY_POINT_NAME)
                                                       PROC2D_OPTIONAL_ENTRY_POINTS(PROC2D_ENTRY_POINT_NAME)};
#undef PROC2D_ENTRY_POINT_NAME

inline constexpr std::size_t kEntryPointCount = std::size(kEntryPointNames);
inline constexpr std::size_t kRequiredEntryPointCount = std::size(kRequiredEntryPointNames);
// Each name is also bound to the header's declaration by the type of its
// pointer (decltype(&::name) below), which fails to compile for a name the
// header lacks; twice the same name fails as a second member of that name.
// With the counts equal, the list is the header's entry points.
static_assert(kEntryPointCount == WSM_ENTRY_POINT_COUNT, "the binding lists every entry point of the header");
static_assert(kRequiredEntryPointCount == WSM_REQUIRED_ENTRY_POINT_COUNT,
              "the binding requires exactly the entry points the header makes required");

// Name of entry point index (0-based), or null past the end.
const char* EntryPointName(std::size_t index);
// Whether a library lacking entry point index cannot be bound.
bool IsRequired(std::size_t index);

class ProcessingDLL : public ExternalLibrary {
public:
    // Binds at once only when the folder is non-empty.
    ProcessingDLL(const wxString& folder, const wxString& fileName, unsigned char flag);
    ~ProcessingDLL() override;

    // The process-wide binding, made unbound on first use.
    static ProcessingDLL& Instance();

    // Loads folder + separator + file name (the file name alone with an empty
    // folder) and resolves every entry point. A library that cannot be opened
    // or lacks a required entry point leaves the binding cleared: false.
    [[nodiscard]] bool Bind(const wxString& folder, const wxString& fileName);
    bool IsLoaded() const { return module_ != nullptr; }
    // Unloads the library and sets every entry point to null; for the
    // process-wide binding it also withdraws what GetProcessingDLL published,
    // so that the next call binds afresh under its lock.
    void Clear();
    // An exported symbol of the loaded library; null when nothing is loaded.
    void* GetProcAddress(const char* name) const;

    // The library's own version texts, "1.0" and empty when it does not say.
    std::string GetApiVersion() const;
    std::string GetDllVersion() const;

    // Whether a library of that folder and name can be bound (it is freed again).
    static bool CanBind(const wxString& folder, const wxString& fileName, unsigned char flag);

// One pointer per entry point, typed by the header's declaration, null while
// unbound. The optional ones stay null when the library lacks them.
#define PROC2D_ENTRY_POINT_MEMBER(entry) decltype(&::entry) entry = nullptr;
    PROC2D_REQUIRED_ENTRY_POINTS(PROC2D_ENTRY_POINT_MEMBER)
    PROC2D_OPTIONAL_ENTRY_POINTS(PROC2D_ENTRY_POINT_MEMBER)
#undef PROC2D_ENTRY_POINT_MEMBER

private:
    std::string InfoText(const char* key, const char* fallback) const;
};

// The process-wide binding (never null). While it is unbound and the
// processing folder is set, each call tries to bind it first; concurrent
// callers bind one at a time.
ProcessingDLL* GetProcessingDLL();

}  // namespace proc2d
