/* A stand-in processing library for the binding tests: every entry point
 * exists and does nothing, except those that a build of it leaves out
 * (FAKE_WITHOUT_OPTIONAL drops the three optional ones, FAKE_WITHOUT_EXECUTE
 * the required LocalProcessor2DExecute).
 *
 * FAKE_LOADS_NEVER_END makes a library whose image loads never return, as a
 * decoding that outlasts the program's end: a load makes the file
 * "$FAKE_MARKERS/in-load" and then waits for ever; the library's clean-up at
 * the program's exit (or unloading) makes "$FAKE_MARKERS/cleaned-up" when a
 * load was still inside it. */
#include <string.h>

#include "wessomar/wessomar.h"

#ifdef FAKE_LOADS_NEVER_END
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

/* A load sets this just before it blocks, and CleanUp reads it at exit, so the cleaned-up marker
   appears only when a load was still inside the library. */
static volatile int loadInside = 0;

/* Creates an empty file named name inside $FAKE_MARKERS. The file's existence is the whole signal,
   so it is closed at once. */
static void MakeMarker(const char* name) {
    const char* folder = getenv("FAKE_MARKERS");
    char path[PATH_MAX];
    /* With no folder, or a path too long for the buffer (snprintf returns the length it wanted),
       no marker is made rather than one with a truncated path. */
    if (folder == 0 || snprintf(path, sizeof path, "%s/%s", folder, name) >= (int)sizeof path) return;
    /* O_CLOEXEC keeps the descriptor from passing into programs started by exec. A failed open is
       ignored without a trace, like a missing folder. */
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
}

static int LoadForEver(void) {
    /* The flag is set before the marker, so once a test sees in-load, any exit from then on also
       leaves cleaned-up. */
    loadInside = 1;
    MakeMarker("in-load");
    /* pause returns after each handled signal, so the loop puts the thread straight back to
       waiting; the return below is never reached and only satisfies the int signature. */
    for (;;) pause();
    return 0;
}

/* Writes nothing when no load ever started, so an ordinary exit leaves no cleaned-up marker. */
__attribute__((destructor)) static void CleanUp(void) {
    if (loadInside) MakeMarker("cleaned-up");
}

/* All four load entry points block the same way, with or without a frame or flags. */
WSM_API int ImageProcessor2DLoadImage(int handle, const char* utf8Path) { (void)handle; (void)utf8Path; return LoadForEver(); }
WSM_API int ImageProcessor2DLoadImageEx(int handle, const char* utf8Path, int flags) { (void)handle; (void)utf8Path; (void)flags; return LoadForEver(); }
WSM_API int ImageProcessor2DLoadFrame(int handle, const char* utf8Path, int frame) { (void)handle; (void)utf8Path; (void)frame; return LoadForEver(); }
WSM_API int ImageProcessor2DLoadFrameEx(int handle, const char* utf8Path, int frame, int flags) { (void)handle; (void)utf8Path; (void)frame; (void)flags; return LoadForEver(); }
#else
/* In the ordinary build every load fails by returning 0. */
WSM_API int ImageProcessor2DLoadImage(int handle, const char* utf8Path) { (void)handle; (void)utf8Path; return 0; }
WSM_API int ImageProcessor2DLoadImageEx(int handle, const char* utf8Path, int flags) { (void)handle; (void)utf8Path; (void)flags; return 0; }
WSM_API int ImageProcessor2DLoadFrame(int handle, const char* utf8Path, int frame) { (void)handle; (void)utf8Path; (void)frame; return 0; }
WSM_API int ImageProcessor2DLoadFrameEx(int handle, const char* utf8Path, int frame, int flags) { (void)handle; (void)utf8Path; (void)frame; (void)flags; return 0; }
#endif

/* A fixed nonzero handle, so creating a processor succeeds; every later call ignores the handle. */
WSM_API int ImageProcessor2DCreate(void) { return 7; }
WSM_API void ImageProcessor2DDestroy(int handle) { (void)handle; }
/* The information and state getters answer null, and every int entry point answers 0 without
   writing to its out-parameters. */
