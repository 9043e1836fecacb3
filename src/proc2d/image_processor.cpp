/*
 * Wraps a handle-based 2D image processing library. Load creates a processor for the image file,
 * or with loadAllFrames one processor per frame of a multi-frame image, then applies a stored
 * processing state and the brightness, contrast and gamma adjustments, parses the library's
 * image-information XML into information_, and builds a histogram for monochrome images. Every
 * call reaches the library through GetProcessingDLL() and first checks IsLibraryBound(). Reads use
 * mainHandle_; the "All" setters go to every entry of frameHandles_ when it is non-empty, and the
 * "On" setters address one processor chosen by HandleAt, where index -1 is the main one. Feature
 * kinds 0 to 10 resolve to a library algorithm through the candidate lists below, and one
 * process-wide mutex serialises Load and ApplyProcessingState.
 */
#include "proc2d/image_processor.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/paths.h"
#include "proc2d/image_processor_internal.h"
#include "proc2d/library_ids.h"
#include "tracelog/TraceLogFormatter.h"
#include "wessomar/ids.h"

namespace proc2d {

namespace detail {

// Writes the text as an error entry of the trace log, under this source's name and the line
// argument the caller passes.
void TraceError(int line, const std::string& text) {
    TraceLog::Formatter("src\\proc2d\\image_processor", line, TraceLog::Id::NONE, TraceLog::ERROR)("%s", text.c_str());
}

}  // namespace detail

namespace {

// Serialises the loading of images into the library between loader threads.
std::mutex& LoadingLock() {
    // A function-local static is built on first use, and that first use is thread-safe, so every
    // loader thread shares this one mutex whatever the order of static initialisation.
    static std::mutex lock;
    return lock;
}

using ids::kStepAdjustments;
using ids::kStepGeometry;
// Feature kind 0 is looked up in this step, every other kind in kStepFilters; FindAlgoForFeature
// makes that choice.
constexpr int kStepFeature0 = WSM_STEP_LEVELS;
constexpr int kStepFilters = WSM_STEP_FILTERS;

// Candidates of each feature kind, in the order they are preferred, each list
// ended by kListEnd.
const int kFeature0[] = {WSM_ALGO_AUTO_LEVELS, WSM_ALGO_LEVELS_ALT1, WSM_ALGO_LEVELS_ALT2,
                         WSM_ALGO_LEVELS_ALT3, WSM_ALGO_LEVELS_ALT4, kListEnd};
const int kFeature1[] = {WSM_ALGO_SHARPEN_WEAK,
                         WSM_ALGO_SHARPEN_WEAK_ALT1,
                         WSM_ALGO_SHARPEN_WEAK_ALT2,
                         WSM_ALGO_SHARPEN_WEAK_ALT3,
                         WSM_ALGO_SHARPEN_WEAK_ALT4,
                         WSM_ALGO_SHARPEN_WEAK_ALT5,
                         WSM_ALGO_SHARPEN_WEAK_ALT6,
                         WSM_ALGO_SHARPEN_WEAK_ALT7,
                         WSM_ALGO_SHARPEN_WEAK_ALT8,
                         WSM_ALGO_SHARPEN_WEAK_ALT9,
                         kListEnd};
const int kFeature2[] = {WSM_ALGO_SHARPEN_MEDIUM,
                         WSM_ALGO_SHARPEN_MEDIUM_ALT1,
                         WSM_ALGO_SHARPEN_MEDIUM_ALT2,
                         WSM_ALGO_SHARPEN_MEDIUM_ALT3,
                         WSM_ALGO_SHARPEN_MEDIUM_ALT4,
                         WSM_ALGO_SHARPEN_MEDIUM_ALT5,
                         WSM_ALGO_SHARPEN_MEDIUM_ALT6,
                         WSM_ALGO_SHARPEN_MEDIUM_ALT7,
                         WSM_ALGO_SHARPEN_MEDIUM_ALT8,
                         WSM_ALGO_SHARPEN_MEDIUM_ALT9,
                         kListEnd};
const int kFeature3[] = {WSM_ALGO_SHARPEN_STRONG,      WSM_ALGO_SHARPEN_STRONG_ALT1,
                         WSM_ALGO_SHARPEN_STRONG_ALT2, WSM_ALGO_SHARPEN_STRONG_ALT3,
                         WSM_ALGO_SHARPEN_STRONG_ALT4, WSM_ALGO_SHARPEN_STRONG_ALT5,
                         WSM_ALGO_SHARPEN_STRONG_ALT6, kListEnd};
const int kFeature4[] = {WSM_ALGO_SMOOTH_WEAK,      WSM_ALGO_SMOOTH_WEAK_ALT1, WSM_ALGO_SMOOTH_WEAK_ALT2,
                         WSM_ALGO_SMOOTH_WEAK_ALT3, WSM_ALGO_SMOOTH_WEAK_ALT4, WSM_ALGO_SMOOTH_WEAK_ALT5,
                         WSM_ALGO_SMOOTH_WEAK_ALT6, WSM_ALGO_SMOOTH_WEAK_ALT7, kListEnd};
const int kFeature5[] = {WSM_ALGO_SMOOTH_MEDIUM,      WSM_ALGO_SMOOTH_MEDIUM_ALT1, WSM_ALGO_SMOOTH_MEDIUM_ALT2,
                         WSM_ALGO_SMOOTH_MEDIUM_ALT3, WSM_ALGO_SMOOTH_MEDIUM_ALT4, WSM_ALGO_SMOOTH_MEDIUM_ALT5,
                         WSM_ALGO_SMOOTH_MEDIUM_ALT6, WSM_ALGO_SMOOTH_MEDIUM_ALT7, kListEnd};
const int kFeature6[] = {WSM_ALGO_SMOOTH_STRONG,      WSM_ALGO_SMOOTH_STRONG_ALT1, WSM_ALGO_SMOOTH_STRONG_ALT2,
                         WSM_ALGO_SMOOTH_STRONG_ALT3, WSM_ALGO_SMOOTH_STRONG_ALT4, WSM_ALGO_SMOOTH_STRONG_ALT5,
                         WSM_ALGO_SMOOTH_STRONG_ALT6, WSM_ALGO_SMOOTH_STRONG_ALT7, kListEnd};
const int kFeature7[] = {WSM_ALGO_LOCAL_CONTRAST_1, WSM_ALGO_LOCAL_CONTRAST_1_ALT1, WSM_ALGO_LOCAL_CONTRAST_1_ALT2,
                         WSM_ALGO_LOCAL_CONTRAST_1_ALT3, kListEnd};
const int kFeature8[] = {WSM_ALGO_LOCAL_CONTRAST_2, WSM_ALGO_LOCAL_CONTRAST_2_ALT1, WSM_ALGO_LOCAL_CONTRAST_2_ALT2,
                         WSM_ALGO_LOCAL_CONTRAST_2_ALT3, kListEnd};
const int kFeature9[] = {WSM_ALGO_LOCAL_CONTRAST_3, WSM_ALGO_LOCAL_CONTRAST_3_ALT1, WSM_ALGO_LOCAL_CONTRAST_3_ALT2,
                         WSM_ALGO_LOCAL_CONTRAST_3_ALT3, kListEnd};
const int kFeature10[] = {WSM_ALGO_LOCAL_CONTRAST_4, WSM_ALGO_LOCAL_CONTRAST_4_ALT1, WSM_ALGO_LOCAL_CONTRAST_4_ALT2,
                          WSM_ALGO_LOCAL_CONTRAST_4_ALT3, kListEnd};
// Indexed by feature kind, so the position of each list is its kind. FindAlgoForFeature only
// accepts kinds 0 to 10, so adding a kind needs a list here and a wider bound there.
const int* const kFeatureCandidates[] = {kFeature0, kFeature1, kFeature2, kFeature3, kFeature4, kFeature5,
                                         kFeature6, kFeature7, kFeature8, kFeature9, kFeature10};

// The text must hold exactly one %d. snprintf always ends the buffer with a terminator and cuts
// longer results to 127 characters. For example, "Failed to load frame: %d" with 3 gives "Failed
// to load frame: 3".
std::string FrameText(const char* text, int frame) {
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), text, frame);
    return buffer;
}

}  // namespace

