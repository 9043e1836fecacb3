/*
 * Decodes PNG and JPEG byte buffers into OpenCV matrices by calling libpng and libjpeg directly,
 * with every library message dropped. Each reader keeps its library objects, row buffers and
 * picture in a heap-held state whose destructor frees them. Each reader runs its steps under a
 * setjmp, so a library error jumps back to the reader's entry and returns a reason. PNG goes
 * through a header check, the transforms, a picture sized and checked against the load budget,
 * then rows read straight into that picture. JPEG goes through a header check that includes a scan
 * count from JpegScanCount, the EXIF orientation, the decode start and the rows (CMYK through a
 * row buffer), then ApplyExifOrientation.
 */
#include "decode/raster_codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

#include "decode/decode_common.h"
#include "decode/decode_refusal.h"

namespace wessomar::decode {

namespace {

// ---- PNG -------------------------------------------------------------------

struct PngInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // Position only advances by lengths already checked here, so it never passes size and the
    // subtraction cannot wrap; png_error ends in PngError's longjmp, so the memcpy is never
    // reached for a short file.
    if (length > in->size - in->position) {
        png_error(png, "truncated");
    }
    std::memcpy(out, in->data + in->position, length);
    in->position += length;
}

// Must not return to libpng: it jumps to the setjmp in ReadPng, which turns any library error into
// "damaged".
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    cv::Mat image;
    std::vector<png_bytep> rows;
    // The info pointer is passed only when it was made, so a failure between the two create calls
    // frees just the read struct.
    ~PngState() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

// ---- JPEG ------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Casting err back to JpegError works because the manager is the struct's first member and
// ReadJpeg points err at it; the jump lands on ReadJpeg's setjmp.
[[noreturn]] void JpegExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegEmit(j_common_ptr, int) {}
void JpegOutput(j_common_ptr) {}

struct JpegState {
    jpeg_decompress_struct info;
    JpegError error;
    // Set only after jpeg_create_decompress, so an error raised before or inside creation does not
    // destroy a struct that was never made.
    bool created = false;
    cv::Mat image;
    // Used only for CMYK output: libjpeg writes 4 bytes a pixel here, which CmykToBgr packs into
    // the 3-channel picture.
    std::vector<std::uint8_t> row;
    ~JpegState() {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }
};

// For bytes 12 34, little-endian gives 0x3412 and big-endian gives 0x1234.
std::uint32_t Read16(const std::uint8_t* p, bool little) {
    return little ? (p[0] | (p[1] << 8)) : ((p[0] << 8) | p[1]);
}
std::uint32_t Read32(const std::uint8_t* p, bool little) {
    return little ? (Read16(p, true) | (Read16(p + 2, true) << 16)) : ((Read16(p, false) << 16) | Read16(p + 2, false));
}

// The steps of the PNG and JPEG readers run under their reader's setjmp: a
// library error jumps back over them, so they hold no object that needs
// destroying, and everything they make lives in the reader's state.

// The header's size, before any pixel memory is taken.
bool CheckPngHeader(const PngState& s, std::uint64_t maxPixels, std::string* why) {
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    // The product is taken in 64 bits, so 70000 × 70000 (4.9e9) does not wrap. Sides above
    // 0x7fffffff are refused because they are later cast to int for cv::Mat.
    if (width == 0 || height == 0 || static_cast<std::uint64_t>(width) * height > maxPixels || width > 0x7fffffffu ||
        height > 0x7fffffffu) {
        return Fail(why, "the PNG image is empty or larger than 2^28 pixels");
    }
    return true;
}

// libpng's transforms to the picture's forms: palettes to colour, grey of
// fewer than 8 bits to 8, alpha dropped, 16-bit words native, B, G, R.
void SetPngTransforms(const PngState& s) {
    const int depth = png_get_bit_depth(s.png, s.info);
    const int type = png_get_color_type(s.png, s.info);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(s.png);
    }
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(s.png);
    }
    if ((type & PNG_COLOR_MASK_ALPHA) != 0) {
        png_set_strip_alpha(s.png);
    }
    if (depth == 16) {
        png_set_swap(s.png);  // native little-endian words
    }
    png_set_bgr(s.png);
    // Makes png_read_image run every interlace pass over the same rows, so the rows end up fully
    // deinterlaced.
    png_set_interlace_handling(s.png);
    // Must follow the transforms, so that the channels, depth and row bytes read by MakePngPicture
    // describe the transformed output.
    png_read_update_info(s.png, s.info);
}

