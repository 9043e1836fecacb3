/*
 * Splits DICOM encapsulated pixel data, read through DCMTK, into frames and decodes RLE and JPEG
 * 2000 frames into interleaved buffers of native-order samples. ReadEncapsulated must run first:
 * it keeps each item after the offset table as a Fragment that points into the sequence's own
 * memory, and it maps every frame to a half-open range of fragment indices. FrameFragments then
 * returns one frame's fragments. Each decoder joins them into one contiguous buffer when there are
 * several. JPEG 2000 goes through OpenJPEG, which reads from memory through callbacks, and
 * JpegFrameIsScannable walks a JPEG frame's markers the way DCMTK does.
 */
#include "dicom_encapsulated.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <openjpeg.h>

#include "decode_common.h"

namespace wessomar::decode {

namespace {

// Returns false so a caller can fail in one statement. `why` may be null, and then the reason is
// dropped.
bool Fail(std::string* why, const char* reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

// Reads the bytes as little-endian whatever the host order is. The caller must have four readable
// bytes at p.
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Accepts either of two openings: a bare codestream or a JP2 file. DecodeJpeg2000Frame tells them
// apart by whether the first byte is zero. Each size check comes before its compare, so a short
// fragment simply does not match.
bool StartsCodestream(const Fragment& f) {
    static const std::uint8_t kJ2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    static const std::uint8_t kJp2[] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' '};
    return (f.size >= sizeof kJ2k && std::memcmp(f.data, kJ2k, sizeof kJ2k) == 0) ||
           (f.size >= sizeof kJp2 && std::memcmp(f.data, kJp2, sizeof kJp2) == 0);
}

// Puts one sample into an interleaved frame buffer, in native byte order.
inline void PutSample(std::uint8_t* out, std::size_t sampleIndex, int bytes, std::uint32_t value) {
    if (bytes == 1) {
        out[sampleIndex] = static_cast<std::uint8_t>(value);
    } else {
        // Values wider than 16 bits lose their high bits. memcpy writes the two bytes without
        // needing out + sampleIndex * 2 to be aligned.
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(out + sampleIndex * 2, &v, 2);
    }
}

}  // namespace

// With one fragment the result points straight at it and `joined` is left untouched. Otherwise all
// fragments are copied end to end into `joined`, so `joined` must outlive the returned Fragment
// and must not be resized while it is in use. Example: sizes 3, 0 and 5 give an 8-byte buffer.
Fragment Joined(const std::vector<Fragment>& fragments, std::vector<std::uint8_t>& joined) {
    if (fragments.size() == 1) {
        return fragments.front();
    }
    std::size_t total = 0;
    for (const auto& f : fragments) {
        total += f.size;
    }
    joined.resize(total);
    std::size_t at = 0;
    for (const auto& f : fragments) {
        // Empty fragments are skipped, because their data pointer may be null.
        if (f.size > 0) {
            std::memcpy(joined.data() + at, f.data, f.size);
        }
        at += f.size;
    }
    return Fragment{joined.data(), joined.size()};
}

bool ReadEncapsulated(DcmPixelSequence& sequence, std::uint32_t frames, bool jpeg2000, EncapsulatedFrames& out,
                      std::string* why) {
    // Resetting first means a failure leaves nothing from an earlier call in `out`.
    out = EncapsulatedFrames{};
    Fragment table;
    bool first = true;
    for (DcmObject* object = sequence.nextInContainer(nullptr); object != nullptr;
         object = sequence.nextInContainer(object)) {
        auto* item = dynamic_cast<DcmPixelItem*>(object);
        if (item == nullptr) {
            return Fail(why, "a pixel data fragment cannot be read");
        }
        Fragment fragment;
        fragment.size = item->getLength();
        Uint8* data = nullptr;
        // Zero-length items skip the read and keep a null pointer. Other pointers refer to the
        // item's own buffer, so the sequence must outlive `out`.
        if (fragment.size > 0 && (item->getUint8Array(data).bad() || data == nullptr)) {
            return Fail(why, "a pixel data fragment cannot be read");
        }
        fragment.data = data;
        // The first item is the basic offset table and is kept apart; only later items become
        // fragments.
        if (first) {
            table = fragment;
            first = false;
        } else {
            out.fragments.push_back(fragment);
        }
    }
    const std::size_t count = out.fragments.size();
    if (count == 0) {
        return Fail(why, "the encapsulated pixel data holds no fragment");
    }
    // Every frame starts a fragment of its own: a larger count is the file's
    // claim, not its content, and must not size anything.
    if (frames > count) {
        return Fail(why, "more frames than pixel data fragments");
    }
    // Every frame starts as {0,0}, an empty range that FrameFragments refuses. Any frame the loop
    // below cannot place stays that way.
    out.frames.assign(frames, {0, 0});
    // A single frame takes every fragment, and the table is not needed.
    if (frames == 1) {
        out.frames[0] = {0, count};
        return true;
    }
    // Basic offset table: byte offsets of each frame's first fragment, counted
    // from the first fragment's item tag (each item adds 8 bytes of tag and length).
    std::unordered_map<std::uint64_t, std::size_t> byOffset;
    // The table is used only when it has a whole 4-byte entry for each frame. Example: 3 frames
    // need at least 12 bytes, so an empty table is ignored.
    const bool hasTable = table.size >= 4ull * frames && table.size % 4 == 0;
    if (hasTable) {
        // Example: fragments of 100 and 200 bytes start at positions 0 and 108, so a table entry
        // of 108 names fragment 1.
        std::uint64_t position = 0;
        for (std::size_t i = 0; i < count; ++i) {
            byOffset.emplace(position, i);
            position += 8 + out.fragments[i].size;
        }
    }
    // Returns -1 when the frame's table entry lands on no fragment start.
    auto fragmentAt = [&](std::uint32_t frame) -> long {
        const auto found = byOffset.find(Le32(table.data + 4ull * frame));
        return found == byOffset.end() ? -1 : static_cast<long>(found->second);
    };
    // For JPEG 2000, each fragment that opens a codestream is taken as the start of a frame, as a
    // fallback.
    std::vector<std::size_t> codestreams;
    if (jpeg2000) {
        for (std::size_t i = 0; i < count; ++i) {
            if (StartsCodestream(out.fragments[i])) {
                codestreams.push_back(i);
            }
        }
    }
    for (std::uint32_t f = 0; f < frames; ++f) {
        if (hasTable) {
            const long begin = fragmentAt(f);
            // The last frame runs to the final fragment. An unmatched next offset gives -1, which
            // fails end > begin and sends the frame to the fallbacks below.
            const long end = f + 1 < frames ? fragmentAt(f + 1) : static_cast<long>(count);
            if (begin >= 0 && end > begin) {
                out.frames[f] = {static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
                continue;
            }
        }
        // With exactly one fragment per frame, frame f is fragment f. Otherwise frame f spans from
        // the f-th codestream start to the next one, or to the end. Frames beyond the codestreams
        // found stay {0,0}.
        if (count == frames) {
            out.frames[f] = {f, f + 1};
        } else if (f < codestreams.size()) {
            out.frames[f] = {codestreams[f], f + 1 < codestreams.size() ? codestreams[f + 1] : count};
        }
    }
    return true;
}

bool FrameFragments(const EncapsulatedFrames& encapsulated, std::uint32_t frame, std::vector<Fragment>& out,
                    std::string* why) {
    out.clear();
    if (frame >= encapsulated.frames.size()) {
        return Fail(why, "no such frame");
    }
    const auto [begin, end] = encapsulated.frames[frame];
    // This catches the {0,0} left for frames that ReadEncapsulated could not place.
    if (begin >= end) {
        return Fail(why, "the fragments of a frame cannot be found");
    }
    // Only the Fragment descriptors are copied; they still point into the sequence's memory.
    out.assign(encapsulated.fragments.begin() + static_cast<std::ptrdiff_t>(begin),
               encapsulated.fragments.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

// A null data pointer counts as scannable. The result is false only when the walk meets 0xFF01
// before it reaches a frame header.
bool JpegFrameIsScannable(const Fragment& f) {
    if (f.data == nullptr) {
        return true;
    }
    // The same walk as DCMTK's: marker by marker until a frame header, an
    // invalid marker or the end of the data.
    std::size_t at = 0;
    // Each step needs a marker and its two length bytes ahead. Running out of data ends the walk
    // as scannable.
    while (at + 4 < f.size) {
        const unsigned marker = (unsigned{f.data[at]} << 8) | f.data[at + 1];
        const std::size_t length = (std::size_t{f.data[at + 2]} << 8) | f.data[at + 3];
        if (marker >= 0xFFC0 && marker <= 0xFFCF && marker != 0xFFC4 && marker != 0xFFC8 && marker != 0xFFCC) {
            break;  // a frame header: DCMTK reads the precision and stops
        }
        if (marker == 0xFF01) {
            return false;
        }
        // 0xFFFF advances one byte. Markers that have no length advance past their two bytes.
        // Markers from 0xFFC4 up skip their length plus the two marker bytes; e.g. a length of 16
        // at offset 2 moves to offset 20.
        if (marker == 0xFFFF) {
            at += 1;
        } else if ((marker >= 0xFFD0 && marker <= 0xFFD9) || (marker > 0xFF02 && marker <= 0xFFBF)) {
            at += 2;
        } else if (marker >= 0xFFC4) {
            at += length + 2;
        } else {
            break;  // not a marker: DCMTK stops too
        }
    }
    return true;
}

// Joins the fragments and checks the 64-byte header. Each segment is PackBits-decoded into one
// plane of rows × columns bytes, and that plane is scattered into the interleaved output.
bool DecodeRleFrame(const std::vector<Fragment>& fragments, const FrameShape& shape, std::vector<std::uint8_t>& out,
                    std::string* why) {
    std::vector<std::uint8_t> joined;
    const Fragment data = Joined(fragments, joined);
    const std::size_t plane = static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.columns);
    const std::uint32_t segments = static_cast<std::uint32_t>(shape.samples * shape.bytesPerSample);
    if (data.size < 64) {
        return Fail(why, "the RLE header is truncated");
    }
    // The header must list exactly samples × bytesPerSample segments. Example: 8-bit RGB needs 3
    // and 16-bit grey needs 2.
    if (Le32(data.data) != segments) {
        return Fail(why, "the RLE header has the wrong number of segments");
    }
    std::uint32_t offsets[16];
    for (std::uint32_t k = 0; k < segments; ++k) {
        offsets[k] = Le32(data.data + 4 + 4 * k);
    }
    // The output is zero-filled and sized plane × segments, which is the whole interleaved frame.
    out.assign(plane * segments, 0);
    std::vector<std::uint8_t> decoded(plane);
    for (std::uint32_t k = 0; k < segments; ++k) {
        const std::size_t begin = offsets[k];
        const std::size_t end = k + 1 < segments ? offsets[k + 1] : data.size;
        // A segment must start after the header, must not start past the next segment's start, and
        // must end within the data. The last segment runs to the end of the data.
        if (begin < 64 || begin > end || end > data.size) {
            return Fail(why, "the RLE header's segment offsets are wrong");
        }
        // PackBits.
        std::size_t produced = 0;
        std::size_t i = begin;
        // Decoding stops once the plane is full, so any bytes left over in the segment are
        // ignored.
        while (i < end && produced < plane) {
            const auto control = static_cast<std::int8_t>(data.data[i++]);
            // Example: control 2 copies the next 3 bytes, and control -3 repeats the next byte 4
            // times.
            if (control >= 0) {
                const std::size_t literal = static_cast<std::size_t>(control) + 1;
                if (i + literal > end || produced + literal > plane) {
                    return Fail(why, "an RLE segment overruns its frame");
                }
                std::memcpy(decoded.data() + produced, data.data + i, literal);
                i += literal;
                produced += literal;
            } else if (control != -128) {
                const std::size_t run = static_cast<std::size_t>(1 - control);
                if (i >= end || produced + run > plane) {
                    return Fail(why, "an RLE segment overruns its frame");
                }
                std::memset(decoded.data() + produced, data.data[i++], run);
                produced += run;
            }
        }
        // A segment that ends before filling its plane fails.
        if (produced != plane) {
            return Fail(why, "an RLE segment is truncated");
        }
        // Segment k carries byte (k % bytes) of sample (k / bytes), most significant byte first.
        const int sample = static_cast<int>(k) / shape.bytesPerSample;
        const int byteFromTop = static_cast<int>(k) % shape.bytesPerSample;
        const int byteInWord =
            std::endian::native == std::endian::little ? shape.bytesPerSample - 1 - byteFromTop : byteFromTop;
        const std::size_t stride = static_cast<std::size_t>(shape.samples * shape.bytesPerSample);
        std::uint8_t* target = out.data() + static_cast<std::size_t>(sample * shape.bytesPerSample + byteInWord);
        for (std::size_t p = 0; p < plane; ++p) {
            target[p * stride] = decoded[p];
        }
    }
    return true;
}

namespace {

// `position` is the read offset into data, shared by the three stream callbacks.
struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// Returns (OPJ_SIZE_T)-1 once all data is consumed, which OpenJPEG takes as end of stream.
// Otherwise it copies what remains, up to the request.
OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T bytes, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (s->position >= s->size) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    const std::size_t n = std::min<std::size_t>(bytes, s->size - s->position);
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

// A backward skip fails if it would go before the start. A forward skip stops at the end and
// reports how far it actually moved.
OPJ_OFF_T SkipStream(OPJ_OFF_T bytes, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (bytes < 0) {
        const auto back = static_cast<std::size_t>(-bytes);
        if (back > s->position) {
            return -1;
        }
        s->position -= back;
        return bytes;
    }
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes), s->size - s->position);
    s->position += n;
    return static_cast<OPJ_OFF_T>(n);
}

// Seeking exactly to `size`, the end of the data, is allowed.
OPJ_BOOL SeekStream(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (to < 0 || static_cast<std::uint64_t>(to) > s->size) {
        return OPJ_FALSE;
    }
    s->position = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

// Swallows OpenJPEG's messages; failures reach the caller only through `why`.
void Quiet(const char*, void*) {}

// These deleters let unique_ptr free the codec, stream and image on every return path.
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

}  // namespace

bool DecodeJpeg2000Frame(const std::vector<Fragment>& fragments, const FrameShape& shape, int threads,
                         std::vector<std::uint8_t>& out, std::string* why) {
    std::vector<std::uint8_t> joined;
    const Fragment data = Joined(fragments, joined);
    if (!StartsCodestream(data)) {
        return Fail(why, "a JPEG 2000 frame does not open with a codestream");
    }
    // A JP2 file opens with a zero byte and a bare codestream does not, which picks the codec.
    const bool jp2 = data.data[0] == 0x00;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec) {
        return Fail(why, "the JPEG 2000 decoder cannot be made");
    }
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_error_handler(codec.get(), Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) {
        return Fail(why, "the JPEG 2000 decoder cannot be set up");
    }
    // Threads are set only when more than one is asked for and the library supports them.
    if (threads > 1 && opj_has_thread_support() && !opj_codec_set_threads(codec.get(), threads)) {
        return Fail(why, "the JPEG 2000 decoder cannot be set up");
    }
    MemoryStream memory{data.data, data.size, 0};
    // The stream gets a 64 KiB internal buffer; OPJ_TRUE makes it an input stream.
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(64 * 1024, OPJ_TRUE));
    if (!stream) {
        return Fail(why, "the JPEG 2000 stream cannot be made");
    }
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    opj_stream_set_user_data_length(stream.get(), data.size);
    opj_stream_set_read_function(stream.get(), ReadStream);
    opj_stream_set_skip_function(stream.get(), SkipStream);
    opj_stream_set_seek_function(stream.get(), SeekStream);

