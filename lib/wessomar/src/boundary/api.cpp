// The library's C entry points. Each one finds its processor in the handle
// table, works under that processor's lock and catches every exception: a
// failure is an answer of 0 or null, never a crash, and nothing is printed.
// What each one answers, and the thread rule callers rely on, are written in
// the public header "wessomar/wessomar.h"; a change here that changes an
// answer changes that contract too.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "processing/algorithm_table.h"
#include "boundary/api_handles.h"
#include "dispatch/decode_file.h"
#include "processing/local_processor.h"
#include "processing/processor.h"
#include "wessomar/ids.h"
#include "wessomar/wessomar.h"

namespace wessomar {
namespace {

// Both strings are literals with static storage, so the pointers ImageProcessor2DInfo hands out
// stay valid for the life of the library and must not be freed by the caller.
constexpr const char* kApiVersion = "1.0";
constexpr const char* kLibraryVersion = "1.0.0";
// A state file larger than this is no state of ours.
constexpr std::streamoff kMaxStateFileBytes = 1 << 20;

// Built on first use (function-local statics start up once, even when threads race). Processor
// handles come from 1 to 0x3fffffff, so they never collide with local-processor handles.
HandleTable<Processor>& Processors() {
    static HandleTable<Processor> table(1, 0x3fffffff);
    return table;
}

// Local handles come from 0x40000000 to 0x7fffffff. A processor handle given to a LocalProcessor2D
// call is therefore unknown here and gets the fallback, and the reverse holds too.
HandleTable<LocalProcessor>& Locals() {
    static HandleTable<LocalProcessor> table(0x40000000, 0x7fffffff);
    return table;
}

// Runs body(processor) under the processor's lock; fallback for an unknown
// handle or any exception.
template <class Result, class Body>
Result WithProcessor(int handle, Result fallback, Body&& body) {
    // Find holds only the table's mutex and returns a shared pointer, so body runs without the
    // table lock. A concurrent Destroy cannot free the processor mid-call.
    try {
        const auto processor = Processors().Find(handle);
        if (!processor) return fallback;
        // The lock_guard lives inside the try, so it is released before the catch returns the
        // fallback, whether the throw came from Find or from body.
        std::lock_guard lock(processor->Mutex());
        return body(*processor);
    } catch (...) {
        return fallback;
    }
}

// Same pattern as WithProcessor, on the Locals table and under the local processor's own mutex.
template <class Result, class Body>
Result WithLocal(int handle, Result fallback, Body&& body) {
    try {
        const auto local = Locals().Find(handle);
        if (!local) return fallback;
        std::lock_guard lock(local->Mutex());
        return body(*local);
    } catch (...) {
        return fallback;
    }
}

int Load(int handle, const char* utf8Path, int frame) {
    try {
        // An empty path or a negative frame fails before any lookup or file access.
        if (utf8Path == nullptr || *utf8Path == '\0' || frame < 0) return 0;
        const auto processor = Processors().Find(handle);
        if (!processor) return 0;
        // Decode outside the lock: it is the long part, and it touches nothing shared.
        std::unique_ptr<DecodedImage> image = DecodeFile(utf8Path, frame, nullptr);
        // A failed decode returns before Adopt, so the processor keeps whatever image it held.
        if (!image) return 0;
        // The lock covers only Adopt. Two loads on the same handle may decode side by side, and
        // the image whose Adopt runs last stays.
        std::lock_guard lock(processor->Mutex());
        return processor->Adopt(std::move(image)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// The text is moved into a string owned by the processor, and its c_str() is returned. The pointer
// stays valid until that same buffer is assigned again or the processor is destroyed.
const char* Hand(std::string& buffer, std::string text) {
    buffer = std::move(text);
    return buffer.c_str();
}

}  // namespace
}  // namespace wessomar

using wessomar::AlgorithmInfo;
using wessomar::LocalProcessor;
using wessomar::Processor;

extern "C" {

WSM_API int ImageProcessor2DCreate(void) {
    try {
        // Add keeps drawing handles, wrapping at the end of the range, until one is free. An
        // allocation failure from make_shared yields 0.
        return wessomar::Processors().Add(std::make_shared<Processor>());
    } catch (...) {
        return 0;
    }
}

WSM_API void ImageProcessor2DDestroy(int handle) {
    try {
        auto processor = wessomar::Processors().Remove(handle);
        // A call still running on it keeps it alive; it goes when that call ends.
        processor.reset();
    } catch (...) {
    }
}

// Every load entry point goes through Load. The forms without a frame read frame 0.
WSM_API int ImageProcessor2DLoadImage(int handle, const char* utf8Path) { return wessomar::Load(handle, utf8Path, 0); }

// No load flag is defined: the flags are ignored.
WSM_API int ImageProcessor2DLoadImageEx(int handle, const char* utf8Path, int /*flags*/) {
    return wessomar::Load(handle, utf8Path, 0);
}

WSM_API int ImageProcessor2DLoadFrame(int handle, const char* utf8Path, int frame) {
    return wessomar::Load(handle, utf8Path, frame);
}

WSM_API int ImageProcessor2DLoadFrameEx(int handle, const char* utf8Path, int frame, int /*flags*/) {
    return wessomar::Load(handle, utf8Path, frame);
}

WSM_API const char* ImageProcessor2DGetImageInformation(int handle) {
    return wessomar::WithProcessor(handle, static_cast<const char*>(nullptr), [](Processor& p) -> const char* {
        // Null both when nothing is loaded and when the image carries no information XML. Callers
        // cannot tell these two cases apart.
        if (!p.Loaded() || p.Image()->informationXml.empty()) return nullptr;
        return wessomar::Hand(p.informationText, p.Image()->informationXml);
    });
}

// Saving is not offered: there is no destination to save to.
WSM_API int ImageProcessor2DSaveImage(int /*handle*/, int /*format*/) { return 0; }

WSM_API int ImageProcessor2DGetStepCount(int handle, int* count) {
    // The count is a constant, yet an unknown handle still answers 0.
    return wessomar::WithProcessor(handle, 0, [&](Processor&) {
        if (count == nullptr) return 0;
        *count = wessomar::kStepCount;
        return 1;
    });
}

WSM_API int ImageProcessor2DGetStepId(int handle, int index, int* id) {
    return wessomar::WithProcessor(handle, 0, [&](Processor&) {
        // Step ids are their own positions: index 3 gives id 3, and index 5 or -1 gives 0.
        if (id == nullptr || index < 0 || index >= wessomar::kStepCount) return 0;
        *id = index;
        return 1;
    });
}

// No step is exclusive: the algorithms of a step may be combined.
WSM_API int ImageProcessor2DIsStepInExclusiveMode(int handle, int step, int* exclusive) {
    return wessomar::WithProcessor(handle, 0, [&](Processor&) {
        if (exclusive == nullptr || step < 0 || step >= wessomar::kStepCount) return 0;
        *exclusive = 0;
        return 1;
    });
}

WSM_API int ImageProcessor2DGetStepAlgoCount(int handle, int step, int* count) {
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        if (count == nullptr || step < 0 || step >= wessomar::kStepCount) return 0;
        *count = p.AlgorithmCount(step);
        return 1;
    });
}

WSM_API int ImageProcessor2DGetStepAlgoId(int handle, int step, int index, int* id) {
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        // There is no range check on step or index here. AlgorithmAt decides, and its null answer
        // gives 0.
        const AlgorithmInfo* info = p.AlgorithmAt(step, index);
        if (id == nullptr || info == nullptr) return 0;
        *id = info->id;
        return 1;
    });
}

