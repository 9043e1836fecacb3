#pragma once
// Ordinary image files written by hand for the decoding tests, in the layouts
// OpenCV's writers do not make: bitmaps of every depth, palette and
// run-length coding, Sun rasters with colour maps, arbitrary maps with a tuple
// type, float and Radiance files, and TIFF written with libtiff (palettes,
// tiles, separate planes, pages, orientations, sample formats).

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace rastertest {

using Bytes = std::string;

// A bitmap: `bits` of 1, 4, 8, 16, 24 or 32; `compression` 0 (none), 1 (RLE8),
// 2 (RLE4) or 3 (bit fields); `header` of 40 (Windows), 108 (V4), 124 (V5)
// or 12 (OS/2) bytes.
// `rows` are the file's rows in stored order (bottom first unless
// `topDown`), each without padding; `palette` B, G, R triplets.
struct BmpLayout {
    int width = 0;
    int height = 0;
    int bits = 24;
    int compression = 0;
    int header = 40;
    bool topDown = false;
    std::vector<std::uint8_t> palette;  // B, G, R per entry
    std::vector<std::uint32_t> masks;   // red, green, blue for bit fields
    std::vector<std::uint8_t> pixels;   // packed rows without padding, or the RLE stream
};
Bytes MakeBmp(const BmpLayout& layout);

// A Sun raster: `bits` of 1, 8, 24 or 32; `map` the R plane, G plane, B plane.
Bytes MakeSunRaster(int width, int height, int bits, const std::vector<std::uint8_t>& map,
                    const std::vector<std::uint8_t>& rows, int layout = 1);

// A P7 file of the given header fields and samples (big-endian for 16 bits).
Bytes MakePam(int width, int height, int depth, int maxValue, const std::string& tupleType,
              const std::vector<std::uint16_t>& samples);

// What a TIFF file is made of; samples are a pattern the writer makes.
struct TiffLayout {
    int width = 23;
    int height = 17;
    int samples = 1;
    int bits = 8;
    int photometric = 1;   // 0 white is zero, 1 black is zero, 2 RGB, 3 palette, 5 CMYK
    int format = 1;        // 1 unsigned, 2 signed, 3 float
    int planar = 1;        // 1 contiguous, 2 separate
    int tile = 0;          // tile side (a multiple of 16), 0 for strips
    int rowsPerStrip = 0;  // 0: the whole picture in one strip
    int orientation = 0;   // 0: no tag
    int extra = 0;         // extra samples: 0 none, 1 associated alpha, 2 unassociated
    int compression = 1;   // 1 none, 5 LZW, 8 deflate
    int pages = 1;
};
// Writes the file and answers false when libtiff refuses it.
bool WriteTiff(const std::string& path, const TiffLayout& layout);

// A JPEG 2000 file written with OpenJPEG (reversible, one quality layer):
// `picture`'s channels as its components (unsigned, `bits` each, channel c
// the c-th component), the image area's origin at (`x0`, `y0`), tiles of
// `tile` pixels a side (0: one tile), as a JP2 file of `colourSpace` (an
// OPJ_COLOR_SPACE: 1 sRGB, 2 grey, 3 sYCC) or as a bare codestream.
struct Jpeg2000Layout {
    int bits = 8;
    int x0 = 0;
    int y0 = 0;
    int tile = 0;
    int colourSpace = 1;
    bool jp2 = true;
};
// Writes the file (`picture` 8- or 16-bit) and answers false when OpenJPEG refuses it.
bool WriteJpeg2000(const std::string& path, const cv::Mat& picture, const Jpeg2000Layout& layout);

// Small files of every kind the image-file readers of our own and the codec
// libraries read, in their less common layouts, for the fuzzers' seeds:
// written below `folder`, their paths answered.
std::vector<std::string> WriteRasterSeeds(const std::string& folder);

}  // namespace rastertest
