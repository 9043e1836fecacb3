/*
 * Codes one frame of a fixture description into a lossless JPEG 2000 codestream with OpenJPEG.
 * Native samples, interleaved or planar and one byte or two little-endian bytes each, are masked
 * to the stored bits, sign-extended when signed and copied into the image's components. The
 * encoder is set for one layer with no rate limit, the reversible wavelet and as many resolutions
 * as the smaller side allows. Its output goes through a memory stream whose write, skip and seek
 * callbacks grow a vector. That vector is moved to the caller and padded to an even length, and
 * every OpenJPEG object is destroyed before the function returns.
 */
#include "harness/dicom_jpeg2000.h"

#include <algorithm>
#include <cstring>

#include <openjpeg.h>

namespace testsupport {

namespace {

// `position` is where the next write lands; after a seek back, `bytes` can be longer than it.
struct OutputStream {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

// Grows the vector to reach past the write, then copies at the position; answering `n` tells
// OpenJPEG the whole write succeeded.
OPJ_SIZE_T WriteOut(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<OutputStream*>(user);
    if (s->position + n > s->bytes.size()) {
        s->bytes.resize(s->position + n);
    }
    std::memcpy(s->bytes.data() + s->position, buffer, n);
    s->position += n;
    return n;
}
// Moves by `n` from the current position and grows the vector with zero bytes when the new
// position lies past its end.
OPJ_OFF_T SkipOut(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<OutputStream*>(user);
    s->position = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->position) + n);
    if (s->position > s->bytes.size()) {
        s->bytes.resize(s->position);
    }
    return n;
}
OPJ_BOOL SeekOut(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<OutputStream*>(user);
    s->position = static_cast<std::size_t>(to);
    if (s->position > s->bytes.size()) {
        s->bytes.resize(s->position);
    }
    return OPJ_TRUE;
}
// Discards OpenJPEG's info, warning and error messages so encoding prints nothing.
void Quiet(const char*, void*) {}

}  // namespace

bool EncodeJpeg2000Frame(const DicomFixture& fixture, const std::uint8_t* frame, bool colourTransform,
                         std::vector<std::uint8_t>& out) {
    std::vector<opj_image_cmptparm_t> parameters(static_cast<std::size_t>(fixture.samples));
    for (auto& c : parameters) {
        // Zeroing leaves the component origin and any unset fields at 0.
        std::memset(&c, 0, sizeof c);
        c.dx = 1;
        c.dy = 1;
        c.w = static_cast<OPJ_UINT32>(fixture.columns);
        c.h = static_cast<OPJ_UINT32>(fixture.rows);
        c.prec = static_cast<OPJ_UINT32>(fixture.bitsStored);
        c.sgnd = fixture.isSigned ? 1 : 0;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(fixture.samples), parameters.data(),
                                          fixture.samples == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    if (image == nullptr) {
        return false;
    }
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(fixture.columns);
    image->y1 = static_cast<OPJ_UINT32>(fixture.rows);
    const std::size_t plane = static_cast<std::size_t>(fixture.rows) * fixture.columns;
    const int bytes = fixture.bitsAllocated / 8;
    for (std::size_t p = 0; p < plane; ++p) {
        for (int s = 0; s < fixture.samples; ++s) {
            // Example for 2 × 3 RGB (plane 6): pixel 4, sample 1 is at 1 × 6 + 4 = 10 when planar
            // and at 4 × 3 + 1 = 13 when interleaved.
            const std::size_t index = fixture.planar == 1 ? s * plane + p : p * fixture.samples + s;
            unsigned word = bytes == 1 ? frame[index] : (frame[index * 2] | (frame[index * 2 + 1] << 8));
            word &= (1u << fixture.bitsStored) - 1u;
            int value = static_cast<int>(word);
            // For 12 stored bits, a masked word of 0xFFF has bit 11 set and becomes 4095 - 4096 =
            // -1.
            if (fixture.isSigned && (word & (1u << (fixture.bitsStored - 1))) != 0) {
                value -= 1 << fixture.bitsStored;
            }
            image->comps[s].data[p] = value;
        }
    }
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    cp.tcp_rates[0] = 0;
    cp.cp_disto_alloc = 1;
    cp.irreversible = 0;
    cp.tcp_mct = colourTransform ? 1 : 0;
    int resolutions = 1;
    // Doubles while it fits the smaller side, capped at 6, so 2^(resolutions-1) never exceeds it:
    // for a 2 × 3 image this gives 2, and for a 1 × n image it gives 1.
    while (resolutions < 6 && (1 << resolutions) <= std::min(fixture.rows, fixture.columns)) {
        ++resolutions;
    }
    cp.numresolution = resolutions;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
    OutputStream sink;
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, WriteOut);
    opj_stream_set_skip_function(stream, SkipOut);
    opj_stream_set_seek_function(stream, SeekOut);
    // Each stage runs only when the one before it succeeded.
    const bool ok = opj_setup_encoder(codec, &cp, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    // The bytes are moved out even on failure, so `out` can hold partial output when the result is
    // false.
    out = std::move(sink.bytes);
    // DICOM item values have even length, so an odd codestream gets one zero byte.
    if (out.size() % 2 != 0) {
        out.push_back(0);
    }
    return ok;
}

}  // namespace testsupport