WSM_API int ImageProcessor2DGetAlgoParameter(int handle, int step, int algo, int* value) {
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        // A null from FindPresent, or a null output pointer, gives 0 and writes nothing.
        const AlgorithmInfo* info = p.FindPresent(step, algo);
        if (value == nullptr || info == nullptr) return 0;
        *value = p.State(*info).value;
        return 1;
    });
}

WSM_API int ImageProcessor2DGetAlgoParameterRange(int handle, int step, int algo, int* minimum, int* maximum) {
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        const AlgorithmInfo* info = p.FindPresent(step, algo);
        // The range is the table's fixed minimum and maximum. For on/off algorithms it is (0, 0).
        if (minimum == nullptr || maximum == nullptr || info == nullptr) return 0;
        *minimum = info->minimum;
        *maximum = info->maximum;
        return 1;
    });
}

WSM_API int ImageProcessor2DSetAlgoParameter(int handle, int step, int algo, int value) {
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        const AlgorithmInfo* info = p.FindPresent(step, algo);
        // The && stops before SetParameter when info is null. Whether a value is accepted is
        // SetParameter's answer.
        return info != nullptr && p.SetParameter(*info, value) ? 1 : 0;
    });
}

WSM_API int ImageProcessor2DEnableAlgo(int handle, int step, int algo, int enable) {
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        const AlgorithmInfo* info = p.FindPresent(step, algo);
        if (info == nullptr) return 0;
        // Any nonzero enable switches the algorithm on; only 0 switches it off.
        p.Enable(*info, enable != 0);
        return 1;
    });
}