// Only the codes 'X' and 'Y' carry a default window. GetIntegerValue38 answers 0 when the library
// cannot tell, so such an image has none.
bool HasDefaultWindow(int code) { return code == 'X' || code == 'Y'; }

// The outputs are zeroed first, so a false answer still leaves (0, 0, 0). For 'Y' the outputs
// become brightness 125, contrast 121 and gamma 0.
bool GetDefaultWindow(int code, int& brightness, int& contrast, int& gamma) {
    brightness = contrast = gamma = 0;
    if (!HasDefaultWindow(code)) return false;
    brightness = 125;
    contrast = 121;
    gamma = 0;
    return true;
}

// Scans until kListEnd, so every list must end with it. A null list matches nothing, and kListEnd
// itself can never match because the scan stops on it.
bool IsInList(const int* list, int value) {
    if (list == nullptr) return false;
    for (; *list != kListEnd; ++list) {
        if (*list == value) return true;
    }
    return false;
}

// Returns the 1-based position of the first set flag among the first four, or 0 when none is set.
// For example, flags {false, true, true, false} give 2, because earlier flags take precedence.
int ColorTableForMaps(const ColorMapFlags& flags) {
    for (int i = 0; i < 4; ++i) {
        if (flags[i]) return i + 1;
    }
    return 0;
}

