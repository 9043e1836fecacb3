/* The 2-D processing library's C interface: 39 entry points, resolved by name
 * at run time. Shared by the library and the viewer's binding; the viewer never
 * links against the library. Each declaration below states what that entry
 * point answers; these rules hold for all of them.
 *
 * General rules:
 * - Handles are 32-bit ints, 0 = none. Image processors and local processors
 *   are counted apart: a handle of one kind is never a live handle of the
 *   other, and answers as unknown there.
 * - "ok" results are non-zero ints (this library answers 1).
 * - A null out pointer, handle 0 or an unknown handle answers 0 or null, unless
 *   the entry point says the pointer may be null. A call that answers 0 or
 *   null leaves every out value as it was.
 * - No entry point throws or prints: every failure, bad input and lack of
 *   memory included, is an answer of 0 or null.
 * - Paths are UTF-8; a file whose name the system holds in bytes that are not
 *   valid UTF-8 is named by those bytes, and a path is opened byte for byte
 *   as given. Texts handed out are UTF-8, owned by the library, valid
 *   until the next call of the same entry point on the same handle or the
 *   handle's destruction (ImageProcessor2DInfo's for as long as the library
 *   stays loaded).
 * - Bitmaps are handed out as WsmBitmap blocks; the caller deletes each one
 *   exactly once by calling its release function (the binding's
 *   DeleteObject does that).
 * - Frames are numbered from 0 in the order the file holds them.
 *
 * Threads:
 * - Any entry point may be called from any thread, and from several threads
 *   at once. Calls on different processors run side by side; calls on one
 *   processor take turns. A load is the exception: it decodes the file before
 *   it takes its turn, so loads into one processor may overlap, and the
 *   processor holds the image of the one that takes its turn last.
 * - A local processor takes its own turns; while it reads its image
 *   processor's picture it takes that processor's turn too.
 * - A processor destroyed while a call on it runs lives until that call ends.
 * - A text stays valid only until the same entry point is called again on
 *   the same handle, from whichever thread: a caller that shares a handle
 *   between threads copies each text before another thread can ask again.
 * - A bitmap belongs to the caller from the moment it is handed out; it may
 *   be read and released on any thread.
 * - An entry point may spread its work over threads of its own; it returns
 *   only when they are done. The library never calls the caller back.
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
    uint16_t bmBitsPixel; /* 8 (grey) or 24 (B, G, R) from this library; readers also take 32 */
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

/* The number of entry points below, and how many of them, from the first on,
 * are required. The last three are optional: a caller that binds the library
 * by name must do without them when a build of it lacks them. */
enum { WSM_ENTRY_POINT_COUNT = 39, WSM_REQUIRED_ENTRY_POINT_COUNT = 36 };

/* ---- processors and loading -------------------------------------------- */

/* Makes an empty image processor: nothing loaded, every algorithm off at
 * value 0, treated as monochrome until an image is loaded.
 * Returns its handle, or 0 when it cannot be made. */
WSM_API int ImageProcessor2DCreate(void);

/* Destroys an image processor. 0 and unknown handles are ignored. A call that
 * is running on it meanwhile finishes normally; later calls on the handle
 * answer 0 or null. Its local processors stay valid handles (still to be
 * destroyed with LocalProcessor2DDestroy), but their pictures answer null
 * from then on. */
WSM_API void ImageProcessor2DDestroy(int handle);

/* Decodes frame 0 of the file at utf8Path into the processor; the same as
 * ImageProcessor2DLoadFrame with frame 0.
 * Returns 1 on success; 0 for a null or empty path, a file that cannot be
 * read or decoded, or an unknown handle. */
WSM_API int ImageProcessor2DLoadImage(int handle, const char* utf8Path);

/* ImageProcessor2DLoadImage; flags is ignored. */
WSM_API int ImageProcessor2DLoadImageEx(int handle, const char* utf8Path, int flags);

/* Decodes one frame of the file at utf8Path into the processor, which from
 * then on holds that frame alone. The kind of file (DICOM or an ordinary
 * image file) is found from its content, never from its name; the name's
 * extension only sets the kind code (WSM_STRING_KIND_CODE).
 * frame: 0-based, below the file's frame count (the integer value
 * WSM_INTEGER_FRAME_COUNT of any processor the file is loaded into; an
 * ordinary image file has one frame).
 * A load replaces the image held before; the processing state (every
 * algorithm's switch and value) is kept, and the algorithms that do not apply
 * to the new image keep theirs but do nothing.
 * Returns 1 on success; 0, and the processor unchanged, for a null or empty
 * path, a negative frame or one past the last, a file that cannot be read or
 * decoded (one too large to decode within the library's memory budget
 * included), or an unknown handle. */
WSM_API int ImageProcessor2DLoadFrame(int handle, const char* utf8Path, int frame);

