// JPEG 2000 image files whose layout the comparison with OpenCV does not
// reach: JP2 palettes (which the decode applies, replacing the components the
// header declared), size segments that declare more than any picture has, and
// origins, tiles and colour spaces written with OpenJPEG itself.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "dispatch/decode_file.h"
#include "readers/raster_decoder.h"
#include "readers/raster_readers.h"
#include "harness/dicom_fixture.h"
#include "harness/test_support.h"
#include "wessomar/decode_fixtures.h"
#include "wessomar/raster_file_writers.h"

namespace {

std::uint32_t Be32(const std::string& b, std::size_t at) {
    return (std::uint32_t{static_cast<std::uint8_t>(b[at])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(b[at + 1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(b[at + 2])} << 8) | static_cast<std::uint8_t>(b[at + 3]);
}

std::string PutBe(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    return out;
}

std::string Box(const std::string& type, const std::string& payload) {
    return PutBe(payload.size() + 8, 4) + type + payload;
}

// A JP2 file's boxes, each as its type and payload (files of plain 32-bit box
// lengths, as OpenCV writes them).
std::vector<std::pair<std::string, std::string>> Boxes(const std::string& b) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i + 8 <= b.size();) {
        std::size_t length = Be32(b, i);
        if (length == 0) {
            length = b.size() - i;
        }
        out.emplace_back(b.substr(i + 4, 4), b.substr(i + 8, length - 8));
        i += length;
    }
    return out;
}

// A palette's columns (one a channel, 256 entries each).
using PaletteColumns = std::vector<std::vector<std::uint8_t>>;

// `jp2` with a palette and a component map in its header box that map its
// first component through every column of the palette.
std::string WithPalette(const std::string& jp2, const PaletteColumns& columns) {
    std::string out;
    for (const auto& [type, payload] : Boxes(jp2)) {
        if (type != "jp2h") {
            out += Box(type, payload);
            continue;
        }
        const std::size_t channels = columns.size();
        std::string pclr = PutBe(256, 2) + PutBe(channels, 1) + std::string(channels, '\x07');
        std::string cmap;
        for (int entry = 0; entry < 256; ++entry) {
            for (std::size_t c = 0; c < channels; ++c) {
                pclr.push_back(static_cast<char>(columns[c][static_cast<std::size_t>(entry)]));
            }
        }
        for (std::size_t c = 0; c < channels; ++c) {
            cmap += PutBe(0, 2) + PutBe(1, 1) + PutBe(c, 1);
        }
        out += Box("jp2h", payload + Box("pclr", pclr) + Box("cmap", cmap));
    }
    return out;
}

std::vector<std::uint8_t> Column(int multiplier, int offset) {
    std::vector<std::uint8_t> v(256);
    for (int i = 0; i < 256; ++i) {
        v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * multiplier + offset);
    }
    return v;
}

cv::Mat Random(int rows, int cols, int type, std::uint64_t seed) {
    cv::Mat m(rows, cols, type);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0.0, 256.0);
    return m;
}

cv::Mat Decode(const std::string& path, std::string* why) {
    const auto decoded = wessomar::DecodeFile(path, 0, why);
    return decoded ? decoded->frames.at(0) : cv::Mat();
}

// Each sample of `indices` (8-bit, one channel) through the palette columns:
// one channel for one column, B, G, R from the first three otherwise.
cv::Mat ThroughPalette(const cv::Mat& indices, const PaletteColumns& columns, bool grey) {
    const int channels = grey || columns.size() == 1 ? 1 : 3;
    cv::Mat out(indices.size(), CV_8UC(channels));
    for (int y = 0; y < indices.rows; ++y) {
        for (int x = 0; x < indices.cols; ++x) {
            const std::size_t index = indices.at<std::uint8_t>(y, x);
            for (int c = 0; c < channels; ++c) {
                const std::size_t column = channels == 1 ? 0 : static_cast<std::size_t>(2 - c);
                out.ptr<std::uint8_t>(y)[x * channels + c] = columns[column][index];
            }
        }
    }
    return out;
}