    opj_image_t* raw = nullptr;
    // Any image returned by a failed header read is not yet owned by the unique_ptr, so it is
    // freed here.
    if (!opj_read_header(stream.get(), codec.get(), &raw) || raw == nullptr) {
        if (raw != nullptr) {
            opj_image_destroy(raw);
        }
        return Fail(why, "the JPEG 2000 header cannot be read");
    }
    std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
    // Requires one component per sample, an area of rows × columns, no subsampling and a precision
    // that fits bytesPerSample bytes. Example: 12-bit precision fits 2 bytes but not 1.
    auto matches = [&](const opj_image_t& img) {
        if (img.numcomps != static_cast<OPJ_UINT32>(shape.samples) || img.comps == nullptr) {
            return false;
        }
        if (img.x1 <= img.x0 || img.y1 <= img.y0 || img.x1 - img.x0 != static_cast<OPJ_UINT32>(shape.columns) ||
            img.y1 - img.y0 != static_cast<OPJ_UINT32>(shape.rows)) {
            return false;
        }
        for (OPJ_UINT32 c = 0; c < img.numcomps; ++c) {
            const auto& comp = img.comps[c];
            if (comp.dx != 1 || comp.dy != 1 || comp.prec < 1 ||
                comp.prec > static_cast<OPJ_UINT32>(8 * shape.bytesPerSample)) {
                return false;
            }
        }
        return true;
    };
    // Checking the header first means a frame that does not match is never decoded. The check
    // repeats after decoding because decoding fills the same image.
    if (!matches(*image)) {
        return Fail(why, "the JPEG 2000 image does not match the dataset's size or samples");
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        return Fail(why, "the JPEG 2000 frame cannot be decoded");
    }
    if (!matches(*image)) {
        return Fail(why, "the JPEG 2000 image does not match the dataset's size or samples");
    }
    const std::size_t plane = static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.columns);
    // Each component also needs a data buffer whose width and height match the frame.
    for (int c = 0; c < shape.samples; ++c) {
        const auto& comp = image->comps[c];
        if (comp.data == nullptr || comp.w != static_cast<OPJ_UINT32>(shape.columns) ||
            comp.h != static_cast<OPJ_UINT32>(shape.rows)) {
            return Fail(why, "the JPEG 2000 frame cannot be decoded");
        }
    }
    out.assign(plane * static_cast<std::size_t>(shape.samples * shape.bytesPerSample), 0);
    // A single 16-bit component is written straight as words, in the same layout that PutSample
    // would give.
    if (shape.samples == 1 && shape.bytesPerSample == 2) {
        const OPJ_INT32* values = image->comps[0].data;
        auto* words = reinterpret_cast<std::uint16_t*>(out.data());
        for (std::size_t p = 0; p < plane; ++p) {
            // The cast keeps the low 16 bits, so a negative signed value keeps its
            // two's-complement pattern.
            words[p] = static_cast<std::uint16_t>(values[p]);
        }
        return true;
    }
    for (int c = 0; c < shape.samples; ++c) {
        const OPJ_INT32* values = image->comps[c].data;
        for (std::size_t p = 0; p < plane; ++p) {
            // Sample c of pixel p goes to index p × samples + c. Example: the green sample of RGB
            // pixel 2 lands at index 7.
            PutSample(out.data(), p * static_cast<std::size_t>(shape.samples) + static_cast<std::size_t>(c),
                      shape.bytesPerSample, static_cast<std::uint32_t>(values[p]));
        }
    }
    return true;
}

}  // namespace wessomar::decode
