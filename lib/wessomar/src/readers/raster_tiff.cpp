// TIFF with libtiff: the first page, in strips or tiles.
//
// Pictures of up to 8 bits a sample (bilevel, palette, grey, colour, CMYK,
// YCbCr, with or without alpha) go through libtiff's RGBA interface, which
// applies the photometric interpretation; grey comes out as one channel.
// Deeper samples are read as they are: 10-, 12-, 14- and 16-bit grey, colour
// and colour with alpha (white-is-zero grey not inverted; 10 to 14 bits scaled
// to 16, as OpenCV scaled them), 32-bit grey and
// colour (floats or signed integers), LogLuv colour as floats. A deeper
// picture of another layout (palette, two samples, CMYK) is read through the
// RGBA interface at 8 bits. 4-bit palettes and 64-bit samples are refused, as
// they always were.
// Every picture is then turned upright by the orientation tag, as a camera's
// EXIF orientation turns a JPEG.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "decode/decode_refusal.h"
#include "decode/raster_codecs.h"
#include "readers/raster_readers.h"

namespace wessomar::decode {

namespace {

int QuietTiff(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// What the first directory says, as the decoder reads it.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t photometric = 0;
    std::uint16_t bits = 8;
    std::uint16_t samples = 1;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    bool tiled = false;
    bool logLuv = false;            // LogLuv colour, read as XYZ floats
    std::uint32_t blockWidth = 0;   // a tile's, or the picture's width for strips
    std::uint32_t blockHeight = 0;  // a tile's, or the rows of a strip
    int depth = CV_8U;              // of the decoded picture
    int channels = 1;               // of the decoded picture: 1 or 3
};

bool IsGrey(const Layout& l) {
    return l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK;
}

// The directory's tags, with the defaults of those a file may leave out.
bool ReadTags(TIFF* tiff, Layout& l, std::string* why) {
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width) != 1 ||
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height) != 1 ||
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.photometric) != 1) {
        return Fail(why, "the TIFF directory lacks its size or photometric interpretation");
    }
    l.samples = IsGrey(l) ? 1 : 3;
    if (TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &l.bits) != 1) {
        l.bits = 1;  // bilevel files may leave it out
    }
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &l.format);
    TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetField(tiff, TIFFTAG_ORIENTATION, &l.orientation);
    if (l.width == 0 || l.height == 0 || l.samples < 1 || l.samples > 4) {
        return Fail(why, "the TIFF layout is not covered");
    }
    return true;
}

// The decoded picture's depth from the sample size and format; deeper
// samples of layouts read only through the RGBA interface are read at 8 bits.
bool ChooseDepth(Layout& l, std::string* why) {
    if (l.bits > 8 && (l.photometric > PHOTOMETRIC_RGB || (l.samples != 1 && l.samples != 3 && l.samples != 4))) {
        l.bits = 8;  // read through the RGBA interface
    }
    const bool integer = l.format == SAMPLEFORMAT_UINT || l.format == SAMPLEFORMAT_INT;
    const bool isSigned = l.format == SAMPLEFORMAT_INT;
    switch (l.bits) {
        case 1:
        case 8:
            if (!integer) {
                return Fail(why, "the TIFF sample format is not covered");
            }
            l.depth = isSigned ? CV_8S : CV_8U;
            return true;
        case 10:
        case 12:
        case 14:
        case 16:
            if (!integer) {
                return Fail(why, "the TIFF sample format is not covered");
            }
            l.depth = isSigned ? CV_16S : CV_16U;
            return true;
        case 32:
            if (l.format != SAMPLEFORMAT_IEEEFP && l.format != SAMPLEFORMAT_INT) {
                return Fail(why, "the TIFF sample format is not covered");
            }
            l.depth = l.format == SAMPLEFORMAT_IEEEFP ? CV_32F : CV_32S;
            return true;
        default:
            return Fail(why, "the TIFF sample size is not covered");
    }
}