WSM_API int ImageProcessor2DIsAlgoEnabled(int handle, int step, int algo, int* enabled) {
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        const AlgorithmInfo* info = p.FindPresent(step, algo);
        if (enabled == nullptr || info == nullptr) return 0;
        *enabled = p.State(*info).enabled ? 1 : 0;
        return 1;
    });
}

WSM_API int ImageProcessor2DLoadState(int handle, const char* utf8Path) {
    // Unlike SaveState, an empty path is not refused here. The ifstream fails to open it and the
    // answer is 0.
    if (utf8Path == nullptr) return 0;
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        std::ifstream file(utf8Path, std::ios::binary);
        if (!file) return 0;
        file.seekg(0, std::ios::end);
        // tellg answers -1 when it fails. That case and anything over 1 << 20 bytes (1,048,576)
        // are refused before a buffer is allocated.
        const std::streamoff size = file.tellg();
        if (size < 0 || size > wessomar::kMaxStateFileBytes) return 0;
        file.seekg(0, std::ios::beg);
        std::string text(static_cast<std::size_t>(size), '\0');
        // read fails on a short file, so only exactly size bytes are handed on. An empty file
        // reaches SetStateXml as empty text.
        if (!file.read(text.data(), size)) return 0;
        return p.SetStateXml(text) ? 1 : 0;
    });
}

WSM_API int ImageProcessor2DSaveState(int handle, const char* utf8Path) {
    if (utf8Path == nullptr || *utf8Path == '\0') return 0;
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        const std::string text = p.StateXml();
        // trunc empties an existing file before the write.
        std::ofstream file(utf8Path, std::ios::binary | std::ios::trunc);
        if (!file) return 0;
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing before the test makes a failure during the final flush count as failure too.
        file.close();
        return file ? 1 : 0;
    });
}

WSM_API int ImageProcessor2DSetState(int handle, const char* state) {
    if (state == nullptr) return 0;
    // The text is handed on as is, under the processor lock, with no size limit such as the one
    // LoadState applies.
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) { return p.SetStateXml(state) ? 1 : 0; });
}

WSM_API const char* ImageProcessor2DGetState(int handle) {
    return wessomar::WithProcessor(handle, static_cast<const char*>(nullptr),
                                   [](Processor& p) { return wessomar::Hand(p.stateText, p.StateXml()); });
}

WSM_API int ImageProcessor2DResetState(int handle) {
    return wessomar::WithProcessor(handle, 0, [](Processor& p) {
        // Always 1 for a known handle.
        p.ResetState();
        return 1;
    });
}

WSM_API WsmBitmap ImageProcessor2DGetOriginalHBITMAP(int handle) {
    // An unknown handle gives a null bitmap. Otherwise the answer is whatever OriginalBitmap
    // returns.
    return wessomar::WithProcessor(handle, static_cast<WsmBitmap>(nullptr),
                                   [](Processor& p) { return p.OriginalBitmap(); });
}

WSM_API WsmBitmap ImageProcessor2DGetProcessedHBITMAP(int handle) {
    return wessomar::WithProcessor(handle, static_cast<WsmBitmap>(nullptr),
                                   [](Processor& p) { return p.ProcessedBitmap(); });
}

WSM_API int ImageProcessor2DGetIntegerValue(int handle, int id, int* value) {
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        if (value == nullptr || !p.Loaded()) return 0;
        // The frame count is answered from the image itself, ahead of the integer map, so an entry
        // under the same id in the map is never returned.
        if (id == WSM_INTEGER_FRAME_COUNT) {
            *value = p.Image()->frameCount;
            return 1;
        }
        const auto& integers = p.Image()->integers;
        const auto it = integers.find(id);
        if (it == integers.end()) return 0;
        *value = it->second;
        return 1;
    });
}

WSM_API int ImageProcessor2DGetFloatValue(int handle, int id, float* value) {
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        if (value == nullptr || !p.Loaded()) return 0;
        const auto& floats = p.Image()->floats;
        // Ids absent from the image's float map give 0 and leave *value untouched.
        const auto it = floats.find(id);
        if (it == floats.end()) return 0;
        *value = it->second;
        return 1;
    });
}

