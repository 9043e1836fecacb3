/* The numbers of the processing library's C interface: processing steps,
 * algorithms, the integer, float and string values a processor answers, and
 * the local processors' kinds and parameters. The library defines them; the
 * viewer's binding addresses the library with them. Plain C.
 */
#ifndef WESSOMAR_IDS_H
#define WESSOMAR_IDS_H

/* Processing steps, in the order the library runs them. */
enum WsmStep {
    WSM_STEP_GEOMETRY = 0, /* mirror, flip, quarter turn: applied to the finished picture */
    WSM_STEP_LEVELS = 1,
    WSM_STEP_FILTERS = 2,
    WSM_STEP_ADJUSTMENTS = 3,
    WSM_STEP_MEDIAN = 4
};
enum { WSM_STEP_COUNT = 5 };

/* Algorithms, by the step that runs them. */
enum WsmAlgorithm {
    /* geometry */
    WSM_ALGO_MIRROR = 10008,
    WSM_ALGO_FLIP = 10009,      /* a half turn */
    WSM_ALGO_ROTATE_90 = 10010, /* a quarter turn clockwise */

    /* levels */
    WSM_ALGO_AUTO_LEVELS = 10001,

    /* filters, at a few strengths */
    WSM_ALGO_SHARPEN_WEAK = 20001,
    WSM_ALGO_SHARPEN_MEDIUM = 20002,
    WSM_ALGO_SHARPEN_STRONG = 20003,
    WSM_ALGO_SMOOTH_WEAK = 20016,
    WSM_ALGO_SMOOTH_MEDIUM = 20017,
    WSM_ALGO_SMOOTH_STRONG = 20018,
    WSM_ALGO_LOCAL_CONTRAST_1 = 20028,
    WSM_ALGO_LOCAL_CONTRAST_2 = 20029,
    WSM_ALGO_LOCAL_CONTRAST_3 = 20030,
    WSM_ALGO_LOCAL_CONTRAST_4 = 20031,

    /* adjustments */
    WSM_ALGO_BRIGHTNESS = 20045,
    WSM_ALGO_CONTRAST = 20046,
    WSM_ALGO_GAMMA = 20047,
    WSM_ALGO_NEGATIVE = 20048,
    WSM_ALGO_COLOUR_MAP_3 = 20049, /* grey values through colour table 3 (monochrome images only) */
    WSM_ALGO_COLOUR_MAP_4 = 20050,
    WSM_ALGO_COLOUR_MAP_1 = 20051,
    WSM_ALGO_COLOUR_MAP_2 = 20052,
    WSM_ALGO_SOFTEN_SHARPEN = 10017,
    WSM_ALGO_EMBOSS = 10018,
    WSM_ALGO_HUE = 10019,        /* colour images only */
    WSM_ALGO_SATURATION = 10021, /* colour images only */

    /* median */
    WSM_ALGO_MEDIAN = 10012,

    /* Further ids that stand for the same kind of processing as the algorithm
     * they are named after, in the order a caller prefers them when it looks
     * for that kind among the algorithms a step lists. This library lists none
     * of them. */
    WSM_ALGO_LEVELS_ALT1 = 10015,
    WSM_ALGO_LEVELS_ALT2 = 10013,
    WSM_ALGO_LEVELS_ALT3 = 10014,
    WSM_ALGO_LEVELS_ALT4 = 10016,

    WSM_ALGO_SHARPEN_WEAK_ALT1 = 20004,
    WSM_ALGO_SHARPEN_WEAK_ALT2 = 20007,
    WSM_ALGO_SHARPEN_WEAK_ALT3 = 20010,
    WSM_ALGO_SHARPEN_WEAK_ALT4 = 20068,
    WSM_ALGO_SHARPEN_WEAK_ALT5 = 20103,
    WSM_ALGO_SHARPEN_WEAK_ALT6 = 20113,
    WSM_ALGO_SHARPEN_WEAK_ALT7 = 20013,
    WSM_ALGO_SHARPEN_WEAK_ALT8 = 20053,
    WSM_ALGO_SHARPEN_WEAK_ALT9 = 20098,

    WSM_ALGO_SHARPEN_MEDIUM_ALT1 = 20005,
    WSM_ALGO_SHARPEN_MEDIUM_ALT2 = 20008,
    WSM_ALGO_SHARPEN_MEDIUM_ALT3 = 20011,
    WSM_ALGO_SHARPEN_MEDIUM_ALT4 = 20069,
    WSM_ALGO_SHARPEN_MEDIUM_ALT5 = 20104,
    WSM_ALGO_SHARPEN_MEDIUM_ALT6 = 20114,
    WSM_ALGO_SHARPEN_MEDIUM_ALT7 = 20014,
    WSM_ALGO_SHARPEN_MEDIUM_ALT8 = 20054,
    WSM_ALGO_SHARPEN_MEDIUM_ALT9 = 20099,

    WSM_ALGO_SHARPEN_STRONG_ALT1 = 20006,
    WSM_ALGO_SHARPEN_STRONG_ALT2 = 20009,
    WSM_ALGO_SHARPEN_STRONG_ALT3 = 20012,
    WSM_ALGO_SHARPEN_STRONG_ALT4 = 20070,
    WSM_ALGO_SHARPEN_STRONG_ALT5 = 20015,
    WSM_ALGO_SHARPEN_STRONG_ALT6 = 20055,