// --- construction -----------------------------------------------------------

ImageProcessor::ImageProcessor() { Init(); }

// Only stores the path; Load reads it later.
ImageProcessor::ImageProcessor(const wxString& imagePath) : imagePath_(imagePath) { Init(); }

// The fields' defaults are their initialisers in the class; what is left to
// do is what needs the processor itself.
void ImageProcessor::Init() { isodensity_ = std::make_unique<IsodensityDots>(this); }

// isodensity_ goes first because Init made it with this processor. When the library is not bound,
// nothing is released and the handles are left as they are.
ImageProcessor::~ImageProcessor() {
    isodensity_.reset();
    if (!IsLibraryBound()) return;
    // Local processors first: they were made on the processors below.
    auto destroyLocal = [this](int& local) {
        if (local != 0) DestroyLocal(local);
        local = 0;
    };
    destroyLocal(local0Main_);
    destroyLocal(local1Main_);
    for (int& local : local0Frames_) destroyLocal(local);
    for (int& local : local1Frames_) destroyLocal(local);
    // The main processor is frame 0's after a complete multi-frame load; any
    // other main processor (also one left by a failed load) is its own.
    if (mainHandle_ != 0 && std::find(frameHandles_.begin(), frameHandles_.end(), mainHandle_) == frameHandles_.end()) {
        DestroyHandle(mainHandle_);
    }
    mainHandle_ = 0;
    // Zero slots are skipped: frames never created, or slots already cleared by
    // DestroyFrameHandle.
    for (int& handle : frameHandles_) {
        if (handle != 0) DestroyHandle(handle);
        handle = 0;
    }
}

ProcessingDLL* ImageProcessor::GetProcessingDLL() { return proc2d::GetProcessingDLL(); }

bool ImageProcessor::IsLibraryBound() { return GetProcessingDLL()->IsLoaded(); }

// Index -1 always succeeds with mainHandle_, even when it is 0. Indexes 0 to size-1 give that
// frame's handle, which may be 0. Any other index fails and leaves handle untouched; with 3 frame
// slots, index 3 fails.
bool ImageProcessor::HandleAt(int index, int& handle) const {
    if (index == -1) {
        handle = mainHandle_;
        return true;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= frameHandles_.size()) return false;
    handle = frameHandles_[static_cast<std::size_t>(index)];
    return true;
}

// --- loading ----------------------------------------------------------------