/* ImageProcessor2DLoadFrame; flags is ignored. */
WSM_API int ImageProcessor2DLoadFrameEx(int handle, const char* utf8Path, int frame, int flags);

/* Returns the description of the loaded image (patient, study, series,
 * equipment, instance, image) as an XML text; null when nothing is loaded or
 * the image carries none. */
WSM_API const char* ImageProcessor2DGetImageInformation(int handle);

/* Saving an image is not offered: both arguments are ignored. Returns 0. */
WSM_API int ImageProcessor2DSaveImage(int handle, int format);

/* ---- steps and algorithms ----------------------------------------------- */
/* The processing runs in WSM_STEP_COUNT steps, each with its algorithms (ids
 * in ids.h). An algorithm is addressed by its step and its id; which
 * algorithms a processor lists depends on the loaded image: some apply only
 * to monochrome images, some only to colour ones (a processor with nothing
 * loaded counts as monochrome). Every algorithm starts switched off, at value
 * 0; one with a range of values does nothing at 0 even when switched on. An
 * algorithm that the processor does not list answers 0 to every call below. */

/* *count = the number of steps (WSM_STEP_COUNT), loaded or not. Returns 1;
 * 0 for a null count or an unknown handle. */
WSM_API int ImageProcessor2DGetStepCount(int handle, int* count);

/* *id = the id of step index (0-based, in the order the steps run); a step's
 * id is its index. Returns 1; 0 for an index out of range or a null id. */
WSM_API int ImageProcessor2DGetStepId(int handle, int index, int* id);

/* *exclusive = 0: the algorithms of every step may be combined. Returns 1;
 * 0 for an unknown step or a null exclusive. */
WSM_API int ImageProcessor2DIsStepInExclusiveMode(int handle, int step, int* exclusive);

/* *count = the number of algorithms the processor lists in step. Returns 1;
 * 0 for an unknown step or a null count. */
WSM_API int ImageProcessor2DGetStepAlgoCount(int handle, int step, int* count);

/* *id = the id of algorithm index (0-based) of step. Returns 1; 0 for an
 * index or step out of range or a null id. */
WSM_API int ImageProcessor2DGetStepAlgoId(int handle, int step, int index, int* id);

/* *value = the algorithm's value. Returns 1; 0 for an algorithm not listed or
 * a null value. */
WSM_API int ImageProcessor2DGetAlgoParameter(int handle, int step, int algo, int* value);

/* *minimum, *maximum = the range of the algorithm's value; (0, 0) for an
 * algorithm that is only switched on or off. Returns 1; 0 for an algorithm
 * not listed or a null out pointer. */
WSM_API int ImageProcessor2DGetAlgoParameterRange(int handle, int step, int algo, int* minimum, int* maximum);

/* Sets the algorithm's value (whether it is switched on or not). Returns 1;
 * 0, and nothing changes, for a value outside its range or an algorithm not
 * listed. */
WSM_API int ImageProcessor2DSetAlgoParameter(int handle, int step, int algo, int value);

/* Switches the algorithm on (enable non-zero) or off (0). Returns 1; 0 for an
 * algorithm not listed. */
WSM_API int ImageProcessor2DEnableAlgo(int handle, int step, int algo, int enable);

/* *enabled = 1 when the algorithm is switched on, else 0. Returns 1; 0 for an
 * algorithm not listed or a null enabled. */
WSM_API int ImageProcessor2DIsAlgoEnabled(int handle, int step, int algo, int* enabled);

/* ---- processing state --------------------------------------------------- */
/* The processing state is every algorithm's switch and value, as an XML text
 * of the form ImageProcessor2DGetState answers. Only texts of that form with
 * known steps and algorithms and values in range are taken; taking one sets
 * every algorithm it does not name back to off at 0. The state belongs to the
 * processor, not to the image: loads keep it. */

/* Takes the state from the file at utf8Path (at most 1 MiB). Returns 1; 0,
 * and nothing changes, for a null path, a file that cannot be read or is
 * larger, or a text that is no state. */
WSM_API int ImageProcessor2DLoadState(int handle, const char* utf8Path);

/* Writes the state to the file at utf8Path, replacing it. Returns 1; 0 for a
 * null or empty path or a file that cannot be written. */
WSM_API int ImageProcessor2DSaveState(int handle, const char* utf8Path);

/* Takes the state from the text. Returns 1; 0, and nothing changes, for a
 * null text or a text that is no state. */
WSM_API int ImageProcessor2DSetState(int handle, const char* state);

/* Returns the state as an XML text (also with nothing loaded); null for an
 * unknown handle. */
WSM_API const char* ImageProcessor2DGetState(int handle);

/* Switches every algorithm off at value 0. Returns 1. */
WSM_API int ImageProcessor2DResetState(int handle);

/* ---- pictures and values ------------------------------------------------ */

/* Returns a new bitmap of the loaded frame with no algorithm applied (no
 * geometry either); null when nothing is loaded or memory runs out. */
