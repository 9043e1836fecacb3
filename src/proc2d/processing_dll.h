#pragma once
// The binding of the outside 2-D processing library: its 39 C entry points,
// resolved by name at run time from the processing folder.

#include <cstddef>
#include <string>

#include <wx/string.h>

#include "proc2d/external_library.h"
#include "wessomar/wessomar.h"

namespace proc2d {

// The folder the processing library is bound from (ending in a separator, or
// empty). Start-up sets it once; while it is empty nothing is bound.
extern wxString ProcessingFolder;

// The entry points in the order they are resolved; the first 36 are required.
inline constexpr std::size_t kEntryPointCount = 39;
inline constexpr std::size_t kRequiredEntryPointCount = 36;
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
    bool Bind(const wxString& folder, const wxString& fileName);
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

    decltype(&::ImageProcessor2DCreate) ImageProcessor2DCreate = nullptr;
    decltype(&::ImageProcessor2DDestroy) ImageProcessor2DDestroy = nullptr;
    decltype(&::ImageProcessor2DLoadImage) ImageProcessor2DLoadImage = nullptr;
    decltype(&::ImageProcessor2DLoadImageEx) ImageProcessor2DLoadImageEx = nullptr;
    decltype(&::ImageProcessor2DLoadFrame) ImageProcessor2DLoadFrame = nullptr;
    decltype(&::ImageProcessor2DLoadFrameEx) ImageProcessor2DLoadFrameEx = nullptr;
    decltype(&::ImageProcessor2DGetImageInformation) ImageProcessor2DGetImageInformation = nullptr;
    decltype(&::ImageProcessor2DSaveImage) ImageProcessor2DSaveImage = nullptr;
    decltype(&::ImageProcessor2DGetStepCount) ImageProcessor2DGetStepCount = nullptr;
    decltype(&::ImageProcessor2DGetStepId) ImageProcessor2DGetStepId = nullptr;
    decltype(&::ImageProcessor2DIsStepInExclusiveMode) ImageProcessor2DIsStepInExclusiveMode = nullptr;
    decltype(&::ImageProcessor2DGetStepAlgoCount) ImageProcessor2DGetStepAlgoCount = nullptr;
    decltype(&::ImageProcessor2DGetStepAlgoId) ImageProcessor2DGetStepAlgoId = nullptr;
    decltype(&::ImageProcessor2DGetAlgoParameter) ImageProcessor2DGetAlgoParameter = nullptr;
    decltype(&::ImageProcessor2DGetAlgoParameterRange) ImageProcessor2DGetAlgoParameterRange = nullptr;
    decltype(&::ImageProcessor2DSetAlgoParameter) ImageProcessor2DSetAlgoParameter = nullptr;
    decltype(&::ImageProcessor2DEnableAlgo) ImageProcessor2DEnableAlgo = nullptr;
    decltype(&::ImageProcessor2DIsAlgoEnabled) ImageProcessor2DIsAlgoEnabled = nullptr;
    decltype(&::ImageProcessor2DLoadState) ImageProcessor2DLoadState = nullptr;
    decltype(&::ImageProcessor2DSaveState) ImageProcessor2DSaveState = nullptr;
    decltype(&::ImageProcessor2DSetState) ImageProcessor2DSetState = nullptr;
    decltype(&::ImageProcessor2DGetState) ImageProcessor2DGetState = nullptr;
    decltype(&::ImageProcessor2DResetState) ImageProcessor2DResetState = nullptr;
    decltype(&::ImageProcessor2DGetOriginalHBITMAP) ImageProcessor2DGetOriginalHBITMAP = nullptr;
    decltype(&::ImageProcessor2DGetProcessedHBITMAP) ImageProcessor2DGetProcessedHBITMAP = nullptr;
    decltype(&::ImageProcessor2DGetIntegerValue) ImageProcessor2DGetIntegerValue = nullptr;
    decltype(&::ImageProcessor2DGetFloatValue) ImageProcessor2DGetFloatValue = nullptr;
    decltype(&::ImageProcessor2DGetStringValue) ImageProcessor2DGetStringValue = nullptr;
    decltype(&::LocalProcessor2DCreate) LocalProcessor2DCreate = nullptr;
    decltype(&::LocalProcessor2DDestroy) LocalProcessor2DDestroy = nullptr;
    decltype(&::LocalProcessor2DGetParameterCount) LocalProcessor2DGetParameterCount = nullptr;
    decltype(&::LocalProcessor2DGetParameterId) LocalProcessor2DGetParameterId = nullptr;
    decltype(&::LocalProcessor2DGetParameter) LocalProcessor2DGetParameter = nullptr;
    decltype(&::LocalProcessor2DGetParameterRange) LocalProcessor2DGetParameterRange = nullptr;
    decltype(&::LocalProcessor2DSetParameter) LocalProcessor2DSetParameter = nullptr;
    decltype(&::LocalProcessor2DExecute) LocalProcessor2DExecute = nullptr;
    // Optional: a library without them binds all the same.
    decltype(&::ImageProcessor2DInfo) ImageProcessor2DInfo = nullptr;
    decltype(&::ImageProcessor2DPurgeBuffers) ImageProcessor2DPurgeBuffers = nullptr;
    decltype(&::ImageProcessor2DPurgeBuffersFromStep) ImageProcessor2DPurgeBuffersFromStep = nullptr;

private:
    std::string InfoText(const char* key, const char* fallback) const;
};

// The process-wide binding (never null). While it is unbound and the
// processing folder is set, each call tries to bind it first; concurrent
// callers bind one at a time.
ProcessingDLL* GetProcessingDLL();

}  // namespace proc2d
