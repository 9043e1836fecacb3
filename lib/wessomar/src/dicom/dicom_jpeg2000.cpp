/*
 * Decodes one JPEG 2000 frame, either a raw codestream or a JP2 file, with OpenJPEG into an
 * interleaved sample buffer. The frame's fragments are joined and the signature is checked. The
 * size segment is then checked against the dataset before OpenJPEG reads anything. Next, a decoder
 * and a memory stream are made, the header is read, and the image is checked against the dataset
 * before and after decoding. Only when every component holds a full plane are the values copied
 * out.
 */
#include "dicom/dicom_jpeg2000.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "decode/decode_openjpeg.h"
#include "decode/decode_refusal.h"

namespace wessomar::decode {

namespace {

// Puts one sample into an interleaved frame buffer, in native byte order.
inline void PutSample(std::uint8_t* out, std::size_t sampleIndex, int bytes, std::uint32_t value) {
    // With two bytes per sample, the sample lands at byte sampleIndex * 2; memcpy writes the word
    // without needing the buffer to be aligned for uint16_t.
    if (bytes == 1) {
        out[sampleIndex] = static_cast<std::uint8_t>(value);
    } else {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(out + sampleIndex * 2, &v, 2);
    }
}

// Whether the image has the dataset's size and samples, none subsampled and
// none wider than the dataset's bits allocated.
bool ImageMatches(const opj_image_t& img, const FrameShape& shape) {
    if (img.numcomps != static_cast<OPJ_UINT32>(shape.samples) || img.comps == nullptr) {
        return false;
    }
    // The ordering tests come first so that the unsigned differences cannot wrap; for example, x0
    // = 0 and x1 = 512 give a width of 512, which must equal the dataset's columns.
    if (img.x1 <= img.x0 || img.y1 <= img.y0 || img.x1 - img.x0 != static_cast<OPJ_UINT32>(shape.columns) ||
        img.y1 - img.y0 != static_cast<OPJ_UINT32>(shape.rows)) {
        return false;
    }
    for (OPJ_UINT32 c = 0; c < img.numcomps; ++c) {
        const auto& comp = img.comps[c];
        // With two bytes per sample a precision of up to 16 is allowed; with one byte, up to 8.
        if (comp.dx != 1 || comp.dy != 1 || comp.prec < 1 ||
            comp.prec > static_cast<OPJ_UINT32>(8 * shape.bytesPerSample)) {
            return false;
        }
    }
    return true;
}

// Whether every decoded component holds a full plane of values.
bool ComponentsComplete(const opj_image_t& image, const FrameShape& shape) {
    for (int c = 0; c < shape.samples; ++c) {
        const auto& comp = image.comps[c];
        // A component with no data or a plane of another size would make CopyComponents read past
        // its values.
        if (comp.data == nullptr || comp.w != static_cast<OPJ_UINT32>(shape.columns) ||
            comp.h != static_cast<OPJ_UINT32>(shape.rows)) {
            return false;
        }
    }
    return true;
}

// The decoded components into `out`, interleaved, as their low bits.
void CopyComponents(const opj_image_t& image, const FrameShape& shape, std::vector<std::uint8_t>& out) {
    const std::size_t plane = static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.columns);
    // The buffer is zero-filled at its full size; for example, 512 rows × 512 columns × 3 samples
    // × 1 byte gives 786432 bytes.
    out.assign(plane * static_cast<std::size_t>(shape.samples * shape.bytesPerSample), 0);
    if (shape.samples == 1 && shape.bytesPerSample == 2) {
        const OPJ_INT32* values = image.comps[0].data;
        auto* words = reinterpret_cast<std::uint16_t*>(out.data());
        for (std::size_t p = 0; p < plane; ++p) {
            // The cast keeps the low 16 bits, so a signed value of -1 is stored as 0xFFFF.
            words[p] = static_cast<std::uint16_t>(values[p]);
        }
        return;
    }
    for (int c = 0; c < shape.samples; ++c) {
        const OPJ_INT32* values = image.comps[c].data;
        for (std::size_t p = 0; p < plane; ++p) {
            // The interleaved index is p * samples + c, so component 2 of pixel 10 in a
            // three-sample frame lands at sample 32.
            PutSample(out.data(), p * static_cast<std::size_t>(shape.samples) + static_cast<std::size_t>(c),
                      shape.bytesPerSample, static_cast<std::uint32_t>(values[p]));
        }
    }
}

}  // namespace

bool StartsJpeg2000Codestream(const Fragment& f) {
    static const std::uint8_t kJ2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    static const std::uint8_t kJp2[] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' '};
    // Each size test runs before its memcmp, so a short fragment is never read past its end.
    return (f.size >= sizeof kJ2k && std::memcmp(f.data, kJ2k, sizeof kJ2k) == 0) ||
           (f.size >= sizeof kJp2 && std::memcmp(f.data, kJp2, sizeof kJp2) == 0);
}

bool DecodeJpeg2000Frame(const std::vector<Fragment>& fragments, const FrameShape& shape, int threads,
                         std::vector<std::uint8_t>& out, std::string* why) {
    std::vector<std::uint8_t> joined;
    const Fragment data = Joined(fragments, joined);
    if (!StartsJpeg2000Codestream(data)) {
        return Fail(why, "a JPEG 2000 frame does not open with a codestream");
    }
    // OpenJPEG's header read takes kilobytes for every tile and component its
    // size segment declares: a frame declaring what the dataset does not have
    // is refused before it runs.
    Jpeg2000Size declared;
    if (!CheckJpeg2000Size(data.data, data.size, declared, why)) {
        return false;
    }
    if (declared.width != static_cast<std::uint64_t>(shape.columns) ||
        declared.height != static_cast<std::uint64_t>(shape.rows) ||
        declared.components != static_cast<std::uint64_t>(shape.samples)) {
        return Fail(why, "the JPEG 2000 image does not match the dataset's size or samples");
    }
    // Only the JP2 signature opens with a zero byte (a raw codestream opens with 0xFF), so this
    // selects the JP2 file decoder.
    const OpenJpegCodec codec = MakeOpenJpegDecoder(data.data[0] == 0x00, threads, why);
    if (!codec) {
        return false;
    }
    OpenJpegMemory memory{data.data, data.size, 0};
    const OpenJpegStream stream = MakeOpenJpegStream(memory);
    if (!stream) {
        return Fail(why, "the JPEG 2000 stream cannot be made");
    }
    const OpenJpegImage image = ReadOpenJpegHeader(stream.get(), codec.get());
    if (!image) {
        return Fail(why, "the JPEG 2000 header cannot be read");
    }
    // Checking the header's image before decoding keeps decode work from running on an image of
    // another shape or precision.
    if (!ImageMatches(*image, shape)) {
        return Fail(why, "the JPEG 2000 image does not match the dataset's size or samples");
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        return Fail(why, "the JPEG 2000 frame cannot be decoded");
    }
    // The check is repeated after decoding because decoding fills the image's components.
    if (!ImageMatches(*image, shape)) {
        return Fail(why, "the JPEG 2000 image does not match the dataset's size or samples");
    }
    // Every component's plane must be complete here, because CopyComponents reads rows × columns
    // values from each one.
    if (!ComponentsComplete(*image, shape)) {
        return Fail(why, "the JPEG 2000 frame cannot be decoded");
    }
    CopyComponents(*image, shape, out);
    return true;
}

}  // namespace wessomar::decode