bool ImageProcessor::Load(const std::string& processingState, bool loadAllFrames) {
    // Held for the whole load, so two processors never load into the library at the same time.
    // ApplyProcessingState also waits on this lock.
    std::lock_guard<std::mutex> lock(LoadingLock());
    if (!IsLibraryBound()) {
        detail::TraceError(350, "The 2D processing SDK DLL seems to be not correctly loaded.");
        return false;
    }
    if (imagePath_.empty()) {
        detail::TraceError(356, "The image to be loaded in the 2D processing SDK is invalid.");
        return false;
    }
    // A processor loads only once. A second Load on the same object is refused instead of
    // replacing the existing handle.
    if (mainHandle_ != 0) {
        detail::TraceError(362, "Abnormal existing image processor handle(s) detected.");
        return false;
    }
    mainHandle_ = CreateHandle();
    if (mainHandle_ == 0) {
        detail::TraceError(369, "Failed to obtain a valid image processor instance.");
        return false;
    }
    // The file's name as the system holds it: a name whose bytes are not
    // valid UTF-8 still names the file, byte for byte.
    const std::string path = platform::ToNativePath(imagePath_);
    // A result of 0 from the library means failure. mainHandle_ stays set, so the destructor
    // releases it and a later Load on this object is refused by the check above.
    if (GetProcessingDLL()->ImageProcessor2DLoadImage(mainHandle_, path.c_str()) == 0) {
        detail::TraceError(375, "Failed to load the image in the image processor.");
        return false;
    }

    // Asked of the processor that loaded the whole file. GetFrameCount answers 1 when the library
    // cannot tell, so such an image takes the single-frame path.
    const int frames = GetFrameCount();
    if (frames > 1) {
        // The three per-frame vectors get one zeroed slot per frame whatever loadAllFrames says.
        // HandleAt and the destructor go by their size.
        frameHandles_.assign(static_cast<std::size_t>(frames), 0);
        local0Frames_.assign(static_cast<std::size_t>(frames), 0);
        local1Frames_.assign(static_cast<std::size_t>(frames), 0);
        if (loadAllFrames) {
            for (int i = 0; i < frames; ++i) {
                // Each frame gets its own processor, which loads only frame i of the same file. On
                // a failure the load stops, and the handles made so far stay in frameHandles_ for
                // the destructor to release.
                const int handle = CreateHandle();
                frameHandles_[static_cast<std::size_t>(i)] = handle;
                if (handle == 0) {
                    detail::TraceError(392, FrameText("Failed to create processor for frame: %d", i));
                    return false;
                }
                if (GetProcessingDLL()->ImageProcessor2DLoadFrame(handle, path.c_str(), i) == 0) {
                    detail::TraceError(397, FrameText("Failed to load frame: %d", i));
                    return false;
                }
            }
            // The whole-file processor is released and frame 0's processor takes its place. All
            // later reads through mainHandle_ (information, values, histogram) then come from
            // frame 0. With 4 frames, 5 processors were created and 4 remain.
            DestroyHandle(mainHandle_);
            mainHandle_ = frameHandles_[0];
        }
    }

    // The image is what the user opened it for: a stored state or a window
    // the library refuses leaves the processing it had, and the image shows.
    if (!processingState.empty()) static_cast<void>(SetStateAll(processingState));

    // Only images with code 'X' or 'Y' get the preset window, and it goes to every processor. The
    // three adjustments are enabled for every image either way.
    if (HasDefaultWindow(GetIntegerValue38())) {
        static_cast<void>(SetAlgoParameterAll(kStepAdjustments, WSM_ALGO_BRIGHTNESS, 125));
        static_cast<void>(SetAlgoParameterAll(kStepAdjustments, WSM_ALGO_CONTRAST, 121));
        static_cast<void>(SetAlgoParameterAll(kStepAdjustments, WSM_ALGO_GAMMA, 0));
    }
    static_cast<void>(EnableAlgoAll(kStepAdjustments, WSM_ALGO_BRIGHTNESS, true));
    static_cast<void>(EnableAlgoAll(kStepAdjustments, WSM_ALGO_CONTRAST, true));
    static_cast<void>(EnableAlgoAll(kStepAdjustments, WSM_ALGO_GAMMA, true));

    // A library that is no longer bound fails the load here, after the state and adjustments were
    // already applied.
    if (!IsLibraryBound()) {
        detail::TraceError(436, "Failed to obtain image information.");
        return false;
    }
    // Information the library cannot give, or that does not parse, leaves the
    // record as it was (what parsed before the fault stays).
    if (const char* text = GetProcessingDLL()->ImageProcessor2DGetImageInformation(mainHandle_)) {
        static_cast<void>(ParseImageInformation(text, information_));
    }

    // Cached from the parsed photometric interpretation, and read later by HasAlgo,
    // ResetColorParameters and GetGreyValues. A colour image skips the histogram and the load
    // succeeds.
    monochrome_ = IsMonochrome();
    if (!monochrome_) return true;
    if (!BuildHistogram()) {
        detail::TraceError(444, "Failed to build the image's histogram.");
        return false;
    }
    return true;
}

// Takes the same mutex as Load, so a state is never applied while any processor is loading. It
// returns false only for an empty state.
bool ImageProcessor::ApplyProcessingState(const std::string& processingState) {
    std::lock_guard<std::mutex> lock(LoadingLock());
    if (processingState.empty()) return false;
    // Answers whether there was a state to apply, not whether the library took it.
    if (IsLibraryBound()) static_cast<void>(SetStateAll(processingState));
    return true;
}

// With frame processors, the state goes to each in turn and stops at the first refusal; earlier
// frames keep the new state. Without frame processors, only the main processor gets it.
bool ImageProcessor::SetStateAll(const std::string& processingState) {
    if (!IsLibraryBound()) return false;
    if (frameHandles_.empty()) {
        return GetProcessingDLL()->ImageProcessor2DSetState(mainHandle_, processingState.c_str()) != 0;
    }
    for (int handle : frameHandles_) {
        if (GetProcessingDLL()->ImageProcessor2DSetState(handle, processingState.c_str()) == 0) return false;
    }
    return true;
}

// The index works as in HandleAt: -1 is the main processor, 0 and up are frames.
bool ImageProcessor::SetStateOn(const std::string& processingState, int index) {
    int handle = 0;
    if (!IsLibraryBound() || !HandleAt(index, handle)) return false;
    return GetProcessingDLL()->ImageProcessor2DSetState(handle, processingState.c_str()) != 0;
}

// The library's text is copied into out. On failure out keeps its old value.
bool ImageProcessor::GetState(std::string& out) {
    if (!IsLibraryBound()) return false;
    const char* state = GetProcessingDLL()->ImageProcessor2DGetState(mainHandle_);
    if (state == nullptr) return false;
    out = state;
    return true;
}

// --- handles ----------------------------------------------------------------

