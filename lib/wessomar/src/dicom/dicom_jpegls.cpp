#include "dicom/dicom_jpegls.h"

#include <memory>

#include <charls/charls.h>

#include "decode/decode_refusal.h"

namespace wessomar::decode {

namespace {

struct DecoderDeleter {
    void operator()(charls_jpegls_decoder* d) const { charls_jpegls_decoder_destroy(d); }
};

using Errc = charls::jpegls_errc;

// Whether the stream ends with an end-of-image marker (FF D9), give or take
// the padding of its fragment (zeros, or one byte of any value: DCMTK's
// encoder leaves one). CharLS refuses a stream without one, but only after
// seconds of work when its last scan runs into the end of the buffer without
// meeting a marker: such a stream is refused before it is decoded.
bool EndsWithEndOfImage(const Fragment& stream) {
    std::size_t end = stream.size;
    while (end > 0 && stream.data[end - 1] == 0x00) {
        --end;
    }
    constexpr std::size_t kPaddingAfterMarker = 2;
    for (std::size_t at = end >= 2 + kPaddingAfterMarker ? end - 2 - kPaddingAfterMarker : 0; at + 2 <= end; ++at) {
        if (stream.data[at] == 0xFF && stream.data[at + 1] == 0xD9) {
            return true;
        }
    }
    return false;
}

using Decoder = std::unique_ptr<charls_jpegls_decoder, DecoderDeleter>;

// CharLS writes one byte a sample up to 8 bits of precision, else two;
// planes one after the other for non-interleaved scans, else by pixel
// (line-interleaved scans included).
int DecodedBytes(const charls_frame_info& info) { return info.bits_per_sample <= 8 ? 1 : 2; }

std::size_t SamplesOf(const FrameShape& shape) {
    return static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.columns) *
           static_cast<std::size_t>(shape.samples);
}

// Reads the stream's header and checks it against the dataset: the declared
// size is the dataset's, which the load's budget was weighed on, before
// anything is decoded. `size` is the bytes CharLS will write.
bool ReadCheckedHeader(charls_jpegls_decoder* decoder, const Fragment& data, const FrameShape& shape,
                       charls_frame_info& info, charls_interleave_mode& interleave, std::size_t& size,
                       std::string* why) {
    if (charls_jpegls_decoder_set_source_buffer(decoder, data.data, data.size) != Errc::success ||
        charls_jpegls_decoder_read_header(decoder) != Errc::success ||
        charls_jpegls_decoder_get_frame_info(decoder, &info) != Errc::success ||
        charls_jpegls_decoder_get_interleave_mode(decoder, &interleave) != Errc::success) {
        return Fail(why, "the JPEG-LS header cannot be read");
    }
    if (info.width != static_cast<std::uint32_t>(shape.columns) ||
        info.height != static_cast<std::uint32_t>(shape.rows) || info.component_count != shape.samples ||
        info.bits_per_sample < 2 || info.bits_per_sample > 8 * shape.bytesPerSample) {
        return Fail(why, "the JPEG-LS image does not match the dataset's size or samples");
    }
    if (charls_jpegls_decoder_get_destination_size(decoder, 0, &size) != Errc::success ||
        size != SamplesOf(shape) * static_cast<std::size_t>(DecodedBytes(info))) {
        return Fail(why, "the JPEG-LS image does not match the dataset's size or samples");
    }
    return true;
}

// Decodes the `size` bytes CharLS writes into `out`, which holds the frame's
// samples in words of the dataset's width: straight when CharLS writes words
// that wide, else through `narrow` (samples of up to 8 bits in 16-bit words).
bool DecodeInto(charls_jpegls_decoder* decoder, std::uint8_t* out, std::size_t size, int decodedBytes,
                const FrameShape& shape, std::vector<std::uint8_t>& narrow, std::string* why) {
    if (decodedBytes == shape.bytesPerSample) {
        if (charls_jpegls_decoder_decode_to_buffer(decoder, out, size, 0) != Errc::success) {
            return Fail(why, "the JPEG-LS frame cannot be decoded");
        }
        return true;
    }
    narrow.resize(size);
    if (charls_jpegls_decoder_decode_to_buffer(decoder, narrow.data(), narrow.size(), 0) != Errc::success) {
        return Fail(why, "the JPEG-LS frame cannot be decoded");
    }
    auto* words = reinterpret_cast<std::uint16_t*>(out);
    const std::size_t samples = SamplesOf(shape);
    for (std::size_t i = 0; i < samples; ++i) {
        words[i] = narrow[i];
    }
    return true;
}

// Decodes into the buffer `destination` gives once the stream's header has
// been checked against the dataset (the buffer holds the frame's samples in
// words of the dataset's width); `narrow` holds CharLS's bytes when samples of
// up to 8 bits go into 16-bit words.
template <typename Destination>
bool DecodeFrame(const std::vector<Fragment>& fragments, const FrameShape& shape, Destination&& destination,
                 std::vector<std::uint8_t>& narrow, bool& planar, int& bitsPerSample, std::string* why) {
    planar = false;
    std::vector<std::uint8_t> joined;
    const Fragment data = Joined(fragments, joined);
    if (data.data == nullptr || data.size == 0) {
        return Fail(why, "a JPEG-LS frame is empty");
    }
    if (!EndsWithEndOfImage(data)) {
        return Fail(why, "a JPEG-LS frame does not end with an end-of-image marker");
    }
    Decoder decoder(charls_jpegls_decoder_create());
    if (!decoder) {
        return Fail(why, "the JPEG-LS decoder cannot be made");
    }
    charls_frame_info info{};
    charls_interleave_mode interleave = charls::interleave_mode::none;
    std::size_t size = 0;
    if (!ReadCheckedHeader(decoder.get(), data, shape, info, interleave, size, why)) {
        return false;
    }
    planar = shape.samples > 1 && interleave == charls::interleave_mode::none;
    bitsPerSample = info.bits_per_sample;
    return DecodeInto(decoder.get(), destination(), size, DecodedBytes(info), shape, narrow, why);
}

}  // namespace

bool DecodeJpegLsFrame(const std::vector<Fragment>& fragments, const FrameShape& shape, std::vector<std::uint8_t>& out,
                       bool& planar, std::string* why) {
    const std::size_t bytes = static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.columns) *
                              static_cast<std::size_t>(shape.samples) * static_cast<std::size_t>(shape.bytesPerSample);
    std::vector<std::uint8_t> narrow;
    int bitsPerSample = 0;
    return DecodeFrame(
        fragments, shape,
        [&] {
            out.resize(bytes);
            return out.data();
        },
        narrow, planar, bitsPerSample, why);
}

bool DecodeJpegLsFrameInto(const std::vector<Fragment>& fragments, const FrameShape& shape, std::uint8_t* out,
                           std::vector<std::uint8_t>& narrow, bool& planar, int& bitsPerSample, std::string* why) {
    return DecodeFrame(
        fragments, shape, [out] { return out; }, narrow, planar, bitsPerSample, why);
}

}  // namespace wessomar::decode
