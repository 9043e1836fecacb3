// OpenJPEG over bytes in memory, shared by the JPEG 2000 frames of DICOM
// files and JPEG 2000 image files: a quiet decoder, a stream that reads a
// buffer, and the header read, each owned by a smart pointer.
#pragma once

#include <openjpeg.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wessomar::decode {

struct OpenJpegCodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct OpenJpegStreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct OpenJpegImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

using OpenJpegCodec = std::unique_ptr<opj_codec_t, OpenJpegCodecDeleter>;
using OpenJpegStream = std::unique_ptr<opj_stream_t, OpenJpegStreamDeleter>;
using OpenJpegImage = std::unique_ptr<opj_image_t, OpenJpegImageDeleter>;

// Bytes that a stream reads; they and this record must outlive the stream.
struct OpenJpegMemory {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

// A decoder of a raw codestream or (`jp2`) a JP2 file that prints nothing and
// decodes its code-blocks on `threads` threads (1: the calling thread only);
// null with a reason.
OpenJpegCodec MakeOpenJpegDecoder(bool jp2, int threads, std::string* why);

// A stream that reads `memory`; null when it cannot be made.
OpenJpegStream MakeOpenJpegStream(OpenJpegMemory& memory);

// The image as the codestream's header declares it; null when it cannot be read.
OpenJpegImage ReadOpenJpegHeader(opj_stream_t* stream, opj_codec_t* codec);

}  // namespace wessomar::decode
