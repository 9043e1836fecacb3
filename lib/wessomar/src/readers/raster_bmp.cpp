// Windows and OS/2 bitmaps: 1, 4 and 8 bits through a palette (RLE4 and RLE8
// too), 16 bits as 5-5-5 or 5-6-5, 24 and 32 bits. A palette of greys gives a
// grey picture, anything else B, G, R; alpha is dropped.
#include <algorithm>
#include <array>
#include <cstring>

#include "decode/decode_refusal.h"
#include "readers/raster_bytes.h"
#include "readers/raster_readers.h"

namespace wessomar::decode {

namespace {

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

constexpr std::uint64_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;    // the Windows info header, masks not included
constexpr std::uint32_t kMasksInHeaderFrom = 52;  // headers this long and longer hold the masks

// A fill of B, G, R pixels copies a block of this many bytes (whole pixels).
constexpr std::size_t kFillBlockBytes = 3 * 4096;

struct Bgr {
    std::uint8_t b = 0;
    std::uint8_t g = 0;
    std::uint8_t r = 0;
};

// The pixels of a bitmap in the order the file stores them (bottom row first
// unless the height is negative), as grey or B, G, R.
class Canvas {
public:
    Canvas(cv::Mat& image, bool bottomUp) : image_(image), bottomUp_(bottomUp) {}

    int Width() const { return image_.cols; }
    int Height() const { return image_.rows; }
    std::uint8_t* Row(int fileRow) { return image_.ptr<std::uint8_t>(bottomUp_ ? image_.rows - 1 - fileRow : fileRow); }
    void Put(int fileRow, int x, const Bgr& colour) {
        std::uint8_t* row = Row(fileRow);
        if (image_.channels() == 1) {
            row[x] = colour.b;  // a grey palette: b == g == r
        } else {
            row[3 * x] = colour.b;
            row[3 * x + 1] = colour.g;
            row[3 * x + 2] = colour.r;
        }
    }
    // `count` pixels of one colour from `x` on in one row.
    void FillSpan(int fileRow, int x, int count, const Bgr& colour) {
        FillPixels(Row(fileRow) + static_cast<std::size_t>(x) * Channels(), static_cast<std::size_t>(count), colour);
    }
    // `count` whole rows of one colour from `fileRow` on, in one pass: the
    // picture is one block (a new cv::Mat), in which rows that follow each
    // other in the file also lie next to each other (in reverse order when
    // the file is stored bottom up).
    void FillRows(int fileRow, int count, const Bgr& colour) {
        const int first = bottomUp_ ? image_.rows - fileRow - count : fileRow;
        FillPixels(image_.ptr<std::uint8_t>(first), static_cast<std::size_t>(count) * static_cast<std::size_t>(Width()),
                   colour);
    }

private:
    std::size_t Channels() const { return static_cast<std::size_t>(image_.channels()); }

    // `count` pixels of one colour from `at` on: grey in one memset; B, G, R
    // by filling a block of whole pixels (doubling what is filled), then
    // copying that block, which stays in the cache, over the rest.
    void FillPixels(std::uint8_t* at, std::size_t count, const Bgr& colour) {
        if (image_.channels() == 1) {
            std::memset(at, colour.b, count);  // a grey palette: b == g == r
            return;
        }
        const std::size_t bytes = 3 * count;
        if (bytes == 0) {
            return;
        }
        at[0] = colour.b;
        at[1] = colour.g;
        at[2] = colour.r;
        const std::size_t block = std::min(bytes, kFillBlockBytes);
        std::size_t filled = 3;
        while (filled < block) {
            const std::size_t n = std::min(filled, block - filled);
            std::memcpy(at + filled, at, n);
            filled += n;
        }
        for (; filled < bytes; filled += block) {
            std::memcpy(at + filled, at, std::min(block, bytes - filled));
        }
    }

    cv::Mat& image_;
    bool bottomUp_;
};

// Run-length coded 8- and 4-bit bitmaps: runs and literal groups within a row,
// escapes for end of row, end of picture and a jump; pixels a jump or an early
// end passes over take palette entry 0. A run or group that would pass the end
// of its row spoils the file.
class RunLengthDecoder {
public:
    RunLengthDecoder(ByteCursor& in, Canvas& canvas, const std::array<Bgr, 256>& palette, bool fourBit)
        : in_(in), canvas_(canvas), palette_(palette), fourBit_(fourBit) {}