int ImageProcessor::CreateHandle() {
    // 0 means "no processor" throughout this class; every caller tests the result against 0.
    if (!IsLibraryBound()) return 0;
    return GetProcessingDLL()->ImageProcessor2DCreate();
}

void ImageProcessor::DestroyHandle(int handle) {
    if (!IsLibraryBound()) return;
    GetProcessingDLL()->ImageProcessor2DDestroy(handle);
}

// Releases one frame's processor and clears its slot. If that processor was also the main one
// (frame 0 after a full load), mainHandle_ is cleared too, so the destructor does not release it
// again. An out-of-range index does nothing.
void ImageProcessor::DestroyFrameHandle(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= frameHandles_.size()) return;
    int& handle = frameHandles_[static_cast<std::size_t>(index)];
    if (handle != 0) DestroyHandle(handle);
    if (handle == mainHandle_) mainHandle_ = 0;
    handle = 0;
}

// --- values -----------------------------------------------------------------

bool ImageProcessor::GetIntegerValue(int id, int& value) {
    if (!IsLibraryBound()) return false;
    return GetProcessingDLL()->ImageProcessor2DGetIntegerValue(mainHandle_, id, &value) != 0;
}

bool ImageProcessor::GetFloatValue(int id, float& value) {
    if (!IsLibraryBound()) return false;
    return GetProcessingDLL()->ImageProcessor2DGetFloatValue(mainHandle_, id, &value) != 0;
}

const char* ImageProcessor::GetStringValue(int id) {
    if (!IsLibraryBound()) return nullptr;
    return GetProcessingDLL()->ImageProcessor2DGetStringValue(mainHandle_, id);
}

// Starts at 1, so an image whose frame count the library cannot give counts as a single frame.
int ImageProcessor::GetFrameCount() {
    int count = 1;
    if (!GetIntegerValue(WSM_INTEGER_FRAME_COUNT, count)) return 1;
    return count;
}

// Returns 0 when the library cannot answer; 0 is neither 'X' nor 'Y', so HasDefaultWindow is false
// for it.
int ImageProcessor::GetIntegerValue38() {
    int code = 0;
    if (!GetIntegerValue(WSM_INTEGER_DEFAULT_WINDOW, code)) return 0;
    return code;
}

namespace {
// A null pointer becomes an empty string, so the string getters answer "" when the library is
// unbound or has no value.
std::string Copy(const char* text) { return text != nullptr ? std::string(text) : std::string(); }
}  // namespace

std::string ImageProcessor::GetStringValue6() { return Copy(GetStringValue(WSM_STRING_DEVICE_VERSION)); }

std::string ImageProcessor::GetImageType() { return Copy(GetStringValue(WSM_STRING_IMAGE_TYPE)); }

std::string ImageProcessor::GetKindCode() { return Copy(GetStringValue(WSM_STRING_KIND_CODE)); }

// Both spacings must be read for a true answer. x may already be written when reading y fails.
bool ImageProcessor::GetPixelSpacing(float& x, float& y) {
    if (!IsLibraryBound()) return false;
    return GetFloatValue(WSM_FLOAT_SPACING_X, x) && GetFloatValue(WSM_FLOAT_SPACING_Y, y);
}

// Failure also answers 0.0, so a caller cannot tell it from a stored zero.
float ImageProcessor::GetFloatValue4() {
    float value = 0.0f;
    if (!GetFloatValue(WSM_FLOAT_VALUE_4, value)) return 0.0f;
    return value;
}

float ImageProcessor::GetFloatValue5() {
    float value = 0.0f;
    if (!GetFloatValue(WSM_FLOAT_VALUE_5, value)) return 0.0f;
    return value;
}

// True only when the read succeeds and the value is non-zero.
bool ImageProcessor::GetIntegerFlag2() {
    int value = 0;
    return GetIntegerValue(WSM_INTEGER_FLAG_2, value) && value != 0;
}

bool ImageProcessor::GetIntegerFlag3() {
    int value = 0;
    return GetIntegerValue(WSM_INTEGER_FLAG_3, value) && value != 0;
}

// --- steps and algorithms ---------------------------------------------------

int ImageProcessor::GetStepCount() {
    // Returns 0 when the library is unbound or refuses, so HasStep then finds no step.
    if (!IsLibraryBound()) return 0;
    int count = 0;
    if (GetProcessingDLL()->ImageProcessor2DGetStepCount(mainHandle_, &count) == 0) return 0;
    return count;
}

bool ImageProcessor::GetStepId(int index, int& id) {
    if (!IsLibraryBound()) return false;
    return GetProcessingDLL()->ImageProcessor2DGetStepId(mainHandle_, index, &id) != 0;
}