// Palettes of 4 and 8 bits give colour, grey files grey whatever their
// samples (alpha, say), 32 and 64 bits one channel a sample, anything
// else one a sample; more than one is shown as B, G, R.
int DecodedChannels(const Layout& l) {
    const bool palette = l.photometric == PHOTOMETRIC_PALETTE && l.bits == 8;
    const int samples = l.bits >= 32 ? l.samples : palette ? 3 : IsGrey(l) ? 1 : l.samples;
    return samples > 1 ? 3 : 1;
}

bool ReadBlocks(TIFF* tiff, Layout& l, std::string* why);

bool ReadLayout(TIFF* tiff, Layout& l, std::string* why) {
    if (!ReadTags(tiff, l, why)) {
        return false;
    }
    if (l.photometric == PHOTOMETRIC_LOGLUV && l.samples == 3) {
        l.logLuv = true;
        l.depth = CV_32F;
        l.channels = 3;
        l.bits = 32;
        return ReadBlocks(tiff, l, why);
    }
    if (!ChooseDepth(l, why)) {
        return false;
    }
    l.channels = DecodedChannels(l);
    return ReadBlocks(tiff, l, why);
}

bool ReadBlocks(TIFF* tiff, Layout& l, std::string* why) {
    l.tiled = TIFFIsTiled(tiff) != 0;
    if (l.tiled) {
        if (TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &l.blockWidth) != 1 ||
            TIFFGetField(tiff, TIFFTAG_TILELENGTH, &l.blockHeight) != 1) {
            return Fail(why, "the TIFF tile size is missing");
        }
    } else {
        l.blockWidth = l.width;
        std::uint32_t rows = 0;
        TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        // A strip never holds more rows than the picture.
        l.blockHeight = rows == 0 ? l.height : std::min(rows, l.height);
    }
    if (l.blockWidth == 0 || l.blockHeight == 0 || l.blockWidth > (1u << 24) || l.blockHeight > (1u << 24)) {
        return Fail(why, "the TIFF tile size is not covered");
    }
    return true;
}

// Bytes of a decoded sample: 10 to 16 bits take two.
int SampleBytes(const Layout& l) { return l.bits <= 8 ? 1 : (l.bits + 15) / 16 * 2; }

bool ThroughRgba(const Layout& l) { return l.bits <= 8; }

// A row of libtiff's RGBA pixels as B, G, R or grey.
void PutRgbaRow(const std::uint32_t* src, int columns, int channels, std::uint8_t* dst) {
    for (int c = 0; c < columns; ++c) {
        const std::uint32_t p = src[c];
        const int r = static_cast<int>(TIFFGetR(p));
        const int g = static_cast<int>(TIFFGetG(p));
        const int b = static_cast<int>(TIFFGetB(p));
        if (channels == 3) {
            dst[3 * c] = static_cast<std::uint8_t>(b);
            dst[3 * c + 1] = static_cast<std::uint8_t>(g);
            dst[3 * c + 2] = static_cast<std::uint8_t>(r);
        } else {
            // The grey of R, G, B (equal for grey files), rounded.
            dst[c] = static_cast<std::uint8_t>((b * 1868 + g * 9617 + r * 4899 + (1 << 13)) >> 14);
        }
    }
}