// The picture the transforms give (grey or colour, 8 or 16 bits), once the
// load may take it.
bool MakePngPicture(PngState& s, std::size_t fileBytes, std::string* why) {
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    const int channels = png_get_channels(s.png, s.info);
    const int outDepth = png_get_bit_depth(s.png, s.info);
    // Grey with alpha becomes 1 channel and a palette becomes 3; any other count after the
    // transforms is refused.
    if ((channels != 1 && channels != 3) || (outDepth != 8 && outDepth != 16)) {
        return Fail(why, "the PNG layout is not covered");
    }
    // The file's bytes, the image at its depth and the 8-bit copy made of it.
    if (!WithinLoadBudget(LoadBytes(std::uint64_t{width} * height, static_cast<std::uint64_t>(channels),
                                    static_cast<std::uint64_t>(outDepth / 8), 1, 3, fileBytes))) {
        return Fail(why, "the PNG image needs more memory than a load may take");
    }
    s.image.create(static_cast<int>(height), static_cast<int>(width),
                   CV_MAKETYPE(outDepth == 16 ? CV_16U : CV_8U, channels));
    // Rows are decoded straight into the matrix, so libpng's row length must equal its step; a
    // 100-wide 16-bit colour image gives 600 for both.
    if (png_get_rowbytes(s.png, s.info) != s.image.step[0]) {
        return Fail(why, "the PNG layout is not covered");
    }
    return true;
}

void ReadPngRows(PngState& s) {
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    // The pointers address the matrix rows, so png_read_image writes pixels into the picture with
    // no extra copy.
    s.rows.resize(height);
    for (png_uint_32 r = 0; r < height; ++r) {
        s.rows[r] = s.image.ptr<png_byte>(static_cast<int>(r));
    }
    png_read_image(s.png, s.rows.data());
}

// The header's size against the frame limit and the load, and its scans
// against what a load may decode.
bool CheckJpegHeader(const JpegState& s, const std::vector<std::uint8_t>& bytes, std::uint64_t maxPixels,
                     std::string* why) {
    if (s.info.image_width == 0 || s.info.image_height == 0 ||
        static_cast<std::uint64_t>(s.info.image_width) * s.info.image_height > maxPixels) {
        return Fail(why, "the JPEG image is empty or larger than 2^28 pixels");
    }
    // For example, 1000 × 800 × 3 gives 2,400,000 samples; four times that plus the file's size
    // must fit the budget.
    const std::uint64_t samples =
        std::uint64_t{s.info.image_width} * s.info.image_height * static_cast<std::uint64_t>(s.info.num_components);
    // The image, a coefficient buffer of the whole image (progressive files)
    // and the upright-turned copy.
    if (!WithinLoadBudget(SaturatingSum(SaturatingProduct(samples, 4), bytes.size()))) {
        return Fail(why, "the JPEG image needs more memory than a load may take");
    }
    // The count is capped at kMaxJpegScans, then checked with the samples, because each scan of a
    // progressive file passes over the whole image.
    if (!JpegScansWithinBounds(JpegScanCount(bytes.data(), bytes.size(), kMaxJpegScans), samples)) {
        return Fail(why, "the JPEG image has more scans than a load may decode");
    }
    return true;
}

// The orientation of the first EXIF block; 1 (upright) without one.
int JpegOrientation(const jpeg_decompress_struct& info) {
    // The list holds APP1 markers only because ReadJpeg asks jpeg_save_markers for them before
    // reading the header.
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        // The length test leaves at least one TIFF byte after the six-byte signature; the first
        // matching block decides.
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            return ExifOrientation(m->data + 6, m->data_length - 6);
        }
    }
    return 1;
}

// The decode started to grey, B, G, R or (for CMYK and YCCK files) CMYK, and
// the picture made.
bool StartJpegDecode(JpegState& s, bool& cmyk, std::string* why) {
    const bool grey = s.info.jpeg_color_space == JCS_GRAYSCALE;
    cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    // Must be set before jpeg_start_decompress. JCS_EXT_BGR has libjpeg write B, G, R directly
    // into the matrix.
    s.info.out_color_space = grey ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_EXT_BGR);
    jpeg_start_decompress(&s.info);
    const int width = static_cast<int>(s.info.output_width);
    const int height = static_cast<int>(s.info.output_height);
    const int components = s.info.output_components;
    // A CMYK file still gets a CV_8UC3 picture, because ReadJpegRows converts each row as it
    // arrives.
    if (components != (grey ? 1 : (cmyk ? 4 : 3))) {
        return Fail(why, "the JPEG layout is not covered");
    }
    s.image.create(height, width, grey ? CV_8UC1 : CV_8UC3);
    s.row.resize(static_cast<std::size_t>(width) * components);
    return true;
}