struct PaletteCase {
    const char* name;
    int components;   // of the file: its first indexes the palette
    int colourSpace;  // an OPJ_COLOR_SPACE: 1 sRGB, 2 grey
    PaletteColumns columns;
    bool grey;  // the picture comes out grey
};

// The decode replaces the components the header declared with the palette's
// channels: three components mapped to one, or one to three, give the
// palette's picture, never samples of components that are gone.
TEST(RasterJpeg2000, APaletteGivesThePictureOfItsChannels) {
    const PaletteCase cases[] = {
        {"three components through a palette of one channel", 3, 1, {Column(1, 0)}, true},
        {"three components through a palette of one channel, reversed", 3, 1, {Column(-1, 255)}, true},
        {"one component through a colour palette", 1, 1, {Column(37, 0), Column(74, 5), Column(111, 9)}, false},
        {"a grey file through a colour palette stays grey", 1, 2, {Column(37, 0), Column(74, 5), Column(111, 9)}, true},
    };
    testsupport::TempDir dir;
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat picture = Random(33, 40, CV_8UC(c.components), 7);
        rastertest::Jpeg2000Layout layout;
        layout.colourSpace = c.colourSpace;
        const std::string plain = dir.Str() + "/plain.jp2";
        ASSERT_TRUE(rastertest::WriteJpeg2000(plain, picture, layout));
        cv::Mat indices;
        cv::extractChannel(picture, indices, 0);
        const std::string path = dir.Write("palette.jp2", WithPalette(decodetest::ReadBytes(plain), c.columns));
        std::string why;
        const cv::Mat ours = Decode(path, &why);
        ASSERT_FALSE(ours.empty()) << why;
        const cv::Mat right = ThroughPalette(indices, c.columns, c.grey);
        ASSERT_EQ(ours.type(), right.type());
        EXPECT_EQ(cv::norm(ours, right, cv::NORM_INF), 0.0);
    }
}

// A codestream of one empty tile part after a size segment that declares
// `width` x `height` from (x0, y0), tiles of `tileWidth` x `tileHeight` from
// (tileX, tileY) and `components` of 8 bits; `lengthFix` is added to the
// segment's length field.
struct SizeSegment {
    std::uint32_t width = 255;
    std::uint32_t height = 256;
    std::uint32_t tileWidth = 255;
    std::uint32_t tileHeight = 256;
    std::uint32_t components = 1;
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t tileX = 0;
    std::uint32_t tileY = 0;
    int lengthFix = 0;
};

std::string Codestream(const SizeSegment& s) {
    std::string siz = PutBe(0, 2) + PutBe(s.width, 4) + PutBe(s.height, 4) + PutBe(s.x0, 4) + PutBe(s.y0, 4) +
                      PutBe(s.tileWidth, 4) + PutBe(s.tileHeight, 4) + PutBe(s.tileX, 4) + PutBe(s.tileY, 4) +
                      PutBe(s.components, 2);
    for (std::uint32_t c = 0; c < s.components; ++c) {
        siz += std::string("\x07\x01\x01", 3);
    }
    std::string out = std::string("\xff\x4f\xff\x51", 4) + PutBe(siz.size() + 2 + s.lengthFix, 2) + siz;
    out += std::string("\xff\x52", 2) + PutBe(12, 2) + std::string("\x00\x00\x00\x01\x00\x00\x04\x04\x00\x01", 10);
    out += std::string("\xff\x5c", 2) + PutBe(4, 2) + std::string("\x40\x40", 2);
    out += std::string("\xff\x90", 2) + PutBe(10, 2) + PutBe(0, 2) + PutBe(0, 4) + std::string("\x00\x01", 2);
    out += std::string("\xff\x93", 2) + std::string(16, '\0') + std::string("\xff\xd9", 2);
    return out;
}

// The codestream in a JP2 file: signature, file type, header and codestream boxes.
std::string InJp2(const std::string& codestream, std::uint32_t width, std::uint32_t height) {
    const std::string ihdr = PutBe(height, 4) + PutBe(width, 4) + PutBe(1, 2) + std::string("\x07\x07\x00\x00", 4);
    const std::string colr = std::string("\x01\x00\x00", 3) + PutBe(17, 4);
    return Box("jP  ", std::string("\r\n\x87\n", 4)) + Box("ftyp", "jp2 " + PutBe(0, 4) + "jp2 ") +
           Box("jp2h", Box("ihdr", ihdr) + Box("colr", colr)) + Box("jp2c", codestream);
}

