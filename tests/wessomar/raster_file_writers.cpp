/*
 * Builds raster test files in several formats: BMP, Sun raster and PAM are assembled byte by byte
 * into Bytes buffers, TIFF goes through libtiff and JPEG 2000 through OpenJPEG. The little-endian
 * helpers serve the BMP headers and Be32 the Sun raster header, while Pattern and PutSample fill
 * every TIFF sample with values that differ by position, plane and page. WriteRasterSeeds ties
 * these together: it writes a fixed set of files into a folder, adds more written by OpenCV, and
 * returns the paths of those it produced.
 */
#include "raster_file_writers.h"

#include <openjpeg.h>
#include <tiffio.h>

#include <algorithm>

#include <cstring>
#include <fstream>

#include <opencv2/imgcodecs.hpp>

namespace rastertest {

namespace {

// Appends the low 16 bits of v, low byte first; any higher bits are dropped.
void Le16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>((v >> 8) & 0xff));
}
// Writes little-endian 32 bits as two 16-bit halves, low half first.
void Le32(Bytes& b, std::uint32_t v) {
    Le16(b, v & 0xffff);
    Le16(b, v >> 16);
}
// Big-endian: the shift runs 24, 16, 8, 0, so the most significant byte goes first.
void Be32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.push_back(static_cast<char>((v >> shift) & 0xff));
    }
}

}  // namespace

// Builds a complete BMP in memory: the info block and palette, then the pixel rows, then the
// 14-byte file header put in front with offsets computed from their sizes.
Bytes MakeBmp(const BmpLayout& layout) {
    Bytes body;
    // Each palette colour takes three bytes; a trailing remainder of one or two bytes is ignored.
    const int entries = static_cast<int>(layout.palette.size() / 3);
    // A 12-byte header is the core form, with 16-bit width and height and 3-byte palette entries.
    if (layout.header == 12) {
        Le32(body, 12);
        Le16(body, static_cast<std::uint32_t>(layout.width));
        Le16(body, static_cast<std::uint32_t>(layout.height));
        Le16(body, 1);
        Le16(body, static_cast<std::uint32_t>(layout.bits));
        for (int i = 0; i < entries; ++i) {
            body.append(reinterpret_cast<const char*>(layout.palette.data()) + 3 * i, 3);
        }
    } else {
        Le32(body, static_cast<std::uint32_t>(layout.header));
        Le32(body, static_cast<std::uint32_t>(layout.width));
        // A negative height marks rows stored top down; the cast keeps its two's-complement bits.
        Le32(body, static_cast<std::uint32_t>(layout.topDown ? -layout.height : layout.height));
        Le16(body, 1);
        Le16(body, static_cast<std::uint32_t>(layout.bits));
        Le32(body, static_cast<std::uint32_t>(layout.compression));
        // The image size stays 0, then come the two resolution fields, the colour count set to the
        // palette size, and the important-colour count left at 0.
        Le32(body, 0);
        Le32(body, 2835);
        Le32(body, 2835);
        Le32(body, static_cast<std::uint32_t>(entries));
        Le32(body, 0);
        // At byte 40 either way: after the 40-byte header, inside the longer ones.
        for (const std::uint32_t mask : layout.masks) {
            Le32(body, mask);
        }
        // Longer headers are zero-filled up to their declared size, so the palette starts where
        // the size field says it does.
        if (layout.header > 40) {
            body.resize(static_cast<std::size_t>(layout.header), '\0');
        }
        // In the longer headers each palette entry takes four bytes, the fourth a zero.
        for (int i = 0; i < entries; ++i) {
            body.append(reinterpret_cast<const char*>(layout.palette.data()) + 3 * i, 3);
            body.push_back('\0');
        }
    }
    Bytes pixels;
    // Compression codes 1 and 2 treat layout.pixels as data that is already encoded, copied as it
    // stands with no row padding.
    if (layout.compression == 1 || layout.compression == 2) {
        pixels.assign(layout.pixels.begin(), layout.pixels.end());
    } else {
        // Uncompressed rows are padded to a multiple of four bytes; for width 5 at 16 bits,
        // rowBytes is 10 and pitch is 12. layout.pixels must hold height times rowBytes bytes,
        // unpadded.
        const std::size_t rowBytes = (static_cast<std::size_t>(layout.width) * layout.bits + 7) / 8;
        const std::size_t pitch = (rowBytes + 3) & ~std::size_t{3};
        for (int y = 0; y < layout.height; ++y) {
            pixels.append(reinterpret_cast<const char*>(layout.pixels.data()) + y * rowBytes, rowBytes);
            pixels.append(pitch - rowBytes, '\0');
        }
    }
    Bytes file = "BM";
    // The file size counts the 14 header bytes, the info block and the pixels; the last field is
    // the offset of the pixels.
    Le32(file, static_cast<std::uint32_t>(14 + body.size() + pixels.size()));
    Le32(file, 0);
    Le32(file, static_cast<std::uint32_t>(14 + body.size()));
    return file + body + pixels;
}

