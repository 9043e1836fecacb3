/*
 * Connects OpenJPEG to a byte buffer: three stream callbacks read, skip and seek over the
 * OpenJpegMemory record given as user data, moving its position. A caller makes a decoder, then a
 * stream over memory that outlives it, then reads the header into an owned image; each maker
 * returns null when it fails.
 */
#include "decode_openjpeg.h"

#include <algorithm>
#include <cstring>

#include "decode_refusal.h"

namespace wessomar::decode {

namespace {

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T bytes, void* user) {
    auto* s = static_cast<OpenJpegMemory*>(user);
    if (s->position >= s->size) {
        // Returning (OPJ_SIZE_T)-1 signals the end of the stream to OpenJPEG. A read near the end
        // returns fewer bytes than asked.
        return static_cast<OPJ_SIZE_T>(-1);
    }
    const std::size_t n = std::min<std::size_t>(bytes, s->size - s->position);
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T bytes, void* user) {
    auto* s = static_cast<OpenJpegMemory*>(user);
    // A backward skip past the start is refused. A forward skip stops at the end and returns what
    // it moved: skipping 100 with 40 left moves 40 and returns 40.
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

OPJ_BOOL SeekStream(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<OpenJpegMemory*>(user);
    // Seeking to exactly size is allowed; the next read then reports the end.
    if (to < 0 || static_cast<std::uint64_t>(to) > s->size) {
        return OPJ_FALSE;
    }
    s->position = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

}  // namespace

OpenJpegCodec MakeOpenJpegDecoder(bool jp2, int threads, std::string* why) {
    OpenJpegCodec codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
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
    // Threads are requested only when more than one is asked for and the library has thread
    // support; a refused thread count is a failure.
    if (threads > 1 && opj_has_thread_support() && !opj_codec_set_threads(codec.get(), threads)) {
        Fail(why, "the JPEG 2000 decoder cannot be set up");
        return nullptr;
    }
    return codec;
}

OpenJpegStream MakeOpenJpegStream(OpenJpegMemory& memory) {
    // A 64 KiB internal buffer; OPJ_TRUE makes the stream an input stream.
    OpenJpegStream stream(opj_stream_create(64 * 1024, OPJ_TRUE));
    if (!stream) {
        return nullptr;
    }
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    // Declaring the length tells the library where the buffer ends.
    opj_stream_set_user_data_length(stream.get(), memory.size);
    opj_stream_set_read_function(stream.get(), ReadStream);
    opj_stream_set_skip_function(stream.get(), SkipStream);
    opj_stream_set_seek_function(stream.get(), SeekStream);
    return stream;
}

OpenJpegImage ReadOpenJpegHeader(opj_stream_t* stream, opj_codec_t* codec) {
    opj_image_t* raw = nullptr;
    if (!opj_read_header(stream, codec, &raw) || raw == nullptr) {
        // A failed header read may still have allocated an image, which is freed here.
        if (raw != nullptr) {
            opj_image_destroy(raw);
        }
        return nullptr;
    }
    return OpenJpegImage(raw);
}

}  // namespace wessomar::decode
