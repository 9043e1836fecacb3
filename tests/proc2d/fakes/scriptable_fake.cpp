// A scriptable stand-in for the processing library: it records every call,
// answers what the test set up and counts live processors, local processors
// and bitmaps.

#include "fakes/scriptable_fake.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "wessomar/ids.h"
#include "wessomar/wessomar.h"

namespace fakewsm {

namespace {

// The settings of one algorithm within a processor, keyed by step and algorithm. An entry created
// on first lookup starts disabled with value 0.
struct AlgoState {
    bool enabled = false;
    int value = 0;
};

// Per-handle state: the path of the last successful load, the frame of the last LoadFrame (-1
// until one succeeds), the algorithm settings and the text given to SetState.
struct Processor {
    std::string path;
    int frame = -1;
    std::map<std::pair<int, int>, AlgoState> algos;
    std::string state;
};

struct Range {
    int minimum = 0;
    int maximum = 0;
};

// Holds all of the fake's state, shared by the test-side setters and the C entry points and
// guarded by mutex. The setters lock it themselves; the entry points lock it through LOCKED.
struct Fake {
    std::mutex mutex;
    int nextHandle = 1;
    int nextLocal = 1001;
    std::map<int, Processor> processors;
    std::map<int, std::map<int, int>> locals;  // local -> parameter -> value
    // A vector of pairs rather than a map, so the reporting order follows the script.
    std::vector<std::pair<int, std::vector<int>>> steps;
    std::map<std::pair<int, int>, Range> ranges;
    std::map<int, int> integers;
    std::map<int, float> floats;
    std::map<int, std::string> strings;
    bool hasInformation = false;
    std::string information;
    std::string stateText;
    Picture picture;
    // Per-handle pictures, used in place of picture for that handle.
    std::map<int, Picture> pictures;
    bool noPicture = false;
    Picture localPicture;
    std::map<int, Range> localRanges;
    int createCalls = 0;
    // One-based numbers of the Create calls that should fail.
    std::set<int> failingCreateCalls;
    // Pairs of an entry name and a handle; handle 0 stands for every handle.
    std::set<std::pair<std::string, int>> failures;
    std::vector<std::string> calls;
    // Raised by MakeBlock and lowered by ReleaseBlock.
    int liveBitmaps = 0;
};

// A function-local static: C++ constructs it once, on the first call, even when threads race to
// it.
Fake& F() {
    static Fake fake;
    return fake;
}

// Appends "name(a,b,...)" to the call log, streaming each argument with <<. Record("EnableAlgo",
// 1, 3, 7, 1) gives "EnableAlgo(1,3,7,1)", and no arguments give "name()". It takes no lock,
// because its callers already hold the fake's mutex.
template <typename... Args>
void Record(const char* name, Args... args) {
    std::ostringstream out;
    out << name << "(";
    const char* separator = "";
    ((out << separator << args, separator = ","), ...);
    out << ")";
    F().calls.push_back(out.str());
}

// A failure scripted for handle 0 applies to every handle.
bool Fails(const std::string& entry, int handle) {
    return F().failures.count({entry, handle}) != 0 || F().failures.count({entry, 0}) != 0;
}

// A pointer into a std::map stays valid until its element is erased, so callers may keep the
// result while they hold the lock.
Processor* Find(int handle) {
    auto it = F().processors.find(handle);
    return it == F().processors.end() ? nullptr : &it->second;
}

// Uses find rather than [], so the check adds no algorithm entries; any one of the four colour
// maps being enabled counts.
bool AnyColorMap(const Processor& p) {
    for (int algo : {WSM_ALGO_COLOUR_MAP_1, WSM_ALGO_COLOUR_MAP_2, WSM_ALGO_COLOUR_MAP_3, WSM_ALGO_COLOUR_MAP_4}) {
        auto it = p.algos.find({WSM_STEP_ADJUSTMENTS, algo});
        if (it != p.algos.end() && it->second.enabled) return true;
    }
    return false;
}

void ReleaseBlock(WsmBitmapBlock* block) {
    // Called outside the fake's lock by the viewer's DeleteObject.
    std::lock_guard<std::mutex> lock(F().mutex);
    --F().liveBitmaps;
    std::free(block);
}

// Builds a self-contained bitmap: the header and pixels sit in one zeroed allocation, with the
// pixels right after the header and the block carrying its own release function. Callers hold the
// lock, since the live count rises here.
WsmBitmap MakeBlock(const Picture& picture, int bitsPerPixel) {
    const int bytes = bitsPerPixel / 8;
    // Rows are padded to a multiple of 4 bytes: a 5-pixel 24-bit row needs 15 bytes and takes 16,
    // and calloc leaves the padding zero.
    const int stride = (picture.width * bytes + 3) & ~3;
    const std::size_t size = sizeof(WsmBitmapBlock) + static_cast<std::size_t>(stride) * picture.height;
    auto* block = static_cast<WsmBitmapBlock*>(std::calloc(1, size));
    block->magic = WSM_BITMAP_MAGIC;
    block->headerSize = sizeof(WsmBitmapBlock);
    block->info.bmType = 0;
    block->info.bmWidth = picture.width;
    block->info.bmHeight = picture.height;
    block->info.bmWidthBytes = stride;
    block->info.bmPlanes = 1;
    block->info.bmBitsPixel = static_cast<uint16_t>(bitsPerPixel);
    auto* pixels = reinterpret_cast<unsigned char*>(block + 1);
    block->info.bmBits = pixels;
    block->release = &ReleaseBlock;
    const int sourceBytes = picture.bitsPerPixel / 8;
    for (int y = 0; y < picture.height; ++y) {
        // Bottom-up: memory row 0 is the picture's last row.
        unsigned char* row = pixels + static_cast<std::size_t>(picture.height - 1 - y) * stride;
        const std::uint8_t* source = picture.topDown.data() + static_cast<std::size_t>(y) * picture.width * sourceBytes;
        // The depths differ only when GetProcessedHBITMAP raises an 8-bit picture to 24 bits, so
        // the other branch handles only that case.
        if (sourceBytes == bytes) {
            std::memcpy(row, source, static_cast<std::size_t>(picture.width) * bytes);
        } else {
            // An 8-bit picture handed out as 24-bit grey.
            for (int x = 0; x < picture.width; ++x) row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = source[x];
        }
    }
    ++F().liveBitmaps;
    return block;
}

}  // namespace

// Restores every field to its starting value, including the handle counters, so handle numbers
// start again at 1 and 1001 in every test.
void Reset() {
    std::lock_guard<std::mutex> lock(F().mutex);
    Fake& f = F();
    f.nextHandle = 1;
    f.nextLocal = 1001;
    f.processors.clear();
    f.locals.clear();
    f.steps.clear();
    f.ranges.clear();
    f.integers.clear();
    f.floats.clear();
    f.strings.clear();
    f.hasInformation = false;
    f.information.clear();
    f.stateText.clear();
    f.picture = Picture{};
    f.pictures.clear();
    f.noPicture = false;
    f.localPicture = Picture{};
    f.localRanges.clear();
    f.createCalls = 0;
    f.failingCreateCalls.clear();
    f.failures.clear();
    f.calls.clear();
    f.liveBitmaps = 0;
}

// Replaces the whole menu, keeping its order for GetStepId and GetStepAlgoId.
void SetSteps(const std::vector<std::pair<int, std::vector<int>>>& steps) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().steps = steps;
}
void SetRange(int step, int algorithm, int minimum, int maximum) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().ranges[{step, algorithm}] = Range{minimum, maximum};
}
void SetIntegerValue(int id, int value) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().integers[id] = value;
}
void SetFloatValue(int id, float value) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().floats[id] = value;
}
void SetStringValue(int id, const std::string& value) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().strings[id] = value;
}
// Stores a copy; GetImageInformation returns a pointer into this copy, valid until the next call
// here or to Reset.
void SetImageInformation(const std::string& xml) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().hasInformation = true;
    F().information = xml;
}
// Keeps the old text but makes GetImageInformation answer null.
void ClearImageInformation() {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().hasInformation = false;
}
void SetStateText(const std::string& state) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().stateText = state;
}
void SetPicture(const Picture& picture) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().picture = picture;
}
// Overrides the shared picture for one handle only.
void SetPictureFor(int handle, const Picture& picture) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().pictures[handle] = picture;
}
// While set, GetProcessedHBITMAP answers null for every handle.
void SetNoPicture(bool none) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().noPicture = none;
}
void SetLocalPicture(const Picture& picture) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().localPicture = picture;
}
void SetLocalRange(int parameter, int minimum, int maximum) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().localRanges[parameter] = Range{minimum, maximum};
}
void FailCreateCall(int n) {
    std::lock_guard<std::mutex> lock(F().mutex);
    // n counts on from the calls made so far: after two Create calls, FailCreateCall(1) makes the
    // third one fail. Reset restarts the count.
    F().failingCreateCalls.insert(F().createCalls + n);
}
// entry is the name used in the call log, such as "LoadImage" or "LocalCreate"; handle 0 fails the
// entry for every handle.
void FailOn(const std::string& entry, int handle) {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().failures.insert({entry, handle});
}
// Returns a copy, so the caller can read it after the lock is released while entry points keep
// appending.
std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(F().mutex);
    return F().calls;
}
void ClearCalls() {
    std::lock_guard<std::mutex> lock(F().mutex);
    F().calls.clear();
}
int LiveBitmaps() {
    std::lock_guard<std::mutex> lock(F().mutex);
    return F().liveBitmaps;
}
int LiveProcessors() {
    std::lock_guard<std::mutex> lock(F().mutex);
    return static_cast<int>(F().processors.size());
}
int LiveLocals() {
    std::lock_guard<std::mutex> lock(F().mutex);
    return static_cast<int>(F().locals.size());
}
bool IsEnabled(int handle, int step, int algorithm) {
    std::lock_guard<std::mutex> lock(F().mutex);
    Processor* p = Find(handle);
    // The [] lookup adds a default, disabled entry when none exists, so a pair never set reads as
    // disabled.
    return p != nullptr && p->algos[{step, algorithm}].enabled;
}
int ParameterOf(int handle, int step, int algorithm) {
    std::lock_guard<std::mutex> lock(F().mutex);
    Processor* p = Find(handle);
    // Likewise a pair never set reads 0, and so does an unknown handle.
    return p != nullptr ? p->algos[{step, algorithm}].value : 0;
}
std::string StateOf(int handle) {
    std::lock_guard<std::mutex> lock(F().mutex);
    Processor* p = Find(handle);
    return p != nullptr ? p->state : std::string();
}
// Gives -1 for an unknown local or a parameter never written. LocalProcessor2DGetParameter writes
// a 0 entry when it reads, which turns a later -1 into 0.
int LocalParameterOf(int local, int parameter) {
    std::lock_guard<std::mutex> lock(F().mutex);
    auto it = F().locals.find(local);
    if (it == F().locals.end()) return -1;
    auto value = it->second.find(parameter);
    return value == it->second.end() ? -1 : value->second;
}
void Preset(int handle, int step, int algorithm, bool enabled, int value) {
    std::lock_guard<std::mutex> lock(F().mutex);
    // Overwrites both fields; an unknown handle is ignored.
    if (Processor* p = Find(handle)) p->algos[{step, algorithm}] = AlgoState{enabled, value};
}

}  // namespace fakewsm

