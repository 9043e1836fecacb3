// Small hostile files that declare huge images, repeat fragments or scans, or
// hide long lengths: each load runs in a child process under an address-space
// limit and a CPU-time limit, and must end refused or loaded within the load
// budget, never killed. Real-size dental images load under the same limits.

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <charls/charls.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <zlib.h>

#include "decode/decode_common.h"
#include "dispatch/decode_file.h"
#include "dicom/dicom_load_budget.h"
#include "readers/raster_decoder.h"
#include "harness/dicom_fixture.h"
#include "harness/test_support.h"
#include "wessomar/decode_fixtures.h"
#include "wessomar/raster_file_writers.h"

// AddressSanitizer reserves terabytes of address space: no limit on it there.
#if defined(__SANITIZE_ADDRESS__)
#define WESSOMAR_LIMIT_ADDRESS_SPACE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WESSOMAR_LIMIT_ADDRESS_SPACE 0
#endif
#endif
#ifndef WESSOMAR_LIMIT_ADDRESS_SPACE
// Without a sanitizer the child's address space is capped. RunBounded reads this macro twice: once
// to set that cap and once to decide whether the peak size is compared with `mayTake` at all.
#define WESSOMAR_LIMIT_ADDRESS_SPACE 1
#endif

namespace {

using testsupport::DicomFixture;
using testsupport::Fragments;

// Name indexes kNames by these values, so the order here must match the order of kNames. The
// child's exit status picks the value: 0 is Refused, 1 is Loaded, 4 is OverBudget, and a signal or
// exit 3 is Killed.
enum class Outcome { Refused, Loaded, OverBudget, Killed };

// Scans the process's own status file for the first line that starts with `field`. stoull skips
// the spaces after the label and stops at " kB", and the result is scaled to bytes. For example,
// "VmSize:   123456 kB" gives 126418944. If no line matches, the result is 0.
std::uint64_t StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) {
            return std::stoull(line.substr(length)) * 1024;
        }
    }
    return 0;
}

// What the toolkits' own buffers may add to a load beyond the budget.
constexpr std::uint64_t kToolkitMargin = std::uint64_t{256} << 20;

// Runs a load in a child process. The child's address space
// may grow by twice the load budget (more fails its allocations instead of
// taking the machine's memory); growing it by more than `mayTake` (the budget
// and the toolkits' margin unless told) counts as over budget, whether the
// load then succeeds or fails. The child runs single-threaded with one malloc
// arena, so that the address space it reserves is what the load asks for; 15 s
// of CPU (a real-size image takes well under a second). AddressSanitizer's
// allocator keeps freed blocks mapped for a while, so there only an allowance
// below the budget (a small file's) is checked.
Outcome RunBounded(const std::function<bool(std::string*)>& load,
                   std::uint64_t mayTake = wessomar::decode::kLoadBudgetBytes + kToolkitMargin) {
    // Flushes stdio buffers before forking, so that output still buffered in the parent is not
    // copied into the child as well.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // This must run before the load allocates anything, so that every allocation comes from
        // the single arena.
        mallopt(M_ARENA_MAX, 1);
        // A thread count of 0 makes OpenCV run its parallel regions sequentially in the calling
        // thread.
        cv::setNumThreads(0);
        // This baseline is taken in the child before the cap is set. It already includes
        // everything inherited from the test process, so both the cap and the over-budget check
        // measure only growth during the load.
        const std::uint64_t start = StatusBytes("VmSize:");
#if WESSOMAR_LIMIT_ADDRESS_SPACE
        // With a budget of B and S bytes mapped at the start, the cap is S + 2B + 256 MiB.
        // Allocations past it fail in the child instead of reaching the machine's memory.
        const rlim_t limit = start + 2 * wessomar::decode::kLoadBudgetBytes + kToolkitMargin;
        const rlimit space{limit, limit};
        setrlimit(RLIMIT_AS, &space);
#endif
        // The soft and hard CPU limits are both 15 seconds. Exceeding the soft limit raises
        // SIGXCPU, whose default action ends the child by a signal, and the parent then reports
        // Killed.
        const rlimit cpu{15, 15};
        setrlimit(RLIMIT_CPU, &cpu);
        std::string why;
        const bool loaded = load(&why);
        // The peak is compared where the address space is capped, or where the caller passed an
        // allowance below the budget. Under a sanitizer with the default `mayTake`, no peak check
        // runs.
        const bool measured = WESSOMAR_LIMIT_ADDRESS_SPACE || mayTake < wessomar::decode::kLoadBudgetBytes;
        // VmPeak is the high-water mark of the child's virtual size, so memory reserved and freed
        // again during the load still counts. The check runs whether the load succeeded or failed.
        if (measured && StatusBytes("VmPeak:") > start + mayTake) {
            _exit(4);
        }
        // A failed load with an empty reason exits with 3, which the parent treats as Killed. A
        // refusal therefore only counts when it comes with a reason.
        _exit(loaded ? 1 : (why.empty() ? 3 : 0));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WIFEXITED is false for any death by signal, such as the CPU limit or an abort from an
    // uncaught exception. All of these count as Killed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 3) {
        return Outcome::Killed;
    }
    if (WEXITSTATUS(status) == 4) {
        return Outcome::OverBudget;
    }
    // Any exit status other than 1, 3 and 4 reaches this line and is reported as Refused.
    return WEXITSTATUS(status) == 1 ? Outcome::Loaded : Outcome::Refused;
}

// Every frame of `path` in one load, which may take `mayTake` bytes.
Outcome LoadBounded(const std::string& path,
                    std::uint64_t mayTake = wessomar::decode::kLoadBudgetBytes + kToolkitMargin) {
    // A frame of -1 asks DecodeFile for every frame, as the comment above says. A null result
    // means the load failed, and `why` then holds the reason.
    return RunBounded([&path](std::string* why) { return wessomar::DecodeFile(path, -1, why) != nullptr; }, mayTake);
}