WSM_API const char* ImageProcessor2DGetImageInformation(int handle) { (void)handle; return 0; }
WSM_API int ImageProcessor2DSaveImage(int handle, int format) { (void)handle; (void)format; return 0; }
WSM_API int ImageProcessor2DGetStepCount(int handle, int* count) { (void)handle; (void)count; return 0; }
WSM_API int ImageProcessor2DGetStepId(int handle, int index, int* id) { (void)handle; (void)index; (void)id; return 0; }
WSM_API int ImageProcessor2DIsStepInExclusiveMode(int handle, int step, int* exclusive) { (void)handle; (void)step; (void)exclusive; return 0; }
WSM_API int ImageProcessor2DGetStepAlgoCount(int handle, int step, int* count) { (void)handle; (void)step; (void)count; return 0; }
WSM_API int ImageProcessor2DGetStepAlgoId(int handle, int step, int index, int* id) { (void)handle; (void)step; (void)index; (void)id; return 0; }
WSM_API int ImageProcessor2DGetAlgoParameter(int handle, int step, int algo, int* value) { (void)handle; (void)step; (void)algo; (void)value; return 0; }
WSM_API int ImageProcessor2DGetAlgoParameterRange(int handle, int step, int algo, int* minimum, int* maximum) { (void)handle; (void)step; (void)algo; (void)minimum; (void)maximum; return 0; }
WSM_API int ImageProcessor2DSetAlgoParameter(int handle, int step, int algo, int value) { (void)handle; (void)step; (void)algo; (void)value; return 0; }
WSM_API int ImageProcessor2DEnableAlgo(int handle, int step, int algo, int enable) { (void)handle; (void)step; (void)algo; (void)enable; return 0; }
WSM_API int ImageProcessor2DIsAlgoEnabled(int handle, int step, int algo, int* enabled) { (void)handle; (void)step; (void)algo; (void)enabled; return 0; }
WSM_API int ImageProcessor2DLoadState(int handle, const char* utf8Path) { (void)handle; (void)utf8Path; return 0; }
WSM_API int ImageProcessor2DSaveState(int handle, const char* utf8Path) { (void)handle; (void)utf8Path; return 0; }
WSM_API int ImageProcessor2DSetState(int handle, const char* state) { (void)handle; (void)state; return 0; }
WSM_API const char* ImageProcessor2DGetState(int handle) { (void)handle; return 0; }
WSM_API int ImageProcessor2DResetState(int handle) { (void)handle; return 0; }
/* Both bitmap getters answer null. */
WSM_API WsmBitmap ImageProcessor2DGetOriginalHBITMAP(int handle) { (void)handle; return 0; }
WSM_API WsmBitmap ImageProcessor2DGetProcessedHBITMAP(int handle) { (void)handle; return 0; }
WSM_API int ImageProcessor2DGetIntegerValue(int handle, int id, int* value) { (void)handle; (void)id; (void)value; return 0; }
WSM_API int ImageProcessor2DGetFloatValue(int handle, int id, float* value) { (void)handle; (void)id; (void)value; return 0; }
WSM_API const char* ImageProcessor2DGetStringValue(int handle, int id) { (void)handle; (void)id; return 0; }
/* Creating a local processor answers 0, and LocalProcessor2DDestroy accepts any value. */
WSM_API int LocalProcessor2DCreate(int handle, int kind, int width, int height) { (void)handle; (void)kind; (void)width; (void)height; return 0; }
WSM_API void LocalProcessor2DDestroy(int local) { (void)local; }
WSM_API int LocalProcessor2DGetParameterCount(int local, int* count) { (void)local; (void)count; return 0; }
WSM_API int LocalProcessor2DGetParameterId(int local, int index, int* id) { (void)local; (void)index; (void)id; return 0; }
WSM_API int LocalProcessor2DGetParameter(int local, int parameter, int* value) { (void)local; (void)parameter; (void)value; return 0; }
WSM_API int LocalProcessor2DGetParameterRange(int local, int parameter, int* minimum, int* maximum) { (void)local; (void)parameter; (void)minimum; (void)maximum; return 0; }
WSM_API int LocalProcessor2DSetParameter(int local, int parameter, int value) { (void)local; (void)parameter; (void)value; return 0; }
#ifndef FAKE_WITHOUT_EXECUTE
/* Left out when FAKE_WITHOUT_EXECUTE is defined, so that build lacks this required entry point
   while every other one exists. */
WSM_API WsmBitmap LocalProcessor2DExecute(int local, int x, int y, int* width, int* height) { (void)local; (void)x; (void)y; (void)width; (void)height; return 0; }
#endif

#ifndef FAKE_WITHOUT_OPTIONAL
/* Answers two keys, apiversion with "2.5" and dllversion with "fake-7". It returns 0 for any other
   key or a null argument, leaving *text untouched. */
WSM_API int ImageProcessor2DInfo(const char* key, const char** text) {
    if (key == 0 || text == 0) return 0;
    if (strcmp(key, "apiversion") == 0) { *text = "2.5"; return 1; }
    if (strcmp(key, "dllversion") == 0) { *text = "fake-7"; return 1; }
    return 0;
}
/* Both purge calls exist but report failure. */
WSM_API int ImageProcessor2DPurgeBuffers(int handle) { (void)handle; return 0; }
WSM_API int ImageProcessor2DPurgeBuffersFromStep(int handle, int step) { (void)handle; (void)step; return 0; }
#endif
