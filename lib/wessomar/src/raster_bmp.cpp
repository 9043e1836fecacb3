// Windows and OS/2 bitmaps: 1, 4 and 8 bits through a palette (RLE4 and RLE8
// too), 16 bits as 5-5-5 or 5-6-5, 24 and 32 bits. A palette of greys gives a
// grey picture, anything else B, G, R; alpha is dropped.
#include <algorithm>
#include <array>

#include "decode_refusal.h"
#include "raster_bytes.h"
#include "raster_readers.h"

namespace wessomar::decode {

namespace {

// Values of the header's compression field.
enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

struct Bgr {
    std::uint8_t b = 0;
    std::uint8_t g = 0;
    std::uint8_t r = 0;
};

// The pixels of a bitmap in the order the file stores them (bottom row first
// unless the height is negative), as grey or B, G, R.
class Canvas {
public:
    // Holds a reference: the picture must outlive the canvas.
    Canvas(cv::Mat& image, bool bottomUp) : image_(image), bottomUp_(bottomUp) {}

    int Width() const { return image_.cols; }
    int Height() const { return image_.rows; }
    // File row 0 of a bottom-up bitmap is the picture's last row: with height 4, file row 0 goes
    // to row 3.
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

private:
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
        // Rows the last 8-bit run crossed when it ended: non-zero means the run finished exactly
        // at a row's end and Fill has already moved to the next row.
        int lineEnded = 0;
        for (;;) {
            const int count = in_.Byte();
            const int code = in_.Byte();
            if (!in_.Ok()) {
                return false;
            }
            if (count != 0) {
                // A run: one index (8-bit) or two alternating ones (4-bit).
                if (x_ + count > canvas_.Width()) {
                    return false;
                }
                const int rowBefore = y_;
                // The 4-bit run neither changes rows nor sets lineEnded; x_ may end at the width
                // and the next row end then moves on.
                if (fourBit_) {
                    for (int i = 0; i < count; ++i) {
                        canvas_.Put(y_, x_ + i, palette_[(i % 2 == 0) ? (code >> 4) : (code & 15)]);
                    }
                    x_ += count;
                } else {
                    Fill(count, palette_[code]);
                    lineEnded = y_ - rowBefore;
                    if (y_ >= canvas_.Height()) {
                        return true;
                    }
                }
            } else if (code > 2) {
                // A literal group, padded to a whole number of 16-bit words.
                if (x_ + code > canvas_.Width()) {
                    return false;
                }
                // Bytes to take, rounded up to even: 8-bit, 5 pixels take 6 bytes; 4-bit, 5 pixels
                // are 3 bytes of nibbles, rounded to 4.
                const int bytes = fourBit_ ? (((code + 1) >> 1) + 1) & ~1 : (code + 1) & ~1;
                const std::uint8_t* group = in_.Take(static_cast<std::uint64_t>(bytes));
                if (group == nullptr) {
                    return false;
                }
                for (int i = 0; i < code; ++i) {
                    const int index = fourBit_ ? ((i % 2 == 0) ? (group[i / 2] >> 4) : (group[i / 2] & 15)) : group[i];
                    canvas_.Put(y_, x_ + i, palette_[index]);
                }
                x_ += code;
                // A group ending exactly at the row's end leaves x_ at the width; the following
                // row end then fills no pixels and starts the next row.
                lineEnded = 0;
            } else if (fourBit_) {
                // End of row, end of picture (fills only the rest of the row)
                // or a jump to the right.
                int skip = canvas_.Width() - x_;
                // For the jump the first byte gives the pixels to fill with entry 0 (Fill carries
                // on across row ends); the second byte is read and not used.
                if (code == 2) {
                    skip = in_.Byte();
                    in_.Byte();
                    if (!in_.Ok()) {
                        return false;
                    }
                }
                Fill(skip, palette_[0]);
                if (y_ >= canvas_.Height()) {
                    return true;
                }
            } else {
                // A row end right after a run that ended the row is no second row end.
                if (code != 0 || lineEnded == 0 || x_ > 0) {
                    // 64-bit because the row count times the width may pass int.
                    std::int64_t skip = canvas_.Width() - x_;
                    std::int64_t rows = canvas_.Height() - y_;
                    // A jump of dx, dy in a 10-wide picture fills 5 + 2 * 10 = 25 pixels for dx 5,
                    // dy 2, landing two rows down and five to the right.
                    if (code == 2) {
                        skip = in_.Byte();
                        rows = in_.Byte();
                        if (!in_.Ok()) {
                            return false;
                        }
                    }
                    // For the picture end, rows counts the current row as well, so the count may
                    // run past the picture's end; Fill breaks off after the last row.
                    if (code != 0) {
                        skip += rows * canvas_.Width();
                    }
                    Fill(skip, palette_[0]);
                }
                lineEnded = 0;
                if (y_ >= canvas_.Height()) {
                    return true;
                }
            }
        }
    }

private:
    // `count` pixels of one colour from the current place on, across row ends;
    // at a row's end (even for no pixels) the next row starts.
    void Fill(std::int64_t count, const Bgr& colour) {
        // do-while: a zero count at a row's end still starts the next row; with x_ inside the row
        // nothing happens.
        do {
            const std::int64_t n = std::min<std::int64_t>(count, canvas_.Width() - x_);
            for (std::int64_t i = 0; i < n; ++i) {
                canvas_.Put(y_, x_ + static_cast<int>(i), colour);
            }
            x_ += static_cast<int>(n);
            count -= n;
            if (x_ >= canvas_.Width()) {
                x_ = 0;
                // Stops at the last row so no pixel is put beyond the picture; the caller sees y_
                // at the height and finishes.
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
};

}  // namespace

// Working bytes per pixel given to DecodeFits: the output holds at most three channels of 8 bits.
std::uint64_t BmpWorkingPerPixel() { return 3; }

bool ReadBmp(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    ByteCursor in(bytes.data(), bytes.size());
    // Past the signature, file size and reserved fields; byte 10 holds the pixel data offset, byte
    // 14 the header size.
    in.Skip(10);
    const std::uint64_t pixelOffset = in.Le32();
    const std::uint32_t headerSize = in.Le32();
    if (!in.Ok() || headerSize == 0 || headerSize > 0x7fffffffu) {
        return Fail(why, "the BMP header is damaged");
    }
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::array<Bgr, 256> palette{};
    bool colour = true;
    // Headers of 36 bytes or more carry signed 32-bit width and height; a negative height means
    // rows stored top-down.
    if (headerSize >= 36) {
        width = static_cast<std::int32_t>(in.Le32());
        height = static_cast<std::int32_t>(in.Le32());
        // Planes and bit count are read as one little-endian word; the bit count is its upper
        // half.
        bits = static_cast<int>(in.Le32() >> 16);
        compression = in.Le32();
        // Image size and the two resolutions; then the number of palette entries used.
        in.Skip(12);
        const std::uint32_t used = in.Le32();
        // The palette or the bitfield masks follow right after the header, whatever its size.
        in.Seek(14 + std::uint64_t{headerSize});
        const bool known = ((bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32) && compression == kRgb) ||
                           ((bits == 16 || bits == 32) && (compression == kRgb || compression == kBitfields)) ||
                           (bits == 4 && compression == kRle4) || (bits == 8 && compression == kRle8);
        if (!in.Ok() || width <= 0 || height == 0 || !known) {
            return Fail(why, "the BMP layout is not covered");
        }
        if (bits <= 8) {
            if (used > 256) {
                return Fail(why, "the BMP palette is damaged");
            }
            // Zero entries used means a full palette of 2^bits entries; the check above keeps it
            // within the 256 slots.
            const std::uint32_t entries = used == 0 ? (1u << bits) : used;
            const std::uint8_t* table = in.Take(4ull * entries);
            if (table == nullptr) {
                return Fail(why, "the BMP palette is damaged");
            }
            for (std::uint32_t i = 0; i < entries; ++i) {
                palette[i] = Bgr{table[4 * i], table[4 * i + 1], table[4 * i + 2]};
            }
        } else if (bits == 16 && compression == kBitfields) {
            const std::uint32_t red = in.Le32();
            const std::uint32_t green = in.Le32();
            const std::uint32_t blue = in.Le32();
            // Only the 5-5-5 and 5-6-5 masks are accepted; 5-5-5 is carried on as bits 15 so the
            // row loop can tell them apart.
            if (blue == 0x1f && green == 0x3e0 && red == 0x7c00) {
                bits = 15;
            } else if (!(blue == 0x1f && green == 0x7e0 && red == 0xf800)) {
                return Fail(why, "the BMP layout is not covered");
            }
        } else if (bits == 16) {
            // Plain 16-bit data is 5-5-5.
            bits = 15;
        }
    } else if (headerSize == 12) {
        // The OS/2 core header: 16-bit sizes, a palette of three-byte entries.
        width = in.Le16();
        height = in.Le16();
        bits = static_cast<int>(in.Le32() >> 16);
        if (!in.Ok() || width <= 0 || height == 0 ||
            !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32)) {
            return Fail(why, "the BMP layout is not covered");
        }
        if (bits <= 8) {
            // The OS/2 palette always has 2^bits entries.
            const std::uint32_t entries = 1u << bits;
            const std::uint8_t* table = in.Take(3ull * entries);
            if (table == nullptr) {
                return Fail(why, "the BMP palette is damaged");
            }
            for (std::uint32_t i = 0; i < entries; ++i) {
                palette[i] = Bgr{table[3 * i], table[3 * i + 1], table[3 * i + 2]};
            }
        }
    } else {
        return Fail(why, "the BMP header is damaged");
    }
    // Grey output only when the first 2^bits palette entries are all grey; slots beyond the
    // entries read stay black, which counts as grey. Deeper bitmaps stay colour.
    if (bits <= 8) {
        colour = std::any_of(palette.begin(), palette.begin() + (1 << bits),
                             [](const Bgr& c) { return c.b != c.g || c.b != c.r; });
    }
    const bool bottomUp = height > 0;
    height = height < 0 ? -height : height;
    if (!DecodeFits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), BmpWorkingPerPixel(),
                    bytes.size())) {
        return Fail(why, "the BMP image is empty, larger than 2^28 pixels or needs more memory than a load may take");
    }
    // Row bytes rounded up to a multiple of 4: width 3 at 24 bits is 9 bytes, padded to 12; width
    // 5 at 1 bit is 1 byte, padded to 4.
    const std::uint64_t pitch = ((static_cast<std::uint64_t>(width) * (bits == 15 ? 16 : bits) + 7) / 8 + 3) & ~3ull;
    if (!in.Seek(pixelOffset)) {
        return Fail(why, "the BMP pixel data lies beyond the file");
    }
    const bool runLength = compression == kRle4 || compression == kRle8;
    // Uncompressed data must be whole up front, so the row loop's Take always finds its bytes;
    // run-length data is checked while it is read.
    if (!runLength && pitch * static_cast<std::uint64_t>(height) > in.Remaining()) {
        return Fail(why, "the BMP file is truncated");
    }
    // 15, 16, 24 and 32 bits always give three channels, which the row loop writes directly.
    cv::Mat image(static_cast<int>(height), static_cast<int>(width), colour ? CV_8UC3 : CV_8UC1);
    Canvas canvas(image, bottomUp);
    const int w = image.cols;
    if (runLength) {
        RunLengthDecoder decoder(in, canvas, palette, compression == kRle4);
        if (!decoder.Decode()) {
            return Fail(why, "the BMP run-length data is damaged");
        }
        out = image;
        return true;
    }
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* src = in.Take(pitch);
        std::uint8_t* row = canvas.Row(y);
        switch (bits) {
            case 1:
            case 4:
            case 8:
                for (int x = 0; x < w; ++x) {
                    // 4-bit takes the high nibble first, 1-bit the most significant bit first;
                    // every index is below 2^bits, inside the palette.
                    const int index = bits == 8   ? src[x]
                                      : bits == 4 ? ((x % 2 == 0) ? src[x / 2] >> 4 : src[x / 2] & 15)
                                                  : (src[x / 8] >> (7 - x % 8)) & 1;
                    canvas.Put(y, x, palette[static_cast<std::size_t>(index)]);
                }
                break;
            case 15:
            case 16:
                for (int x = 0; x < w; ++x) {
                    // Little-endian pixel; each field is shifted to the top of its byte with the
                    // low bits zero: 0x7fff in 5-5-5 gives 0xf8 for B, G and R; 5-6-5 keeps six
                    // green bits.
                    const std::uint32_t v = src[2 * x] | (std::uint32_t{src[2 * x + 1]} << 8);
                    row[3 * x] = static_cast<std::uint8_t>((v << 3) & 0xf8);
                    row[3 * x + 1] = static_cast<std::uint8_t>(bits == 15 ? (v >> 2) & 0xf8 : (v >> 3) & 0xfc);
                    row[3 * x + 2] = static_cast<std::uint8_t>(bits == 15 ? (v >> 7) & 0xf8 : (v >> 8) & 0xf8);
                }
                break;
            case 24:
                // The file's 24-bit rows are already B, G, R; the padding is left behind.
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
    out = image;
    return true;
}

}  // namespace wessomar::decode