// Builds a Sun raster file: eight big-endian header words, then the colour map bytes, then the
// rows padded to an even length.
Bytes MakeSunRaster(int width, int height, int bits, const std::vector<std::uint8_t>& map,
                    const std::vector<std::uint8_t>& rows, int layout) {
    Bytes file;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
    // Rounds up to even; for width 5 at 8 bits, rowBytes 5 becomes a pitch of 6.
    const std::size_t pitch = (rowBytes + 1) & ~std::size_t{1};
    Be32(file, 0x59a66a95);
    Be32(file, static_cast<std::uint32_t>(width));
    Be32(file, static_cast<std::uint32_t>(height));
    Be32(file, static_cast<std::uint32_t>(bits));
    // The length word counts the padded rows, so 5 by 3 at 8 bits gives 18.
    Be32(file, static_cast<std::uint32_t>(pitch * height));
    Be32(file, static_cast<std::uint32_t>(layout));
    // The map type is 1 when a map is given and 0 otherwise, followed by the map length in bytes.
    Be32(file, map.empty() ? 0 : 1);
    Be32(file, static_cast<std::uint32_t>(map.size()));
    file.append(map.begin(), map.end());
    for (int y = 0; y < height; ++y) {
        file.append(reinterpret_cast<const char*>(rows.data()) + y * rowBytes, rowBytes);
        file.append(pitch - rowBytes, '\0');
    }
    return file;
}

// Builds a PAM file: a text header ending in ENDHDR, then the samples in the order given, which
// should number width times height times depth.
Bytes MakePam(int width, int height, int depth, int maxValue, const std::string& tupleType,
              const std::vector<std::uint16_t>& samples) {
    Bytes file = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) + "\nDEPTH " +
                 std::to_string(depth) + "\nMAXVAL " + std::to_string(maxValue) + "\n";
    if (!tupleType.empty()) {
        file += "TUPLTYPE " + tupleType + "\n";
    }
    file += "ENDHDR\n";
    for (const std::uint16_t s : samples) {
        // Above 255 each sample takes two bytes, high byte first; otherwise only the low byte is
        // written.
        if (maxValue > 255) {
            file.push_back(static_cast<char>(s >> 8));
        }
        file.push_back(static_cast<char>(s & 0xff));
    }
    return file;
}

