/* The 2-D processing library's C interface: 39 entry points, resolved by name
 * at run time. Shared by the library and the viewer's binding; the viewer never
 * links against the library.
 *
 * General rules:
 * - Handles are 32-bit ints, 0 = none. "ok" results are non-zero ints.
 * - A null out pointer, handle 0 or an unknown handle answers 0 or null.
 * - Texts are UTF-8, owned by the library, valid until the next call of the
 *   same entry point on the same handle or the handle's destruction.
 * - Bitmaps are handed out as WsmBitmap blocks; the caller deletes each one
 *   exactly once by calling its release function (the binding's
 *   DeleteObject does that).
 */
#ifndef WESSOMAR_WESSOMAR_H
#define WESSOMAR_WESSOMAR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define WSM_API __declspec(dllexport)
#else
#define WSM_API __attribute__((visibility("default")))
#endif

/* The library's file name on this platform. */
#if defined(_WIN32)
#define WSM_LIBRARY_FILE_NAME "wessomar.dll"
#else
#define WSM_LIBRARY_FILE_NAME "libwessomar.so"
#endif

#define WSM_BITMAP_MAGIC 0x504d4257u /* "WBMP" */

/* Laid out like Win32's BITMAP. */
typedef struct WsmBitmapInfo {
    int32_t bmType; /* 0 */
    int32_t bmWidth;
    int32_t bmHeight;
    int32_t bmWidthBytes; /* bytes per row, a multiple of 4 */
    uint16_t bmPlanes;    /* 1 */
    uint16_t bmBitsPixel; /* 8, 24 or 32 */
    void* bmBits;         /* first byte of the bottom row; rows are stored bottom-up */
} WsmBitmapInfo;

/* A self-describing bitmap block: this header, then the pixels in the same
 * allocation, row padding zeroed. */
typedef struct WsmBitmapBlock {
    uint32_t magic;      /* WSM_BITMAP_MAGIC */
    uint32_t headerSize; /* sizeof(WsmBitmapBlock) */
    WsmBitmapInfo info;
    void (*release)(struct WsmBitmapBlock* block);
} WsmBitmapBlock;

typedef WsmBitmapBlock* WsmBitmap;

/* 1..3: processors and loading */
WSM_API int ImageProcessor2DCreate(void);
WSM_API void ImageProcessor2DDestroy(int handle);
WSM_API int ImageProcessor2DLoadImage(int handle, const char* utf8Path);
WSM_API int ImageProcessor2DLoadImageEx(int handle, const char* utf8Path, int flags);
WSM_API int ImageProcessor2DLoadFrame(int handle, const char* utf8Path, int frame);
WSM_API int ImageProcessor2DLoadFrameEx(int handle, const char* utf8Path, int frame, int flags);
WSM_API const char* ImageProcessor2DGetImageInformation(int handle);
WSM_API int ImageProcessor2DSaveImage(int handle, int format);

/* steps and algorithms */
WSM_API int ImageProcessor2DGetStepCount(int handle, int* count);
WSM_API int ImageProcessor2DGetStepId(int handle, int index, int* id);
WSM_API int ImageProcessor2DIsStepInExclusiveMode(int handle, int step, int* exclusive);
WSM_API int ImageProcessor2DGetStepAlgoCount(int handle, int step, int* count);
WSM_API int ImageProcessor2DGetStepAlgoId(int handle, int step, int index, int* id);
WSM_API int ImageProcessor2DGetAlgoParameter(int handle, int step, int algo, int* value);
WSM_API int ImageProcessor2DGetAlgoParameterRange(int handle, int step, int algo, int* minimum, int* maximum);
WSM_API int ImageProcessor2DSetAlgoParameter(int handle, int step, int algo, int value);
WSM_API int ImageProcessor2DEnableAlgo(int handle, int step, int algo, int enable);
WSM_API int ImageProcessor2DIsAlgoEnabled(int handle, int step, int algo, int* enabled);

/* processing state */
WSM_API int ImageProcessor2DLoadState(int handle, const char* utf8Path);
WSM_API int ImageProcessor2DSaveState(int handle, const char* utf8Path);
WSM_API int ImageProcessor2DSetState(int handle, const char* state);
WSM_API const char* ImageProcessor2DGetState(int handle);
WSM_API int ImageProcessor2DResetState(int handle);

/* pictures and values */
WSM_API WsmBitmap ImageProcessor2DGetOriginalHBITMAP(int handle);
WSM_API WsmBitmap ImageProcessor2DGetProcessedHBITMAP(int handle);
WSM_API int ImageProcessor2DGetIntegerValue(int handle, int id, int* value);
WSM_API int ImageProcessor2DGetFloatValue(int handle, int id, float* value);
WSM_API const char* ImageProcessor2DGetStringValue(int handle, int id);

/* local processors */
WSM_API int LocalProcessor2DCreate(int handle, int kind, int width, int height);
WSM_API void LocalProcessor2DDestroy(int local);
WSM_API int LocalProcessor2DGetParameterCount(int local, int* count);
WSM_API int LocalProcessor2DGetParameterId(int local, int index, int* id);
WSM_API int LocalProcessor2DGetParameter(int local, int parameter, int* value);
WSM_API int LocalProcessor2DGetParameterRange(int local, int parameter, int* minimum, int* maximum);
WSM_API int LocalProcessor2DSetParameter(int local, int parameter, int value);
WSM_API WsmBitmap LocalProcessor2DExecute(int local, int x, int y, int* width, int* height);

/* optional */
WSM_API int ImageProcessor2DInfo(const char* key, const char** text);
WSM_API int ImageProcessor2DPurgeBuffers(int handle);
WSM_API int ImageProcessor2DPurgeBuffersFromStep(int handle, int step);

#ifdef __cplusplus
}
#endif

#endif