// Inverted (Adobe) CMYK, as photographs carry it, to B, G, R.
void CmykToBgr(const std::uint8_t* cmyk, int width, std::uint8_t* bgr) {
    for (int x = 0; x < width; ++x) {
        const int c = cmyk[x * 4];
        const int m = cmyk[x * 4 + 1];
        const int y = cmyk[x * 4 + 2];
        const int k = cmyk[x * 4 + 3];
        // Inverted CMYK stores 255 minus the ink, so each channel is value × k / 255 with
        // truncation: y 128 and k 128 give 16384 / 255 = 64 for blue.
        bgr[x * 3] = static_cast<std::uint8_t>(y * k / 255);
        bgr[x * 3 + 1] = static_cast<std::uint8_t>(m * k / 255);
        bgr[x * 3 + 2] = static_cast<std::uint8_t>(c * k / 255);
    }
}

bool ReadJpegRows(JpegState& s, bool cmyk, std::string* why) {
    // output_scanline advances with each jpeg_read_scanlines call, so the loop ends after the last
    // row.
    while (s.info.output_scanline < s.info.output_height) {
        const int r = static_cast<int>(s.info.output_scanline);
        JSAMPROW row = cmyk ? s.row.data() : s.image.ptr<JSAMPLE>(r);
        // A call that yields no line is reported as damage rather than looping forever.
        if (jpeg_read_scanlines(&s.info, &row, 1) != 1) {
            return Fail(why, "the JPEG file is damaged");
        }
        if (cmyk) {
            CmykToBgr(s.row.data(), s.image.cols, s.image.ptr<std::uint8_t>(r));
        }
    }
    return true;
}

}  // namespace

bool ReadPng(const std::vector<std::uint8_t>& bytes, std::uint64_t maxPixels, cv::Mat& out, std::string* why) {
    // The state is made before setjmp and is never reassigned, so after a longjmp the return from
    // the setjmp branch still destroys it and frees libpng's structs.
    auto state = std::make_unique<PngState>();
    PngInput input{bytes.data(), bytes.size(), 0};
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (state->png == nullptr) {
        return Fail(why, "the PNG reader cannot be made");
    }
    state->info = png_create_info_struct(state->png);
    if (state->info == nullptr) {
        return Fail(why, "the PNG reader cannot be made");
    }
    PngState* s = state.get();
    // Every png_error raised by later steps, including those inside the helpers, returns here.
    if (setjmp(png_jmpbuf(s->png)) != 0) {
        return Fail(why, "the PNG file is damaged");
    }
    png_set_read_fn(s->png, &input, PngRead);
    // Reads the signature and header chunks through PngRead.
    png_read_info(s->png, s->info);
    if (!CheckPngHeader(*s, maxPixels, why)) {
        return false;
    }
    SetPngTransforms(*s);
    if (!MakePngPicture(*s, bytes.size(), why)) {
        return false;
    }
    ReadPngRows(*s);
    // cv::Mat shares its data by reference count, so the picture outlives the state that is
    // destroyed on return.
    out = s->image;
    return true;
}