namespace {

// Swallows libtiff errors and warnings, so failures show only through return values.
int QuietTiff(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A sample of the pattern: distinct over the picture, different in each plane and page.
std::uint64_t Pattern(int x, int y, int s, int page, int bits) {
    // For x 2, y 1, plane 0 and page 0 this gives 175, which at 4 bits becomes 175 mod 16 = 15.
    // Samples of 32 bits or more are multiplied by 977 instead of being reduced.
    const std::uint64_t v = static_cast<std::uint64_t>(x * 37 + y * 101 + s * 53 + page * 7);
    return bits >= 32 ? v * 977 : v % (std::uint64_t{1} << bits);
}

// Writes the sample at position index of one row. Packed writes only set bits, so the row must
// start zeroed.
void PutSample(std::vector<std::uint8_t>& row, std::size_t index, const TiffLayout& layout, std::uint64_t v) {
    if (layout.bits % 8 != 0) {
        // Packed, most significant bit first.
        const std::size_t first = index * static_cast<std::size_t>(layout.bits);
        for (int b = 0; b < layout.bits; ++b) {
            if (((v >> (layout.bits - 1 - b)) & 1u) != 0) {
                const std::size_t bit = first + static_cast<std::size_t>(b);
                row[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
            }
        }
        return;
    }
    const int bytes = layout.bits / 8;
    std::uint8_t* p = row.data() + index * static_cast<std::size_t>(bytes);
    // Sample format 3 stores floating point: 4-byte samples map v to v/4 - 100 as a float, and
    // other widths map it to v/8 - 50 as a double.
    if (layout.format == 3) {
        if (bytes == 4) {
            const float f = static_cast<float>(v) * 0.25f - 100.0f;
            std::memcpy(p, &f, 4);
        } else {
            const double d = static_cast<double>(v) * 0.125 - 50.0;
            std::memcpy(p, &d, 8);
        }
        return;
    }
    for (int b = 0; b < bytes; ++b) {
        p[b] = static_cast<std::uint8_t>(v >> (8 * b));  // native little-endian
    }
}

}  // namespace

// Writes layout.pages directories, each with the same tags and pattern data, and stops at the
// first failed write. It returns false when the open or any write fails, and closes the file in
// either case.
bool WriteTiff(const std::string& path, const TiffLayout& layout) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietTiff, nullptr);
    TIFF* tiff = TIFFOpenExt(path.c_str(), "w", options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr) {
        return false;
    }
    bool ok = true;
    for (int page = 0; page < layout.pages && ok; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, layout.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, layout.height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, layout.format);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
        // An orientation of 0 leaves the tag unset.
        if (layout.orientation != 0) {
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, layout.orientation);
        }
        if (layout.extra != 0) {
            // An extra value of 1 marks the added sample as associated alpha; any other non-zero
            // value marks it as unassociated.
            const std::uint16_t kind = layout.extra == 1 ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
        }
        if (layout.photometric == PHOTOMETRIC_PALETTE) {
            // Palette images get a colour map of 2^bits entries per channel, filled from fixed
            // multipliers and masked to 16 bits.
            const std::size_t entries = std::size_t{1} << layout.bits;
            std::vector<std::uint16_t> r(entries), g(entries), b(entries);
            for (std::size_t i = 0; i < entries; ++i) {
                r[i] = static_cast<std::uint16_t>((i * 40503u) & 0xffff);
                g[i] = static_cast<std::uint16_t>((i * 21011u + 999) & 0xffff);
                b[i] = static_cast<std::uint16_t>((i * 7919u + 31337) & 0xffff);
            }
            TIFFSetField(tiff, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        }
        // Only multi-page files are tagged as pages, with their number and the total.
        if (layout.pages > 1) {
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, layout.pages);
        }
        // With separate planes each plane is written alone, one sample per pixel, so the loops
        // below run once per sample with perPixel set to 1.
        const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
        const int perPixel = separate ? 1 : layout.samples;
        const int planes = separate ? layout.samples : 1;
        if (layout.tile > 0) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, layout.tile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, layout.tile);
            // Every tile is full size, so edge tiles run past the picture and get pattern values
            // from beyond it; 20 by 18 with tile 16 gives four tiles per plane.
            const tmsize_t tileBytes = TIFFTileSize(tiff);
            for (int plane = 0; plane < planes && ok; ++plane) {
                for (int ty = 0; ty < layout.height && ok; ty += layout.tile) {
                    for (int tx = 0; tx < layout.width && ok; tx += layout.tile) {
                        std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileBytes), 0);
                        // The bytes per tile row are derived from libtiff's own tile size.
                        const std::size_t rowBytes = static_cast<std::size_t>(tileBytes) / layout.tile;
                        for (int y = 0; y < layout.tile; ++y) {
                            std::vector<std::uint8_t> row(rowBytes, 0);
                            for (int x = 0; x < layout.tile; ++x) {
                                for (int s = 0; s < perPixel; ++s) {
                                    const int sample = separate ? plane : s;
                                    PutSample(row, static_cast<std::size_t>(x * perPixel + s), layout,
                                              Pattern(tx + x, ty + y, sample, page, layout.bits));
                                }
                            }
                            std::memcpy(tile.data() + y * rowBytes, row.data(), rowBytes);
                        }
                        ok = TIFFWriteTile(tiff, tile.data(), static_cast<std::uint32_t>(tx),
                                           static_cast<std::uint32_t>(ty), 0, static_cast<std::uint16_t>(plane)) >= 0;
                    }
                }
            }
        } else {
            // A rowsPerStrip of zero or less means one strip for the whole height.
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip > 0 ? layout.rowsPerStrip : layout.height);
            const std::size_t rowBytes = static_cast<std::size_t>(TIFFScanlineSize(tiff));
            for (int plane = 0; plane < planes && ok; ++plane) {
                for (int y = 0; y < layout.height && ok; ++y) {
                    std::vector<std::uint8_t> row(rowBytes, 0);
                    for (int x = 0; x < layout.width; ++x) {
                        for (int s = 0; s < perPixel; ++s) {
                            const int sample = separate ? plane : s;
                            PutSample(row, static_cast<std::size_t>(x * perPixel + s), layout,
                                      Pattern(x, y, sample, page, layout.bits));
                        }
                    }
                    ok = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y),
                                           static_cast<std::uint16_t>(plane)) == 1;
                }
            }
        }
        // A page's directory is written only if all of its data went out.
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