// Files of up to 8 bits: libtiff's RGBA blocks (strip or tile) in stored
// order (libtiff flips blocks to suit the orientation it is told: it is told
// the file's rows run as its blocks are read).
bool ReadRgba(TIFF* tiff, const Layout& l, cv::Mat& image, std::string* why) {
    char message[1024] = {};
    if (TIFFRGBAImageOK(tiff, message) != 1) {
        return Fail(why, "the TIFF layout is not covered");
    }
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT);
    std::vector<std::uint32_t> block(static_cast<std::size_t>(l.blockWidth) * l.blockHeight);
    const int height = static_cast<int>(l.height);
    const int width = static_cast<int>(l.width);
    for (int y = 0; y < height; y += static_cast<int>(l.blockHeight)) {
        const int rows = std::min(static_cast<int>(l.blockHeight), height - y);
        for (int x = 0; x < width; x += static_cast<int>(l.blockWidth)) {
            const int columns = std::min(static_cast<int>(l.blockWidth), width - x);
            const std::uint32_t* first = block.data();
            if (!l.tiled) {
                if (TIFFReadRGBAStrip(tiff, static_cast<std::uint32_t>(y), block.data()) != 1) {
                    return Fail(why, "the TIFF strip data is damaged");
                }
            } else {
                if (TIFFReadRGBATile(tiff, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                     block.data()) != 1) {
                    return Fail(why, "the TIFF tile data is damaged");
                }
                // A tile's rows fill its block from the bottom.
                first += static_cast<std::size_t>(l.blockHeight - static_cast<std::uint32_t>(rows)) * l.blockWidth;
            }
            for (int i = 0; i < rows; ++i) {
                const std::uint32_t* src = first + static_cast<std::size_t>(i) * l.blockWidth;
                std::uint8_t* dst = image.ptr<std::uint8_t>(y + i) + static_cast<std::size_t>(x) * l.channels;
                PutRgbaRow(src, columns, l.channels, dst);
            }
        }
    }
    return true;
}

template <typename T>
void PlaceRow(const std::uint8_t* src, int samples, int columns, int channels, T* dst) {
    const T* s = reinterpret_cast<const T*>(src);
    for (int c = 0; c < columns; ++c) {
        if (channels == 1 && samples >= 3) {
            // Grey of a grey file with colour samples: the weighted grey, rounded.
            const std::uint64_t grey =
                (std::uint64_t{s[c * samples + 2]} * 1868 + std::uint64_t{s[c * samples + 1]} * 9617 +
                 std::uint64_t{s[c * samples]} * 4899 + (1 << 13)) >>
                14;
            dst[c] = static_cast<T>(grey);
        } else if (channels == 1) {
            dst[c] = s[c * samples];
        } else {
            // R, G, B (and alpha) in the file; B, G, R in the picture.
            dst[3 * c] = s[c * samples + 2];
            dst[3 * c + 1] = s[c * samples + 1];
            dst[3 * c + 2] = s[c * samples];
        }
    }
}

// How the blocks (strips or tiles) of deeper samples are read and gathered.
struct BlockPlan {
    int bytes = 1;        // of a decoded sample
    bool packed = false;  // 10- to 14-bit samples, packed in the file
    // Unsigned packed samples are scaled to 16 bits, so that a 12-bit
    // picture is as bright as its 16-bit twin.
    bool scale = false;
    bool separate = false;          // one block a plane
    std::size_t perBlockPixel = 1;  // samples a pixel has in a block
    std::size_t rowSamples = 0;     // of a block's row
    std::size_t rawRowBytes = 0;    // of a block's row as the file holds it
    tmsize_t blockBytes = 0;        // of a block as the file holds it
    std::size_t pixelBytes = 0;     // of a pixel's samples at their decoded size
    int planes = 1;
    std::uint32_t across = 0;  // blocks across the picture
    std::uint32_t down = 0;    // and down

    // The block's bytes are its samples.
    bool Direct() const { return !packed && !separate; }
};

BlockPlan PlanBlocks(const Layout& l) {
    BlockPlan p;
    p.bytes = SampleBytes(l);
    p.packed = l.bits % 8 != 0;
    p.scale = p.packed && l.depth == CV_16U;
    p.separate = l.planar == PLANARCONFIG_SEPARATE && l.samples > 1;
    p.perBlockPixel = p.separate ? 1 : l.samples;
    p.rowSamples = std::size_t{l.blockWidth} * p.perBlockPixel;
    p.rawRowBytes = (p.rowSamples * l.bits + 7) / 8;
    p.blockBytes = static_cast<tmsize_t>(p.rawRowBytes * l.blockHeight);
    p.pixelBytes = std::size_t{l.samples} * static_cast<std::size_t>(p.bytes);
    p.planes = p.separate ? l.samples : 1;
    p.across = (l.width + l.blockWidth - 1) / l.blockWidth;
    p.down = (l.height + l.blockHeight - 1) / l.blockHeight;
    return p;
}