int ImageProcessor::GetStepAlgoCount(int step) {
    if (!IsLibraryBound()) return 0;
    int count = 0;
    if (GetProcessingDLL()->ImageProcessor2DGetStepAlgoCount(mainHandle_, step, &count) == 0) return 0;
    return count;
}

bool ImageProcessor::GetStepAlgoId(int step, int index, int& id) {
    if (!IsLibraryBound()) return false;
    return GetProcessingDLL()->ImageProcessor2DGetStepAlgoId(mainHandle_, step, index, &id) != 0;
}

// Steps are compared by id in index order. An id the library will not give is skipped, not treated
// as failure.
bool ImageProcessor::HasStep(int step) {
    if (!IsLibraryBound()) return false;
    const int count = GetStepCount();
    for (int i = 0; i < count; ++i) {
        int id = -1;
        if (GetStepId(i, id) && id == step) return true;
    }
    return false;
}

// Colour-map ids under kStepAdjustments are answered from monochrome_ before the library is asked
// at all.
bool ImageProcessor::HasAlgo(int step, int algorithm) {
    // The colour maps are the system's own and exist exactly for monochrome images.
    if (step == kStepAdjustments && ids::IsColorMap(algorithm)) return monochrome_;
    if (!HasStep(step)) return false;
    const int count = GetStepAlgoCount(step);
    for (int i = 0; i < count; ++i) {
        int id = 0;
        if (GetStepAlgoId(step, i, id) && id == algorithm) return true;
    }
    return false;
}

// --- parameters -------------------------------------------------------------

int ImageProcessor::GetAlgoParameter(int step, int algorithm) {
    // Returns 0 when the library is unbound or refuses, which cannot be told apart from a
    // parameter of 0.
    if (!IsLibraryBound()) return 0;
    int value = 0;
    if (GetProcessingDLL()->ImageProcessor2DGetAlgoParameter(mainHandle_, step, algorithm, &value) == 0) return 0;
    return value;
}

bool ImageProcessor::GetAlgoParameterRange(int step, int algorithm, int& minimum, int& maximum) {
    minimum = maximum = 0;
    if (!IsLibraryBound()) return false;
    return GetProcessingDLL()->ImageProcessor2DGetAlgoParameterRange(mainHandle_, step, algorithm, &minimum,
                                                                     &maximum) != 0;
}

// A range of (0, 0) counts as "no parameter", while any other range, even (0, 1), counts as having
// one. SetAlgo uses this to decide whether to pass its value.
bool ImageProcessor::HasParameterRange(int step, int algorithm) {
    int minimum = 0, maximum = 0;
    return GetAlgoParameterRange(step, algorithm, minimum, maximum) && !(minimum == 0 && maximum == 0);
}

// The library's own result code is not checked. enabled starts at 0, so a failed query reads as
// disabled.
bool ImageProcessor::IsAlgoEnabled(int step, int algorithm, int index) {
    int handle = 0;
    if (!IsLibraryBound() || !HandleAt(index, handle)) return false;
    int enabled = 0;
    GetProcessingDLL()->ImageProcessor2DIsAlgoEnabled(handle, step, algorithm, &enabled);
    return enabled != 0;
}

bool ImageProcessor::EnableAlgoOn(int step, int algorithm, bool on, int index) {
    int handle = 0;
    if (!IsLibraryBound() || !HandleAt(index, handle)) return false;
    return GetProcessingDLL()->ImageProcessor2DEnableAlgo(handle, step, algorithm, on ? 1 : 0) != 0;
}

bool ImageProcessor::SetAlgoParameterOn(int step, int algorithm, int value, int index) {
    int handle = 0;
    if (!IsLibraryBound() || !HandleAt(index, handle)) return false;
    return GetProcessingDLL()->ImageProcessor2DSetAlgoParameter(handle, step, algorithm, value) != 0;
}

// Stops at the first zero slot or refusal, and frames before it keep the change.
// SetAlgoParameterAll, in contrast, keeps trying every frame.
bool ImageProcessor::EnableAlgoAll(int step, int algorithm, bool on) {
    if (!IsLibraryBound()) return false;
    if (frameHandles_.empty()) return EnableAlgoOn(step, algorithm, on, -1);
    for (int handle : frameHandles_) {
        if (handle == 0 || GetProcessingDLL()->ImageProcessor2DEnableAlgo(handle, step, algorithm, on ? 1 : 0) == 0) {
            return false;
        }
    }
    return true;
}

// Every frame is tried even after a failure. The answer is false when any frame was a zero slot or
// refused.
bool ImageProcessor::SetAlgoParameterAll(int step, int algorithm, int value) {
    if (!IsLibraryBound()) return false;
    if (frameHandles_.empty()) return SetAlgoParameterOn(step, algorithm, value, -1);
    bool result = true;
    for (int handle : frameHandles_) {
        if (handle == 0 || GetProcessingDLL()->ImageProcessor2DSetAlgoParameter(handle, step, algorithm, value) == 0) {
            result = false;
        }
    }
    return result;
}

