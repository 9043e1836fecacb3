// JPEG 2000 files (a bare codestream or a JP2 file) with OpenJPEG: 1 to 4
// unsigned components of 8 to 16 bits, full-size (not subsampled). One
// component gives grey; three or more give B, G, R from the first three (after
// a YCC-to-colour conversion for sYCC files); two give the grey in every
// channel when the file says it is grey.
#include <algorithm>
#include <cstring>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "decode/decode_openjpeg.h"
#include "decode/decode_refusal.h"
#include "readers/raster_readers.h"

namespace wessomar::decode {

namespace {

// Component values into `image` (8- or 16-bit), one component a channel, cast
// as they are.
void CopyComponents(const std::vector<const OPJ_INT32*>& components, cv::Mat& image) {
    const std::size_t pixels = image.total();
    const std::size_t channels = components.size();
    for (std::size_t c = 0; c < channels; ++c) {
        const OPJ_INT32* src = components[c];
        if (image.depth() == CV_8U) {
            auto* dst = image.ptr<std::uint8_t>(0);
            for (std::size_t i = 0; i < pixels; ++i) {
                dst[i * channels + c] = static_cast<std::uint8_t>(src[i]);
            }
        } else {
            auto* dst = image.ptr<std::uint16_t>(0);
            for (std::size_t i = 0; i < pixels; ++i) {
                dst[i * channels + c] = static_cast<std::uint16_t>(src[i]);
            }
        }
    }
}

// What the components of an image are, once checked.
struct Components {
    int count = 0;
    OPJ_UINT32 precision = 0;  // the largest
};

// Checks `image`'s components (as its header declares them, before any pixel
// memory is taken, or, `decoded`, as the decode left them with their
// samples): 1 to 4 unsigned components of 8 to 16 bits, each of the image's
// full size (not subsampled) from the grid's origin.
bool CheckComponents(const opj_image_t& image, std::uint64_t width, std::uint64_t height, bool decoded, Components& out,
                     std::string* why) {
    const OPJ_UINT32 count = image.numcomps;
    if (count < 1 || count > kMaxJpeg2000Components || image.comps == nullptr) {
        return Fail(why, "the JPEG 2000 layout is not covered");
    }
    out.count = static_cast<int>(count);
    out.precision = 0;
    for (OPJ_UINT32 c = 0; c < count; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (comp.sgnd != 0) {
            return Fail(why, "signed JPEG 2000 components are not covered");
        }
        // Image areas away from the grid's origin are refused, as OpenCV
        // refused them.
        if (comp.dx != 1 || comp.dy != 1 || comp.x0 != 0 || comp.y0 != 0 || comp.w != width || comp.h != height) {
            return Fail(why, "subsampled or offset JPEG 2000 components are not covered");
        }
        if (decoded && comp.data == nullptr) {
            return Fail(why, "the JPEG 2000 data is damaged");
        }
        out.precision = std::max(out.precision, comp.prec);
    }
    if (out.precision < 8 || out.precision > 16) {
        return Fail(why, "JPEG 2000 components of fewer than 8 or more than 16 bits are not covered");
    }
    return true;
}

// OpenJPEG's decoder over the file's bytes, and the image whose header it
// read. `memory` is the stream's: a reader stays where it was made.
struct Jpeg2000Reader {
    OpenJpegMemory memory;
    OpenJpegCodec codec;
    OpenJpegStream stream;
    OpenJpegImage image;
    std::uint64_t width = 0;  // of the image area
    std::uint64_t height = 0;
};

// OpenJPEG's header read takes memory for every tile and component the size
// segment declares: those are bounded first. `held` is what the load holds
// beyond the picture (the file, and OpenJPEG's tile records).
bool CheckDeclaredSize(const std::vector<std::uint8_t>& bytes, std::uint64_t& held, std::string* why) {
    Jpeg2000Size size;
    if (!CheckJpeg2000Size(bytes.data(), bytes.size(), size, why)) {
        return false;
    }
    held = SaturatingSum(bytes.size(), Jpeg2000TileBytes(size));
    if (!DecodeFits(size.width, size.height, Jpeg2000WorkingPerPixel(size.components), held)) {
        return Fail(why, "the JPEG 2000 image is larger than 2^28 pixels or needs more memory than a load may take");
    }
    return true;
}

// The decoder for a bare codestream or a JP2 file, and the header it reads.
bool ReadHeader(const std::vector<std::uint8_t>& bytes, Jpeg2000Reader& r, std::string* why) {
    const bool codestream =
        bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0x4F && bytes[2] == 0xFF && bytes[3] == 0x51;
    r.codec = MakeOpenJpegDecoder(!codestream, 1, why);
    if (!r.codec) {
        return false;
    }
    r.memory = OpenJpegMemory{bytes.data(), bytes.size(), 0};
    r.stream = MakeOpenJpegStream(r.memory);
    if (!r.stream) {
        return Fail(why, "the JPEG 2000 decoder cannot be made");
    }
    r.image = ReadOpenJpegHeader(r.stream.get(), r.codec.get());
    if (!r.image) {
        return Fail(why, "the JPEG 2000 header is damaged");
    }
    const opj_image_t& image = *r.image;
    if (image.x1 <= image.x0 || image.y1 <= image.y0) {
        return Fail(why, "the JPEG 2000 layout is not covered");
    }
    r.width = image.x1 - image.x0;
    r.height = image.y1 - image.y0;
    return true;
}

// The header's image area against the load, and its components as declared.
bool CheckHeader(const Jpeg2000Reader& r, std::uint64_t held, Components& header, std::string* why) {
    if (!DecodeFits(r.width, r.height, Jpeg2000WorkingPerPixel(r.image->numcomps), held)) {
        return Fail(why, "the JPEG 2000 image is larger than 2^28 pixels or needs more memory than a load may take");
    }
    return CheckComponents(*r.image, r.width, r.height, false, header, why);
}

// The decode. A JP2 file's palette and component map are applied by it,
// which replaces the components: what it leaves is checked again.
bool Decode(Jpeg2000Reader& r, Components& decoded, std::string* why) {
    if (!opj_decode(r.codec.get(), r.stream.get(), r.image.get())) {
        return Fail(why, "the JPEG 2000 data is damaged");
    }
    return CheckComponents(*r.image, r.width, r.height, true, decoded, why);
}

// The picture's channels from the colour space (which OpenJPEG sets for a
// JP2 file with the decode) and the components.
bool ChooseChannels(const opj_image_t& image, const Components& header, const Components& decoded, int& channels,
                    std::string* why) {
    const OPJ_COLOR_SPACE space = image.color_space;
    const bool grey = space == OPJ_CLRSPC_GRAY;
    const bool ycc = space == OPJ_CLRSPC_SYCC;
    if (!grey && !ycc && space != OPJ_CLRSPC_SRGB && space != OPJ_CLRSPC_UNKNOWN && space != OPJ_CLRSPC_UNSPECIFIED) {
        return Fail(why, "the JPEG 2000 colour space is not covered");
    }
    const int count = decoded.count;
    // A grey file whose palette gives several channels stays grey (the first).
    channels = count == 1 || (grey && header.count == 1) ? 1 : 3;
    if (channels == 3 && count == 2 && !grey) {
        return Fail(why, "a JPEG 2000 file of two components that are not grey is not covered");
    }
    return true;
}

// The decoded components as grey or B, G, R.
cv::Mat MakePicture(const Jpeg2000Reader& r, const Components& decoded, int channels) {
    cv::Mat picture(static_cast<int>(r.height), static_cast<int>(r.width),
                    CV_MAKETYPE(decoded.precision == 8 ? CV_8U : CV_16U, channels));
    const opj_image_comp_t* comps = r.image->comps;
    const OPJ_COLOR_SPACE space = r.image->color_space;
    if (channels == 1 || space == OPJ_CLRSPC_GRAY) {
        CopyComponents(std::vector<const OPJ_INT32*>(static_cast<std::size_t>(channels), comps[0].data), picture);
    } else if (space == OPJ_CLRSPC_SYCC) {
        CopyComponents({comps[0].data, comps[1].data, comps[2].data}, picture);
        if (decoded.precision > 8 && decoded.precision < 16) {
            // The conversion takes 16-bit chroma as centred on 2^15: samples
            // of 9 to 15 bits are shifted up to 16 first.
            picture.convertTo(picture, CV_16U, static_cast<double>(1u << (16 - decoded.precision)));
        }
        cv::cvtColor(picture, picture, cv::COLOR_YUV2BGR);
    } else {
        CopyComponents({comps[2].data, comps[1].data, comps[0].data}, picture);
    }
    return picture;
}

}  // namespace

std::uint64_t Jpeg2000WorkingPerPixel(std::uint64_t components) {
    // OpenJPEG keeps a 32-bit value per sample in the picture and another in
    // the tile it decodes; then the 16-bit picture, a colour conversion's
    // copy and the 8-bit copy normalisation makes.
    return std::max<std::uint64_t>(components, 1) * 8 + 3 * 2 * 2 + 3;
}

bool ReadJpeg2000(const std::vector<std::uint8_t>& bytes, cv::Mat& out, std::string* why) {
    std::uint64_t held = 0;
    if (!CheckDeclaredSize(bytes, held, why)) {
        return false;
    }
    Jpeg2000Reader reader;
    Components header;
    Components decoded;
    int channels = 1;
    if (!ReadHeader(bytes, reader, why) || !CheckHeader(reader, held, header, why) || !Decode(reader, decoded, why) ||
        !ChooseChannels(*reader.image, header, decoded, channels, why)) {
        return false;
    }
    out = MakePicture(reader, decoded, channels);
    return true;
}

}  // namespace wessomar::decode