WSM_API WsmBitmap ImageProcessor2DGetOriginalHBITMAP(int handle);

/* Returns a new bitmap of the loaded frame with every switched-on algorithm
 * that applies to it, geometry (mirror, half and quarter turns) last: 8-bit
 * grey for a monochrome frame without a colour map, else 24-bit; null when
 * nothing is loaded or memory runs out. The processor keeps what speeds up
 * the next picture; ImageProcessor2DPurgeBuffers drops it. */
WSM_API WsmBitmap ImageProcessor2DGetProcessedHBITMAP(int handle);

/* *value = the loaded image's integer value id (ids.h, WsmIntegerValue);
 * WSM_INTEGER_FRAME_COUNT is the file's frame count, however many frames were
 * decoded. Returns 1; 0 when nothing is loaded, the image has no such value
 * or value is null. */
WSM_API int ImageProcessor2DGetIntegerValue(int handle, int id, int* value);

/* *value = the loaded image's float value id (ids.h, WsmFloatValue). Returns
 * 1; 0 when nothing is loaded, the image has no such value or value is
 * null. */
WSM_API int ImageProcessor2DGetFloatValue(int handle, int id, float* value);

/* Returns the loaded image's string value id (ids.h, WsmStringValue); null
 * when nothing is loaded or the image has no such value. */
WSM_API const char* ImageProcessor2DGetStringValue(int handle, int id);

/* ---- local processors --------------------------------------------------- */
/* A local processor renders a small picture around a point of its image
 * processor's processed picture. It keeps no image of its own: it reads its
 * processor's current picture at each call, and outlives it harmlessly. */

/* Makes a local processor of kind (WsmLocalKind) and width x height pixels
 * (each 64..1024) on image processor handle, which need not hold an image
 * yet. A magnifier starts at a zoom of 200 per cent.
 * Returns its handle; 0 for an unknown kind, a size out of range or an
 * unknown handle. */
WSM_API int LocalProcessor2DCreate(int handle, int kind, int width, int height);

/* Destroys a local processor; 0 and unknown handles are ignored. */
WSM_API void LocalProcessor2DDestroy(int local);

/* *count = the number of parameters: 2 (width, height), 3 for a magnifier
 * (and its zoom). Returns 1; 0 for a null count. */
WSM_API int LocalProcessor2DGetParameterCount(int local, int* count);

/* *id = the id (WsmLocalParameter) of parameter index (0-based); a
 * parameter's id is its index. Returns 1; 0 for an index out of range or a
 * null id. */
WSM_API int LocalProcessor2DGetParameterId(int local, int index, int* id);

/* *value = the parameter's value. Returns 1; 0 for a parameter the local
 * processor does not have or a null value. */
WSM_API int LocalProcessor2DGetParameter(int local, int parameter, int* value);

/* *minimum, *maximum = the parameter's range: 64..1024 for width and height,
 * 100..800 for the zoom. Returns 1; 0 for a parameter the local processor
 * does not have or a null out pointer. */
WSM_API int LocalProcessor2DGetParameterRange(int local, int parameter, int* minimum, int* maximum);

/* Sets the parameter. Returns 1; 0, and nothing changes, for a parameter the
 * local processor does not have or a value outside its range. */
WSM_API int LocalProcessor2DSetParameter(int local, int parameter, int value);

/* Returns a new bitmap of width x height pixels centred on (x, y) of the
 * image processor's processed picture (its pixel coordinates, geometry
 * included; the bitmap is 8-bit grey or 24-bit like that picture). A contrast
 * window stretches the grey levels that the picture has under its square to
 * the full range; a magnifier enlarges the part of the picture around the
 * point by its zoom. Parts of the square outside the picture are black.
 * width and height may be null; when given, they receive the bitmap's size.
 * Returns null, and writes nothing, when the point lies outside the picture,
 * the image processor is gone or holds no image, or memory runs out. */
WSM_API WsmBitmap LocalProcessor2DExecute(int local, int x, int y, int* width, int* height);

/* ---- optional ----------------------------------------------------------- */

/* *text = the library's text for key: "apiversion" (the version of this
 * interface, "1.0") or "dllversion" (the library's own version). The text
 * lives as long as the library stays loaded. Needs no processor.
 * Returns 1; 0, and *text untouched, for another key or a null argument. */
WSM_API int ImageProcessor2DInfo(const char* key, const char** text);

/* Drops what the processor keeps between pictures; the next picture is made
 * from the loaded frame again. Returns 1. */
WSM_API int ImageProcessor2DPurgeBuffers(int handle);

/* ImageProcessor2DPurgeBuffers for a known step (0..WSM_STEP_COUNT - 1); what
 * is kept of the later steps depends on the earlier ones, so all of it goes.
 * Returns 1; 0 for an unknown step. */
WSM_API int ImageProcessor2DPurgeBuffersFromStep(int handle, int step);

#ifdef __cplusplus
}
#endif

#endif