// The algorithm is enabled before its parameter is set. The value is only passed when the
// algorithm has a range. For example, SetAlgo(step, algorithm, true, 5) on an algorithm with range
// (0, 0) enables it and answers true without setting 5.
bool ImageProcessor::SetAlgo(int step, int algorithm, bool enable, int value) {
    if (!enable) return EnableAlgoAll(step, algorithm, false);
    if (!EnableAlgoAll(step, algorithm, true)) return false;
    if (!HasParameterRange(step, algorithm)) return true;
    return SetAlgoParameterAll(step, algorithm, value);
}

bool ImageProcessor::SetDefaultWindow() {
    int brightness = 0, contrast = 0, gamma = 0;
    // Without a default window of its own the image takes (0, 0, 0), as set above.
    static_cast<void>(GetDefaultWindow(GetIntegerValue38(), brightness, contrast, gamma));
    // All three adjustments are attempted even if an earlier one fails; the result is true only
    // when all three succeeded.
    const bool b = SetAlgo(kStepAdjustments, WSM_ALGO_BRIGHTNESS, true, brightness);
    const bool c = SetAlgo(kStepAdjustments, WSM_ALGO_CONTRAST, true, contrast);
    const bool g = SetAlgo(kStepAdjustments, WSM_ALGO_GAMMA, true, gamma);
    return b && c && g;
}

bool ImageProcessor::ResetColorParameters() {
    // Each SetAlgo call comes before "&& result", so one failure does not skip the later resets.
    // Hue and saturation are reset only for colour images.
    bool result = SetAlgo(kStepAdjustments, WSM_ALGO_SOFTEN_SHARPEN, true, 0);
    result = SetAlgo(kStepAdjustments, WSM_ALGO_EMBOSS, true, 0) && result;
    if (!monochrome_) {
        result = SetAlgo(kStepAdjustments, WSM_ALGO_HUE, true, 0) && result;
        result = SetAlgo(kStepAdjustments, WSM_ALGO_SATURATION, true, 0) && result;
    }
    return result;
}

// --- feature kinds ----------------------------------------------------------

bool ImageProcessor::FindAlgoForFeature(int kind, int& step, int& algorithm) {
    // This bound guards the index into kFeatureCandidates.
    if (kind < 0 || kind > 10) return false;
    const int searched = kind == 0 ? kStepFeature0 : kStepFilters;
    const int count = GetStepAlgoCount(searched);
    // The library's order of algorithms decides the match: the first algorithm of the step that
    // appears anywhere in the kind's candidate list is taken.
    for (int i = 0; i < count; ++i) {
        int id = 0;
        if (!GetStepAlgoId(searched, i, id)) continue;
        if (IsInList(kFeatureCandidates[kind], id)) {
            step = searched;
            algorithm = id;
            return true;
        }
    }
    return false;
}

// For filter kinds the window is reset to the default first; kind 0 keeps the current window. Only
// the main processor is toggled, whereas SetFeatureParameter writes to every frame.
bool ImageProcessor::EnableFeature(int kind, bool on) {
    int step = 0, algorithm = 0;
    if (!FindAlgoForFeature(kind, step, algorithm)) return false;
    // The answer is the feature's: a window the library refuses leaves the one it had.
    if (kind != 0) static_cast<void>(SetDefaultWindow());
    return EnableAlgoOn(step, algorithm, on, -1);
}

// value is written only when the kind resolves to an algorithm.
bool ImageProcessor::GetFeatureParameter(int kind, int& value) {
    int step = 0, algorithm = 0;
    if (!FindAlgoForFeature(kind, step, algorithm)) return false;
    value = GetAlgoParameter(step, algorithm);
    return true;
}

bool ImageProcessor::IsFeatureEnabled(int kind) {
    int step = 0, algorithm = 0;
    if (!FindAlgoForFeature(kind, step, algorithm)) return false;
    return IsAlgoEnabled(step, algorithm, -1);
}

bool ImageProcessor::HasFeature(int kind) {
    int step = 0, algorithm = 0;
    if (!FindAlgoForFeature(kind, step, algorithm)) return false;
    return HasAlgo(step, algorithm);
}

bool ImageProcessor::SetFeatureParameter(int kind, int value) {
    int step = 0, algorithm = 0;
    if (!FindAlgoForFeature(kind, step, algorithm)) return false;
    return SetAlgoParameterAll(step, algorithm, value);
}