const char* Name(Outcome o) {
    static const char* const kNames[] = {"refused", "loaded", "over budget", "killed"};
    // This relies on the enum's underlying values 0 to 3 matching the order of this array.
    return kNames[static_cast<int>(o)];
}

// Only the low 16 bits of `v` are kept. For example, Be16(0x1234) gives the bytes 0x12 0x34, high
// byte first.
std::string Be16(unsigned v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string Be32(unsigned v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Low half first, each half low byte first. For example, Le32(0x11223344) gives 0x44 0x33 0x22
// 0x11.
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A JPEG 2000 codestream declaring size x size, 8-bit RGB, of one tile whose
// packets are all empty.
std::string HugeCodestream(unsigned size) {
    std::string siz =
        Be16(0) + Be32(size) + Be32(size) + Be32(0) + Be32(0) + Be32(size) + Be32(size) + Be32(0) + Be32(0) + Be16(3);
    for (int c = 0; c < 3; ++c) {
        siz += std::string("\x07\x01\x01", 3);
    }
    const std::string cod = std::string("\x00\x00\x00\x01\x01\x05\x04\x04\x00\x01", 10);
    std::string qcd = std::string("\x40", 1) + std::string(16, '\x40');
    // Each marker segment's length is its body's size plus 2, because the length field counts its
    // own two bytes. The file is a few dozen bytes, yet with a size of 12000 it declares 12000 ×
    // 12000 × 3 = 432,000,000 bytes of pixels.
    return std::string("\xFF\x4F\xFF\x51", 4) + Be16(static_cast<unsigned>(siz.size() + 2)) + siz + "\xFF\x52" +
           Be16(static_cast<unsigned>(cod.size() + 2)) + cod + "\xFF\x5C" +
           Be16(static_cast<unsigned>(qcd.size() + 2)) + qcd + "\xFF\x90" + Be16(10) + Be16(0) + Be32(0) +
           std::string("\x00\x01", 2) + "\xFF\x93" + std::string(18, '\0') + "\xFF\xD9";
}

// Raw deflate of `bytes` repeated `times` times after `head`.
std::string Deflated(const std::string& head, const std::string& bytes, std::uint64_t times) {
    // Zero-initialising leaves zalloc, zfree and opaque null, which makes zlib use its default
    // allocator.
    z_stream z{};
    // Level 1 is used. The negative window bits produce raw deflate, with no zlib header or
    // trailer.
    deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    // Drains the output in 64 KiB pieces. A full output buffer means deflate may still have output
    // pending, so the loop repeats until a call leaves space free.
    auto feed = [&](const std::string& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    // The head goes in without flushing, so the head and the repeats form one continuous stream.
    feed(head, Z_NO_FLUSH);
    for (std::uint64_t i = 0; i < times; ++i) {
        // Only the last repetition passes Z_FINISH. With times = 512, for example, calls 1 to 511
        // use Z_NO_FLUSH and call 512 ends the stream.
        feed(bytes, i + 1 == times ? Z_FINISH : Z_NO_FLUSH);
    }
    // With zero repeats the stream is still ended, using empty input. The unknown-VR case relies
    // on this, because everything it sends is in the head.
    if (times == 0) {
        feed("", Z_FINISH);
    }
    deflateEnd(&z);
    return out;
}

// Explicit VR little endian element headers.
std::string Short(unsigned group, unsigned element, const char* vr, const std::string& value) {
    // The value length has only two bytes, so values must stay under 64 KiB. Short(0x0028, 0x0010,
    // "US", Le16(4)) is 10 bytes: 4 for the tag, 2 for the VR, 2 for the length and 2 for the
    // value.
    return Le16(group) + Le16(element) + vr + Le16(static_cast<unsigned>(value.size())) + value;
}
std::string Long(unsigned group, unsigned element, const char* vr, unsigned length) {
    // Writes two zero bytes and a 32-bit length, and only the header. The value bytes come from
    // the caller or from the deflated stream that follows.
    return Le16(group) + Le16(element) + vr + Le16(0) + Le32(length);
}
std::string DeflatedPreamble() {
    // The UID is 22 characters long, an even length, so it needs no padding.
    const std::string syntax = std::string("1.2.840.10008.1.2.1.99");
    // 128 zero bytes, then "DICM", then one meta element. Callers append the deflated dataset
    // straight after it.
    return std::string(128, '\0') + "DICM" + Short(0x0002, 0x0010, "UI", syntax);
}
std::string PixelModule(unsigned rows, unsigned columns, unsigned bits) {
    // Elements appear in ascending tag order. "MONOCHROME2 " carries a trailing space to reach an
    // even 12 bytes, and the third bits element receives bits - 1.
    return Short(0x0028, 0x0002, "US", Le16(1)) + Short(0x0028, 0x0004, "CS", "MONOCHROME2 ") +
           Short(0x0028, 0x0010, "US", Le16(rows)) + Short(0x0028, 0x0011, "US", Le16(columns)) +
           Short(0x0028, 0x0100, "US", Le16(bits)) + Short(0x0028, 0x0101, "US", Le16(bits)) +
           Short(0x0028, 0x0102, "US", Le16(bits - 1)) + Short(0x0028, 0x0103, "US", Le16(0));
}

// A TIFF of one strip whose directory lies at `ifdAt`, declaring width x
// height RGB samples of `bits` bits, deflate-compressed.
std::string HugeTiff(unsigned width, unsigned height, unsigned bits, unsigned ifdAt) {
    // 64 zero bytes deflate to only a few bytes, far less than the strip the directory declares.
    const std::string strip = Deflated("", std::string(64, '\0'), 1);
    // A little-endian header whose last four bytes give the directory offset, `ifdAt`.
    std::string file = std::string("II*\0", 4) + Le32(ifdAt);
    const unsigned stripAt = 8;
    file += strip;
    // Pads the file with zeros up to the directory. This assumes `ifdAt` lies past the 8-byte
    // header and the strip, which holds for 4096 and 300000.
    file.resize(ifdAt, '\0');
    auto entry = [](unsigned tag, unsigned type, unsigned count, unsigned value) {
        // Builds a 12-byte entry. A single SHORT (type 3) occupies the first two bytes of the
        // value field, followed by two zero bytes. Anything else is written as 32 bits.
        return Le16(tag) + Le16(type) + Le32(count) + (type == 3 && count == 1 ? Le16(value) + Le16(0) : Le32(value));
    };
    const unsigned bitsAt = ifdAt + 2 + 11 * 12 + 4;
    // The count of 11 must match the 11 used in bitsAt. The three-value entry points at bitsAt
    // because three SHORTs do not fit in the entry itself. For 16384² pixels at 16 bits and three
    // samples, the declared picture is 1,610,612,736 bytes.
    std::string ifd = Le16(11) + entry(256, 4, 1, width) + entry(257, 4, 1, height) + entry(258, 3, 3, bitsAt) +
                      entry(259, 3, 1, 8) + entry(262, 3, 1, 2) + entry(273, 4, 1, stripAt) + entry(277, 3, 1, 3) +
                      entry(278, 4, 1, height) + entry(279, 4, 1, static_cast<unsigned>(strip.size())) +
                      entry(284, 3, 1, 1) + entry(339, 3, 1, 1) + Le32(0);
    return file + ifd + Le16(bits) + Le16(bits) + Le16(bits);
}

// A progressive JPEG of a flat picture (its refinement scans are a few bytes
// each) whose last scan is repeated `repeats` more times.
std::string RepeatedScans(int repeats) {
    // A flat picture keeps the refinement scans to a few bytes each, so 1000 copies still make a
    // small file.
    const cv::Mat image(1200, 1600, CV_8UC1, cv::Scalar(128));
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
    const std::string jpeg(bytes.begin(), bytes.end());
    std::size_t lastScan = std::string::npos;
    // Finds the offset of the last start-of-scan marker. Byte stuffing keeps FF followed by DA
    // from appearing inside entropy-coded data, so every match is a real marker.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xDA) {
            lastScan = i;
        }
    }
    // This assumes the encoder's output ends with the two-byte end-of-image marker.
    const std::size_t end = jpeg.size() - 2;  // EOI
    // The last scan runs from its marker up to, but not including, that end marker.
    const std::string scan = jpeg.substr(lastScan, end - lastScan);
    std::string out = jpeg.substr(0, end);
    // With 1000 repeats, the last scan appears 1001 times before the end marker is added back.
    for (int r = 0; r < repeats; ++r) {
        out += scan;
    }
    return out + "\xFF\xD9";
}

// `write` creates the file and returns its path. `mustRefuse` selects the expected outcome,
// Refused when true and Loaded when false.
struct Hostile {
    const char* name;
    std::function<std::string(const testsupport::TempDir&)> write;  // answers the path
    bool mustRefuse;
};

TEST(DecodeBounds, HostileFilesAreRefusedOrLoadedWithinTheBudget) {
    testsupport::TempDir dir;
    const Hostile cases[] = {
        {"JPEG 2000 codestream of 12000^2 RGB",
         [](const testsupport::TempDir& d) { return d.Write("huge.j2k", HugeCodestream(12000)); }, true},
        {"JPEG 2000 DICOM declaring 12000^2 RGB",
         [](const testsupport::TempDir& d) {
             const std::string path = d.Str() + "/huge-j2k.dcm";
             DicomFixture layout;
             layout.samples = 3;
             layout.bitsAllocated = 8;
             layout.bitsStored = 8;
             layout.photometric = "RGB";
             // A valid JPEG 2000 DICOM is written first. Its pixel data is then replaced by one
             // fragment holding the huge codestream, and the rows and columns are made to match
             // it.
             EXPECT_TRUE(testsupport::WriteJpeg2000Dicom(layout, EXS_JPEG2000LosslessOnly, path, false));
             EXPECT_TRUE(testsupport::RewriteEncapsulated(path, [](Fragments& f, DcmDataset& ds) {
                 const std::string stream = HugeCodestream(12000);
                 f.assign(1, std::vector<std::uint8_t>(stream.begin(), stream.end()));
                 ds.putAndInsertUint16(DCM_Rows, 12000);
                 ds.putAndInsertUint16(DCM_Columns, 12000);
             }));
             return path;
         },
         true},
        {"PNG of 16384^2 16-bit RGB",
         [](const testsupport::TempDir& d) {
             // The body includes the 4-byte chunk type, so the length field is body.size() - 4.
             // The CRC covers both the type and the data, as PNG requires.
             auto chunk = [](const std::string& body) {
                 return Be32(static_cast<unsigned>(body.size() - 4)) + body +
                        Be32(static_cast<unsigned>(
                            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
             };
             // Declares 16384 × 16384 pixels. At 16 bits and three samples, that is 1,610,612,736
             // bytes from a file of a few hundred bytes.
             const std::string ihdr = "IHDR" + Be32(16384) + Be32(16384) + std::string("\x10\x02\x00\x00\x00", 5);
             // Two header bytes come before the raw deflate of 4096 zero bytes, which is far less
             // data than the header declares.
             const std::string idat = "IDAT" + std::string("\x78\x01", 2) + Deflated("", std::string(4096, '\0'), 1);
             return d.Write("huge.png",
                            std::string("\x89PNG\r\n\x1a\n", 8) + chunk(ihdr) + chunk(idat) + chunk("IEND"));
         },
         true},
        {"TIFF of 16384^2 16-bit RGB, deflated",
         [](const testsupport::TempDir& d) { return d.Write("huge16.tif", HugeTiff(16384, 16384, 16, 4096)); }, true},
        {"TIFF of 16000^2 RGB whose directory lies past 256 KB",
         [](const testsupport::TempDir& d) { return d.Write("late-ifd.tif", HugeTiff(16000, 16000, 8, 300000)); },
         true},
        {"Radiance HDR of 11000^2",
         [](const testsupport::TempDir& d) {
             // 11000 rows of 11000 pixels are declared, but only 68 bytes follow the header.
             return d.Write("huge.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 11000 +X 11000\n" +
                                            std::string("\x02\x02\x40\x00", 4) + std::string(64, '\x01'));
         },
         true},
        {"progressive JPEG with 1000 repeated scans",
         [](const testsupport::TempDir& d) { return d.Write("scans.jpg", RepeatedScans(1000)); }, true},
        {"RLE DICOM with 100000 empty fragments",
         [](const testsupport::TempDir& d) {
             const std::string path = d.Str() + "/rle-fragments.dcm";
             EXPECT_TRUE(testsupport::WriteDicom(DicomFixture{}, EXS_RLELossless, path));
             // Appends 100000 empty fragments after the fixture's own. This case must load, so
             // empty fragments may be many but cost nothing.
             EXPECT_TRUE(testsupport::RewriteEncapsulated(
                 path, [](Fragments& f, DcmDataset&) { f.resize(f.size() + 100000); }));
             return path;
         },
         false},
        {"one-frame JPEG DICOM in 100000 fragments",
         [](const testsupport::TempDir& d) {
             const std::string path = d.Str() + "/jpeg-fragments.dcm";
             DicomFixture layout;
             layout.bitsAllocated = 8;
             layout.bitsStored = 8;
             EXPECT_TRUE(testsupport::WriteDicom(layout, EXS_JPEGProcess1, path));
             EXPECT_TRUE(testsupport::RewriteEncapsulated(path, [](Fragments& f, DcmDataset&) {
                 Fragments pieces;
                 // Splits every fragment into 2-byte pieces, the last piece taking whatever
                 // remains.
                 for (const auto& fragment : f) {
                     for (std::size_t i = 0; i < fragment.size(); i += 2) {
                         pieces.emplace_back(
                             fragment.begin() + static_cast<std::ptrdiff_t>(i),
                             fragment.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, fragment.size())));
                     }
                 }
                 // Pads with empty fragments up to 100000 pieces in all. When there are already
                 // more pieces than that, nothing is added.
                 pieces.resize(std::max<std::size_t>(pieces.size(), 100000));
                 f = pieces;
             }));
             return path;
         },
         false},
        {"JPEG-LS DICOM of 8 frames, each cut inside its scan",
         [](const testsupport::TempDir& d) {
             const std::string path = d.Str() + "/jpegls-cut.dcm";
             DicomFixture layout;
             layout.frames = 8;
             EXPECT_TRUE(testsupport::WriteDicom(layout, EXS_JPEGLSLossless, path));
             EXPECT_TRUE(testsupport::RewriteEncapsulated(path, [](Fragments& f, DcmDataset&) {
                 // Cut 8 bytes into the scan data, past the scan header.
                 for (auto& frame : f) {
                     const std::vector<std::uint8_t> sos = {0xFF, 0xDA};
                     const auto at = std::search(frame.begin(), frame.end(), sos.begin(), sos.end());
                     ASSERT_TRUE(at + 4 < frame.end());
                     // The scan header's length (big-endian at at[2] and at[3]) counts its own two
                     // bytes. So the SOS offset plus 2 plus that length is the first byte of scan
                     // data. For example, an SOS at 100 with length 8 gives 110, and the frame is
                     // cut to 118 bytes.
                     const std::size_t scan = static_cast<std::size_t>(at - frame.begin()) + 2 + (at[2] << 8 | at[3]);
                     ASSERT_LT(scan + 8, frame.size());
                     frame.resize(scan + 8);
                 }
             }));
             return path;
         },
         true},
        {"JPEG-LS DICOM of 24 frames of 4096^2 16-bit, decoded together",
         [](const testsupport::TempDir& d) {
             const std::string path = d.Str() + "/jpegls-frames.dcm";
             DicomFixture layout;
             layout.frames = 24;
             EXPECT_TRUE(testsupport::WriteDicom(layout, EXS_JPEGLSLossless, path));
             EXPECT_TRUE(testsupport::RewriteEncapsulated(path, [](Fragments& f, DcmDataset& ds) {
                 // 4096 × 4096 samples of 16 bits make 33,554,432 bytes per frame. The 24 frames
                 // together decode to 805,306,368 bytes, and this case must load.
                 const std::vector<std::uint16_t> flat(std::size_t{4096} * 4096, 1000);
                 charls::jpegls_encoder encoder;
                 // charls takes width, height, bits per sample and component count, in that order.
                 encoder.frame_info({4096, 4096, 12, 1});
                 std::vector<std::uint8_t> stream(encoder.estimated_destination_size());
                 encoder.destination(stream);
                 stream.resize(encoder.encode(flat));
                 // Pads to an even length as DICOM fragments require. A 1001-byte stream, for
                 // example, becomes 1002 bytes.
                 stream.resize(stream.size() + stream.size() % 2, 0);
                 // The same encoded stream serves as every one of the 24 frames.
                 f.assign(24, stream);
                 ds.putAndInsertUint16(DCM_Rows, 4096);
                 ds.putAndInsertUint16(DCM_Columns, 4096);
             }));
             return path;
         },
         false},
        {"deflated DICOM with an unknown VR of 1.5 GB",
         [](const testsupport::TempDir& d) {
             // The element uses the unknown VR "ZZ", two zero bytes, and a 32-bit length of
             // 0x60000000 (1,610,612,736 bytes). Only 4096 bytes actually follow it. All of this
             // sits in the head of a stream with no repeats.
             const std::string dataset = PixelModule(4, 4, 16) + Le16(0x0009) + Le16(0x1010) + "ZZ" + Le16(0) +
                                         Le32(0x60000000u) + std::string(4096, '\0');
             return d.Write("unknown-vr.dcm", DeflatedPreamble() + Deflated(dataset, "", 0));
         },
         true},
        {"deflated DICOM of 16384^2 16-bit",
         [](const testsupport::TempDir& d) {
             // The declared length is 16384 × 16384 × 2 = 536,870,912 bytes. The deflate repeats 1
             // MiB of zeros 512 times, which supplies exactly that much.
             const std::string head = PixelModule(16384, 16384, 16) + Long(0x7FE0, 0x0010, "OW", 16384u * 16384u * 2);
             return d.Write("deflated16.dcm",
                            DeflatedPreamble() + Deflated(head, std::string(1 << 20, '\0'), 16384u * 2 / 64));
         },
         true},
        {"deflated DICOM of 16384^2 8-bit",
         [](const testsupport::TempDir& d) {
             // The declared length is 268,435,456 bytes, filled by 256 repeats of 1 MiB. Unlike
             // the 16-bit case, this one must load.
             const std::string head = PixelModule(16384, 16384, 8) + Long(0x7FE0, 0x0010, "OB", 16384u * 16384u);
             return d.Write("deflated8.dcm",
                            DeflatedPreamble() + Deflated(head, std::string(1 << 20, '\0'), 16384u / 64));
         },
         false},
    };
    for (const auto& c : cases) {
        // Every case shares one directory, and each is loaded in its own child process. A failure
        // message names both the case and its outcome.
        const std::string path = c.write(dir);
        const Outcome outcome = LoadBounded(path);
        if (c.mustRefuse) {
            EXPECT_EQ(outcome, Outcome::Refused) << c.name << " was " << Name(outcome);
        } else {
            EXPECT_EQ(outcome, Outcome::Loaded) << c.name << " was " << Name(outcome);
        }
    }
}

// The readers of our own and the codec libraries behind them: sizes beyond
// the budget or the file, offsets beyond the file, tables larger than they may
// be, headers that never end. A small file that may rightly fill a large
// picture (a run-length coded one) loads within the budget.
TEST(DecodeBounds, HostileImageFilesOfEveryKindAreRefusedOrLoadedWithinTheBudget) {
    auto bmp = [](int width, int height, int bits, int compression, unsigned offset, unsigned used,
                  const std::string& rest) {
        // A 40-byte header follows a 14-byte file header whose file-size field is zero. An offset
        // of 54 (14 + 40) places the pixels straight after the headers. An offset of 1078 adds
        // 1024 palette bytes before them.
        const std::string header = Le32(40) + Le32(static_cast<unsigned>(width)) + Le32(static_cast<unsigned>(height)) +
                                   Le16(1) + Le16(static_cast<unsigned>(bits)) +
                                   Le32(static_cast<unsigned>(compression)) + Le32(0) + Le32(0) + Le32(0) + Le32(used) +
                                   Le32(0);
        return "BM" + Le32(0) + Le32(0) + Le32(offset) + header + rest;
    };
    auto sun = [](unsigned width, unsigned height, unsigned bits, unsigned mapLength, const std::string& rest) {
        // A `mapLength` of zero writes 0 into the field before it, and any other length writes 1.
        return Be32(0x59a66a95) + Be32(width) + Be32(height) + Be32(bits) + Be32(0) + Be32(1) +
               Be32(mapLength == 0 ? 0 : 1) + Be32(mapLength) + rest;
    };
    // A 64 x 64 16-bit grey TIFF in one strip, one of its LONG entries changed.
    auto patchedTiff = [](unsigned tag, unsigned value) {
        // The scratch directory lasts only while the lambda runs. The bytes are read into memory
        // before it is removed.
        testsupport::TempDir scratch;
        rastertest::TiffLayout layout;
        layout.width = 64;
        layout.height = 64;
        layout.bits = 16;
        const std::string path = scratch.Str() + "/t.tif";
        EXPECT_TRUE(rastertest::WriteTiff(path, layout));
        std::string bytes = decodetest::ReadBytes(path);
        // The entry as SHORT or LONG; written back as LONG.
        std::size_t at = bytes.find(Le16(tag) + Le16(4) + Le32(1));
        if (at == std::string::npos) {
            at = bytes.find(Le16(tag) + Le16(3) + Le32(1));
        }
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) {
            // Overwrites the 10 bytes after the 2-byte tag (type, count and value), so the entry
            // keeps its 12-byte size.
            bytes.replace(at + 2, 10, Le16(4) + Le32(1) + Le32(value));
        }
        return bytes;
    };
    const Hostile cases[] = {
        {"BMP of 30000^2 in 1 KB",
         [&](const auto& d) { return d.Write("huge.bmp", bmp(30000, 30000, 24, 0, 54, 0, std::string(1024, 'x'))); },
         true},
        {"BMP of 1000^2 whose pixels lie past its end",
         [&](const auto& d) {
             return d.Write("offset.bmp", bmp(1000, 1000, 24, 0, 0x7ffffff0u, 0, std::string(4096, 'x')));
         },
         true},
        {"BMP whose header says 2 GB",
         [&](const auto& d) {
             return d.Write("header.bmp",
                            "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(0x7fffffffu) + std::string(64, '\0'));
         },
         true},
        {"BMP of a palette of 100000 entries",
         [&](const auto& d) {
             // The palette count says 100000 entries, but the file holds only 2000 bytes after the
             // header.
             return d.Write("palette.bmp", bmp(10, 10, 8, 0, 1078, 100000, std::string(2000, '\0')));
         },
         true},
        {"run-length BMP of 16000^2 (beyond the budget)",
         [&](const auto& d) {
             // The 1024 palette bytes are followed by the two bytes 0 and 1. At 8 bits per pixel,
             // 16000² pixels are 256,000,000 bytes, while the 8000² case below is 64,000,000
             // bytes.
             return d.Write("rle-huge.bmp",
                            bmp(16000, 16000, 8, 1, 1078, 0, std::string(1024, '\0') + std::string("\0\1", 2)));
         },
         true},
        {"run-length BMP of 8000^2 ended at once (within the budget)",
         [&](const auto& d) {
             return d.Write("rle-big.bmp",
                            bmp(8000, 8000, 8, 1, 1078, 0, std::string(1024, '\0') + std::string("\0\1", 2)));
         },
         false},
        {"run-length BMP without an end",
         [&](const auto& d) {
             // After the palette come 100 bytes of 0x01 and no end code, so the decoder runs off
             // the end of the data.
             return d.Write("rle-open.bmp",
                            bmp(64, 64, 8, 1, 1078, 0, std::string(1024, '\0') + std::string(100, '\1')));
         },
         true},
        {"PGM of 100000^2 in 20 bytes", [](const auto& d) { return d.Write("huge.pgm", "P5 100000 100000 255\n0123"); },
         true},
        {"plain PGM of 10000^2 with ten samples",
         [](const auto& d) { return d.Write("plain.pgm", "P2 10000 10000 255\n1 2 3 4 5 6 7 8 9 10\n"); }, true},
        {"PGM of a width of 20 digits",
         [](const auto& d) { return d.Write("digits.pgm", "P5 99999999999999999999 1 255\n0"); }, true},
        {"PAM of 60000^2",
         [](const auto& d) {
             // 60000² pixels at depth 3 make 10,800,000,000 bytes.
             return d.Write("huge.pam",
                            "P7\nWIDTH 60000\nHEIGHT 60000\nDEPTH 3\nMAXVAL 255\nENDHDR\n" + std::string(100, 'x'));
         },
         true},
        {"PAM header of 1 MB of comments without its end",
         [](const auto& d) {
             std::string b = "P7\n";
             // 100000 comment lines of 10 bytes each, 1,000,000 bytes after "P7\n", with no ENDHDR
             // anywhere.
             for (int i = 0; i < 100000; ++i) b += "# comment\n";
             return d.Write("endless.pam", b);
         },
         true},
        {"PFM of 50000^2",
         [](const auto& d) { return d.Write("huge.pfm", "PF\n50000 50000\n-1.0\n" + std::string(1000, 'x')); }, true},
        {"PFM of scale NaN", [](const auto& d) { return d.Write("nan.pfm", "Pf\n2 2\nnan\n" + std::string(16, 'x')); },
         true},
        {"Sun raster of 40000^2",
         [&](const auto& d) { return d.Write("huge.ras", sun(40000, 40000, 24, 0, std::string(64, 'x'))); }, true},
        {"Sun raster whose colour map is larger than its palette",
         [&](const auto& d) { return d.Write("map.ras", sun(4, 4, 1, 3000, std::string(3100, 'x'))); }, true},
        {"Sun raster of a colour map past its end",
         [&](const auto& d) { return d.Write("mapend.ras", sun(4, 4, 8, 768, std::string(10, 'x'))); }, true},
        {"Radiance of flat pixels declaring 16000^2",
         [](const auto& d) {
             // Declares 16000 rows of 6 pixels, followed by 4096 bytes of 0x80.
             return d.Write("flat.hdr",
                            "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16000 +X 6\n" + std::string(4096, '\x80'));
         },
         true},
        {"Radiance scanline of a run past its end",
         [](const auto& d) {
             return d.Write("run.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 16\n" +
                                           std::string("\x02\x02\x00\x10\xff\x01", 6));
         },
         true},
        {"WebP declaring 16383^2",
         [](const auto& d) {
             const std::string vp8x =
                 "VP8X" + Le32(10) + std::string("\x00\0\0\0", 4) + std::string("\xfe\x3f\x00\xfe\x3f\x00", 6);
             // The RIFF size counts "WEBP" plus the 18-byte chunk, 22 in all. No image data
             // follows the chunk.
             return d.Write("huge.webp", "RIFF" + Le32(static_cast<unsigned>(4 + vp8x.size())) + "WEBP" + vp8x);
         },
         true},
        {"TIFF whose strip lies past its end",
         [&](const auto& d) { return d.Write("strip.tif", patchedTiff(0x111, 0x7ffffff0u)); }, true},
        {"TIFF of 2^32 - 256 rows a strip (64 rows: loads)",
         [&](const auto& d) { return d.Write("rows.tif", patchedTiff(0x116, 0xffffff00u)); }, false},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = c.write(dir);
        const Outcome outcome = LoadBounded(path);
        EXPECT_EQ(outcome, c.mustRefuse ? Outcome::Refused : Outcome::Loaded) << c.name << " was " << Name(outcome);
    }
}

// What each reader's own bound on its header refuses, in small files that
// pass every other check (a long palette is all there, a picture's size is
// within the load budget): each is refused before the picture's memory is
// taken. Without its bound the bitmap's palette overruns its table, the
// Radiance file (far too short for its picture) takes 446 MB before it is
// found truncated, and the others load.
TEST(DecodeBounds, HeaderFieldsBeyondTheReadersBoundsAreRefusedBeforeThePictureIsTaken) {
    // 64 MiB is below the load budget, so RunBounded checks the peak size even under
    // AddressSanitizer.
    constexpr std::uint64_t kSmallFileMayTake = std::uint64_t{64} << 20;
    constexpr unsigned kPaletteEntries = 65536;  // all present: far more than the 256 a bitmap's picture may use
    auto tiff = [](const testsupport::TempDir& d, const char* name, int samples, int bits) {
        rastertest::TiffLayout layout;
        layout.samples = samples;
        layout.bits = bits;
        layout.photometric = 2;  // RGB, the samples beyond three unnamed
        const std::string path = d.Str() + "/" + name;
        EXPECT_TRUE(rastertest::WriteTiff(path, layout)) << name;
        return path;
    };
    const struct {
        const char* name;
        std::function<std::string(const testsupport::TempDir&)> write;
    } cases[] = {
        {"8-bit BMP of a palette of 65536 entries",
         [](const auto& d) {
             rastertest::BmpLayout layout{4, 4, 8, 0, 40, false, {}, {}, std::vector<std::uint8_t>(16, 1)};
             // Three bytes for each of the 65536 entries, 196,608 bytes in all.
             layout.palette.assign(3 * kPaletteEntries, 0x40);
             return d.Write("palette.bmp", rastertest::MakeBmp(layout));
         }},
        {"Radiance of 6200 x 6000 in 115 bytes",
         [](const auto& d) {
             const std::string file = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 6000 +X 6200\n";
             // The header is 51 bytes, so 64 bytes of 0x80 follow it. 6200 × 6000 pixels of three
             // 4-byte floats would take 446,400,000 bytes.
             return d.Write("truncated.hdr", file + std::string(115 - file.size(), '\x80'));
         }},
        {"TIFF of 5 samples a pixel",
         [&](const auto& d) {
             return tiff(d, "five.tif", 5, 8);
         }},
        {"TIFF of 6 samples a pixel",
         [&](const auto& d) {
             return tiff(d, "six.tif", 6, 16);
         }},
        {"JPEG 2000 of 17 bits",
         [](const auto& d) {
             const std::string path = d.Str() + "/deep.jp2";
             rastertest::Jpeg2000Layout layout;
             layout.bits = 17;
             layout.colourSpace = 2;  // grey
             // The file declares 17 bits, although the pixels written are 16-bit values of 1000.
             EXPECT_TRUE(rastertest::WriteJpeg2000(path, cv::Mat(32, 32, CV_16UC1, cv::Scalar(1000)), layout));
             return path;
         }},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        // Each case is loaded with the 64 MiB allowance instead of the default.
        const Outcome outcome = LoadBounded(c.write(dir), kSmallFileMayTake);
        EXPECT_EQ(outcome, Outcome::Refused) << c.name << " was " << Name(outcome);
    }
}

TEST(DecodeBounds, RealSizeDentalImagesLoadUnderTheSameLimits) {
    testsupport::TempDir dir;
    std::vector<std::pair<const char*, std::string>> files;

    DicomFixture panoramic;
    panoramic.rows = 1500;
    panoramic.columns = 3000;
    const std::string pano = dir.Str() + "/panoramic.dcm";
    ASSERT_TRUE(testsupport::WriteDicom(panoramic, EXS_LittleEndianExplicit, pano));
    files.emplace_back("3000x1500 panoramic radiograph", pano);

    // 6000 × 4000 × 3 = 72,000,000 bytes when decoded. Random noise keeps the compressed file
    // close to its real size.
    cv::Mat photograph(4000, 6000, CV_8UC3);
    cv::randu(photograph, 0, 255);
    const std::string photo = dir.Str() + "/intraoral.jpg";
    ASSERT_TRUE(cv::imwrite(photo, photograph, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
    files.emplace_back("24-megapixel intraoral photograph", photo);

    // 4000 × 3000 × 2 = 24,000,000 bytes. The same noisy picture is written both as PNG and as
    // TIFF.
    cv::Mat ceph(3000, 4000, CV_16UC1);
    cv::randu(ceph, 0, 65535);
    const std::string cephPng = dir.Str() + "/ceph.png";
    ASSERT_TRUE(cv::imwrite(cephPng, ceph));
    files.emplace_back("4000x3000 16-bit cephalometric radiograph (PNG)", cephPng);
    const std::string cephTiff = dir.Str() + "/ceph.tif";
    ASSERT_TRUE(cv::imwrite(cephTiff, ceph));
    files.emplace_back("4000x3000 16-bit cephalometric radiograph (TIFF)", cephTiff);

    for (const auto& [name, path] : files) {
        // Each file is loaded in its own child, with the default allowance and the same caps as
        // the hostile files.
        EXPECT_EQ(LoadBounded(path), Outcome::Loaded) << name;
    }
}

}  // namespace

namespace {

// Every image-file format shows its size before decoding, as its reader reads
// it: files OpenCV writes of each load, with the size their header gives.
TEST(DecodeBounds, EveryImageFileFormatShowsItsSizeBeforeDecoding) {
    // 53 and 37 are odd and unequal, so swapped sides or rounding would show in the checks below.
    cv::Mat grey(37, 53, CV_8UC1);
    cv::randu(grey, 0, 255);
    cv::Mat colour(37, 53, CV_8UC3);
    cv::randu(colour, 0, 255);
    cv::Mat floats;
    // The PFM and Radiance files are written from floats in the range 0 to 1.
    colour.convertTo(floats, CV_32FC3, 1.0 / 255.0);
    const std::pair<const char*, const cv::Mat*> files[] = {
        {"grey.pgm", &grey},     {"colour.ppm", &colour}, {"colour.pam", &colour},  {"colour.pfm", &floats},
        {"colour.hdr", &floats}, {"colour.ras", &colour}, {"colour.webp", &colour}, {"colour.jp2", &colour},
        {"colour.bmp", &colour}, {"colour.tif", &colour}, {"colour.png", &colour},  {"colour.jpg", &colour},
    };
    testsupport::TempDir dir;
    for (const auto& [name, image] : files) {
        const std::string path = dir.Str() + "/" + name;
        if (!cv::imwrite(path, *image)) {
            continue;  // a format this OpenCV does not write
        }
        const std::string bytes = decodetest::ReadBytes(path);
        // The size is read from the file's bytes alone, before any decoding.
        const auto geometry = wessomar::decode::RasterHeaderGeometry(
            path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(geometry) << name;
        EXPECT_EQ(geometry->width, 53u) << name;
        EXPECT_EQ(geometry->height, 37u) << name;
        std::string why;
        // Frame 0 is decoded, and its size must match the size the header gave.
        const auto decoded = wessomar::DecodeFile(path, 0, &why);
        ASSERT_TRUE(decoded) << name << ": " << why;
        EXPECT_EQ(decoded->frames[0].size(), cv::Size(53, 37)) << name;
    }
}

}  // namespace

namespace {

// A multi-frame RLE file whose frames each fit the budget but not all
// together, loaded as the viewer loads frames (one handle each, all kept): the
// load stops taking frames before it holds more than the budget.
// A frame count the pixel data cannot hold is refused before anything is
// sized by it, also when a single frame is asked for (whose budget does not
// count the other frames).
TEST(DecodeBounds, AFrameCountBeyondTheFragmentsIsRefusedWhicheverFrameIsAsked) {
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/frame-count.dcm";
    ASSERT_TRUE(testsupport::WriteDicom(DicomFixture{}, EXS_RLELossless, path));
    ASSERT_TRUE(testsupport::RewriteEncapsulated(
        path, [](Fragments&, DcmDataset& ds) { ds.putAndInsertString(DCM_NumberOfFrames, "100000000"); }));
    for (const int frame : {0, 1, -1}) {
        // Each frame asked for (0, 1, and -1 for all frames) is loaded in its own child with the
        // default allowance.
        const Outcome outcome =
            RunBounded([&path, frame](std::string* why) { return wessomar::DecodeFile(path, frame, why) != nullptr; });
        EXPECT_EQ(outcome, Outcome::Refused) << "frame " << frame << ": " << Name(outcome);
    }
}

// A native file of `frames` frames of one 8-bit pixel each.
std::string OnePixelFrames(std::uint32_t frames) {
    // The UID is padded with a NUL byte to an even 20 bytes.
    const std::string syntax = std::string("1.2.840.10008.1.2.1") + '\0';
    // Pixel data must have an even length. For example, 100001 frames need 100002 bytes.
    const std::uint32_t padded = frames + (frames & 1);
    std::string count = std::to_string(frames);
    // The frame count is padded with a space to an even length. For example, "100001" stays at 6
    // characters, while "1234567" becomes "1234567 ".
    if (count.size() % 2 != 0) {
        count += ' ';
    }
    return std::string(128, '\0') + "DICM" + Short(0x0002, 0x0010, "UI", syntax) +
           Short(0x0028, 0x0002, "US", Le16(1)) + Short(0x0028, 0x0004, "CS", "MONOCHROME2 ") +
           Short(0x0028, 0x0008, "IS", count) + Short(0x0028, 0x0010, "US", Le16(1)) +
           Short(0x0028, 0x0011, "US", Le16(1)) + Short(0x0028, 0x0100, "US", Le16(8)) +
           Short(0x0028, 0x0101, "US", Le16(8)) + Short(0x0028, 0x0102, "US", Le16(7)) +
           Short(0x0028, 0x0103, "US", Le16(0)) + Long(0x7FE0, 0x0010, "OB", padded) + std::string(padded, '\x01');
}

// Every frame of a load holds its own bookkeeping beside its pixels (its
// place in the list of frames, its pixels' header): frames of one pixel weigh
// that, not one byte each, against the budget.
TEST(DecodeBounds, EveryFrameCountsItsBookkeepingAgainstTheBudget) {
    // Each frame counts two bytes, one in the file's pixel data and one in the decoded frame, plus
    // its bookkeeping.
    const std::uint64_t perFrame = 2 + wessomar::decode::kFrameBookkeepingBytes;  // pixel data, frame, bookkeeping
    // `limit` is the budget divided by the per-frame cost, rounded down, so limit + 1 frames cost
    // more than the budget. 100000 frames stay well under it.
    const auto limit = static_cast<std::uint32_t>(wessomar::decode::kLoadBudgetBytes / perFrame);
    const struct {
        std::uint32_t frames;
        Outcome outcome;
    } cases[] = {{100000, Outcome::Loaded}, {limit + 1, Outcome::Refused}};
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        // Each case overwrites the same path before loading it.
        const std::string path = dir.Str() + "/one-pixel-frames.dcm";
        decodetest::WriteBytes(path, OnePixelFrames(c.frames));
        const Outcome outcome = LoadBounded(path);
        EXPECT_EQ(outcome, c.outcome) << c.frames << " frames: " << Name(outcome);
    }
}

TEST(DecodeBounds, FramesOfOneLoadShareTheBudget) {
    constexpr int kSide = 8192;
    // 8192² pixels are 67,108,864 bytes per frame, and 20 frames are 1,342,177,280 bytes.
    constexpr int kFrames = 20;  // 64 MB each, 1.25 GB together
    testsupport::TempDir dir;
    const std::string path = dir.Str() + "/many-frames.dcm";
    DicomFixture layout;
    layout.bitsAllocated = 8;
    layout.bitsStored = 8;
    ASSERT_TRUE(testsupport::WriteDicom(layout, EXS_RLELossless, path));
    ASSERT_TRUE(testsupport::RewriteEncapsulated(path, [](Fragments& f, DcmDataset& ds) {
        // One segment of zeros: runs of 128.
        std::vector<std::uint8_t> frame(64, 0);
        // A 64-byte header: a segment count of 1 at offset 0, and the first segment's offset, 64,
        // at byte 4.
        frame[0] = 1;
        frame[4] = 64;
        for (std::size_t run = 0; run < std::size_t{kSide} * kSide / 128; ++run) {
            // The run code 0x81 repeats the next byte 128 times. 8192² / 128 = 524,288 runs, about
            // 1 MiB per encoded frame.
            frame.push_back(0x81);
            frame.push_back(0);
        }
        f.assign(kFrames, frame);
        ds.putAndInsertUint16(DCM_Rows, kSide);
        ds.putAndInsertUint16(DCM_Columns, kSide);
        ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(kFrames).c_str());
    }));
    // Every frame is a separate DecodeFile call. Its result is kept in `frames`, so the memory
    // held grows until a call returns null. The test expects that call to refuse with a reason
    // before all 20 frames are held.
    const Outcome outcome = RunBounded([&path](std::string* why) {
        std::vector<std::unique_ptr<wessomar::DecodedImage>> frames;
        for (int f = 0; f < kFrames; ++f) {
            auto image = wessomar::DecodeFile(path, f, why);
            if (!image) {
                return false;
            }
            frames.push_back(std::move(image));
        }
        return true;
    });
    EXPECT_EQ(outcome, Outcome::Refused) << Name(outcome);
}

}  // namespace