using namespace fakewsm;

// Declares a guard named lock, so it can appear only once per scope. std::mutex is not recursive,
// so an entry point holding it must not call another entry point that takes it.
#define LOCKED std::lock_guard<std::mutex> lock(F().mutex)

extern "C" {

WSM_API int ImageProcessor2DCreate(void) {
    LOCKED;
    // Every call is counted, failed ones too, so the numbers given to FailCreateCall match the
    // calls made.
    const int call = ++F().createCalls;
    if (F().failingCreateCalls.count(call)) {
        // A failed create is logged as "Create(failed)" and uses up no handle.
        Record("Create", "failed");
        return 0;
    }
    const int handle = F().nextHandle++;
    F().processors[handle] = Processor{};
    Record("Create", handle);
    return handle;
}

WSM_API void ImageProcessor2DDestroy(int handle) {
    LOCKED;
    // Destroying an unknown handle is still logged and changes nothing.
    Record("Destroy", handle);
    F().processors.erase(handle);
}

WSM_API int ImageProcessor2DLoadImage(int handle, const char* utf8Path) {
    LOCKED;
    // Logged before the checks, so failing and null-path loads appear in the log too; a null path
    // is written as "(null)".
    Record("LoadImage", handle, utf8Path ? utf8Path : "(null)");
    Processor* p = Find(handle);
    if (p == nullptr || utf8Path == nullptr || Fails("LoadImage", handle)) return 0;
    p->path = utf8Path;
    return 1;
}

WSM_API int ImageProcessor2DLoadImageEx(int handle, const char* utf8Path, int flags) {
    (void)flags;
    // Takes no lock itself, because the call it hands over to locks the mutex. The flags are
    // ignored and the call is logged as LoadImage.
    return ImageProcessor2DLoadImage(handle, utf8Path);
}

WSM_API int ImageProcessor2DLoadFrame(int handle, const char* utf8Path, int frame) {
    LOCKED;
    Record("LoadFrame", handle, utf8Path ? utf8Path : "(null)", frame);
    Processor* p = Find(handle);
    if (p == nullptr || utf8Path == nullptr || Fails("LoadFrame", handle)) return 0;
    p->path = utf8Path;
    p->frame = frame;
    return 1;
}

WSM_API int ImageProcessor2DLoadFrameEx(int handle, const char* utf8Path, int frame, int flags) {
    (void)flags;
    // The same as above for frames; the call is logged as LoadFrame.
    return ImageProcessor2DLoadFrame(handle, utf8Path, frame);
}

WSM_API const char* ImageProcessor2DGetImageInformation(int handle) {
    LOCKED;
    Record("GetImageInformation", handle);
    // Null for an unknown handle or after ClearImageInformation.
    if (Find(handle) == nullptr || !F().hasInformation) return nullptr;
    return F().information.c_str();
}

WSM_API int ImageProcessor2DSaveImage(int handle, int format) {
    LOCKED;
    // Succeeds for any handle and format, known or not.
    Record("SaveImage", handle, format);
    return 1;
}

WSM_API int ImageProcessor2DGetStepCount(int handle, int* count) {
    LOCKED;
    Record("GetStepCount", handle);
    if (Find(handle) == nullptr || count == nullptr) return 0;
    *count = static_cast<int>(F().steps.size());
    return 1;
}

WSM_API int ImageProcessor2DGetStepId(int handle, int index, int* id) {
    LOCKED;
    Record("GetStepId", handle, index);
    // index must fall within the scripted step list.
    if (Find(handle) == nullptr || id == nullptr || index < 0 || index >= static_cast<int>(F().steps.size())) return 0;
    *id = F().steps[index].first;
    return 1;
}

// Neither logged nor supported: always 0, with *exclusive left untouched.
WSM_API int ImageProcessor2DIsStepInExclusiveMode(int handle, int step, int* exclusive) {
    (void)handle;
    (void)step;
    (void)exclusive;
    return 0;
}

WSM_API int ImageProcessor2DGetStepAlgoCount(int handle, int step, int* count) {
    LOCKED;
    Record("GetStepAlgoCount", handle, step);
    if (Find(handle) == nullptr || count == nullptr) return 0;
    // A step that was not scripted fails.
    for (const auto& s : F().steps) {
        if (s.first == step) {
            *count = static_cast<int>(s.second.size());
            return 1;
        }
    }
    return 0;
}

WSM_API int ImageProcessor2DGetStepAlgoId(int handle, int step, int index, int* id) {
    LOCKED;
    Record("GetStepAlgoId", handle, step, index);
    if (Find(handle) == nullptr || id == nullptr) return 0;
    for (const auto& s : F().steps) {
        if (s.first == step && index >= 0 && index < static_cast<int>(s.second.size())) {
            *id = s.second[index];
            return 1;
        }
    }
    return 0;
}

WSM_API int ImageProcessor2DGetAlgoParameter(int handle, int step, int algo, int* value) {
    LOCKED;
    Record("GetAlgoParameter", handle, step, algo);
    Processor* p = Find(handle);
    if (p == nullptr || value == nullptr) return 0;
    *value = p->algos[{step, algo}].value;
    return 1;
}

WSM_API int ImageProcessor2DGetAlgoParameterRange(int handle, int step, int algo, int* minimum, int* maximum) {
    LOCKED;
    Record("GetAlgoParameterRange", handle, step, algo);
    if (Find(handle) == nullptr || minimum == nullptr || maximum == nullptr) return 0;
    auto it = F().ranges.find({step, algo});
    // An algorithm without a SetRange entry fails here, with its out-values left untouched.
    if (it == F().ranges.end()) return 0;
    *minimum = it->second.minimum;
    *maximum = it->second.maximum;
    return 1;
}

WSM_API int ImageProcessor2DSetAlgoParameter(int handle, int step, int algo, int value) {
    LOCKED;
    Record("SetAlgoParameter", handle, step, algo, value);
    Processor* p = Find(handle);
    if (p == nullptr || Fails("SetAlgoParameter", handle)) return 0;
    // Values are stored as given, not clamped to any range.
    p->algos[{step, algo}].value = value;
    return 1;
}

WSM_API int ImageProcessor2DEnableAlgo(int handle, int step, int algo, int enable) {
    LOCKED;
    Record("EnableAlgo", handle, step, algo, enable);
    Processor* p = Find(handle);
    if (p == nullptr || Fails("EnableAlgo", handle)) return 0;
    // Any nonzero enable turns the algorithm on.
    p->algos[{step, algo}].enabled = enable != 0;
    return 1;
}

WSM_API int ImageProcessor2DIsAlgoEnabled(int handle, int step, int algo, int* enabled) {
    LOCKED;
    Record("IsAlgoEnabled", handle, step, algo);
    Processor* p = Find(handle);
    if (p == nullptr || enabled == nullptr) return 0;
    *enabled = p->algos[{step, algo}].enabled ? 1 : 0;
    return 1;
}

// State files and ResetState are not supported: they are not logged and they fail.
WSM_API int ImageProcessor2DLoadState(int handle, const char* utf8Path) {
    (void)handle;
    (void)utf8Path;
    return 0;
}

WSM_API int ImageProcessor2DSaveState(int handle, const char* utf8Path) {
    (void)handle;
    (void)utf8Path;
    return 0;
}

WSM_API int ImageProcessor2DSetState(int handle, const char* state) {
    LOCKED;
    Record("SetState", handle, state ? state : "(null)");
    Processor* p = Find(handle);
    if (p == nullptr || state == nullptr || Fails("SetState", handle)) return 0;
    // Stored per processor; GetState below does not read it and answers the shared SetStateText
    // text instead.
    p->state = state;
    return 1;
}

WSM_API const char* ImageProcessor2DGetState(int handle) {
    LOCKED;
    Record("GetState", handle);
    // Answers the same text for every known handle.
    if (Find(handle) == nullptr) return nullptr;
    return F().stateText.c_str();
}

WSM_API int ImageProcessor2DResetState(int handle) {
    (void)handle;
    return 0;
}

WSM_API WsmBitmap ImageProcessor2DGetOriginalHBITMAP(int handle) {
    (void)handle;
    // Always null and not logged.
    return nullptr;
}

WSM_API WsmBitmap ImageProcessor2DGetProcessedHBITMAP(int handle) {
    LOCKED;
    Processor* p = Find(handle);
    std::ostringstream note;
    // The note records brightness, contrast and gamma and whether a colour map is on, so a test
    // can see which settings a fetched bitmap reflected. These [] reads add entries for the three
    // algorithms. For an unknown handle the note stays empty and the log reads
    // "GetProcessedHBITMAP(h,)".
    if (p != nullptr) {
        note << "window=" << p->algos[{WSM_STEP_ADJUSTMENTS, WSM_ALGO_BRIGHTNESS}].value << "/"
             << p->algos[{WSM_STEP_ADJUSTMENTS, WSM_ALGO_CONTRAST}].value << "/"
             << p->algos[{WSM_STEP_ADJUSTMENTS, WSM_ALGO_GAMMA}].value << " maps=" << (AnyColorMap(*p) ? "on" : "off");
    }
    Record("GetProcessedHBITMAP", handle, note.str());
    if (p == nullptr || F().noPicture) return nullptr;
    auto it = F().pictures.find(handle);
    // A picture set with SetPictureFor takes the place of the shared one.
    const Picture& picture = it != F().pictures.end() ? it->second : F().picture;
    // An empty picture, as left by Reset, gives no bitmap.
    if (picture.width < 1 || picture.height < 1) return nullptr;
    // An 8-bit picture comes out as 24-bit grey while any colour map is enabled; otherwise it
    // keeps its own depth.
    const int depth = (picture.bitsPerPixel == 8 && AnyColorMap(*p)) ? 24 : picture.bitsPerPixel;
    return MakeBlock(picture, depth);
}

WSM_API int ImageProcessor2DGetIntegerValue(int handle, int id, int* value) {
    LOCKED;
    Record("GetIntegerValue", handle, id);
    if (Find(handle) == nullptr || value == nullptr) return 0;
    // Values exist only once scripted with SetIntegerValue, and a missing id fails; the float and
    // string getters below follow the same rule.
    auto it = F().integers.find(id);
    if (it == F().integers.end()) return 0;
    *value = it->second;
    return 1;
}

WSM_API int ImageProcessor2DGetFloatValue(int handle, int id, float* value) {
    LOCKED;
    Record("GetFloatValue", handle, id);
    if (Find(handle) == nullptr || value == nullptr) return 0;
    auto it = F().floats.find(id);
    if (it == F().floats.end()) return 0;
    *value = it->second;
    return 1;
}

WSM_API const char* ImageProcessor2DGetStringValue(int handle, int id) {
    LOCKED;
    Record("GetStringValue", handle, id);
    if (Find(handle) == nullptr) return nullptr;
    auto it = F().strings.find(id);
    // Returns a pointer into the stored string, valid until that id is set again or Reset runs.
    return it == F().strings.end() ? nullptr : it->second.c_str();
}

WSM_API int LocalProcessor2DCreate(int handle, int kind, int width, int height) {
    LOCKED;
    // A local creation set to fail is scripted under the name "LocalCreate" and logged with
    // "failed" as its last argument.
    if (Find(handle) == nullptr || Fails("LocalCreate", handle)) {
        Record("LocalCreate", handle, kind, width, height, "failed");
        return 0;
    }
    // Local handles begin at 1001 and start with no parameters.
    const int local = F().nextLocal++;
    F().locals[local] = {};
    Record("LocalCreate", handle, kind, width, height, local);
    return local;
}

WSM_API void LocalProcessor2DDestroy(int local) {
    LOCKED;
    Record("LocalDestroy", local);
    F().locals.erase(local);
}

// Parameter listing is not supported: these calls are not logged and they fail.
WSM_API int LocalProcessor2DGetParameterCount(int local, int* count) {
    (void)local;
    (void)count;
    return 0;
}

WSM_API int LocalProcessor2DGetParameterId(int local, int index, int* id) {
    (void)local;
    (void)index;
    (void)id;
    return 0;
}

WSM_API int LocalProcessor2DGetParameter(int local, int parameter, int* value) {
    LOCKED;
    auto it = F().locals.find(local);
    if (it == F().locals.end() || value == nullptr) return 0;
    *value = it->second[parameter];
    return 1;
}

WSM_API int LocalProcessor2DGetParameterRange(int local, int parameter, int* minimum, int* maximum) {
    LOCKED;
    Record("LocalGetParameterRange", local, parameter);
    if (F().locals.count(local) == 0 || minimum == nullptr || maximum == nullptr) return 0;
    // Ranges are shared by parameter id across all locals.
    auto it = F().localRanges.find(parameter);
    if (it == F().localRanges.end()) return 0;
    *minimum = it->second.minimum;
    *maximum = it->second.maximum;
    return 1;
}

WSM_API int LocalProcessor2DSetParameter(int local, int parameter, int value) {
    LOCKED;
    Record("LocalSetParameter", local, parameter, value);
    auto it = F().locals.find(local);
    if (it == F().locals.end()) return 0;
    // Any value is stored, with no range check.
    it->second[parameter] = value;
    return 1;
}

WSM_API WsmBitmap LocalProcessor2DExecute(int local, int x, int y, int* width, int* height) {
    LOCKED;
    // The position is logged; width and height are left unwritten.
    Record("LocalExecute", local, x, y);
    (void)width;
    (void)height;
    // Null for an unknown local or while no local picture is scripted; the bitmap keeps the local
    // picture's depth.
    if (F().locals.count(local) == 0 || F().localPicture.width < 1) return nullptr;
    return MakeBlock(F().localPicture, F().localPicture.bitsPerPixel);
}

// Only apiversion is answered, with "3.1"; other keys, dllversion among them, return 0.
WSM_API int ImageProcessor2DInfo(const char* key, const char** text) {
    if (key == nullptr || text == nullptr) return 0;
    if (std::strcmp(key, "apiversion") == 0) {
        *text = "3.1";
        return 1;
    }
    return 0;
}

// Purging exists but always reports failure and is not logged.
WSM_API int ImageProcessor2DPurgeBuffers(int handle) {
    (void)handle;
    return 0;
}

WSM_API int ImageProcessor2DPurgeBuffersFromStep(int handle, int step) {
    (void)handle;
    (void)step;
    return 0;
}

}  // extern "C"
