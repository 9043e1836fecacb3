// Ordinary image files decode to the same pixels as before the library read
// them with its own codecs: for each kind and its variants (depths, alpha,
// palettes, tiles, pages, orientations) a file is written (with OpenCV's
// writers, or by hand where OpenCV writes no such file) and the library's
// picture is compared, pixel for pixel and type for type, with what
// cv::imread(ANYDEPTH | ANYCOLOR) and the library's normalisation give.
//
// A few rows differ on purpose, where OpenCV's picture was plainly wrong:
// they compare with the right picture and check that OpenCV's differs.

#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "dispatch/decode_file.h"
#include "harness/test_support.h"
#include "wessomar/decode_fixtures.h"
#include "wessomar/raster_file_writers.h"

namespace {

using rastertest::BmpLayout;
using rastertest::TiffLayout;

// The normalisation the library applies to what a reader gives (unchanged).
cv::Mat Normalise(cv::Mat image) {
    // Alpha goes first: four channels become B, G, R, and two channels (grey with alpha) keep only
    // channel 0. After that, 8- and 16-bit grey and 8-bit colour come back untouched, and every
    // other depth is converted. The cv::Mat taken by value still shares its pixels with the
    // caller, so patchNaNs below writes into the caller's picture.
    if (image.channels() == 4) {
        cv::cvtColor(image, image, cv::COLOR_BGRA2BGR);
    } else if (image.channels() == 2) {
        cv::extractChannel(image, image, 0);
    }
    // Read after the channel reduction, which changes the channel count but leaves the depth as it
    // was.
    const int depth = image.depth();
    if (image.channels() == 1) {
        if (depth == CV_8U || depth == CV_16U) {
            return image;
        }
        cv::Mat grey;
        if (depth == CV_32F || depth == CV_64F) {
            // NaNs become 0 so that the minimum and maximum used by the stretch below are numbers.
            cv::patchNaNs(image, 0.0);
        }
        // Grey of any other depth (signed, 32-bit, float) is stretched so its smallest value
        // becomes 0 and its greatest 65535. Example: float values 0 to 4 map 1 to 16383.75, stored
        // as 16384.
        cv::normalize(image, grey, 0.0, 65535.0, cv::NORM_MINMAX, CV_16U);
        return grey;
    }
    if (depth == CV_8U) {
        return image;
    }
    cv::Mat colour;
    if (depth == CV_16U) {
        // 16-bit colour is divided by 257, so 65535 gives exactly 255 and 1000 gives 3.89, stored
        // as 4.
        image.convertTo(colour, CV_8U, 1.0 / 257.0);
    } else {
        if (depth == CV_32F || depth == CV_64F) {
            cv::patchNaNs(image, 0.0);
        }
        // Colour of any other depth is stretched so its smallest value becomes 0 and its greatest
        // 255.
        cv::normalize(image, colour, 0.0, 255.0, cv::NORM_MINMAX, CV_8U);
    }
    return colour;
}

// The picture OpenCV gives, normalised; empty when it refuses the file.
cv::Mat ThroughOpenCv(const std::string& path) {
    // Any exception from cv::imread counts as a refusal, the same as an empty result, so the rows
    // that expect both readers to refuse can compare emptiness.
    cv::Mat image;
    try {
        image = cv::imread(path, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
    } catch (...) {
        image.release();
    }
    // An empty picture is passed back as it is, because Normalise has nothing to work on.
    if (image.empty()) {
        return image;
    }
    try {
        return Normalise(image);
    } catch (...) {
        return {};  // as the library's load failed on it
    }
}

// Only frame 0 is compared, which is why the multi-page TIFF rows test the first page. When
// decoding fails, `why` holds the library's reason; the tests print it, and refusal rows require
// it to be non-empty.
cv::Mat ThroughLibrary(const std::string& path, std::string* why) {
    const auto decoded = wessomar::DecodeFile(path, 0, why);
    return decoded ? decoded->frames.at(0) : cv::Mat();
}

// An exact comparison with no tolerance: type and size must match, then the bytes of every row.
// Lossy rows (WebP, LogLuv) pass only because both decoders read the same file. Each row is
// compared on its own over cols * elemSize bytes, so padding between rows never takes part. Two
// empty pictures of the same type count as the same.
bool Same(const cv::Mat& a, const cv::Mat& b) {
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    for (int y = 0; y < a.rows; ++y) {
        if (std::memcmp(a.ptr(y), b.ptr(y), a.cols * a.elemSize()) != 0) {
            return false;
        }
    }
    return true;
}

// The number is OpenCV's packed type code. For example, CV_8UC3 prints as 16 and CV_16UC1 as 2.
std::string Describe(const cv::Mat& m) {
    if (m.empty()) {
        return "nothing";
    }
    return std::to_string(m.cols) + "x" + std::to_string(m.rows) + " type " + std::to_string(m.type());
}

// The same seed always gives the same picture, which the Corrected grey Sun raster row relies on
// to rebuild what it wrote. The values are uniform below `top`: 16-bit uses the full 0 to 65535
// range, float uses 0 to 1000, and every other depth uses 0 to 255.
cv::Mat Random(int rows, int cols, int type, std::uint64_t seed) {
    cv::Mat m(rows, cols, type);
    cv::RNG rng(seed);
    const double top = CV_MAT_DEPTH(type) == CV_16U ? 65536.0 : CV_MAT_DEPTH(type) == CV_32F ? 1000.0 : 256.0;
    rng.fill(m, cv::RNG::UNIFORM, 0.0, top);
    return m;
}

// A multiplicative hash of the position: i * 2654435761 wraps in unsigned 32-bit arithmetic, and
// the seed is added before the shift. Results lie in 0 to 2^bits - 1, so `bits` must be 8 or less
// to fit a byte. Besides palette indices, the rows also use these values as raw pixel bytes.
std::vector<std::uint8_t> Indices(int count, int bits, std::uint32_t seed) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(((i * 2654435761u + seed) >> 13) % (1u << bits));
    }
    return v;
}