    bool Decode() {
        for (;;) {
            const int count = in_.Byte();
            const int code = in_.Byte();
            if (!in_.Ok()) {
                return false;
            }
            const Step step = count != 0 ? Run(count, code)
                              : code > 2 ? Literal(code)
                              : fourBit_ ? FourBitEscape(code)
                                         : EightBitEscape(code);
            if (step != Step::kGoOn) {
                return step == Step::kDone;
            }
        }
    }

private:
    enum class Step { kGoOn, kDone, kDamaged };

    Step Ended() const { return y_ >= canvas_.Height() ? Step::kDone : Step::kGoOn; }

    // A run: one index (8-bit) or two alternating ones (4-bit).
    Step Run(int count, int code) {
        if (x_ + count > canvas_.Width()) {
            return Step::kDamaged;
        }
        if (fourBit_) {
            for (int i = 0; i < count; ++i) {
                canvas_.Put(y_, x_ + i, palette_[(i % 2 == 0) ? (code >> 4) : (code & 15)]);
            }
            x_ += count;
            return Step::kGoOn;
        }
        const int rowBefore = y_;
        Fill(count, palette_[code]);
        lineEnded_ = y_ - rowBefore;
        return Ended();
    }

    // A literal group, padded to a whole number of 16-bit words.
    Step Literal(int count) {
        if (x_ + count > canvas_.Width()) {
            return Step::kDamaged;
        }
        const int bytes = fourBit_ ? (((count + 1) >> 1) + 1) & ~1 : (count + 1) & ~1;
        const std::uint8_t* group = in_.Take(static_cast<std::uint64_t>(bytes));
        if (group == nullptr) {
            return Step::kDamaged;
        }
        for (int i = 0; i < count; ++i) {
            const int index = fourBit_ ? ((i % 2 == 0) ? (group[i / 2] >> 4) : (group[i / 2] & 15)) : group[i];
            canvas_.Put(y_, x_ + i, palette_[index]);
        }
        x_ += count;
        lineEnded_ = 0;
        return Step::kGoOn;
    }

    // 4-bit: end of row, end of picture (fills only the rest of the row) or a
    // jump to the right.
    Step FourBitEscape(int code) {
        int skip = canvas_.Width() - x_;
        if (code == 2) {
            skip = in_.Byte();
            in_.Byte();
            if (!in_.Ok()) {
                return Step::kDamaged;
            }
        }
        Fill(skip, palette_[0]);
        return Ended();
    }

    // 8-bit: end of row, end of picture or a jump right and down. A row end
    // right after a run that ended the row is no second row end.
    Step EightBitEscape(int code) {
        if (code != 0 || lineEnded_ == 0 || x_ > 0) {
            std::int64_t skip = canvas_.Width() - x_;
            std::int64_t rows = canvas_.Height() - y_;
            if (code == 2) {
                skip = in_.Byte();
                rows = in_.Byte();
                if (!in_.Ok()) {
                    return Step::kDamaged;
                }
            }
            if (code != 0) {
                skip += rows * canvas_.Width();
            }
            Fill(skip, palette_[0]);
        }
        lineEnded_ = 0;
        return Ended();
    }

    // `count` pixels of one colour from the current place on, across row ends;
    // at a row's end (even for no pixels) the next row starts. A jump or the
    // picture's end takes two bytes of the file and may pass over the whole
    // picture, so pixels are filled by the row and whole rows in one block,
    // never one by one.
    void Fill(std::int64_t count, const Bgr& colour) {
        const int width = canvas_.Width();
        do {
            if (x_ == 0 && count >= width) {
                const auto rows = static_cast<int>(std::min<std::int64_t>(count / width, canvas_.Height() - y_));
                canvas_.FillRows(y_, rows, colour);
                y_ += rows;
                count -= std::int64_t{rows} * width;
                if (y_ >= canvas_.Height()) {
                    break;
                }
                continue;
            }
            const std::int64_t n = std::min<std::int64_t>(count, width - x_);
            canvas_.FillSpan(y_, x_, static_cast<int>(n), colour);
            x_ += static_cast<int>(n);
            count -= n;
            if (x_ >= width) {
                x_ = 0;
                if (++y_ >= canvas_.Height()) {
                    break;
                }
            }
        } while (count > 0);
    }

    ByteCursor& in_;
    Canvas& canvas_;
    const std::array<Bgr, 256>& palette_;
    bool fourBit_;
    int x_ = 0;
    int y_ = 0;
    int lineEnded_ = 0;  // rows the last 8-bit run ended
};

// What a bitmap's headers say, once checked.
struct BitmapLayout {
    std::uint64_t pixelOffset = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // its magnitude, once the header is read
    bool bottomUp = true;
    int bits = 0;  // 15 for 5-5-5 words, once the colour masks are read
    std::uint32_t compression = kRgb;
    std::uint32_t usedColours = 0;  // palette entries the header names; 0 for all
    std::uint32_t entryBytes = 4;   // of a palette entry: 3 after the OS/2 core header
    std::uint64_t masksAt = 0;      // where the colour masks of bit fields lie in the file
    std::uint64_t pitch = 0;        // of a stored row, once the pixel data is found