WSM_API const char* ImageProcessor2DGetStringValue(int handle, int id) {
    return wessomar::WithProcessor(handle, static_cast<const char*>(nullptr), [&](Processor& p) -> const char* {
        if (!p.Loaded()) return nullptr;
        const auto& strings = p.Image()->strings;
        const auto it = strings.find(id);
        if (it == strings.end()) return nullptr;
        // Copied into stringValueText, which has its own buffer, apart from the state and
        // information texts.
        return wessomar::Hand(p.stringValueText, it->second);
    });
}

WSM_API int LocalProcessor2DCreate(int handle, int kind, int width, int height) {
    try {
        // Kind and size are checked before the processor is looked up. The processor is not locked
        // while the local one is built.
        if (!LocalProcessor::Valid(kind, width, height)) return 0;
        const auto processor = wessomar::Processors().Find(handle);
        if (!processor) return 0;
        // The local processor is given the processor's shared pointer.
        return wessomar::Locals().Add(std::make_shared<LocalProcessor>(processor, kind, width, height));
    } catch (...) {
        return 0;
    }
}

WSM_API void LocalProcessor2DDestroy(int local) {
    try {
        // Remove's result is a temporary dropped at the end of the statement. The object goes
        // then, unless a call still running on it holds another reference.
        wessomar::Locals().Remove(local);
    } catch (...) {
    }
}

WSM_API int LocalProcessor2DGetParameterCount(int local, int* count) {
    return wessomar::WithLocal(local, 0, [&](LocalProcessor& l) {
        if (count == nullptr) return 0;
        *count = l.ParameterCount();
        return 1;
    });
}

WSM_API int LocalProcessor2DGetParameterId(int local, int index, int* id) {
    // Index and pointer checks are left to ParameterId, and its false gives 0.
    return wessomar::WithLocal(local, 0, [&](LocalProcessor& l) { return l.ParameterId(index, id) ? 1 : 0; });
}

WSM_API int LocalProcessor2DGetParameter(int local, int parameter, int* value) {
    return wessomar::WithLocal(local, 0, [&](LocalProcessor& l) { return l.GetParameter(parameter, value) ? 1 : 0; });
}

WSM_API int LocalProcessor2DGetParameterRange(int local, int parameter, int* minimum, int* maximum) {
    return wessomar::WithLocal(
        local, 0, [&](LocalProcessor& l) { return l.GetParameterRange(parameter, minimum, maximum) ? 1 : 0; });
}

WSM_API int LocalProcessor2DSetParameter(int local, int parameter, int value) {
    return wessomar::WithLocal(local, 0, [&](LocalProcessor& l) { return l.SetParameter(parameter, value) ? 1 : 0; });
}

WSM_API WsmBitmap LocalProcessor2DExecute(int local, int x, int y, int* width, int* height) {
    return wessomar::WithLocal(local, static_cast<WsmBitmap>(nullptr),
                               [&](LocalProcessor& l) { return l.Execute(x, y, width, height); });
}

WSM_API int ImageProcessor2DInfo(const char* key, const char** text) {
    try {
        if (key == nullptr || text == nullptr) return 0;
        // Keys are matched exactly and are case-sensitive: "apiversion" and "dllversion" only. Any
        // other key gives 0 and leaves *text as it was.
        const std::string k(key);
        if (k == "apiversion") {
            *text = wessomar::kApiVersion;
            return 1;
        }
        if (k == "dllversion") {
            *text = wessomar::kLibraryVersion;
            return 1;
        }
        return 0;
    } catch (...) {
        return 0;
    }
}

WSM_API int ImageProcessor2DPurgeBuffers(int handle) {
    return wessomar::WithProcessor(handle, 0, [](Processor& p) {
        // Always 1 for a known handle.
        p.PurgeBuffers();
        return 1;
    });
}

WSM_API int ImageProcessor2DPurgeBuffersFromStep(int handle, int step) {
    return wessomar::WithProcessor(handle, 0, [&](Processor& p) {
        // An out-of-range step gives 0. Any valid step purges everything.
        if (step < 0 || step >= wessomar::kStepCount) return 0;
        // What is kept depends on the early steps; dropping it all is cheap to redo.
        p.PurgeBuffers();
        return 1;
    });
}

}  // extern "C"
