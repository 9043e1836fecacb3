/*
 * Decodes one RLE Lossless frame: the 64-byte header holds the segment count, which must equal
 * samples times bytes per sample, followed by each segment's offset. Each segment is unpacked by
 * PackBits into one plane of rows×columns bytes and then spread into its byte slot of every
 * interleaved pixel. A single plane buffer serves all segments, so each is spread before the next
 * is unpacked.
 */
#include "dicom/dicom_rle.h"

#include <bit>
#include <cstring>

#include "decode/decode_refusal.h"

namespace wessomar::decode {

namespace {

// Unpacks one PackBits segment of `size` bytes into `decoded`, which it must
// fill exactly.
bool UnpackSegment(const std::uint8_t* segment, std::size_t size, std::vector<std::uint8_t>& decoded,
                   std::string* why) {
    const std::size_t plane = decoded.size();
    std::size_t produced = 0;
    std::size_t i = 0;
    // Stops once the plane is full, so bytes left over at a segment's end are ignored.
    while (i < size && produced < plane) {
        const auto control = static_cast<std::int8_t>(segment[i++]);
        if (control >= 0) {
            // A control of n >= 0 copies the next n+1 bytes literally; 2, for instance, copies 3.
            const std::size_t literal = static_cast<std::size_t>(control) + 1;
            if (i + literal > size || produced + literal > plane) {
                return Fail(why, "an RLE segment overruns its frame");
            }
            std::memcpy(decoded.data() + produced, segment + i, literal);
            i += literal;
            produced += literal;
        } else if (control != -128) {
            // A negative control n repeats the next byte 1-n times, so -3 gives 4 copies; -128
            // does nothing.
            const std::size_t run = static_cast<std::size_t>(1 - control);
            if (i >= size || produced + run > plane) {
                return Fail(why, "an RLE segment overruns its frame");
            }
            std::memset(decoded.data() + produced, segment[i++], run);
            produced += run;
        }
    }
    if (produced != plane) {
        return Fail(why, "an RLE segment is truncated");
    }
    return true;
}

// Segment k carries byte (k % bytes) of sample (k / bytes), most significant
// byte first: its bytes go to their place in every pixel of `out`.
void SpreadSegment(const std::vector<std::uint8_t>& decoded, std::uint32_t k, const FrameShape& shape,
                   std::vector<std::uint8_t>& out) {
    const int sample = static_cast<int>(k) / shape.bytesPerSample;
    const int byteFromTop = static_cast<int>(k) % shape.bytesPerSample;
    // A little-endian host takes the most significant byte at offset 1 of its sample. With 2 bytes
    // per sample, k = 3 gives sample 1 and byteFromTop 1, so byteInWord 0 and the byte lands at
    // offset 2 of each pixel.
    const int byteInWord =
        std::endian::native == std::endian::little ? shape.bytesPerSample - 1 - byteFromTop : byteFromTop;
    const std::size_t stride = static_cast<std::size_t>(shape.samples * shape.bytesPerSample);
    std::uint8_t* target = out.data() + static_cast<std::size_t>(sample * shape.bytesPerSample + byteInWord);
    for (std::size_t p = 0; p < decoded.size(); ++p) {
        target[p * stride] = decoded[p];
    }
}

}  // namespace

bool DecodeRleFrame(const std::vector<Fragment>& fragments, const FrameShape& shape, std::vector<std::uint8_t>& out,
                    std::string* why) {
    std::vector<std::uint8_t> joined;
    const Fragment data = Joined(fragments, joined);
    const std::size_t plane = static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.columns);
    const std::uint32_t segments = static_cast<std::uint32_t>(shape.samples * shape.bytesPerSample);
    // The count and the offset table fill a fixed 64-byte header.
    if (data.size < 64) {
        return Fail(why, "the RLE header is truncated");
    }
    if (Le32(data.data) != segments) {
        return Fail(why, "the RLE header has the wrong number of segments");
    }
    std::uint32_t offsets[16];
    for (std::uint32_t k = 0; k < segments; ++k) {
        offsets[k] = Le32(data.data + 4 + 4 * k);
    }
    out.assign(plane * segments, 0);
    std::vector<std::uint8_t> decoded(plane);
    for (std::uint32_t k = 0; k < segments; ++k) {
        const std::size_t begin = offsets[k];
        // The last segment runs to the end of the frame's data.
        const std::size_t end = k + 1 < segments ? offsets[k + 1] : data.size;
        // Offsets pointing into the header or running backwards are refused before any segment is
        // read.
        if (begin < 64 || begin > end || end > data.size) {
            return Fail(why, "the RLE header's segment offsets are wrong");
        }
        if (!UnpackSegment(data.data + begin, end - begin, decoded, why)) {
            return false;
        }
        SpreadSegment(decoded, k, shape, out);
    }
    return true;
}

}  // namespace wessomar::decode