    bool RunLength() const { return compression == kRle4 || compression == kRle8; }
};

// The Windows info header (and its later, longer forms).
bool ReadInfoHeader(ByteCursor& in, std::uint32_t headerSize, BitmapLayout& l, std::string* why) {
    l.width = static_cast<std::int32_t>(in.Le32());
    l.height = static_cast<std::int32_t>(in.Le32());
    l.bits = static_cast<int>(in.Le32() >> 16);
    l.compression = in.Le32();
    in.Skip(12);
    l.usedColours = in.Le32();
    // The 40-byte header is followed by the colour masks; the longer headers
    // (52 bytes on, the V4 and V5 headers among them) hold them at its byte 40.
    l.masksAt = kFileHeaderBytes + (headerSize >= kMasksInHeaderFrom ? kInfoHeaderBytes : headerSize);
    in.Seek(kFileHeaderBytes + std::uint64_t{headerSize});
    const int bits = l.bits;
    const std::uint32_t compression = l.compression;
    const bool known = ((bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32) && compression == kRgb) ||
                       ((bits == 16 || bits == 32) && (compression == kRgb || compression == kBitfields)) ||
                       (bits == 4 && compression == kRle4) || (bits == 8 && compression == kRle8);
    if (!in.Ok() || l.width <= 0 || l.height == 0 || !known) {
        return Fail(why, "the BMP layout is not covered");
    }
    return true;
}

// The OS/2 core header: 16-bit sizes, a palette of three-byte entries.
bool ReadCoreHeader(ByteCursor& in, BitmapLayout& l, std::string* why) {
    l.width = in.Le16();
    l.height = in.Le16();
    l.bits = static_cast<int>(in.Le32() >> 16);
    l.entryBytes = 3;
    const int bits = l.bits;
    if (!in.Ok() || l.width <= 0 || l.height == 0 ||
        !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32)) {
        return Fail(why, "the BMP layout is not covered");
    }
    return true;
}

// The file header, then the info or core header it is followed by.
bool ReadHeader(ByteCursor& in, BitmapLayout& l, std::string* why) {
    in.Skip(10);
    l.pixelOffset = in.Le32();
    const std::uint32_t headerSize = in.Le32();
    if (!in.Ok() || headerSize == 0 || headerSize > 0x7fffffffu) {
        return Fail(why, "the BMP header is damaged");
    }
    bool read = false;
    if (headerSize >= 36) {
        read = ReadInfoHeader(in, headerSize, l, why);
    } else if (headerSize == 12) {
        read = ReadCoreHeader(in, l, why);
    } else {
        return Fail(why, "the BMP header is damaged");
    }
    l.bottomUp = l.height > 0;
    l.height = l.height < 0 ? -l.height : l.height;
    return read;
}

// The palette of a picture of up to 8 bits: B, G, R (and a pad byte after the
// info header) an entry.
bool ReadPalette(ByteCursor& in, const BitmapLayout& l, std::array<Bgr, 256>& palette, std::string* why) {
    if (l.usedColours > 256) {
        return Fail(why, "the BMP palette is damaged");
    }
    const std::uint32_t entries = l.usedColours == 0 ? (1u << l.bits) : l.usedColours;
    const std::uint8_t* table = in.Take(std::uint64_t{l.entryBytes} * entries);
    if (table == nullptr) {
        return Fail(why, "the BMP palette is damaged");
    }
    const std::uint32_t e = l.entryBytes;
    for (std::uint32_t i = 0; i < entries; ++i) {
        palette[i] = Bgr{table[e * i], table[e * i + 1], table[e * i + 2]};
    }
    return true;
}

// The colour masks of 16-bit words: 5-5-5 (the default) or 5-6-5.
bool ReadColourMasks(ByteCursor& in, BitmapLayout& l, std::string* why) {
    if (l.bits != 16) {
        return true;
    }
    if (l.compression != kBitfields) {
        l.bits = 15;
        return true;
    }
    in.Seek(l.masksAt);
    const std::uint32_t red = in.Le32();
    const std::uint32_t green = in.Le32();
    const std::uint32_t blue = in.Le32();
    if (blue == 0x1f && green == 0x3e0 && red == 0x7c00) {
        l.bits = 15;
    } else if (!(blue == 0x1f && green == 0x7e0 && red == 0xf800)) {
        return Fail(why, "the BMP layout is not covered");
    }
    return true;
}

// The picture's size against the load, and its pixel data within the file.
bool FindPixelData(ByteCursor& in, BitmapLayout& l, std::size_t fileBytes, std::string* why) {
    if (!DecodeFits(static_cast<std::uint64_t>(l.width), static_cast<std::uint64_t>(l.height), BmpWorkingPerPixel(),
                    fileBytes)) {
        return Fail(why, "the BMP image is empty, larger than 2^28 pixels or needs more memory than a load may take");
    }
    l.pitch = ((static_cast<std::uint64_t>(l.width) * (l.bits == 15 ? 16 : l.bits) + 7) / 8 + 3) & ~3ull;
    if (!in.Seek(l.pixelOffset)) {
        return Fail(why, "the BMP pixel data lies beyond the file");
    }
    if (!l.RunLength() && l.pitch * static_cast<std::uint64_t>(l.height) > in.Remaining()) {
        return Fail(why, "the BMP file is truncated");
    }
    return true;
}

void PutIndexedRow(const std::uint8_t* src, int bits, const std::array<Bgr, 256>& palette, Canvas& canvas, int y) {
    for (int x = 0; x < canvas.Width(); ++x) {
        const int index = bits == 8   ? src[x]
                          : bits == 4 ? ((x % 2 == 0) ? src[x / 2] >> 4 : src[x / 2] & 15)
                                      : (src[x / 8] >> (7 - x % 8)) & 1;
        canvas.Put(y, x, palette[static_cast<std::size_t>(index)]);
    }
}

void PutWordRow(const std::uint8_t* src, int bits, int width, std::uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = src[2 * x] | (std::uint32_t{src[2 * x + 1]} << 8);
        row[3 * x] = static_cast<std::uint8_t>((v << 3) & 0xf8);
        row[3 * x + 1] = static_cast<std::uint8_t>(bits == 15 ? (v >> 2) & 0xf8 : (v >> 3) & 0xfc);
        row[3 * x + 2] = static_cast<std::uint8_t>(bits == 15 ? (v >> 7) & 0xf8 : (v >> 8) & 0xf8);
    }
}