bool ReadJpeg(const std::vector<std::uint8_t>& bytes, std::uint64_t maxPixels, cv::Mat& out, std::string* why) {
    auto state = std::make_unique<JpegState>();
    JpegState* s = state.get();
    // The error manager is replaced before any other libjpeg call, so errors jump instead of
    // ending the process and messages are dropped.
    s->info.err = jpeg_std_error(&s->error.manager);
    s->error.manager.error_exit = JpegExit;
    s->error.manager.emit_message = JpegEmit;
    s->error.manager.output_message = JpegOutput;
    if (setjmp(s->error.jump) != 0) {
        return Fail(why, "the JPEG file is damaged");
    }
    jpeg_create_decompress(&s->info);
    s->created = true;
    jpeg_mem_src(&s->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // APP1 blocks of up to 0xFFFF bytes are kept so that JpegOrientation can find EXIF.
    jpeg_save_markers(&s->info, JPEG_APP0 + 1, 0xFFFF);
    // TRUE makes a stream holding only tables an error, which lands on the setjmp.
    jpeg_read_header(&s->info, TRUE);
    if (!CheckJpegHeader(*s, bytes, maxPixels, why)) {
        return false;
    }
    // Read before the decode, while the marker list saved at the header is at hand; it is applied
    // once the rows are in out.
    const int orientation = JpegOrientation(s->info);
    bool cmyk = false;
    if (!StartJpegDecode(*s, cmyk, why) || !ReadJpegRows(*s, cmyk, why)) {
        return false;
    }
    jpeg_finish_decompress(&s->info);
    out = s->image;
    ApplyExifOrientation(orientation, out);
    return true;
}

std::uint64_t JpegScanCount(const std::uint8_t* data, std::size_t size, std::uint64_t limit) {
    std::uint64_t scans = 0;
    std::size_t i = 0;
    // Counting stops once the count passes limit, so the result is at most limit + 1, which is
    // still enough for JpegScansWithinBounds to refuse.
    while (i + 1 < size && scans <= limit) {
        if (data[i] != 0xFF) {
            ++i;  // entropy-coded data
            continue;
        }
        const std::uint8_t marker = data[i + 1];
        // Inside coded data FF is followed by a stuffed 00 (JPEG), a byte
        // below 80 (JPEG-LS), a restart marker or another FF.
        if (marker < 0xC0 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xFF) {
            // For FF FF only one byte is skipped, so the second FF can still start a marker.
            i += marker == 0xFF ? 1 : 2;
            continue;
        }
        // SOI and EOI carry no length field.
        if (marker == 0xD8 || marker == 0xD9) {
            i += 2;
            continue;
        }
        // A marker with a length needs four bytes: FF, the code and two length bytes.
        if (i + 4 > size) {
            break;
        }
        if (marker == 0xDA) {
            ++scans;
        }
        // A marker segment: skip its header; coded data follows a scan header.
        i += 2 + ((std::size_t{data[i + 2]} << 8) | data[i + 3]);
    }
    return scans;
}

bool JpegScansWithinBounds(std::uint64_t scans, std::uint64_t samples) {
    // For example, 10 scans over 2,400,000 samples give 24,000,000, which must not exceed
    // kMaxJpegScanSamples.
    return scans <= kMaxJpegScans && SaturatingProduct(scans, samples) <= kMaxJpegScanSamples;
}

int ExifOrientation(const std::uint8_t* tiff, std::size_t size) {
    // Eight bytes hold the byte-order mark, the TIFF magic (not checked) and the first IFD's
    // offset.
    if (size < 8) {
        return 1;
    }
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I') {
        little = true;
    } else if (tiff[0] == 'M' && tiff[1] == 'M') {
        little = false;
    } else {
        return 1;
    }
    // The offset counts from the TIFF header's start. It is kept in 64 bits so that adding 2 or
    // the entries cannot wrap.
    const std::uint64_t ifd = Read32(tiff + 4, little);
    if (ifd + 2 > size) {
        return 1;
    }
    const std::uint32_t count = Read16(tiff + ifd, little);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each entry is 12 bytes: tag, type, count and a 4-byte value field. Only the first IFD is
        // searched.
        const std::uint64_t entry = ifd + 2 + 12ull * i;
        if (entry + 12 > size) {
            break;
        }
        // Orientation has tag 0x0112 and type 3 (SHORT); the value sits in the first two bytes of
        // the value field, at offset 8. Values outside 1..8 fall back to upright.
        if (Read16(tiff + entry, little) == 0x0112 && Read16(tiff + entry + 2, little) == 3) {
            const int value = static_cast<int>(Read16(tiff + entry + 8, little));
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

void ApplyExifOrientation(int orientation, cv::Mat& image) {
    // cv::flip code 1 mirrors left to right, 0 flips top to bottom and -1 does both. Transpose
    // then mirror (6) turns the image a quarter clockwise, and transpose then a vertical flip (8)
    // turns it a quarter anticlockwise. Other values leave the image as it is.
    switch (orientation) {
        case 2:
            cv::flip(image, image, 1);
            break;
        case 3:
            cv::flip(image, image, -1);
            break;
        case 4:
            cv::flip(image, image, 0);
            break;
        case 5:
            cv::transpose(image, image);
            break;
        case 6:
            cv::transpose(image, image);
            cv::flip(image, image, 1);
            break;
        case 7:
            cv::transpose(image, image);
            cv::flip(image, image, -1);
            break;
        case 8:
            cv::transpose(image, image);
            cv::flip(image, image, 0);
            break;
        default:
            break;
    }
}

}  // namespace wessomar::decode