// Packs indices of `bits` bits into rows of `width`, most significant first.
std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& indices, int width, int height, int bits) {
    // Rows are rounded up to whole bytes, with no further padding. Width 13 at 1 bit gives 2
    // bytes, and width 15 at 4 bits gives 8. Each index is shifted to its place from the top of
    // its byte: at 4 bits, x = 0 lands in the high nibble (shift 4) and x = 1 in the low one
    // (shift 0). This holds only when `bits` divides 8 and every index fits in `bits`.
    const int rowBytes = (width * bits + 7) / 8;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(rowBytes * height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            out[static_cast<std::size_t>(y * rowBytes + bit / 8)] |=
                static_cast<std::uint8_t>(indices[static_cast<std::size_t>(y * width + x)] << (8 - bits - bit % 8));
        }
    }
    return out;
}

// Each entry has three bytes. A grey palette repeats a ramp i * 255 / (entries - 1), so 2 entries
// give 0 and 255. The max with 1 keeps a one-entry palette from dividing by zero. Colour bytes are
// arbitrary and wrap at 256 through the uint8_t cast.
std::vector<std::uint8_t> Palette(int entries, bool grey, std::uint32_t seed) {
    std::vector<std::uint8_t> p;
    for (int i = 0; i < entries; ++i) {
        const auto v = static_cast<std::uint8_t>((i * 255) / std::max(entries - 1, 1));
        p.push_back(grey ? v : static_cast<std::uint8_t>(i * 37 + seed));
        p.push_back(grey ? v : static_cast<std::uint8_t>(i * 91 + seed * 3));
        p.push_back(grey ? v : static_cast<std::uint8_t>(255 - i * 13));
    }
    return p;
}

// Turns bytes into a string so they can follow a text header such as a PGM's.
std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The pattern the TIFF writer stores, as the picture it should decode to
// (integers of up to 16 bits, B, G, R, shifted up to 16 bits as OpenCV
// shifted packed samples).
cv::Mat TiffPattern(const TiffLayout& layout) {
    // Samples are v = (x * 37 + y * 101 + sample * 53) mod 2^bits, shifted to the top of 16 bits.
    // At 12 bits, grey x = 1, y = 0 gives 37, stored as 592, and 4095 becomes 65520. Channel c
    // takes sample 2 - c, so the file's first sample lands in OpenCV's last channel. A change to
    // the writer's pattern needs the same change here.
    cv::Mat m(layout.height, layout.width, CV_MAKETYPE(CV_16U, layout.samples == 1 ? 1 : 3));
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            for (int c = 0; c < m.channels(); ++c) {
                const int sample = m.channels() == 1 ? 0 : 2 - c;
                const int v = (x * 37 + y * 101 + sample * 53) % (1 << layout.bits);
                m.ptr<std::uint16_t>(y)[x * m.channels() + c] = static_cast<std::uint16_t>(v << (16 - layout.bits));
            }
        }
    }
    return m;
}

// Corrected rows also require OpenCV's picture to differ from `right`, so such a row fails as soon
// as OpenCV gives the right picture.
enum class Expect {
    SameAsOpenCv,  // the same picture, or both refuse
    Corrected,     // `right` is the picture (or, not decoding, a refusal); OpenCV's was plainly wrong
};

// Rows in kCases fill these fields in declaration order. Rows that leave out the last three get a
// decoding, same-as-OpenCV comparison. Refusal rows pass nullptr for `right`, which the test never
// calls when `decodes` is false.
struct Case {
    // Also the source of the gtest parameter name, after CaseName replaces every character that is
    // not a letter or digit.
    const char* name;
    // Writes the file below the folder and answers its path (empty: the
    // writer could not make it, a failure).
    std::function<std::string(const testsupport::TempDir&)> write;
    Expect expect = Expect::SameAsOpenCv;
    // For Corrected rows: the picture before normalisation.
    std::function<cv::Mat(const testsupport::TempDir&)> right;
    // Whether the library must decode it (false: both must refuse).
    bool decodes = true;
};

// An empty path means cv::imwrite returned false; the test stops the row on it.
std::string Imwrite(const testsupport::TempDir& dir, const std::string& name, const cv::Mat& image,
                    const std::vector<int>& parameters = {}) {
    const std::string path = dir.Str() + "/" + name;
    return cv::imwrite(path, image, parameters) ? path : std::string();
}

// The same contract as Imwrite, for files built by rastertest::WriteTiff.
std::string Tiff(const testsupport::TempDir& dir, const std::string& name, const TiffLayout& layout) {
    const std::string path = dir.Str() + "/" + name;
    return rastertest::WriteTiff(path, layout) ? path : std::string();
}

// Photometric follows the TIFF values used below: 0 white-is-zero, 1 black-is-zero, 2 RGB, 3
// palette, 5 separated (CMYK). All other fields keep TiffLayout's defaults.
TiffLayout Tif(int samples, int bits, int photometric) {
    TiffLayout s;
    s.samples = samples;
    s.bits = bits;
    s.photometric = photometric;
    return s;
}

// The layout is taken by value, changed and returned, so the base built by Tif is never shared
// between rows. The lambdas use the comma operator to set two or three fields in one statement.
template <typename F>
TiffLayout With(TiffLayout s, F change) {
    change(s);
    return s;
}

// An RLE8 stream of 9 x 4: runs, a literal group, row ends, a jump and the
// picture's end (what the jump and the end pass over takes entry 0).
std::vector<std::uint8_t> Rle8Stream() {
    return {3, 5, 0, 4, 1, 2, 3, 4, 2, 6,  // run, literal (padded to words), run: 9
            0, 0,                          // row end right after a full row: no second row
            4, 7, 0, 0,                    // a short row, ended
            2, 1, 0, 2, 3, 1,              // run, jump 3 right and 1 down, run
            0, 1};                         // end of picture
}

// An RLE8 stream of 9 x 40 whose jump and end pass over many whole rows: a
// full row, a jump 4 right and 20 down, a run, a row end, a full row, the
// picture's end (17 rows).
std::vector<std::uint8_t> Rle8TallStream() { return {9, 3, 0, 0, 0, 2, 4, 20, 2, 5, 0, 0, 9, 6, 0, 1}; }

