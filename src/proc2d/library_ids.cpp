// Ties the names of library_ids.h to the library's own id header: each name
// must carry the library's number, or the build stops here.

#include "proc2d/library_ids.h"

#include "wessomar/ids.h"

namespace proc2d::ids {

// A step id that differs from the library's would make the document address another step.
static_assert(kStepGeometry == WSM_STEP_GEOMETRY);
static_assert(kStepAdjustments == WSM_STEP_ADJUSTMENTS);
static_assert(kStepMedian == WSM_STEP_MEDIAN);

static_assert(kMirror == WSM_ALGO_MIRROR);
static_assert(kFlip == WSM_ALGO_FLIP);
static_assert(kRotate90 == WSM_ALGO_ROTATE_90);

static_assert(kBrightness == WSM_ALGO_BRIGHTNESS);
static_assert(kContrast == WSM_ALGO_CONTRAST);
static_assert(kGamma == WSM_ALGO_GAMMA);
static_assert(kNegative == WSM_ALGO_NEGATIVE);
// The colour map ids run 3, 4, 1, 2 in number (20049 to 20052); only equality with the library's
// names is checked, so any order it uses holds.
static_assert(kColorMap1 == WSM_ALGO_COLOUR_MAP_1);
static_assert(kColorMap2 == WSM_ALGO_COLOUR_MAP_2);
static_assert(kColorMap3 == WSM_ALGO_COLOUR_MAP_3);
static_assert(kColorMap4 == WSM_ALGO_COLOUR_MAP_4);
// These four adjustment-step algorithms use ids below 20000; no range is checked, only each id.
static_assert(kSoftenSharpen == WSM_ALGO_SOFTEN_SHARPEN);
static_assert(kEmboss == WSM_ALGO_EMBOSS);
static_assert(kHue == WSM_ALGO_HUE);
static_assert(kSaturation == WSM_ALGO_SATURATION);

static_assert(kMedian == WSM_ALGO_MEDIAN);

// Ids of different value kinds overlap (integer 26 and string 26), so each is compared only with
// the library name of its own kind.
static_assert(kIntegerHasOrientation == WSM_INTEGER_HAS_ORIENTATION);
static_assert(kIntegerOrientationForm == WSM_INTEGER_ORIENTATION_FORM);
static_assert(kIntegerField == WSM_INTEGER_FIELD);
static_assert(kIntegerDefaultWindow == WSM_INTEGER_DEFAULT_WINDOW);

static_assert(kFloatSpacingX == WSM_FLOAT_SPACING_X);
static_assert(kFloatSpacingY == WSM_FLOAT_SPACING_Y);

static_assert(kStringOrientation == WSM_STRING_ORIENTATION);
static_assert(kStringDeviceVersion == WSM_STRING_DEVICE_VERSION);
static_assert(kStringPanoCephNote == WSM_STRING_PANO_CEPH_NOTE);
static_assert(kStringImageType == WSM_STRING_IMAGE_TYPE);
static_assert(kStringKindCode == WSM_STRING_KIND_CODE);
static_assert(kStringNote == WSM_STRING_NOTE);

}  // namespace proc2d::ids