    WSM_ALGO_SMOOTH_WEAK_ALT1 = 20019,
    WSM_ALGO_SMOOTH_WEAK_ALT2 = 20022,
    WSM_ALGO_SMOOTH_WEAK_ALT3 = 20056,
    WSM_ALGO_SMOOTH_WEAK_ALT4 = 20059,
    WSM_ALGO_SMOOTH_WEAK_ALT5 = 20062,
    WSM_ALGO_SMOOTH_WEAK_ALT6 = 20065,
    WSM_ALGO_SMOOTH_WEAK_ALT7 = 20025,

    WSM_ALGO_SMOOTH_MEDIUM_ALT1 = 20020,
    WSM_ALGO_SMOOTH_MEDIUM_ALT2 = 20023,
    WSM_ALGO_SMOOTH_MEDIUM_ALT3 = 20057,
    WSM_ALGO_SMOOTH_MEDIUM_ALT4 = 20060,
    WSM_ALGO_SMOOTH_MEDIUM_ALT5 = 20063,
    WSM_ALGO_SMOOTH_MEDIUM_ALT6 = 20066,
    WSM_ALGO_SMOOTH_MEDIUM_ALT7 = 20026,

    WSM_ALGO_SMOOTH_STRONG_ALT1 = 20021,
    WSM_ALGO_SMOOTH_STRONG_ALT2 = 20024,
    WSM_ALGO_SMOOTH_STRONG_ALT3 = 20058,
    WSM_ALGO_SMOOTH_STRONG_ALT4 = 20061,
    WSM_ALGO_SMOOTH_STRONG_ALT5 = 20064,
    WSM_ALGO_SMOOTH_STRONG_ALT6 = 20067,
    WSM_ALGO_SMOOTH_STRONG_ALT7 = 20027,

    WSM_ALGO_LOCAL_CONTRAST_1_ALT1 = 20032,
    WSM_ALGO_LOCAL_CONTRAST_1_ALT2 = 20036,
    WSM_ALGO_LOCAL_CONTRAST_1_ALT3 = 20040,
    WSM_ALGO_LOCAL_CONTRAST_2_ALT1 = 20033,
    WSM_ALGO_LOCAL_CONTRAST_2_ALT2 = 20037,
    WSM_ALGO_LOCAL_CONTRAST_2_ALT3 = 20041,
    WSM_ALGO_LOCAL_CONTRAST_3_ALT1 = 20034,
    WSM_ALGO_LOCAL_CONTRAST_3_ALT2 = 20038,
    WSM_ALGO_LOCAL_CONTRAST_3_ALT3 = 20042,
    WSM_ALGO_LOCAL_CONTRAST_4_ALT1 = 20035,
    WSM_ALGO_LOCAL_CONTRAST_4_ALT2 = 20039,
    WSM_ALGO_LOCAL_CONTRAST_4_ALT3 = 20043
};

/* Integer values (ImageProcessor2DGetIntegerValue). */
enum WsmIntegerValue {
    WSM_INTEGER_HAS_ORIENTATION = 0, /* 1 when the orientation text is not empty */
    WSM_INTEGER_FLAG_2 = 2,
    WSM_INTEGER_FLAG_3 = 3,
    WSM_INTEGER_FRAME_COUNT = 7,
    WSM_INTEGER_ORIENTATION_FORM = 26, /* 195 or 196: the orientation text is shown whole */
    WSM_INTEGER_FIELD = 27,            /* the field of the image, for its field label */
    WSM_INTEGER_DEFAULT_WINDOW = 38    /* 'X' or 'Y': the maker's default window; 0: none */
};

/* Float values (ImageProcessor2DGetFloatValue). */
enum WsmFloatValue {
    WSM_FLOAT_VALUE_4 = 4,
    WSM_FLOAT_VALUE_5 = 5,
    WSM_FLOAT_SPACING_X = 9, /* mm between columns */
    WSM_FLOAT_SPACING_Y = 10 /* mm between rows */
};

/* String values (ImageProcessor2DGetStringValue). */
enum WsmStringValue {
    WSM_STRING_ORIENTATION = 1, /* laterality or patient orientation */
    WSM_STRING_DEVICE_VERSION = 6,
    WSM_STRING_PANO_CEPH_NOTE = 26, /* an information line of panoramic and cephalometric images */
    WSM_STRING_IMAGE_TYPE = 30,     /* "INTRAORAL", "PANORAMIC" */
    WSM_STRING_KIND_CODE = 31,      /* PANO, CEPH, CRIO, ..., DX, IO, SC, VL */
    WSM_STRING_NOTE = 32            /* a further information line */
};

/* Local processors (LocalProcessor2DCreate) and their parameters. */
enum WsmLocalKind {
    WSM_LOCAL_CONTRAST_WINDOW = 0, /* stretches the grey levels of its square to the full range */
    WSM_LOCAL_MAGNIFIER = 1
};
enum WsmLocalParameter {
    WSM_LOCAL_WIDTH = 0,
    WSM_LOCAL_HEIGHT = 1,
    WSM_LOCAL_ZOOM = 2 /* per cent; magnifier only */
};

#endif
