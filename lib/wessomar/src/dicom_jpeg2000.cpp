/*
 * Decodes one JPEG 2000 frame with OpenJPEG straight from memory into an interleaved frame buffer.
 * DecodeJpeg2000Frame joins the frame's fragments and checks the opening signature, which also
 * picks raw codestream or JP2 decoding. OpenJPEG then pulls the bytes through a MemoryStream by
 * calling ReadStream, SkipStream and SeekStream. The header is compared with the dataset's
 * FrameShape before decoding and again after it, and then each component plane is copied out as
 * its low bits. Codec, stream and image are held in unique_ptrs that call OpenJPEG's destroy
 * functions, so every early return frees them.
 */
#include "dicom_jpeg2000.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <openjpeg.h>

namespace wessomar::decode {

namespace {

// Always returns false, so callers can write `return Fail(...)`; `why` may be null, and then the
// reason is dropped.
bool Fail(std::string* why, const char* reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

// Puts one sample into an interleaved frame buffer, in native byte order.
inline void PutSample(std::uint8_t* out, std::size_t sampleIndex, int bytes, std::uint32_t value) {
    // Any width other than 1 takes the 2-byte path. For example, sampleIndex 5 with 2 bytes writes
    // out[10] and out[11], keeping only the value's low 16 bits.
    if (bytes == 1) {
        out[sampleIndex] = static_cast<std::uint8_t>(value);
    } else {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(out + sampleIndex * 2, &v, 2);
    }
}

// The read position over `data`. The three callbacks below keep it within [0, size]: reads and
// forward skips are clamped to what is left, and seeks past the end are refused.
struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T bytes, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // At the end of the data the read returns (OPJ_SIZE_T)-1, which OpenJPEG takes as end of
    // stream, rather than 0.
    if (s->position >= s->size) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    // Short reads are clamped to what is left. For example, size 100, position 90 and a 64-byte
    // request copy 10 bytes.
    const std::size_t n = std::min<std::size_t>(bytes, s->size - s->position);
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T bytes, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // A backward skip is allowed only as far as the start of the data, and it reports the full
    // distance moved.
    if (bytes < 0) {
        const auto back = static_cast<std::size_t>(-bytes);
        if (back > s->position) {
            return -1;
        }
        s->position -= back;
        return bytes;
    }
    // A forward skip stops at the end and returns the bytes actually skipped, which may be fewer
    // than asked.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes), s->size - s->position);
    s->position += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL SeekStream(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // Seeking to exactly `size` is allowed and leaves the stream at its end.
    if (to < 0 || static_cast<std::uint64_t>(to) > s->size) {
        return OPJ_FALSE;
    }
    s->position = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

// Drops OpenJPEG's messages; failures reach the caller only as the `why` strings.
void Quiet(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using Image = std::unique_ptr<opj_image_t, ImageDeleter>;

// A quiet decoder of a raw codestream or (`jp2`) a JP2 file, decoding its
// code-blocks on `threads` threads; null with a reason.
Codec MakeDecoder(bool jp2, int threads, std::string* why) {
    Codec codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec) {
        Fail(why, "the JPEG 2000 decoder cannot be made");
        return nullptr;
    }
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_error_handler(codec.get(), Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) {
        Fail(why, "the JPEG 2000 decoder cannot be set up");
        return nullptr;
    }
    // Threads are set only when more than one is asked for and the library has thread support;
    // otherwise the decoder runs on one thread without error.
    if (threads > 1 && opj_has_thread_support() && !opj_codec_set_threads(codec.get(), threads)) {
        Fail(why, "the JPEG 2000 decoder cannot be set up");
        return nullptr;
    }
    return codec;
}

// A stream that reads `memory`, which must outlive it; null when it cannot be made.
Stream MakeStream(MemoryStream& memory) {
    // A 64 KiB buffer; OPJ_TRUE makes this an input stream.
    Stream stream(opj_stream_create(64 * 1024, OPJ_TRUE));
    if (!stream) {
        return nullptr;
    }
    // No free function is given, so the stream never frees `memory`.
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    // Gives OpenJPEG the total length up front, so it knows where the data ends.
    opj_stream_set_user_data_length(stream.get(), memory.size);
    opj_stream_set_read_function(stream.get(), ReadStream);
    opj_stream_set_skip_function(stream.get(), SkipStream);
    opj_stream_set_seek_function(stream.get(), SeekStream);
    return stream;
}

// The image as the codestream's header declares it; null when it cannot be read.
Image ReadHeader(opj_stream_t* stream, opj_codec_t* codec) {
    opj_image_t* raw = nullptr;
    // A failed header read may still leave a partly built image, which is freed here.
    if (!opj_read_header(stream, codec, &raw) || raw == nullptr) {
        if (raw != nullptr) {
            opj_image_destroy(raw);
        }
        return nullptr;
    }
    return Image(raw);
}

// Whether the image has the dataset's size and samples, none subsampled and
// none wider than the dataset's bits allocated.
bool ImageMatches(const opj_image_t& img, const FrameShape& shape) {
    // The component count must equal the dataset's samples exactly. `comps` is checked here so the
    // loop below can index it.
    if (img.numcomps != static_cast<OPJ_UINT32>(shape.samples) || img.comps == nullptr) {
        return false;
    }
    // The order checks come first, so the unsigned subtractions cannot wrap. For example, 512
    // columns need x1 - x0 == 512.
    if (img.x1 <= img.x0 || img.y1 <= img.y0 || img.x1 - img.x0 != static_cast<OPJ_UINT32>(shape.columns) ||
        img.y1 - img.y0 != static_cast<OPJ_UINT32>(shape.rows)) {
        return false;
    }
    for (OPJ_UINT32 c = 0; c < img.numcomps; ++c) {
        const auto& comp = img.comps[c];
        // A subsampled component or one wider than the allocated bits is refused. With 2 bytes,
        // precisions 1 to 16 pass, so 12 passes and 17 fails.
        if (comp.dx != 1 || comp.dy != 1 || comp.prec < 1 ||
            comp.prec > static_cast<OPJ_UINT32>(8 * shape.bytesPerSample)) {
            return false;
        }
    }
    return true;
}

// Whether every decoded component holds a full plane of values.
bool ComponentsComplete(const opj_image_t& image, const FrameShape& shape) {
    // CopyComponents reads rows × columns values from each component, so each one must have data
    // and exactly that plane. Indexing up to `shape.samples` is in range because ImageMatches made
    // numcomps equal to it.
    for (int c = 0; c < shape.samples; ++c) {
        const auto& comp = image.comps[c];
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
    // The buffer is sized plane × samples × bytes. For example, 512 × 512 RGB at 1 byte gives
    // 786432 bytes.
    out.assign(plane * static_cast<std::size_t>(shape.samples * shape.bytesPerSample), 0);
    // A single 16-bit component needs no interleaving, so it is written word by word. The cast
    // keeps the low 16 bits, so -1 becomes 0xFFFF.
    if (shape.samples == 1 && shape.bytesPerSample == 2) {
        const OPJ_INT32* values = image.comps[0].data;
        auto* words = reinterpret_cast<std::uint16_t*>(out.data());
        for (std::size_t p = 0; p < plane; ++p) {
            words[p] = static_cast<std::uint16_t>(values[p]);
        }
        return;
    }
    for (int c = 0; c < shape.samples; ++c) {
        const OPJ_INT32* values = image.comps[c].data;
        for (std::size_t p = 0; p < plane; ++p) {
            // Sample c of pixel p lies at p × samples + c. For example, pixel 2, sample 1 of RGB
            // goes to index 7.
            PutSample(out.data(), p * static_cast<std::size_t>(shape.samples) + static_cast<std::size_t>(c),
                      shape.bytesPerSample, static_cast<std::uint32_t>(values[p]));
        }
    }
}

}  // namespace

// Matches the SOC and SIZ markers that open a raw codestream, or the JP2 signature box. Each size
// check comes before its memcmp, so a short or empty fragment returns false.
bool StartsJpeg2000Codestream(const Fragment& f) {
    static const std::uint8_t kJ2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    static const std::uint8_t kJp2[] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' '};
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
    // Only the JP2 signature starts with 0x00, since a raw codestream starts with 0xFF, so the
    // first byte chooses the codec.
    const Codec codec = MakeDecoder(data.data[0] == 0x00, threads, why);
    if (!codec) {
        return false;
    }
    // Declared before `stream`, so it is destroyed after the stream that reads it.
    MemoryStream memory{data.data, data.size, 0};
    const Stream stream = MakeStream(memory);
    if (!stream) {
        return Fail(why, "the JPEG 2000 stream cannot be made");
    }
    const Image image = ReadHeader(stream.get(), codec.get());
    if (!image) {
        return Fail(why, "the JPEG 2000 header cannot be read");
    }
    // Checked before opj_decode, so a frame of the wrong shape is never decoded.
    if (!ImageMatches(*image, shape)) {
        return Fail(why, "the JPEG 2000 image does not match the dataset's size or samples");
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        return Fail(why, "the JPEG 2000 frame cannot be decoded");
    }
    // opj_decode writes into the image, so its shape is checked again before its planes are read.
    if (!ImageMatches(*image, shape)) {
        return Fail(why, "the JPEG 2000 image does not match the dataset's size or samples");
    }
    if (!ComponentsComplete(*image, shape)) {
        return Fail(why, "the JPEG 2000 frame cannot be decoded");
    }
    // `out` is touched only once every check has passed.
    CopyComponents(*image, shape, out);
    return true;
}

}  // namespace wessomar::decode