struct HostileSize {
    const char* name;
    SizeSegment segment;
};

// OpenJPEG's header read takes kilobytes for every tile and component the
// size segment declares (200 components over 1x1 tiles: 16 GB in 30 s; one
// component: 800 MB), whatever follows: such segments are refused before it
// runs, by the size check before the file is read and by the reader, in a
// codestream and in a JP2 file.
std::vector<HostileSize> HostileSizes() {
    auto with = [](auto change) {
        SizeSegment s;
        change(s);
        return s;
    };
    return {
        {"200 components over 1x1 tiles",
         with([](SizeSegment& s) { s.components = 200, s.tileWidth = s.tileHeight = 1; })},
        {"200 components", with([](SizeSegment& s) { s.components = 200; })},
        {"5 components", with([](SizeSegment& s) { s.components = 5; })},
        {"no components", with([](SizeSegment& s) { s.components = 0; })},
        {"1x1 tiles", with([](SizeSegment& s) { s.tileWidth = s.tileHeight = 1; })},
        {"16x16 tiles", with([](SizeSegment& s) { s.tileWidth = s.tileHeight = 16; })},
        {"tiles of one row", with([](SizeSegment& s) { s.tileHeight = 1; })},
        {"tiles of no width", with([](SizeSegment& s) { s.tileWidth = 0; })},
        {"a tile grid that starts after the image", with([](SizeSegment& s) { s.tileX = 3; })},
        {"a first tile that ends before the image", with([](SizeSegment& s) { s.x0 = 100, s.tileWidth = 50; })},
        {"an image area of no pixels", with([](SizeSegment& s) { s.x0 = 255; })},
        {"a segment length that does not fit its components", with([](SizeSegment& s) { s.lengthFix = 3; })},
    };
}