// One row of a block (of `plane`, for separate planes) into place: sample s
// of pixel p at (p * samples + s) * bytes; packed samples unpacked.
void GatherRow(const Layout& l, const BlockPlan& p, int plane, const std::uint8_t* from, std::uint8_t* to) {
    std::uint32_t bits = 0;  // unread bits of a packed row, most significant first
    int held = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < p.rowSamples; ++i) {
        const std::size_t pixel = p.separate ? i : i / p.perBlockPixel;
        const std::size_t sample = p.separate ? static_cast<std::size_t>(plane) : i % p.perBlockPixel;
        std::uint8_t* dst = to + (pixel * l.samples + sample) * static_cast<std::size_t>(p.bytes);
        if (!p.packed) {
            std::memcpy(dst, from + i * static_cast<std::size_t>(p.bytes), static_cast<std::size_t>(p.bytes));
            continue;
        }
        while (held < l.bits) {
            bits = (bits << 8) | from[next++];
            held += 8;
        }
        held -= l.bits;
        const std::uint32_t v = (bits >> held) & ((1u << l.bits) - 1u);
        bits &= (1u << held) - 1u;
        // To 16 bits, shifted up as OpenCV shifted them.
        const auto word = static_cast<std::uint16_t>(p.scale ? v << (16 - l.bits) : v);
        std::memcpy(dst, &word, 2);
    }
}

// The block at (bx, by), of every plane, decoded into `samples` (through
// `raw` unless its bytes are its samples).
bool ReadBlock(TIFF* tiff, const Layout& l, const BlockPlan& p, std::uint32_t bx, std::uint32_t by,
               std::vector<std::uint8_t>& raw, std::vector<std::uint8_t>& samples, std::string* why) {
    for (int plane = 0; plane < p.planes; ++plane) {
        const std::uint32_t index = static_cast<std::uint32_t>(plane) * p.across * p.down + by * p.across + bx;
        std::uint8_t* into = p.Direct() ? samples.data() : raw.data();
        const tmsize_t got = l.tiled ? TIFFReadEncodedTile(tiff, index, into, p.blockBytes)
                                     : TIFFReadEncodedStrip(tiff, index, into, p.blockBytes);
        if (got < 0) {
            return Fail(why, "the TIFF data is damaged");
        }
        if (p.Direct()) {
            continue;
        }
        for (std::size_t r = 0; r < l.blockHeight; ++r) {
            GatherRow(l, p, plane, raw.data() + r * p.rawRowBytes, samples.data() + r * l.blockWidth * p.pixelBytes);
        }
    }
    return true;
}

// A block's `rows` x `columns` pixels into the picture at (x, y).
void PlaceBlock(const Layout& l, const BlockPlan& p, const std::vector<std::uint8_t>& samples, int x, int y, int rows,
                int columns, cv::Mat& image) {
    for (int i = 0; i < rows; ++i) {
        const std::uint8_t* src = samples.data() + static_cast<std::size_t>(i) * l.blockWidth * p.pixelBytes;
        std::uint8_t* dst = image.ptr<std::uint8_t>(y + i) + static_cast<std::size_t>(x) * image.elemSize();
        if (p.bytes == 2) {
            PlaceRow(src, l.samples, columns, l.channels, reinterpret_cast<std::uint16_t*>(dst));
        } else if (l.logLuv) {
            // X, Y, Z as they are; turned into colour afterwards.
            std::memcpy(dst, src, static_cast<std::size_t>(columns) * p.pixelBytes);
        } else {
            PlaceRow(src, l.samples, columns, l.channels, reinterpret_cast<std::uint32_t*>(dst));
        }
    }
}

