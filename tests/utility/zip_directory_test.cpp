// The central directory as the archive records it, read from archives built
// byte by byte: offsets and directory places that no writer would write, and
// more records than the reader is asked for.

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "utility/zip_directory.h"

namespace {

constexpr std::uint32_t kFull32 = 0xFFFFFFFF;
constexpr std::uint64_t kLargestOffset = std::numeric_limits<std::int64_t>::max();
constexpr std::uint32_t kPlainFile = 0100644;
constexpr std::uint32_t kLink = 0120777;

void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
void Put64(std::string& out, std::uint64_t value) {
    Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}

// A stored member's local header and data ("x", no checksum check here).
std::string Local(const std::string& name) {
    std::string out;
    Put32(out, 0x04034B50);
    Put16(out, 20);  // version needed
    Put16(out, 0);   // flags
    Put16(out, 0);   // stored
    Put16(out, 0);   // time
    Put16(out, 0x21);
    Put32(out, 0x8CDC1683);  // the CRC-32 of "x"
    Put32(out, 1);
    Put32(out, 1);
    Put16(out, static_cast<std::uint32_t>(name.size()));
    Put16(out, 0);
    return out + name + "x";
}

// A central record of a member whose local header lies at the offset; an
// offset of 32 bits or more goes into a ZIP64 extra field.
std::string Central(const std::string& name, std::uint64_t offset, std::uint32_t mode = kPlainFile) {
    const bool zip64 = offset >= kFull32;
    std::string out;
    Put32(out, 0x02014B50);
    Put16(out, (3 << 8) | 20);  // made on Unix
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0x21);
    Put32(out, 0x8CDC1683);
    Put32(out, 1);
    Put32(out, 1);
    Put16(out, static_cast<std::uint32_t>(name.size()));
    Put16(out, zip64 ? 12 : 0);  // extra
    Put16(out, 0);               // comment
    Put16(out, 0);               // disk
    Put16(out, 0);               // internal attributes
    Put32(out, mode << 16);
    Put32(out, zip64 ? kFull32 : static_cast<std::uint32_t>(offset));
    out += name;
    if (zip64) {
        Put16(out, 1);  // the ZIP64 field: only the offset is in it
        Put16(out, 8);
        Put64(out, offset);
    }
    return out;
}

std::string End(std::uint32_t total, std::uint32_t size, std::uint32_t offset) {
    std::string out;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, total > 0xFFFF ? 0xFFFF : total);
    Put16(out, total > 0xFFFF ? 0xFFFF : total);
    Put32(out, size);
    Put32(out, offset);
    Put16(out, 0);
    return out;
}

// A ZIP64 end record and its locator (the record lies at `at`).
std::string Zip64End(std::uint64_t at, std::uint64_t total, std::uint64_t size, std::uint64_t offset) {
    std::string out;
    Put32(out, 0x06064B50);
    Put64(out, 44);
    Put16(out, 45);
    Put16(out, 45);
    Put32(out, 0);
    Put32(out, 0);
    Put64(out, total);
    Put64(out, total);
    Put64(out, size);
    Put64(out, offset);
    Put32(out, 0x07064B50);
    Put32(out, 0);
    Put64(out, at);
    Put32(out, 1);
    return out;
}

wxString Write(const testsupport::TempDir& dir, const std::string& bytes) {
    return wxString::FromUTF8(dir.Write("archive.zip", bytes));
}

