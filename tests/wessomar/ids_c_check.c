/* The library's public headers are plain C: this file only has to compile
 * as strict C99, warnings as errors. */
#include "wessomar/ids.h"
#include "wessomar/wessomar.h"

int WsmIdsCheckFromC(void);

int WsmIdsCheckFromC(void) {
    enum WsmStep step = WSM_STEP_ADJUSTMENTS;
    enum WsmAlgorithm algorithm = WSM_ALGO_BRIGHTNESS;
    enum WsmIntegerValue integer = WSM_INTEGER_FRAME_COUNT;
    enum WsmFloatValue real = WSM_FLOAT_SPACING_X;
    enum WsmStringValue text = WSM_STRING_KIND_CODE;
    enum WsmLocalKind kind = WSM_LOCAL_MAGNIFIER;
    enum WsmLocalParameter parameter = WSM_LOCAL_ZOOM;
    return (int)step + (int)algorithm + (int)integer + (int)real + (int)text + (int)kind + (int)parameter +
           WSM_STEP_COUNT;
}
