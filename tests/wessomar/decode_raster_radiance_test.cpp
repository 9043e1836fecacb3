// Radiance headers: lines are short text, and the size line holds the size
// and nothing else. A line without an end (a file of hundreds of megabytes
// that the header reader once gathered whole) or a size line with more after
// the columns is refused, by the size check before the file is read and by
// the reader; blanks and a carriage return before the line end are not more.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dispatch/decode_file.h"
#include "harness/test_support.h"
#include "readers/raster_readers.h"

namespace {

struct HeaderCase {
    const char* name;
    std::string bytes;
    bool decodes;
};

std::string Header(const std::string& sizeLine) {
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + sizeLine + std::string(2 * 4, '\x80');
}

TEST(RasterRadiance, HeaderLinesAreShortAndTheSizeLineHoldsOnlyTheSize) {
    const HeaderCase cases[] = {
        {"a size line", Header("-Y 1 +X 2\n"), true},
        {"a size line with blanks and a carriage return before its end", Header("-Y 1 +X 2 \t\r\n"), true},
        {"more after the columns", Header("-Y 1 +X 2 garbage\n"), false},
        {"a figure glued to the columns", Header("-Y 1 +X 2A\n"), false},
        {"a size line of 64 KiB", Header("-Y 1 +X 2" + std::string(64 * 1024, 'A') + "\n"), false},
        {"a size line without an end", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2" + std::string(64 * 1024, 'A'),
         false},
        {"a comment line of 64 KiB before the format",
         "#?RADIANCE\n#" + std::string(64 * 1024, 'c') + "\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n" +
             std::string(2 * 4, '\x80'),
         false},
    };
    testsupport::TempDir dir;
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("picture.hdr", c.bytes);
        std::string why;
        const auto decoded = wessomar::DecodeFile(path, 0, &why);
        EXPECT_EQ(decoded != nullptr, c.decodes) << why;
        // The reader checks the header itself, as the size check before it does.
        cv::Mat picture;
        EXPECT_EQ(
            wessomar::decode::ReadRadiance(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()), picture, &why),
            c.decodes);
        if (decoded) {
            EXPECT_EQ(decoded->frames.at(0).size(), cv::Size(2, 1));
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

}  // namespace