// Deeper samples, read as they are from each strip or tile (of each plane,
// for separate planes) into their place; 10- to 14-bit samples, packed in the
// file, are unpacked and (unsigned ones) scaled to 16 bits.
bool ReadSamples(TIFF* tiff, const Layout& l, cv::Mat& image, std::string* why) {
    if (l.depth != CV_16U && l.depth != CV_16S && l.samples != l.channels) {
        return Fail(why, "the TIFF layout is not covered");
    }
    if (l.logLuv) {
        TIFFSetField(tiff, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
    }
    const BlockPlan p = PlanBlocks(l);
    std::vector<std::uint8_t> raw(p.packed || p.separate ? static_cast<std::size_t>(p.blockBytes) : 0);
    // One block's samples at their decoded size, interleaved.
    std::vector<std::uint8_t> samples(std::size_t{l.blockWidth} * l.blockHeight * p.pixelBytes);
    const int height = static_cast<int>(l.height);
    const int width = static_cast<int>(l.width);
    for (std::uint32_t by = 0; by < p.down; ++by) {
        const int y = static_cast<int>(by * l.blockHeight);
        const int rows = std::min(static_cast<int>(l.blockHeight), height - y);
        for (std::uint32_t bx = 0; bx < p.across; ++bx) {
            const int x = static_cast<int>(bx * l.blockWidth);
            const int columns = std::min(static_cast<int>(l.blockWidth), width - x);
            if (!ReadBlock(tiff, l, p, bx, by, raw, samples, why)) {
                return false;
            }
            PlaceBlock(l, p, samples, x, y, rows, columns, image);
        }
    }
    if (l.logLuv) {
        cv::cvtColor(image, image, cv::COLOR_XYZ2BGR);
    }
    return true;
}

}  // namespace

std::uint64_t TiffWorkingPerPixel(std::uint64_t fileSamples, std::uint64_t sampleBytes) {
    // The picture at its depth, its upright-turned copy and the 8- or 16-bit
    // copy normalisation makes of it; a strip or tile as large as the
    // picture, decoded (and for separate planes gathered), or as RGBA.
    return 2 * 3 * sampleBytes + 3 * 2 + 2 * fileSamples * sampleBytes + 4;
}

bool ReadTiff(const std::string& path, cv::Mat& out, std::string* why) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return Fail(why, "the TIFF reader cannot be made");
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietTiff, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kLoadBudgetBytes / 2));
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(path.c_str(), "r", options));
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        return Fail(why, "the TIFF file cannot be read");
    }
    Layout l;
    if (!ReadLayout(tiff.get(), l, why)) {
        return false;
    }
    // Beyond the picture's own working memory: one block, as RGBA or decoded
    // (and gathered from separate planes).
    const std::uint64_t blockPixels = std::uint64_t{l.blockWidth} * l.blockHeight;
    const std::uint64_t held = ThroughRgba(l) ? SaturatingProduct(blockPixels, 4 + l.samples)
                                              : SaturatingProduct(blockPixels, 2ull * l.samples * SampleBytes(l));
    const std::uint64_t perPixel = 2ull * l.channels * SampleBytes(l) + 3 * 2;
    if (!DecodeFits(l.width, l.height, perPixel, held)) {
        return Fail(why, "the TIFF image is larger than 2^28 pixels or needs more memory than a load may take");
    }
    cv::Mat image(static_cast<int>(l.height), static_cast<int>(l.width), CV_MAKETYPE(l.depth, l.channels));
    const bool ok = ThroughRgba(l) ? ReadRgba(tiff.get(), l, image, why) : ReadSamples(tiff.get(), l, image, why);
    if (!ok) {
        return false;
    }
    ApplyExifOrientation(l.orientation, image);
    out = image;
    return true;
}

}  // namespace wessomar::decode