// In RLE4, a run alternates the two nibbles of its byte, and a literal count gives nibbles. Row
// one is 1, 2, 1, 2, 1 then 3, 4, 5, 6 (9 pixels). Row two is 9, a, 9, and the rest of that row
// takes entry 0. Rows three and four alternate b, c and d, e across all 9 pixels. The stream
// closes with a row end, then the picture's end.
std::vector<std::uint8_t> Rle4Stream() {
    return {5, 0x12, 0, 4, 0x34, 0x56, 0, 0,  // run of 5, literal of 4, row end
            3, 0x9a, 0, 0,                    // short row
            9, 0xbc, 0, 0,                    // full row
            9, 0xde, 0, 0, 0,    1};
}

// Each row gets a fresh TempDir from the test, so file names need to be unique only within a row.
const Case kCases[] = {
    // ---- BMP ----------------------------------------------------------
    {"BMP 24-bit, odd width",
     [](const auto& d) {
         // 53 pixels of 3 bytes give 159-byte rows, which BMP pads to 160, so row padding is
         // exercised.
         return Imwrite(d, "c24.bmp", Random(37, 53, CV_8UC3, 1));
     }},
    {"BMP 8-bit grey palette",
     [](const auto& d) {
         return Imwrite(d, "g8.bmp", Random(37, 53, CV_8UC1, 2));
     }},
    {"BMP 1-bit colour palette",
     [](const auto& d) {
         // BmpLayout is filled in order: width, height, bits per pixel, compression (BMP's 0 none,
         // 1 RLE8, 2 RLE4, 3 bit fields), header size (40, or OS/2's 12), top-down, palette,
         // masks, then pixel bytes. 91 is 13 * 7 indices.
         BmpLayout s{13, 7, 1, 0, 40, false, Palette(2, false, 9), {}, Pack(Indices(91, 1, 3), 13, 7, 1)};
         return d.Write("c1.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP 1-bit grey palette",
     [](const auto& d) {
         BmpLayout s{13, 7, 1, 0, 40, false, Palette(2, true, 0), {}, Pack(Indices(91, 1, 4), 13, 7, 1)};
         return d.Write("g1.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP 4-bit colour palette, odd width",
     [](const auto& d) {
         // 135 is 15 * 9 indices; an odd width at 4 bits leaves a half-used last byte in every
         // row.
         BmpLayout s{15, 9, 4, 0, 40, false, Palette(16, false, 5), {}, Pack(Indices(135, 4, 5), 15, 9, 4)};
         return d.Write("c4.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP 8-bit colour palette of 200 entries",
     [](const auto& d) {
         // Indices here range over 0 to 255 while the palette has 200 entries, so indices past the
         // palette's end can occur; both readers must give the same picture for them.
         std::vector<std::uint8_t> idx = Indices(21 * 11, 8, 6);
         BmpLayout s{21, 11, 8, 0, 40, false, Palette(200, false, 7), {}, idx};
         return d.Write("c8.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP 16-bit 5-5-5",
     [](const auto& d) {
         // Compression 0 at 16 bits means 5-5-5. The pixels are raw hashed bytes, 2 per pixel.
         BmpLayout s{11, 6, 16, 0, 40, false, {}, {}, Indices(11 * 6 * 2, 8, 8)};
         return d.Write("c555.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP 16-bit 5-6-5 bit fields",
     [](const auto& d) {
         // The masks select 5 bits of red, 6 of green and 5 of blue.
         BmpLayout s{11, 6, 16, 3, 40, false, {}, {0xf800, 0x7e0, 0x1f}, Indices(11 * 6 * 2, 8, 9)};
         return d.Write("c565.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP 16-bit with other masks (refused)",
     [](const auto& d) {
         // 4-4-4 masks: both readers must refuse, and the library must say why.
         BmpLayout s{11, 6, 16, 3, 40, false, {}, {0xf00, 0xf0, 0xf}, Indices(11 * 6 * 2, 8, 9)};
         return d.Write("c444.bmp", rastertest::MakeBmp(s));
     },
     Expect::SameAsOpenCv, nullptr, false},
    {"BMP 32-bit",
     [](const auto& d) {
         // 200 bytes is 10 * 5 pixels of 4 bytes.
         BmpLayout s{10, 5, 32, 0, 40, false, {}, {}, Indices(200, 8, 10)};
         return d.Write("c32.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP 32-bit bit fields",
     [](const auto& d) {
         BmpLayout s{10, 5, 32, 3, 40, false, {}, {0xff0000, 0xff00, 0xff}, Indices(200, 8, 11)};
         return d.Write("c32f.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP 24-bit top-down",
     [](const auto& d) {
         // `true` stores rows top-down; 105 bytes is 7 * 5 pixels of 3.
         BmpLayout s{7, 5, 24, 0, 40, true, {}, {}, Indices(105, 8, 12)};
         return d.Write("td.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP RLE8",
     [](const auto& d) {
         BmpLayout s{9, 4, 8, 1, 40, false, Palette(8, false, 13), {}, Rle8Stream()};
         return d.Write("rle8.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP RLE8 grey",
     [](const auto& d) {
         BmpLayout s{9, 4, 8, 1, 40, false, Palette(8, true, 0), {}, Rle8Stream()};
         return d.Write("rle8g.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP RLE8 passing over whole rows",
     [](const auto& d) {
         // Same stream as the grey variant below, with a colour palette, so both palette paths
         // meet the skipped rows.
         BmpLayout s{9, 40, 8, 1, 40, false, Palette(8, false, 13), {}, Rle8TallStream()};
         return d.Write("rle8tall.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP RLE8 grey passing over whole rows",
     [](const auto& d) {
         BmpLayout s{9, 40, 8, 1, 40, false, Palette(8, true, 0), {}, Rle8TallStream()};
         return d.Write("rle8tallg.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP RLE8 run past its row (refused)",
     [](const auto& d) {
         // A run of 12 in a 9-pixel row, then the picture's end.
         BmpLayout s{9, 4, 8, 1, 40, false, Palette(8, false, 13), {}, {12, 1, 0, 1}};
         return d.Write("rle8bad.bmp", rastertest::MakeBmp(s));
     },
     Expect::SameAsOpenCv, nullptr, false},
    {"BMP RLE4",
     [](const auto& d) {
         BmpLayout s{9, 4, 4, 2, 40, false, Palette(16, false, 14), {}, Rle4Stream()};
         return d.Write("rle4.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP OS/2 8-bit grey palette",
     [](const auto& d) {
         // Header size 12 is the OS/2 core header; 60 is 12 * 5 indices over a 256-entry grey
         // ramp.
         BmpLayout s{12, 5, 8, 0, 12, false, Palette(256, true, 0), {}, Indices(60, 8, 15)};
         return d.Write("os2g.bmp", rastertest::MakeBmp(s));
     }},
    {"BMP truncated (refused)",
     [](const auto& d) {
         // OpenCV's file is read back, cut by 100 bytes and written again under the same name,
         // replacing it.
         std::string b = decodetest::ReadBytes(Imwrite(d, "t.bmp", Random(37, 53, CV_8UC3, 1)));
         b.resize(b.size() - 100);
         return d.Write("t.bmp", b);
     },
     Expect::SameAsOpenCv, nullptr, false},
    // OpenCV read OS/2 bitmaps always as grey, colour or not.
    {"BMP OS/2 24-bit (OpenCV gave grey)",
     [](const auto& d) {
         // 72 bytes is 6 * 4 pixels of 3, given as 4 rows of 18.
         BmpLayout s{6, 4, 24, 0, 12, false, {}, {}, Indices(72, 8, 16)};
         return d.Write("os2c.bmp", rastertest::MakeBmp(s));
     },
     Expect::Corrected,
     [](const auto&) {
         const std::vector<std::uint8_t> v = Indices(72, 8, 16);
         cv::Mat m(4, 6, CV_8UC3);
         for (int y = 0; y < 4; ++y) {
             // The file is bottom-up, so stored row y is picture row 3 - y. The bytes go in
             // unchanged because BMP stores pixels as B, G, R, as OpenCV does.
             std::memcpy(m.ptr(3 - y), v.data() + y * 18, 18);
         }
         return m;
     }},

    // ---- The portable maps -------------------------------------------
    {"PGM 8-bit",
     [](const auto& d) {
         return Imwrite(d, "g8.pgm", Random(37, 53, CV_8UC1, 20));
     }},
    {"PGM 16-bit",
     [](const auto& d) {
         return Imwrite(d, "g16.pgm", Random(37, 53, CV_16UC1, 21));
     }},
    {"PPM 8-bit",
     [](const auto& d) {
         return Imwrite(d, "c8.ppm", Random(37, 53, CV_8UC3, 22));
     }},
    {"PPM 16-bit",
     [](const auto& d) {
         return Imwrite(d, "c16.ppm", Random(37, 53, CV_16UC3, 23));
     }},
    {"PBM",
     [](const auto& d) {
         // The comparison gives 0 or 255 per pixel, which OpenCV writes as a one-bit map.
         return Imwrite(d, "b.pbm", Random(37, 53, CV_8UC1, 24) > 128);
     }},
    {"PGM plain text",
     [](const auto& d) {
         // IMWRITE_PXM_BINARY 0 selects the plain text form.
         return Imwrite(d, "gp.pgm", Random(9, 13, CV_8UC1, 25), {cv::IMWRITE_PXM_BINARY, 0});
     }},
    {"PPM plain text 16-bit",
     [](const auto& d) {
         return Imwrite(d, "cp.ppm", Random(9, 13, CV_16UC3, 26), {cv::IMWRITE_PXM_BINARY, 0});
     }},
    {"PBM plain text",
     [](const auto& d) {
         return Imwrite(d, "bp.pbm", Random(9, 13, CV_8UC1, 27) > 100, {cv::IMWRITE_PXM_BINARY, 0});
     }},
    {"PGM raw, maximum 100 (not stretched)",
     [](const auto& d) {
         // Hashed values are 6 bits (0 to 63), all within the stated maximum of 100. The comment
         // line checks that the header's comment is skipped. 15 is 5 * 3 samples.
         return d.Write("g100.pgm", "P5\n# a comment\n5 3\n100\n" + Bytes(Indices(15, 6, 28)));
     }},
    {"PGM plain, maximum 100 (stretched)",
     [](const auto& d) {
         // The whole header is on one line, and the sample 120 lies above the stated maximum of
         // 100.
         return d.Write("g100p.pgm", "P2 3 2 100\n0 50 100\n7 99 120\n");
     }},
    {"PPM truncated (refused)",
     [](const auto& d) { return d.Write("t.ppm", "P6\n5 3\n255\n" + Bytes(Indices(20, 8, 29))); }, Expect::SameAsOpenCv,
     nullptr, false},
    {"PAM grey 8-bit",
     [](const auto& d) {
         return Imwrite(d, "g8.pam", Random(37, 53, CV_8UC1, 30));
     }},
    {"PAM grey 16-bit without a tuple type (refused)",
     [](const auto& d) { return Imwrite(d, "g16.pam", Random(37, 53, CV_16UC1, 31)); }, Expect::SameAsOpenCv, nullptr,
     false},
    {"PAM grey 16-bit",
     [](const auto& d) {
         // Naming the tuple type GRAYSCALE makes the same picture readable.
         return Imwrite(d, "g16t.pam", Random(37, 53, CV_16UC1, 31),
                        {cv::IMWRITE_PAM_TUPLETYPE, cv::IMWRITE_PAM_FORMAT_GRAYSCALE});
     }},
    {"PAM colour without a tuple type",
     [](const auto& d) {
         return Imwrite(d, "c8.pam", Random(37, 53, CV_8UC3, 32));
     }},
    // OpenCV copied R, G, B samples as B, G, R.
    {"PAM RGB (OpenCV swapped red and blue)",
     [](const auto& d) {
         // Sample k holds 5k, so pixel i has R 15i, G 15i + 5 and B 15i + 10, which is what
         // `right` stores as B, G, R.
         std::vector<std::uint16_t> s(5 * 3 * 3);
         for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint16_t>(i * 5);
         return d.Write("rgb.pam", rastertest::MakePam(5, 3, 3, 255, "RGB", s));
     },
     Expect::Corrected,
     [](const auto&) {
         cv::Mat m(3, 5, CV_8UC3);
         for (int i = 0; i < 15; ++i) m.at<cv::Vec3b>(i / 5, i % 5) = cv::Vec3b(i * 15 + 10, i * 15 + 5, i * 15);
         return m;
     }},
    // OpenCV filled a fraction of each row and left the rest unset.
    {"PAM grey with alpha (OpenCV left rows unset)",
     [](const auto& d) {
         std::vector<std::uint16_t> s(6 * 2 * 2);
         // Even samples are grey (9 times the sample number), odd ones alpha 255. Pixel p's grey
         // is sample 2p, so 18p, repeated over three channels in `right` with alpha dropped.
         for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint16_t>(i % 2 == 0 ? i * 9 : 255);
         return d.Write("ga.pam", rastertest::MakePam(6, 2, 2, 255, "GRAYSCALE_ALPHA", s));
     },
     Expect::Corrected,
     [](const auto&) {
         cv::Mat m(2, 6, CV_8UC3);
         for (int i = 0; i < 12; ++i) m.at<cv::Vec3b>(i / 6, i % 6) = cv::Vec3b::all(static_cast<uchar>(i * 18));
         return m;
     }},
    {"PAM RGB with alpha 8-bit (OpenCV converted one pixel a row)",
     [](const auto& d) {
         // Pixel i is samples 4i to 4i + 3 times 7. `right` keeps R, G, B reversed into B, G, R
         // and drops the alpha sample 4i + 3. The largest value, 31 * 7 = 217, fits a byte.
         std::vector<std::uint16_t> s(4 * 2 * 4);
         for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint16_t>(i * 7);
         return d.Write("rgba8.pam", rastertest::MakePam(4, 2, 4, 255, "RGB_ALPHA", s));
     },
     Expect::Corrected,
     [](const auto&) {
         cv::Mat m(2, 4, CV_8UC3);
         for (int i = 0; i < 8; ++i)
             m.at<cv::Vec3b>(i / 4, i % 4) =
                 cv::Vec3b(static_cast<uchar>((4 * i + 2) * 7), static_cast<uchar>((4 * i + 1) * 7),
                           static_cast<uchar>(4 * i * 7));
         return m;
     }},
    {"PAM RGB with alpha 16-bit (OpenCV converted one pixel a row)",
     [](const auto& d) {
         std::vector<std::uint16_t> s(4 * 2 * 4);
         // The largest sample is 31 * 2000 = 62000, below the stated maximum 65535. `right` stays
         // 16-bit here; the test's Normalise then divides it by 257, as for the library's picture.
         for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint16_t>(i * 2000);
         return d.Write("rgba.pam", rastertest::MakePam(4, 2, 4, 65535, "RGB_ALPHA", s));
     },
     Expect::Corrected,
     [](const auto&) {
         cv::Mat m(2, 4, CV_16UC3);
         for (int i = 0; i < 8; ++i)
             m.at<cv::Vec3w>(i / 4, i % 4) =
                 cv::Vec3w(static_cast<ushort>((i * 4 + 2) * 2000), static_cast<ushort>((i * 4 + 1) * 2000),
                           static_cast<ushort>(i * 4 * 2000));
         return m;
     }},
    // OpenCV read one sample a byte as packed bits.
    {"PAM black and white (OpenCV read bytes as bits)",
     [](const auto& d) {
         // Maximum 1 with one sample per pixel, 6 x 2 pixels: each sample is a whole value, 0 or
         // 1.
         const std::vector<std::uint16_t> s = {0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0};
         return d.Write("bw.pam", rastertest::MakePam(6, 2, 1, 1, "BLACKANDWHITE", s));
     },
     Expect::Corrected,
     [](const auto&) {
         const std::vector<std::uint8_t> v = {0, 255, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0};
         // The Mat only wraps v's buffer, which ends with the lambda, so clone copies it out.
         // const_cast is needed because that Mat constructor takes a non-const pointer.
         return cv::Mat(2, 6, CV_8UC1, const_cast<std::uint8_t*>(v.data())).clone();
     }},
    {"PFM grey",
     [](const auto& d) {
         return Imwrite(d, "g.pfm", Random(37, 53, CV_32FC1, 40));
     }},
    {"PFM colour",
     [](const auto& d) {
         return Imwrite(d, "c.pfm", Random(37, 53, CV_32FC3, 41));
     }},
    {"PFM big-endian, scale 2",
     [](const auto& d) {
         // In PFM, a positive scale marks big-endian data; "PF" is colour, so 3 * 2 pixels need 18
         // floats. Values i * i - 7.5 run from -7.5 to 281.5, and Normalise stretches them to 0 to
         // 255.
         std::string b = "PF\n3 2\n2.0\n";
         for (int i = 0; i < 18; ++i) {
             const float f = static_cast<float>(i * i) - 7.5f;
             std::uint32_t bits = 0;
             std::memcpy(&bits, &f, 4);
             // Writes each float's bit pattern high byte first.
             for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((bits >> s) & 0xff));
         }
         return d.Write("be.pfm", b);
     }},
    {"Radiance, run-length coded",
     [](const auto& d) {
         return Imwrite(d, "c.hdr", Random(37, 53, CV_32FC3, 42));
     }},
    {"Radiance truncated (refused)",
     [](const auto& d) {
         std::string b = decodetest::ReadBytes(Imwrite(d, "t.hdr", Random(37, 53, CV_32FC3, 44)));
         // Keeps only the first half of OpenCV's file.
         b.resize(b.size() / 2);
         return d.Write("t.hdr", b);
     },
     Expect::SameAsOpenCv, nullptr, false},
    {"Radiance, flat (narrow)",
     [](const auto& d) {
         // Width 5 is below the 8 pixels that Radiance's run-length coding needs, so scanlines are
         // stored flat.
         return Imwrite(d, "n.hdr", Random(9, 5, CV_32FC3, 43));
     }},

    // ---- Sun raster --------------------------------------------------
    {"Sun raster 24-bit",
     [](const auto& d) {
         return Imwrite(d, "c.ras", Random(37, 53, CV_8UC3, 50));
     }},
    {"Sun raster 8-bit colour map",
     [](const auto& d) {
         // 768 bytes is three 256-byte planes; the bytes are i * 7 wrapped at 256.
         std::vector<std::uint8_t> map(3 * 256);
         for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i * 7);
         return d.Write("m8.ras", rastertest::MakeSunRaster(11, 5, 8, map, Indices(55, 8, 51)));
     }},
    {"Sun raster 8-bit grey map",
     [](const auto& d) {
         std::vector<std::uint8_t> map(3 * 256);
         // i % 256 makes the three 256-byte thirds equal (255 down to 0), so each entry has the
         // same red, green and blue.
         for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(255 - i % 256);
         return d.Write("g8m.ras", rastertest::MakeSunRaster(11, 5, 8, map, Indices(55, 8, 52)));
     }},
    {"Sun raster 1-bit colour map",
     [](const auto& d) {
         // Six bytes are two map entries; 11 pixels at 1 bit pack into 2 bytes a row, so rows stay
         // at an even length.
         return d.Write("m1.ras", rastertest::MakeSunRaster(11, 5, 1, {10, 200, 20, 100, 30, 50},
                                                            Pack(Indices(55, 1, 53), 11, 5, 1)));
     }},
    {"Sun raster 32-bit",
     [](const auto& d) {
         // 84 bytes is 7 * 3 pixels of 4.
         return d.Write("c32.ras", rastertest::MakeSunRaster(7, 3, 32, {}, Indices(84, 8, 54)));
     }},
    {"Sun raster run-length coded (refused)",
     [](const auto& d) { return d.Write("rle.ras", rastertest::MakeSunRaster(7, 3, 8, {}, Indices(21, 8, 55), 2)); },
     Expect::SameAsOpenCv, nullptr, false},
    // OpenCV decoded grey Sun rasters without a map as black.
    {"Sun raster 8-bit grey without a map (OpenCV gave black)",
     [](const auto& d) { return Imwrite(d, "g.ras", Random(37, 53, CV_8UC1, 56)); }, Expect::Corrected,
     [](const auto&) {
         // Seed 56 repeats the picture the row wrote, so the written pixels themselves are the
         // right answer.
         return Random(37, 53, CV_8UC1, 56);
     }},

    // ---- WebP --------------------------------------------------------
    {"WebP lossy",
     [](const auto& d) {
         // Lossy output still compares exactly, because both sides decode the same file rather
         // than the original.
         return Imwrite(d, "lossy.webp", Random(37, 53, CV_8UC3, 60), {cv::IMWRITE_WEBP_QUALITY, 90});
     }},
    {"WebP lossless",
     [](const auto& d) {
         // A WebP quality above 100 makes OpenCV write lossless.
         return Imwrite(d, "lossless.webp", Random(37, 53, CV_8UC3, 61), {cv::IMWRITE_WEBP_QUALITY, 101});
     }},
    {"WebP lossless with alpha",
     [](const auto& d) {
         // Four channels: Normalise drops alpha on OpenCV's side, and the library's picture must
         // come out the same.
         return Imwrite(d, "alpha.webp", Random(37, 53, CV_8UC4, 62), {cv::IMWRITE_WEBP_QUALITY, 101});
     }},
    {"WebP lossy with alpha",
     [](const auto& d) {
         return Imwrite(d, "alphalossy.webp", Random(37, 53, CV_8UC4, 63), {cv::IMWRITE_WEBP_QUALITY, 80});
     }},

    // ---- JPEG 2000 ---------------------------------------------------
    {"JP2 grey 8-bit",
     [](const auto& d) {
         return Imwrite(d, "g8.jp2", Random(37, 53, CV_8UC1, 70));
     }},
    {"JP2 colour 8-bit",
     [](const auto& d) {
         return Imwrite(d, "c8.jp2", Random(37, 53, CV_8UC3, 71));
     }},
    {"JP2 grey 16-bit",
     [](const auto& d) {
         return Imwrite(d, "g16.jp2", Random(37, 53, CV_16UC1, 72));
     }},
    {"JP2 colour 16-bit",
     [](const auto& d) {
         return Imwrite(d, "c16.jp2", Random(37, 53, CV_16UC3, 73));
     }},
    {"JP2 colour with alpha",
     [](const auto& d) {
         return Imwrite(d, "a8.jp2", Random(37, 53, CV_8UC4, 74));
     }},
    {"J2K codestream",
     [](const auto& d) {
         // The raw codestream follows the 4-byte type of the jp2c box, whose length field comes
         // before it. If no such box is found, the empty path fails the row.
         const std::string jp2 = decodetest::ReadBytes(Imwrite(d, "s.jp2", Random(37, 53, CV_8UC3, 76)));
         const std::size_t at = jp2.find("jp2c");
         return at == std::string::npos ? std::string() : d.Write("s.j2k", jp2.substr(at + 4));
     }},

    // ---- TIFF --------------------------------------------------------
    {"TIFF grey 8-bit",
     [](const auto& d) {
         return Imwrite(d, "g8.tif", Random(37, 53, CV_8UC1, 80));
     }},
    {"TIFF grey 16-bit",
     [](const auto& d) {
         return Imwrite(d, "g16.tif", Random(37, 53, CV_16UC1, 81));
     }},
    {"TIFF colour 8-bit",
     [](const auto& d) {
         return Imwrite(d, "c8.tif", Random(37, 53, CV_8UC3, 82));
     }},
    {"TIFF colour 16-bit",
     [](const auto& d) {
         return Imwrite(d, "c16.tif", Random(37, 53, CV_16UC3, 83));
     }},
    {"TIFF colour with alpha 8-bit",
     [](const auto& d) {
         return Imwrite(d, "a8.tif", Random(37, 53, CV_8UC4, 84));
     }},
    {"TIFF colour with alpha 16-bit",
     [](const auto& d) {
         return Imwrite(d, "a16.tif", Random(37, 53, CV_16UC4, 85));
     }},
    {"TIFF grey float",
     [](const auto& d) {
         return Imwrite(d, "gf.tif", Random(37, 53, CV_32FC1, 86));
     }},
    {"TIFF colour float (LogLuv, as OpenCV writes it)",
     [](const auto& d) {
         // OpenCV writes float colour TIFF as LogLuv, so both readers decode that coding rather
         // than plain floats.
         return Imwrite(d, "cf.tif", Random(37, 53, CV_32FC3, 87));
     }},
    {"TIFF LZW 16-bit grey, strips of 5 rows",
     [](const auto& d) {
         // Compression 5 is TIFF's LZW.
         return Tiff(d, "lzw.tif", With(Tif(1, 16, 1), [](auto& s) { s.compression = 5, s.rowsPerStrip = 5; }));
     }},
    {"TIFF deflate 8-bit colour, strips of 4 rows",
     [](const auto& d) {
         // Compression 8 is deflate.
         return Tiff(d, "zip.tif", With(Tif(3, 8, 2), [](auto& s) { s.compression = 8, s.rowsPerStrip = 4; }));
     }},
    {"TIFF palette 8-bit",
     [](const auto& d) {
         // Photometric 3 is a palette.
         return Tiff(d, "p8.tif", Tif(1, 8, 3));
     }},
    {"TIFF palette 4-bit (refused)", [](const auto& d) { return Tiff(d, "p4.tif", Tif(1, 4, 3)); },
     Expect::SameAsOpenCv, nullptr, false},
    {"TIFF bilevel",
     [](const auto& d) {
         // One bit, photometric 0 (white-is-zero).
         return Tiff(d, "b1.tif", Tif(1, 1, 0));
     }},
    {"TIFF white-is-zero 8-bit",
     [](const auto& d) {
         // White-is-zero: stored 0 is white, so the values must come back inverted to match
         // OpenCV.
         return Tiff(d, "w8.tif", Tif(1, 8, 0));
     }},
    {"TIFF white-is-zero 16-bit",
     [](const auto& d) {
         return Tiff(d, "w16.tif", Tif(1, 16, 0));
     }},
    {"TIFF tiled colour 8-bit",
     [](const auto& d) {
         // 16-pixel tiles over 40 x 35 need 3 by 3 tiles (48 x 48), so the right-hand and bottom
         // tiles are partly outside the picture.
         return Tiff(d, "t8.tif", With(Tif(3, 8, 2), [](auto& s) { s.width = 40, s.height = 35, s.tile = 16; }));
     }},
    {"TIFF tiled grey 16-bit",
     [](const auto& d) {
         return Tiff(d, "t16.tif", With(Tif(1, 16, 1), [](auto& s) { s.width = 40, s.height = 35, s.tile = 16; }));
     }},
    {"TIFF separate planes 8-bit",
     [](const auto& d) {
         // planar = 2 stores each channel in its own plane.
         return Tiff(d, "s8.tif", With(Tif(3, 8, 2), [](auto& s) { s.planar = 2; }));
     }},
    // OpenCV read separate planes of deeper samples as if interleaved.
    {"TIFF separate planes 16-bit, strips of 3 rows (OpenCV mixed the planes)",
     [](const auto& d) {
         return Tiff(d, "s16.tif", With(Tif(3, 16, 2), [](auto& s) { s.planar = 2, s.rowsPerStrip = 3; }));
     },
     Expect::Corrected,
     [](const auto& d) {
         // `right` is the same pattern stored interleaved, which OpenCV reads correctly. It is
         // written to a second file in the same folder, and the test normalises it.
         return cv::imread(Tiff(d, "c16.tif", With(Tif(3, 16, 2), [](auto& s) { s.rowsPerStrip = 3; })),
                           cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
     }},
    {"TIFF three pages 16-bit (the first)",
     [](const auto& d) {
         // Only page one is compared; both readers take the first page.
         return Tiff(d, "pages.tif", With(Tif(1, 16, 1), [](auto& s) { s.pages = 3; }));
     }},
    {"TIFF three pages 8-bit colour (the first)",
     [](const auto& d) {
         return Tiff(d, "pages8.tif", With(Tif(3, 8, 2), [](auto& s) { s.pages = 3; }));
     }},
    {"TIFF grey with alpha 8-bit",
     [](const auto& d) {
         // One extra sample of associated alpha; Normalise keeps only channel 0 on OpenCV's side.
         return Tiff(d, "ga8.tif", With(Tif(2, 8, 1), [](auto& s) { s.extra = 1; }));
     }},
    {"TIFF colour with unassociated alpha 8-bit",
     [](const auto& d) {
         // Extra sample type 2 is unassociated alpha.
         return Tiff(d, "ua8.tif", With(Tif(4, 8, 2), [](auto& s) { s.extra = 2; }));
     }},
    {"TIFF CMYK 8-bit",
     [](const auto& d) {
         // Photometric 5 is separated (CMYK).
         return Tiff(d, "cmyk.tif", Tif(4, 8, 5));
     }},
    {"TIFF signed 16-bit grey",
     [](const auto& d) {
         // Sample format 2 is signed integer; grey of that depth is stretched to the full 0 to
         // 65535 range by Normalise.
         return Tiff(d, "s16g.tif", With(Tif(1, 16, 1), [](auto& s) { s.format = 2; }));
     }},
    {"TIFF signed 32-bit grey",
     [](const auto& d) {
         return Tiff(d, "s32.tif", With(Tif(1, 32, 1), [](auto& s) { s.format = 2; }));
     }},
    {"TIFF double grey (refused)",
     [](const auto& d) { return Tiff(d, "d64.tif", With(Tif(1, 64, 1), [](auto& s) { s.format = 3; })); },
     Expect::SameAsOpenCv, nullptr, false},
    {"TIFF unsigned 32-bit grey (refused)", [](const auto& d) { return Tiff(d, "u32.tif", Tif(1, 32, 1)); },
     Expect::SameAsOpenCv, nullptr, false},
    // Packed 10- to 14-bit samples, which OpenCV scaled to 16 bits.
    {"TIFF 12-bit grey",
     [](const auto& d) {
         return Tiff(d, "g12.tif", Tif(1, 12, 1));
     }},
    {"TIFF 10-bit grey, strips of 4 rows",
     [](const auto& d) {
         return Tiff(d, "g10.tif", With(Tif(1, 10, 1), [](auto& s) { s.rowsPerStrip = 4; }));
     }},
    {"TIFF 14-bit grey",
     [](const auto& d) {
         return Tiff(d, "g14.tif", Tif(1, 14, 1));
     }},
    {"TIFF 10-bit colour, strips of 4 rows",
     [](const auto& d) {
         return Tiff(d, "c10.tif", With(Tif(3, 10, 2), [](auto& s) { s.rowsPerStrip = 4; }));
     }},
    {"TIFF 12-bit colour",
     [](const auto& d) {
         return Tiff(d, "c12.tif", Tif(3, 12, 2));
     }},
    {"TIFF 12-bit colour, tiled",
     [](const auto& d) {
         return Tiff(d, "t12.tif", With(Tif(3, 12, 2), [](auto& s) { s.width = 40, s.height = 35, s.tile = 16; }));
     }},
    {"TIFF 2-bit grey (refused)", [](const auto& d) { return Tiff(d, "g2.tif", Tif(1, 2, 1)); }, Expect::SameAsOpenCv,
     nullptr, false},
};

// Orientation: 8-bit files flip as the tag says (without turning), deeper
// files are read as stored, as they always were.
struct OrientationCase {
    int orientation;
    int bits;
    int samples;
};

// One test instance per kCases row, each with its own TempDir.
class RasterComparison : public ::testing::TestWithParam<Case> {};

TEST_P(RasterComparison, TheLibrarySPictureIsOpenCvSNormalised) {
    const Case& c = GetParam();
    testsupport::TempDir dir;
    // Some write functions call OpenCV themselves (Imwrite, and ReadBytes of an OpenCV file)
    // before either reader runs.
    const std::string path = c.write(dir);
    ASSERT_FALSE(path.empty()) << c.name << ": the file could not be written";
    // OpenCV first: for some files it leaves pixels unset, which must not
    // find our picture in memory just freed.
    const cv::Mat theirs = ThroughOpenCv(path);
    std::string why;
    const cv::Mat ours = ThroughLibrary(path, &why);
    // Refusal rows: the library must give nothing and a reason. OpenCV must refuse too on
    // SameAsOpenCv rows, and must give a picture on Corrected ones.
    if (!c.decodes) {
        EXPECT_TRUE(ours.empty()) << c.name << ": decoded to " << Describe(ours);
        // A Corrected refusal: OpenCV gave a picture of whatever its memory held.
        EXPECT_EQ(theirs.empty(), c.expect == Expect::SameAsOpenCv) << c.name << ": OpenCV gave " << Describe(theirs);
        EXPECT_FALSE(why.empty()) << c.name;
        return;
    }
    ASSERT_FALSE(ours.empty()) << c.name << ": " << why;
    // Setting RASTER_DUMP prints both pictures, only for those under 100 pixels, to keep output
    // short.
    if (std::getenv("RASTER_DUMP") != nullptr && ours.total() < 100) {
        std::cout << c.name << "\nours\n" << ours << "\nOpenCV\n" << theirs << std::endl;
    }
    if (c.expect == Expect::SameAsOpenCv) {
        ASSERT_FALSE(theirs.empty()) << c.name << ": OpenCV refused it";
        EXPECT_TRUE(Same(ours, theirs)) << c.name << ": ours " << Describe(ours) << ", OpenCV " << Describe(theirs);
        return;
    }
    // `right` goes through the same normalisation as OpenCV's picture, so the library's result is
    // judged by the same rules.
    const cv::Mat right = Normalise(c.right(dir));
    EXPECT_TRUE(Same(ours, right)) << c.name << ": ours " << Describe(ours) << ", right " << Describe(right);
    EXPECT_FALSE(Same(theirs, right)) << c.name << ": OpenCV gives the right picture now";
}

// Gtest accepts only letters, digits and underscores, so every other character becomes '_'. The
// index keeps names unique: "BMP 24-bit, odd width" at index 0 becomes BMP_24_bit__odd_width_0.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
    }
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RasterComparison, ::testing::ValuesIn(kCases), CaseName);

TEST(RasterComparison, TiffOrientationIsAppliedAsBefore) {
    testsupport::TempDir dir;
    // All eight TIFF orientations across four layouts: 8-bit colour and grey, and 16-bit grey and
    // colour. That is 32 files in one folder, each named after its orientation, bits and samples.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const auto& [bits, samples, photometric] :
             {std::tuple{8, 3, 2}, std::tuple{8, 1, 1}, std::tuple{16, 1, 1}, std::tuple{16, 3, 2}}) {
            TiffLayout layout = Tif(samples, bits, photometric);
            layout.orientation = orientation;
            layout.rowsPerStrip = 5;  // the flips work strip by strip
            const std::string path = Tiff(
                dir,
                "o" + std::to_string(orientation) + "_" + std::to_string(bits) + "_" + std::to_string(samples) + ".tif",
                layout);
            ASSERT_FALSE(path.empty());
            std::string why;
            const cv::Mat ours = ThroughLibrary(path, &why);
            const cv::Mat theirs = ThroughOpenCv(path);
            ASSERT_FALSE(ours.empty()) << path << ": " << why;
            // No Corrected case here: every orientation must match OpenCV byte for byte.
            EXPECT_TRUE(Same(ours, theirs)) << path << ": ours " << Describe(ours) << ", OpenCV " << Describe(theirs);
        }
    }
}

// Packed samples come out scaled to 16 bits whatever the layout (strips,
// tiles, grey, colour), as OpenCV gave them: a 12-bit picture is as bright
// as its 16-bit twin, in grey and after colour's reduction to 8 bits.
TEST(RasterComparison, PackedTiffSamplesAreScaledToSixteenBits) {
    testsupport::TempDir dir;
    // Three depths, grey and colour, strips and 16-pixel tiles: 12 files.
    for (const int bits : {10, 12, 14}) {
        for (const int samples : {1, 3}) {
            for (const int tile : {0, 16}) {
                TiffLayout layout = Tif(samples, bits, samples == 1 ? 1 : 2);
                layout.tile = tile;
                // The largest raw value is 159 * 37 + 34 * 101 + 2 * 53 = 9423, so 10- and 12-bit
                // samples wrap through the modulus and cover their whole range.
                layout.width = 160;  // samples up to 2^14
                layout.height = 35;
                const std::string name =
                    "p" + std::to_string(bits) + "_" + std::to_string(samples) + "_" + std::to_string(tile) + ".tif";
                const std::string path = Tiff(dir, name, layout);
                ASSERT_FALSE(path.empty()) << name;
                std::string why;
                const cv::Mat ours = ThroughLibrary(path, &why);
                ASSERT_FALSE(ours.empty()) << name << ": " << why;
                // Grey stays 16-bit (12-bit 4095 becomes 65520). Colour drops to 8 bits by
                // dividing by 257, so 65520 gives 254.9, stored as 255.
                const cv::Mat right = Normalise(TiffPattern(layout));
                EXPECT_TRUE(Same(ours, right)) << name << ": ours " << Describe(ours) << ", right " << Describe(right)
                                               << ", greatest difference " << cv::norm(ours, right, cv::NORM_INF);
            }
        }
    }
}

}  // namespace