// Offsets whose sums overflow a signed 64-bit offset: the record's offset
// and the shift by bytes put in front of the archive (or by a directory that
// is not where the end record says) add up modulo 2^64, and the record lands
// on no offset inside the archive (the toolkit reads no entry of either).
TEST(ZipDirectory, OffsetsThatOverflowLandOutsideTheArchive) {
    testsupport::TempDir dir;
    const std::string prefix(100, 'P');
    const std::string local = Local("a.txt");
    struct Case {
        const char* what;
        std::string bytes;
        std::uint64_t recordAt;  // where the record's member is taken to lie
    };
    const std::string far = Central("a.txt", kLargestOffset);
    const std::string near = Central("a.txt", 0);
    const std::uint64_t directoryAt = local.size();
    const std::uint64_t zip64Directory = kLargestOffset + 1;
    const Case cases[] = {
        {"a ZIP64 offset at the largest, behind bytes put in front",
         prefix + local + far +
             End(1, static_cast<std::uint32_t>(far.size()), static_cast<std::uint32_t>(local.size())),
         kLargestOffset + prefix.size()},
        {"a ZIP64 directory offset past the largest",
         local + near + Zip64End(directoryAt + near.size(), 1, near.size() + 56 + 20, zip64Directory) +
             End(0xFFFF, kFull32, kFull32),
         directoryAt - zip64Directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString archive = Write(dir, c.bytes);
        utility::ZipDirectory directory;
        EXPECT_TRUE(directory.Read(archive, 10));
        EXPECT_NE(directory.AtOffset(c.recordAt), nullptr);
        for (std::uint64_t offset = 0; offset < c.bytes.size(); ++offset) {
            EXPECT_EQ(directory.AtOffset(offset), nullptr) << offset;
        }
    }
}

// An archive of the members "a" and "b" whose directory holds the records
// given, in order.
std::string Archive(const std::vector<std::string>& records) {
    const std::string local = Local("a") + Local("b");
    std::string directory;
    for (const std::string& record : records) directory += record;
    return local + directory +
           End(static_cast<std::uint32_t>(records.size()), static_cast<std::uint32_t>(directory.size()),
               static_cast<std::uint32_t>(local.size()));
}

// Records past the limit are not read, also when the records before them all
// name one member: what stands past them (another member, a link record of
// that member, damage) changes nothing.
TEST(ZipDirectory, ReadsAtMostTheGivenNumberOfRecords) {
    testsupport::TempDir dir;
    const std::uint64_t secondAt = Local("a").size();
    constexpr std::size_t kRepeats = 20;
    const std::vector<std::string> repeated(kRepeats, Central("a", 0));
    const auto then = [&](const std::string& record) {
        std::vector<std::string> records = repeated;
        records.push_back(record);
        return records;
    };
    struct Case {
        const char* what;
        std::vector<std::string> records;
        std::size_t limit;
        bool read;
        bool second;  // the record of "b" was read
        bool link;    // "a" is taken for a link
    };
    const Case cases[] = {
        {"another member past the limit", then(Central("b", secondAt)), 10, true, false, false},
        {"a link record past the limit", then(Central("a", 0, kLink)), 10, true, false, false},
        {"a damaged record past the limit", then(std::string(46, 'D')), 10, true, false, false},
        {"another member within the limit", then(Central("b", secondAt)), kRepeats + 1, true, true, false},
        {"a link record within the limit", then(Central("a", 0, kLink)), kRepeats + 1, true, false, true},
        {"a damaged record within the limit", then(std::string(46, 'D')), kRepeats + 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        utility::ZipDirectory directory;
        EXPECT_EQ(directory.Read(Write(dir, Archive(c.records)), c.limit), c.read);
        const utility::ZipDirectoryEntry* first = directory.AtOffset(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(utility::IsSymbolicLinkEntry(*first), c.link);
        EXPECT_EQ(directory.AtOffset(secondAt) != nullptr, c.second);
    }
}

// A stop asked before each record ends the reading with false; what was read
// is kept.
TEST(ZipDirectory, AStopEndsTheReading) {
    testsupport::TempDir dir;
    const std::uint64_t secondAt = Local("a").size();
    const wxString archive = Write(dir, Archive({Central("a", 0), Central("a", 0), Central("b", secondAt)}));
    int asked = 0;
    utility::ZipDirectory directory;
    EXPECT_FALSE(directory.Read(archive, 10, [&] { return ++asked > 2; }));
    EXPECT_EQ(asked, 3);
    EXPECT_NE(directory.AtOffset(0), nullptr);
    EXPECT_EQ(directory.AtOffset(secondAt), nullptr);
    EXPECT_TRUE(directory.Read(archive, 10, [] { return false; }));
    EXPECT_NE(directory.AtOffset(secondAt), nullptr);
}

}  // namespace