// The rows of an uncompressed bitmap, whose bytes were checked to be there.
void ReadRows(ByteCursor& in, const BitmapLayout& l, const std::array<Bgr, 256>& palette, Canvas& canvas) {
    const int w = canvas.Width();
    for (int y = 0; y < canvas.Height(); ++y) {
        const std::uint8_t* src = in.Take(l.pitch);
        std::uint8_t* row = canvas.Row(y);
        switch (l.bits) {
            case 1:
            case 4:
            case 8:
                PutIndexedRow(src, l.bits, palette, canvas, y);
                break;
            case 15:
            case 16:
                PutWordRow(src, l.bits, w, row);
                break;
            case 24:
                std::memcpy(row, src, static_cast<std::size_t>(w) * 3);
                break;
            default:  // 32: B, G, R, alpha (or unused)
                for (int x = 0; x < w; ++x) {
                    row[3 * x] = src[4 * x];
                    row[3 * x + 1] = src[4 * x + 1];
                    row[3 * x + 2] = src[4 * x + 2];
                }
                break;
        }
    }
}

}  // namespace

std::uint64_t BmpWorkingPerPixel() { return 3; }

bool ReadBmp(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    BitmapLayout l;
    std::array<Bgr, 256> palette{};
    if (!ReadHeader(in, l, why)) {
        return false;
    }
    if (l.bits <= 8 ? !ReadPalette(in, l, palette, why) : !ReadColourMasks(in, l, why)) {
        return false;
    }
    // A palette of greys gives a grey picture.
    const bool colour = l.bits > 8 || std::any_of(palette.begin(), palette.begin() + (1 << l.bits),
                                                  [](const Bgr& c) { return c.b != c.g || c.b != c.r; });
    if (!FindPixelData(in, l, bytes.size(), why)) {
        return false;
    }
    cv::Mat image(static_cast<int>(l.height), static_cast<int>(l.width), colour ? CV_8UC3 : CV_8UC1);
    Canvas canvas(image, l.bottomUp);
    if (l.RunLength()) {
        RunLengthDecoder decoder(in, canvas, palette, l.compression == kRle4);
        if (!decoder.Decode()) {
            return Fail(why, "the BMP run-length data is damaged");
        }
    } else {
        ReadRows(in, l, palette, canvas);
    }
    out = image;
    return true;
}

}  // namespace wessomar::decode
