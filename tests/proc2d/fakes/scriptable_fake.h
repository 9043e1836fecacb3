#pragma once
// Control side of the scriptable stand-in processing library. The test binary
// links the stand-in directly; the binding opens the same file, so both reach
// one instance. Handles are numbered from 1 after Reset (processors) and from
// 1001 (local processors), so tests can name them in advance.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#define FAKE_API __attribute__((visibility("default")))

namespace fakewsm {

// A picture as the test writes it: rows top first, tightly packed.
struct Picture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;
    std::vector<std::uint8_t> topDown;
};

// Forgets every handle, setting, failure and recorded call (live counters too).
FAKE_API void Reset();

// The library's steps, each with its algorithms in order.
FAKE_API void SetSteps(const std::vector<std::pair<int, std::vector<int>>>& steps);
// The parameter range of an algorithm (without one the range query fails).
FAKE_API void SetRange(int step, int algorithm, int minimum, int maximum);
FAKE_API void SetIntegerValue(int id, int value);
FAKE_API void SetFloatValue(int id, float value);
FAKE_API void SetStringValue(int id, const std::string& value);
// The image information text; unset, the library answers null.
FAKE_API void SetImageInformation(const std::string& xml);
FAKE_API void ClearImageInformation();
FAKE_API void SetStateText(const std::string& state);

// The processed picture of every processor (8-bit by default). While a
// colour map of the adjustment step is on, the library answers it as 24-bit grey.
FAKE_API void SetPicture(const Picture& picture);
FAKE_API void SetPictureFor(int handle, const Picture& picture);
// No processed picture at all.
FAKE_API void SetNoPicture(bool none);
// The picture of LocalProcessor2DExecute; width 0 = none.
FAKE_API void SetLocalPicture(const Picture& picture);
FAKE_API void SetLocalRange(int parameter, int minimum, int maximum);

// Failures: the n-th next processor creation (1 = the next one); an entry
// point ("LoadImage", "LoadFrame", "EnableAlgo", "SetAlgoParameter",
// "SetState", "LocalCreate") on one handle (0 = every handle).
FAKE_API void FailCreateCall(int n);
FAKE_API void FailOn(const std::string& entry, int handle);

// What happened.
FAKE_API std::vector<std::string> Calls();
FAKE_API void ClearCalls();
FAKE_API int LiveBitmaps();
FAKE_API int LiveProcessors();
FAKE_API int LiveLocals();
FAKE_API bool IsEnabled(int handle, int step, int algorithm);
FAKE_API int ParameterOf(int handle, int step, int algorithm);
FAKE_API std::string StateOf(int handle);
FAKE_API int LocalParameterOf(int local, int parameter);
// Sets an algorithm's state on a handle directly, without a recorded call.
FAKE_API void Preset(int handle, int step, int algorithm, bool enabled, int value);

}  // namespace fakewsm