TEST(RasterJpeg2000, SizeSegmentsNoPictureHasAreRefusedBeforeOpenJpegReadsThem) {
    testsupport::TempDir dir;
    for (const HostileSize& c : HostileSizes()) {
        SCOPED_TRACE(c.name);
        const std::string j2k = Codestream(c.segment);
        const std::string jp2 = InJp2(j2k, c.segment.width, c.segment.height);
        for (const auto& [name, bytes] : {std::pair{"hostile.j2k", j2k}, std::pair{"hostile.jp2", jp2}}) {
            SCOPED_TRACE(name);
            const std::string path = dir.Write(name, bytes);
            const auto geometry = wessomar::decode::RasterHeaderGeometry(
                path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            // Stops here rather than let OpenJPEG read a header that would take gigabytes.
            ASSERT_TRUE(geometry.has_value());
            ASSERT_FALSE(geometry->refusal.empty());
            std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
            cv::Mat picture;
            std::string why;
            EXPECT_FALSE(wessomar::decode::ReadJpeg2000(file, picture, &why));
            EXPECT_FALSE(why.empty());
            EXPECT_FALSE(wessomar::DecodeFile(path, 0, &why));
        }
    }
}

// The same size segments as the frame of a DICOM file of the declared size
// are refused before OpenJPEG reads them, and so is a frame that declares
// another size or number of components than the dataset.
TEST(Jpeg2000Frames, SizeSegmentsNoPictureHasAreRefusedBeforeOpenJpegReadsThem) {
    std::vector<HostileSize> cases = HostileSizes();
    SizeSegment otherSize;
    otherSize.width = otherSize.tileWidth = 254;
    cases.push_back({"another width than the dataset's", otherSize});
    SizeSegment moreComponents;
    moreComponents.components = 3;
    cases.push_back({"more components than the dataset's samples", moreComponents});
    testsupport::TempDir dir;
    for (const HostileSize& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::DicomFixture layout;
        layout.rows = 256;
        layout.columns = 255;
        layout.bitsAllocated = 8;
        layout.bitsStored = 8;
        const std::string path = dir.Str() + "/hostile.dcm";
        ASSERT_TRUE(testsupport::WriteJpeg2000Dicom(layout, EXS_JPEG2000LosslessOnly, path, false));
        const std::string codestream = Codestream(c.segment);
        ASSERT_TRUE(testsupport::RewriteEncapsulated(path, [&](testsupport::Fragments& f, DcmDataset&) {
            f.assign(1, std::vector<std::uint8_t>(codestream.begin(), codestream.end()));
        }));
        std::string why;
        EXPECT_FALSE(wessomar::DecodeFile(path, 0, &why));
        EXPECT_FALSE(why.empty());
    }
}

// Real tile grids pass the check and decode whole: tiles of 32 x 32 and of
// 64 x 64 (whose last row and column are partly outside the picture).
TEST(RasterJpeg2000, TiledFilesDecodeWhole) {
    testsupport::TempDir dir;
    const cv::Mat picture = Random(70, 90, CV_8UC3, 11);
    for (const int tile : {32, 64}) {
        for (const bool jp2 : {true, false}) {
            SCOPED_TRACE(std::to_string(tile) + (jp2 ? " JP2" : " J2K"));
            rastertest::Jpeg2000Layout layout;
            layout.tile = tile;
            layout.jp2 = jp2;
            const std::string path = dir.Str() + (jp2 ? "/tiled.jp2" : "/tiled.j2k");
            ASSERT_TRUE(rastertest::WriteJpeg2000(path, picture, layout));
            std::string why;
            const cv::Mat ours = Decode(path, &why);
            ASSERT_FALSE(ours.empty()) << why;
            cv::Mat bgr;
            cv::cvtColor(picture, bgr, cv::COLOR_RGB2BGR);
            EXPECT_EQ(cv::norm(ours, bgr, cv::NORM_INF), 0.0);
        }
    }
}

// An image area away from the reference grid's origin is refused, as OpenCV
// refused it; one at the origin decodes.
TEST(RasterJpeg2000, AnImageAreaAwayFromTheOriginIsRefusedAsOpenCvRefusedIt) {
    testsupport::TempDir dir;
    const cv::Mat picture = Random(40, 50, CV_8UC3, 12);
    for (const auto& [x0, y0, tile] :
         {std::tuple{5, 3, 0}, std::tuple{0, 17, 0}, std::tuple{40, 40, 32}, std::tuple{0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(x0) + "," + std::to_string(y0) + " tile " + std::to_string(tile));
        rastertest::Jpeg2000Layout layout;
        layout.x0 = x0;
        layout.y0 = y0;
        layout.tile = tile;
        const std::string path = dir.Str() + "/offset.jp2";
        ASSERT_TRUE(rastertest::WriteJpeg2000(path, picture, layout));
        std::string why;
        const bool atOrigin = x0 == 0 && y0 == 0;
        EXPECT_EQ(Decode(path, &why).empty(), !atOrigin) << why;
        EXPECT_EQ(cv::imread(path, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR).empty(), !atOrigin);
    }
}

// sYCC files: grey (chroma at the centre of its range) comes out grey, and as
// bright as its luma says, at every depth.
TEST(RasterJpeg2000, SyccGreyComesOutGreyAtEveryDepth) {
    testsupport::TempDir dir;
    for (const int bits : {8, 10, 12, 16}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        const int centre = 1 << (bits - 1);
        const int luma = (1 << bits) / 4;  // a quarter of full scale
        cv::Mat picture(40, 40, CV_16UC3, cv::Scalar(luma, centre, centre));
        rastertest::Jpeg2000Layout layout;
        layout.bits = bits;
        layout.colourSpace = 3;  // sYCC
        const std::string path = dir.Str() + "/sycc.jp2";
        ASSERT_TRUE(rastertest::WriteJpeg2000(path, picture, layout));
        std::string why;
        const cv::Mat ours = Decode(path, &why);
        ASSERT_FALSE(ours.empty()) << why;
        ASSERT_EQ(ours.type(), CV_8UC3);
        const cv::Scalar mean = cv::mean(ours);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(mean[c], 255.0 / 4, 1.5) << "channel " << c;
        }
    }
}

}  // namespace