// True when any enabled adjustment has a non-zero parameter. Brightness enabled at 125 counts;
// brightness enabled at 0 does not. Load enables brightness, contrast and gamma for every image.
bool ImageProcessor::HasActiveAdjustment() {
    const int count = GetStepAlgoCount(kStepAdjustments);
    for (int i = 0; i < count; ++i) {
        int id = 0;
        if (!GetStepAlgoId(kStepAdjustments, i, id)) continue;
        if (IsAlgoEnabled(kStepAdjustments, id, -1) && GetAlgoParameter(kStepAdjustments, id) != 0) return true;
    }
    return false;
}

// Any enabled filter counts, whatever its parameter.
bool ImageProcessor::HasActiveFilter() {
    const int count = GetStepAlgoCount(kStepFilters);
    for (int i = 0; i < count; ++i) {
        int id = 0;
        if (!GetStepAlgoId(kStepFilters, i, id)) continue;
        if (IsAlgoEnabled(kStepFilters, id, -1)) return true;
    }
    return false;
}

// --- geometry ---------------------------------------------------------------

wxSize ImageProcessor::GetImageSize() const { return wxSize(information_.columns, information_.rows); }

// In relief mode the stored relief size is returned unless forcePlain is set. Otherwise the size
// is columns × rows from information_, swapped when the 90-degree rotation is enabled, so 800×600
// becomes 600×800.
wxSize ImageProcessor::GetDisplaySize(bool forcePlain) {
    if (reliefMode_ && !forcePlain) return wxSize(reliefWidth_, reliefHeight_);
    const wxSize size = GetImageSize();
    if (IsAlgoEnabled(kStepGeometry, WSM_ALGO_ROTATE_90, -1)) return wxSize(size.GetHeight(), size.GetWidth());
    return size;
}

// Only these two exact texts count as monochrome; an empty or missing interpretation counts as
// colour.
bool ImageProcessor::IsMonochrome() const {
    return information_.photometricInterpretation == "MONOCHROME1" ||
           information_.photometricInterpretation == "MONOCHROME2";
}

// Negative x and y are clamped to 0 without shrinking width or height, so x = -5 with width 10
// covers columns 0 to 9. The right and bottom edges are cut to the bitmap, with the sums done in
// long long so x + width cannot overflow int. Only 8-bit bitmaps are read. The mean truncates: a
// sum of 7 over 2 pixels gives 3.
bool ImageProcessor::GetMeanGrey(int x, int y, int width, int height, int& mean) {
    if (width < 1 || height < 1) return false;
    x = std::max(x, 0);
    y = std::max(y, 0);
    BitmapBits bits;
    if (!FetchProcessedBitmap(bits, -1) || !bits.IsReadable() || bits.GetBitsPerPixel() != 8) return false;
    const int right = std::min(static_cast<long long>(x) + width, static_cast<long long>(bits.GetWidth()));
    const int bottom = std::min(static_cast<long long>(y) + height, static_cast<long long>(bits.GetHeight()));
    long long sum = 0;
    long long count = 0;
    // A rectangle that starts right of or below the image has no pixel to address.
    if (x >= right || y >= bottom) return false;
    for (int row = y; row < bottom; ++row) {
        const unsigned char* pixel = bits.PixelAddress(x, row);
        for (int column = x; column < right; ++column, ++pixel) {
            sum += *pixel;
            ++count;
        }
    }
    if (count == 0) return false;
    mean = static_cast<int>(sum / count);
    return true;
}

// values must already be sized like points. The ColorMapsOff guard lives until return, so it
// covers both the bitmap fetch and the reads. Points outside the bitmap get 0, and each 8-bit
// sample is widened to 16 bits.
bool ImageProcessor::GetGreyValues(const std::vector<wxPoint>& points, std::vector<std::uint16_t>& values) {
    if (!monochrome_ || points.empty() || points.size() != values.size()) return false;
    detail::ColorMapsOff mapsOff(*this, -1);
    BitmapBits bits;
    if (!FetchProcessedBitmap(bits, -1) || !bits.IsReadable() || bits.GetBitsPerPixel() != 8) return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const wxPoint& p = points[i];
        const bool inside = p.x >= 0 && p.y >= 0 && p.x < bits.GetWidth() && p.y < bits.GetHeight();
        values[i] = inside ? *bits.PixelAddress(p.x, p.y) : 0;
    }
    return true;
}

// The library's answer is converted into a std::string when returned.
std::string ImageProcessor::GetApiVersionText() { return GetProcessingDLL()->GetApiVersion(); }

std::string ImageProcessor::GetDllVersionText() { return GetProcessingDLL()->GetDllVersion(); }

// Both integers go straight to the library. None of this processor's handles are used.
bool ImageProcessor::SaveImage(int first, int second) {
    if (!IsLibraryBound()) return false;
    return GetProcessingDLL()->ImageProcessor2DSaveImage(first, second) != 0;
}

}  // namespace proc2d