// Encodes picture losslessly as JPEG 2000, one full-resolution component per channel, placed at
// the layout offset with the given precision. It returns false if creating the image or any
// OpenJPEG step fails.
bool WriteJpeg2000(const std::string& path, const cv::Mat& picture, const Jpeg2000Layout& layout) {
    const int count = picture.channels();
    std::vector<opj_image_cmptparm_t> parameters(static_cast<std::size_t>(count));
    for (auto& c : parameters) {
        std::memset(&c, 0, sizeof c);
        c.dx = 1;
        c.dy = 1;
        c.x0 = static_cast<OPJ_UINT32>(layout.x0);
        c.y0 = static_cast<OPJ_UINT32>(layout.y0);
        c.w = static_cast<OPJ_UINT32>(picture.cols);
        c.h = static_cast<OPJ_UINT32>(picture.rows);
        c.prec = static_cast<OPJ_UINT32>(layout.bits);
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(count), parameters.data(),
                                          static_cast<OPJ_COLOR_SPACE>(layout.colourSpace));
    if (image == nullptr) {
        return false;
    }
    // The image bounds are set explicitly, so the canvas runs from the offset to the offset plus
    // the picture size.
    image->x0 = static_cast<OPJ_UINT32>(layout.x0);
    image->y0 = static_cast<OPJ_UINT32>(layout.y0);
    image->x1 = static_cast<OPJ_UINT32>(layout.x0 + picture.cols);
    image->y1 = static_cast<OPJ_UINT32>(layout.y0 + picture.rows);
    cv::Mat words;
    // The picture is converted to 32-bit ints, then split from interleaved channels into one plane
    // per component.
    picture.convertTo(words, CV_32S);
    for (int y = 0; y < picture.rows; ++y) {
        for (int x = 0; x < picture.cols; ++x) {
            for (int c = 0; c < count; ++c) {
                image->comps[c].data[y * picture.cols + x] = words.ptr<std::int32_t>(y)[x * count + c];
            }
        }
    }
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    // One quality layer at rate 0, with the reversible transform and no colour transform, keeps
    // the encoding lossless.
    cp.tcp_numlayers = 1;
    cp.tcp_rates[0] = 0;
    cp.cp_disto_alloc = 1;
    cp.irreversible = 0;
    cp.tcp_mct = 0;
    cp.image_offset_x0 = layout.x0;
    cp.image_offset_y0 = layout.y0;
    // The resolution count grows while 2^count fits in the smallest side, up to 6: a 6 by 9
    // picture gets 3, and a 33 by 40 one gets 6.
    const int side =
        layout.tile > 0 ? std::min({layout.tile, picture.rows, picture.cols}) : std::min(picture.rows, picture.cols);
    int resolutions = 1;
    while (resolutions < 6 && (1 << resolutions) <= side) {
        ++resolutions;
    }
    cp.numresolution = resolutions;
    // Tiles are square and start at the image offset.
    if (layout.tile > 0) {
        cp.tile_size_on = OPJ_TRUE;
        cp.cp_tx0 = layout.x0;
        cp.cp_ty0 = layout.y0;
        cp.cp_tdx = layout.tile;
        cp.cp_tdy = layout.tile;
    }
    opj_codec_t* codec = opj_create_compress(layout.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    // The chain stops at the first failure, and whatever was created is destroyed afterwards.
    const bool ok = codec != nullptr && stream != nullptr && opj_setup_encoder(codec, &cp, image) &&
                    opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    if (stream != nullptr) {
        opj_stream_destroy(stream);
    }
    if (codec != nullptr) {
        opj_destroy_codec(codec);
    }
    opj_image_destroy(image);
    return ok;
}

// Writes the seed files into folder and returns their paths. Files handed to keep are listed
// without checking the write; the others are listed only when their writer succeeded.
std::vector<std::string> WriteRasterSeeds(const std::string& folder) {
    std::vector<std::string> paths;
    auto keep = [&](const std::string& name, const Bytes& bytes) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        paths.push_back(path);
    };
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < 16; ++i) {
        // Sixteen three-byte colours for the palette BMPs.
        palette.insert(palette.end(), {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(i * 5), 200});
    }
    BmpLayout rle{
        9, 4, 8, 1, 40, false, palette, {}, {3, 5, 0, 4, 1, 2, 3, 4, 2, 6, 0, 0, 4, 7, 0, 0, 2, 1, 0, 2, 3, 1, 0, 1}};
    keep("rle8.bmp", MakeBmp(rle));
    BmpLayout rle4{9, 2, 4, 2, 40, false, palette, {}, {5, 0x12, 0, 4, 0x34, 0x56, 0, 0, 9, 0xde, 0, 0, 0, 1}};
    keep("rle4.bmp", MakeBmp(rle4));
    // The 30 bytes cover three rows of five 16-bit pixels at 10 bytes each, which MakeBmp pads to
    // 12.
    BmpLayout bits16{5, 3, 16, 3, 40, true, {}, {0xf800, 0x7e0, 0x1f}, std::vector<std::uint8_t>(30, 0x5a)};
    keep("c565.bmp", MakeBmp(bits16));
    // Text forms of PGM and PBM, written as they stand.
    keep("plain.pgm", "P2\n# c\n3 2\n100\n0 50 100\n7 99 120\n");
    keep("plain.pbm", "P1 5 2 01010 11100\n");
    // 3 by 2 pixels with four samples each needs 24 values; the maximum of 65535 makes each sample
    // two bytes.
    keep("rgba.pam", MakePam(3, 2, 4, 65535, "RGB_ALPHA", std::vector<std::uint16_t>(24, 4000)));
    keep("bw.pam", MakePam(4, 2, 1, 1, "BLACKANDWHITE", {0, 1, 1, 0, 1, 0, 0, 1}));
    // A full 256-entry three-channel colour map, whose bytes are i times 7 wrapped to 8 bits.
    std::vector<std::uint8_t> map(3 * 256);
    for (std::size_t i = 0; i < map.size(); ++i) {
        map[i] = static_cast<std::uint8_t>(i * 7);
    }
    keep("map8.ras", MakeSunRaster(5, 3, 8, map, std::vector<std::uint8_t>(15, 9)));
    const cv::Mat colour(6, 9, CV_8UC3, cv::Scalar(10, 120, 240));
    const cv::Mat floats(6, 9, CV_32FC3, cv::Scalar(0.5, 2.0, 7.0));
    // (OpenJPEG's default of six resolutions wants 32 pixels a side.)
    const cv::Mat grey16(33, 40, CV_16UC1, cv::Scalar(3000));
    const cv::Mat large(33, 40, CV_8UC3, cv::Scalar(10, 120, 240));
    for (const auto& [name, picture] :
         {std::pair{"c.pfm", floats}, std::pair{"c.hdr", floats}, std::pair{"c.webp", colour},
          std::pair{"g.jp2", grey16}, std::pair{"c.jp2", large}}) {
        const std::string path = folder + "/" + name;
        const bool webp = path.size() > 5 && path.compare(path.size() - 5, 5, ".webp") == 0;
        // In OpenCV, a WebP quality above 100 selects lossless encoding. Files OpenCV fails to
        // write here are left out of the list.
        if (cv::imwrite(path, picture, webp ? std::vector<int>{cv::IMWRITE_WEBP_QUALITY, 101} : std::vector<int>{})) {
            paths.push_back(path);
        }
    }
    TiffLayout tiled;
    tiled.width = 20;
    tiled.height = 18;
    tiled.bits = 16;
    tiled.tile = 16;
    TiffLayout separate;
    separate.samples = 3;
    separate.photometric = 2;
    separate.planar = 2;
    separate.rowsPerStrip = 5;
    TiffLayout packed;
    packed.bits = 12;
    packed.rowsPerStrip = 4;
    TiffLayout indexed;
    indexed.photometric = 3;
    indexed.orientation = 6;
    for (const auto& [name, layout] : {std::pair{"tiled16.tif", tiled}, std::pair{"separate.tif", separate},
                                       std::pair{"packed12.tif", packed}, std::pair{"palette.tif", indexed}}) {
        const std::string path = folder + "/" + name;
        if (WriteTiff(path, layout)) {
            paths.push_back(path);
        }
    }
    return paths;
}

}  // namespace rastertest
