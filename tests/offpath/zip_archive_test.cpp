// Writing archives from folders, files and texts, and extracting them: the
// entries made, progress and cancellation, and archives that try to write
// outside their destination or are damaged.

#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/crc.hpp>
#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/progdlg.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "harness/test_support.h"
#include "offpath/folder_test_support.h"
#include "offpath/zip_archive.h"
#include "utility/zip_directory.h"

namespace fs = boost::filesystem;
using foldertest::CountingObserver;
using foldertest::Text;
using foldertest::Tree;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// One entry as the toolkit's reader reports it. method is the toolkit's compression method code,
// and stamp is the entry's modification time.
struct ReadEntry {
    std::string name;  // as stored, UTF-8
    std::string data;
    bool utf8Flag = false;
    int method = 0;
    wxDateTime stamp;
};

// Every entry of an archive, read back with the toolkit's reader.
std::vector<ReadEntry> ReadArchive(const fs::path& archive) {
    // An archive that cannot be opened gives no entries, so such a test sees the same result as
    // for an empty archive.
    std::vector<ReadEntry> entries;
    wxLogNull quiet;  // an archive without entries makes the reader complain
    wxFFileInputStream file(Text(archive), "rb");
    if (!file.IsOk()) return entries;
    wxZipInputStream zip(file);
    std::unique_ptr<wxZipEntry> entry;
    // GetNextEntry hands over a newly allocated entry, or null after the last one. reset frees the
    // previous entry, and the comma expression lets the null end the loop.
    while (entry.reset(zip.GetNextEntry()), entry) {
        ReadEntry read;
        // The internal name leaves out the slash that ends a folder entry's stored name.
        read.name = entry->GetInternalName().utf8_string() + (entry->IsDir() ? "/" : "");
        read.utf8Flag = (entry->GetFlags() & wxZIP_LANG_ENC_UTF8) != 0;
        read.method = entry->GetMethod();
        read.stamp = entry->GetDateTime();
        char block[4096];
        while (zip.Read(block, sizeof(block)).LastRead() > 0) read.data.append(block, zip.LastRead());
        entries.push_back(read);
    }
    return entries;
}

// A set, so tests compare names regardless of their order, and any duplicate names in an archive
// collapse into one.
std::set<std::string> Names(const std::vector<ReadEntry>& entries) {
    std::set<std::string> names;
    for (const ReadEntry& entry : entries) names.insert(entry.name);
    return names;
}

// An archive written byte by byte, so that it can hold what no writer would
// write: names that lead outside, wrong checksums, folder modes.
struct RawEntry {
    std::string name;
    std::string data;
    unsigned mode = 0100644;  // a folder entry: 040755, its name ending in "/"
    // When set, the stored checksum is the true CRC-32 XORed with a nonzero mask, so it never
    // matches the data.
    bool wrongChecksum = false;
    bool utf8Names = true;  // the mark that the name is UTF-8
};

// Little-endian, low byte first, as ZIP records are. For example, Put32(out, 0x04034B50) yields
// the bytes "PK\x03\x04".
void Put16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Writes the low 16 bits first; Put64 builds on Put32 in the same way.
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Put64(std::string& out, std::uint64_t value) {
    Put32(out, static_cast<std::uint32_t>(value & 0xFFFFFFFFu));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}

// How the archive around the entries is laid out.
struct RawLayout {
    std::string prefix;   // bytes in front of the archive (a self-extractor's)
    std::string comment;  // the end record's comment
    bool zip64 = false;   // ZIP64 end records, and every offset in a ZIP64 extra field
};

// Lays the records out in ZIP order: the prefix, then each local header with its name and data,
// the central directory, the optional ZIP64 end record and locator, the end record, and its
// comment. Trace: one entry "a" holding 1 byte gives 30+1+1 local bytes, 46+1 central bytes and a
// 22-byte end record, 101 bytes in all.
std::string RawZip(const std::vector<RawEntry>& entries, const RawLayout& layout = RawLayout()) {
    std::string local;
    std::string central;
    for (const RawEntry& entry : entries) {
        boost::crc_32_type crc;
        crc.process_bytes(entry.data.data(), entry.data.size());
        const std::uint32_t checksum = crc.checksum() ^ (entry.wrongChecksum ? 0x5A5A5A5Au : 0u);
        // Offsets count from the archive's start, without the prefix (as a
        // self-extractor's archive is written before the prefix goes in front).
        const std::uint32_t offset = static_cast<std::uint32_t>(local.size());
        // The fields shared by the local and central headers, from version needed to name length:
        // 24 bytes.
        std::string common;
        Put16(common, 20);                            // version needed
        Put16(common, entry.utf8Names ? 0x0800 : 0);  // names in UTF-8, or unmarked
        // Method 0 stores the data uncompressed, which is why both sizes below are the data's own
        // size.
        Put16(common, 0);                             // stored
        Put16(common, 0);                             // time
        Put16(common, 0x21);                          // date: 1980-01-01
        Put32(common, checksum);
        Put32(common, static_cast<std::uint32_t>(entry.data.size()));
        Put32(common, static_cast<std::uint32_t>(entry.data.size()));
        Put16(common, static_cast<unsigned>(entry.name.size()));
        // Local file header signature.
        Put32(local, 0x04034B50);
        local += common;
        // The local header never carries an extra field, even in the ZIP64 layout.
        Put16(local, 0);  // extra
        local += entry.name + entry.data;
        // Central directory header signature.
        Put32(central, 0x02014B50);
        // A high byte of 3 marks Unix as the maker, which tells readers to treat the upper half of
        // the external attributes as a Unix mode.
        Put16(central, (3 << 8) | 20);  // made on Unix
        central += common;
        // 12 bytes: a 4-byte field header followed by the 8-byte offset.
        Put16(central, layout.zip64 ? 12 : 0);  // extra
        Put16(central, 0);                      // comment
        Put16(central, 0);                      // disk
        Put16(central, 0);                      // internal attributes
        // The mode goes into the upper 16 bits of the external attributes.
        Put32(central, entry.mode << 16);
        // 0xFFFFFFFF tells readers to take the offset from the ZIP64 extra field instead.
        Put32(central, layout.zip64 ? 0xFFFFFFFFu : offset);
        central += entry.name;
        if (layout.zip64) {
            // Header ID 1 is the ZIP64 extended information field. Its 8 data bytes hold only the
            // offset, because the sizes above are written in full.
            Put16(central, 1);  // the ZIP64 field: only the offset is in it
            Put16(central, 8);
            Put64(central, offset);
        }
    }
    std::string end;
    if (layout.zip64) {
        // Where the ZIP64 end record starts, counted like the other offsets, without the prefix.
        const std::uint64_t end64At = local.size() + central.size();
        Put32(end, 0x06064B50);
        // The size of the ZIP64 end record after this field.
        Put64(end, 44);
        Put16(end, (3 << 8) | 45);
        Put16(end, 45);
        Put32(end, 0);
        Put32(end, 0);
        Put64(end, entries.size());
        Put64(end, entries.size());
        Put64(end, central.size());
        Put64(end, local.size());
        // The locator gives the start of the ZIP64 end record and a total of one disk.
        Put32(end, 0x07064B50);  // the locator
        Put32(end, 0);
        Put64(end, end64At);
        Put32(end, 1);
    }
    // End of central directory record; both disk numbers are 0.
    Put32(end, 0x06054B50);
    Put16(end, 0);
    Put16(end, 0);
    // In the ZIP64 layout, 0xFFFF here and 0xFFFFFFFF below send readers to the ZIP64 record for
    // the counts, size and offset.
    Put16(end, layout.zip64 ? 0xFFFF : static_cast<unsigned>(entries.size()));
    Put16(end, layout.zip64 ? 0xFFFF : static_cast<unsigned>(entries.size()));
    Put32(end, layout.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(central.size()));
    // The central directory begins right after the local records, again not counting the prefix.
    Put32(end, layout.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(local.size()));
    Put16(end, static_cast<unsigned>(layout.comment.size()));
    return layout.prefix + local + central + end + layout.comment;
}

// A file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The folder of the edge cases: two files, one a level down, hidden entries,
// files with an old time of their own.
struct CaseFolder {
    testsupport::TempDir dir;
    fs::path folder = dir.Path() / "Case1";
    CaseFolder() {
        dir.Write("Case1/a.txt", "alpha");
        dir.Write("Case1/Sub/b.txt", std::string(5000, 'b'));
        dir.Write("Case1/.hidden", "h");
        dir.Write("Case1/.git/config", "h");
        // utime sets both the access and the modification time of a.txt.
        struct utimbuf old = {978307200, 978307200};  // 2001
        utime((folder / "a.txt").c_str(), &old);
    }
};

TEST(ZipFolder, HoldsOneFolderEntryWithTheContentsBelowIt) {
    CaseFolder c;
    const fs::path archive = c.dir.Path() / "out.zip";
    utility::ZipFolder(Text(c.folder), Text(archive));
    const std::vector<ReadEntry> entries = ReadArchive(archive);
    // The hidden file and the .git folder are left out, and the folder itself is an entry above
    // its contents.
    EXPECT_EQ(Names(entries), (std::set<std::string>{"Case1/", "Case1/a.txt", "Case1/Sub/", "Case1/Sub/b.txt"}));
    for (const ReadEntry& entry : entries) {
        // Stamped when written, not with the file's own time.
        EXPECT_LT(std::abs((wxDateTime::Now() - entry.stamp).GetSeconds().ToLong()), 120) << entry.name;
        if (entry.name == "Case1/Sub/b.txt") {
            EXPECT_EQ(entry.data, std::string(5000, 'b'));
            // The 5000-byte file is deflated rather than stored.
            EXPECT_EQ(entry.method, wxZIP_METHOD_DEFLATE);
        }
    }
    // The same with a separator after the folder's name; a missing folder writes nothing.
    utility::ZipFolder(Text(c.folder) + "/", Text(c.dir.Path() / "again.zip"));
    EXPECT_EQ(Names(ReadArchive(c.dir.Path() / "again.zip")), Names(entries));
    utility::ZipFolder(Text(c.dir.Path() / "missing"), Text(c.dir.Path() / "none.zip"));
    EXPECT_FALSE(fs::exists(c.dir.Path() / "none.zip"));
}

TEST(ZipFolderContents, PutsTheContentsAtTheTopAndReportsEachFile) {
    CaseFolder c;
    const fs::path archive = c.dir.Path() / "out.zip";
    CountingObserver observer;
    utility::ZipFolderContents(Text(c.folder), Text(archive), &observer);
    EXPECT_EQ(Names(ReadArchive(archive)), (std::set<std::string>{"a.txt", "Sub/", "Sub/b.txt"}));
    // Two files, a.txt and Sub/b.txt, give two steps; folders add none.
    EXPECT_EQ(observer.steps, 2);

    // An existing archive is replaced; cancelled before the first entry, it holds none.
    CountingObserver cancelAtOnce(1);
    // Built with 1, the observer cancels at its first call. Even so, the old archive is replaced
    // by an empty one.
    utility::ZipFolderContents(Text(c.folder), Text(archive), &cancelAtOnce);
    EXPECT_THAT(ReadArchive(archive), IsEmpty());
    EXPECT_TRUE(fs::exists(archive));
}

TEST(AddFolderContentsToZip, ACancellationInASubfolderEndsThatSubfolderOnly) {
    testsupport::TempDir dir;
    for (const char* name : {"x", "y", "z"}) dir.Write(std::string("top/Sub/") + name, name);
    const fs::path archive = dir.Path() / "out.zip";
    bool answer = false;
    {
        // The inner scope closes the zip stream and then the file before the archive is read back,
        // since the archive is complete only once the zip stream is closed.
        wxFFileOutputStream file(Text(archive), "wb");
        wxZipOutputStream zip(file);
        CountingObserver observer(3);  // asked before Sub, before its first file, then stops
        // The empty string is the prefix for entry names. The answer says whether the top level
        // was added in full.
        answer = utility::AddFolderContentsToZip(Text(dir.Path() / "top"), "", zip, &observer);
        EXPECT_EQ(observer.steps, 1);
    }
    EXPECT_TRUE(answer);  // the top level had nothing left to add
    // What was written before the cancel stays in the archive: two entries.
    EXPECT_EQ(ReadArchive(archive).size(), 2u);
}

TEST(AddTextToZip, WritesCarriageReturnLineFeedInUtf8WithoutAByteOrderMark) {
    testsupport::TempDir dir;
    const fs::path archive = dir.Path() / "out.zip";
    {
        wxFFileOutputStream file(Text(archive), "wb");
        wxZipOutputStream zip(file);
        // Lines end in "\n" here and come out as "\r\n". The UTF-8 bytes pass through unchanged,
        // and nothing is placed in front of "first".
        utility::AddTextToZip("first\nZ\xC3\xA4hne \xE2\x82\xAC\nlast", "notes/read me.txt", zip);
        // An empty text still makes an entry, one with no data.
        utility::AddTextToZip("", "empty.txt", zip);
    }
    const std::vector<ReadEntry> entries = ReadArchive(archive);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "notes/read me.txt");
    EXPECT_EQ(entries[0].data, "first\r\nZ\xC3\xA4hne \xE2\x82\xAC\r\nlast");
    EXPECT_EQ(entries[1].data, "");
}

TEST(ZipFiles, AddsRegularFilesByNameOnly) {
    testsupport::TempDir dir;
    const std::string a = dir.Write("in/a.txt", "a");
    const std::string b = dir.Write("in/deep/b.bin", "bb");
    fs::create_directories(dir.Path() / "in" / "folder");
    const fs::path archive = dir.Path() / "files.zip";
    // The folder and the missing path are skipped. Each file keeps only the last component of its
    // name, in the order given.
    utility::ZipFiles({Text(a), Text(dir.Path() / "in" / "folder"), Text(b), Text(dir.Path() / "missing")},
                      Text(archive));
    const std::vector<ReadEntry> entries = ReadArchive(archive);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[1].name, "b.bin");
    EXPECT_EQ(entries[1].data, "bb");

    // Paths: folders with their contents, files by name.
    utility::ZipPaths({Text(dir.Path() / "in" / "deep"), Text(a)}, Text(archive));
    EXPECT_EQ(Names(ReadArchive(archive)), (std::set<std::string>{"deep/", "deep/b.bin", "a.txt"}));
}

TEST(ExtractZip, GivesBackWhatWasZippedWithUtf8Names) {
    CaseFolder c;
    const std::string umlaut = "Z\xC3\xA4hne \xE2\x82\xAC.txt";
    c.dir.Write("Case1/Sub/" + umlaut, "teeth");
    const fs::path archive = c.dir.Path() / "out.zip";
    utility::ZipFolder(Text(c.folder), Text(archive));
    for (const ReadEntry& entry : ReadArchive(archive)) {
        if (entry.name == "Case1/Sub/" + umlaut) {
            // The UTF-8 flag is set on the entry with the non-ASCII name.
            EXPECT_TRUE(entry.utf8Flag);
        }
    }
    const fs::path target = c.dir.Path() / "new" / "target";  // made on the way
    // The destination's missing parent folders are made on the way.
    ASSERT_TRUE(utility::ExtractZip(Text(archive), Text(target) + "/"));
    EXPECT_EQ(Tree(target),
              (std::set<std::string>{"Case1/", "Case1/a.txt", "Case1/Sub/", "Case1/Sub/b.txt", "Case1/Sub/" + umlaut}));
    EXPECT_EQ(Slurp(target / "Case1" / "Sub" / umlaut), "teeth");
    EXPECT_EQ(Slurp(target / "Case1" / "Sub" / "b.txt"), std::string(5000, 'b'));
    // Files are replaced.
    c.dir.Write("new/target/Case1/a.txt", "changed, and longer than before");
    ASSERT_TRUE(utility::ExtractZip(Text(archive), Text(target) + "/"));
    EXPECT_EQ(Slurp(target / "Case1" / "a.txt"), "alpha");
}

// Archives made under another code page carry names that are no UTF-8 and
// no UTF-8 mark: their entries are extracted all the same, under the names
// read as Latin-1.
TEST(ExtractZip, NamesInAnotherCodePageAreExtractedAsLatin1) {
    testsupport::TempDir dir;
    const fs::path archive = dir.Path() / "elsewhere.zip";
    {
        std::ofstream out(archive.string(), std::ios::binary);
        // The two false values are wrongChecksum and utf8Names. The bytes "\xE4" and "\xF6" are
        // read as Latin-1 and land on disk as UTF-8 "\xC3\xA4" and "\xC3\xB6".
        out << RawZip(
            {{"Z\xE4hne/", "", 040755, false, false}, {"Z\xE4hne/R\xF6ntgen.txt", "x-ray", 0100644, false, false}});
    }
    const fs::path target = dir.Path() / "target";
    EXPECT_TRUE(utility::ExtractZip(Text(archive), Text(target) + "/"));
    EXPECT_EQ(Slurp(target / "Z\xC3\xA4hne" / "R\xC3\xB6ntgen.txt"), "x-ray");
    const fs::path progress = dir.Path() / "progress";
    // The progress variant handles such names in the same way.
    EXPECT_TRUE(utility::ExtractZipWithProgress(Text(archive), Text(progress) + "/", "Extracting", "Files",
                                                wxPD_APP_MODAL | wxPD_AUTO_HIDE));
    EXPECT_EQ(Slurp(progress / "Z\xC3\xA4hne" / "R\xC3\xB6ntgen.txt"), "x-ray");
}

TEST(ExtractZip, NeverWritesOutsideTheDestination) {
    testsupport::TempDir dir;
    const fs::path target = dir.Path() / "target";
    fs::create_directories(dir.Path() / "outside");
    fs::create_directories(target);
    // "link" is a folder link that leads outside, and "planted" is a link to an outside file that
    // does not exist yet. No entry may be written through either of them.
    fs::create_directory_symlink(dir.Path() / "outside", target / "link");
    fs::create_symlink(dir.Path() / "outside" / "planted", target / "planted");
    const std::string absolute = (dir.Path() / "outside" / "absolute.txt").string();
    const fs::path archive = dir.Path() / "hostile.zip";
    {
        std::ofstream out(archive.string(), std::ios::binary);
        // Every entry between the first and the last tries to reach outside: through "..", through
        // a backslash, through an absolute name, through either link, or as ".." itself.
        out << RawZip({{"good/ok.txt", "ok"},
                       {"../escaped.txt", "bad"},
                       {"good/../../escaped2.txt", "bad"},
                       {"..\\escaped3.txt", "bad"},
                       {absolute, "bad"},
                       {"link/through-link.txt", "bad"},
                       {"link/deeper/", "", 040755},
                       {"planted", "bad"},
                       {"..", "", 040755},
                       {"also/fine.txt", "fine"}});
    }
    // The answer is false because of the refused entries, but the good entries around them are
    // still extracted.
    EXPECT_FALSE(utility::ExtractZip(Text(archive), Text(target) + "/"));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "outside"));
    // An absolute name is read below the destination.
    const fs::path relocated = target / fs::path(absolute).relative_path();
    EXPECT_EQ(Slurp(relocated), "bad");
    // Removes the relocated tree by its first component, so the tree listed below holds only the
    // rest.
    fs::remove_all(target / *fs::path(absolute).relative_path().begin());
    // Both links stay as they were, listed as plain names, and nothing else is made.
    EXPECT_EQ(Tree(dir.Path()),
              (std::set<std::string>{"hostile.zip", "outside/", "target/", "target/link", "target/planted",
                                     "target/good/", "target/good/ok.txt", "target/also/", "target/also/fine.txt"}));
    EXPECT_EQ(Slurp(target / "also" / "fine.txt"), "fine");
}

// The toolkit's reader reports a link entry as a plain file holding the
// link's target: it must not come out as one.
TEST(ExtractZip, LeavesOutLinkEntries) {
    testsupport::TempDir dir;
    const fs::path target = dir.Path() / "target";
    const fs::path archive = dir.Path() / "links.zip";
    {
        std::ofstream out(archive.string(), std::ios::binary);
        // 0120777 and 0120755 are link modes, and each entry's data is the link's target.
        out << RawZip({{"a.txt", "alpha"},
                       {"link", "/etc/passwd", 0120777},
                       {"sub/folder-link", "../..", 0120755},
                       {"b.txt", "beta"}});
    }
    // Both links are left out and the answer is false, while the files around them come out.
    EXPECT_FALSE(utility::ExtractZip(Text(archive), Text(target) + "/"));
    EXPECT_EQ(Tree(target), (std::set<std::string>{"a.txt", "b.txt"}));
    const fs::path progress = dir.Path() / "progress";
    // The progress variant stops at the first link, so b.txt, which comes after it, is never
    // written.
    EXPECT_FALSE(utility::ExtractZipWithProgress(Text(archive), Text(progress) + "/", "Unpacking", "",
                                                 wxPD_APP_MODAL | wxPD_AUTO_HIDE));
    EXPECT_EQ(Tree(progress), (std::set<std::string>{"a.txt"}));
}

TEST(ExtractZip, MakesMissingFoldersAndAnswersFalseForAnEntryItCouldNotWrite) {
    testsupport::TempDir dir;
    const fs::path target = dir.Path() / "target";
    // "blocked" already exists as a non-empty folder, so the file entry with that name cannot be
    // written.
    dir.Write("target/blocked/inside", "a folder where a file should go");
    const fs::path archive = dir.Path() / "a.zip";
    {
        std::ofstream out(archive.string(), std::ios::binary);
        out << RawZip({{"x/y/z.txt", "deep"}, {"blocked", "cannot"}, {"after.txt", "after"}});
    }
    // The failure does not stop the entries after it, and the missing "x/y" folders are made for
    // the first entry.
    EXPECT_FALSE(utility::ExtractZip(Text(archive), Text(target) + "/"));
    EXPECT_EQ(Slurp(target / "x" / "y" / "z.txt"), "deep");
    EXPECT_EQ(Slurp(target / "after.txt"), "after");
    EXPECT_TRUE(fs::is_directory(target / "blocked"));
    {
        std::ofstream out(archive.string(), std::ios::binary);
        out << RawZip({{"x/y/z.txt", "deep"}});
    }
    // Extracting into the same target, with the folders already there, a clean archive answers
    // true.
    EXPECT_TRUE(utility::ExtractZip(Text(archive), Text(target) + "/"));
}

TEST(ExtractZip, DamagedArchivesAreAFailureNotACrash) {
    testsupport::TempDir dir;
    // 300 bytes make the first entry long enough that cutting the archive in half lands inside its
    // data.
    const std::string good = RawZip({{"a.txt", std::string(300, 'a')}, {"b.txt", "b"}});
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string wrongChecksum = RawZip({{"a.txt", "data", 0100644, true}});
    // good is 495 bytes. Half of it is 247, inside a.txt's data (bytes 35 to 334). Cutting 30
    // bytes removes the 22-byte end record and the last 8 bytes of the central directory.
    const Case cases[] = {
        {"garbage", std::string(1000, '\x7F')},
        {"empty file", ""},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut in the central directory", good.substr(0, good.size() - 30)},
        {"a wrong checksum", wrongChecksum},
    };
    for (const Case& c : cases) {
        const fs::path archive = dir.Path() / "damaged.zip";
        {
            std::ofstream out(archive.string(), std::ios::binary);
            out << c.bytes;
        }
        // The same target is reused for every case, and only the answer is checked.
        EXPECT_FALSE(utility::ExtractZip(Text(archive), Text(dir.Path() / "target") + "/")) << c.what;
    }
    EXPECT_FALSE(utility::ExtractZip(Text(dir.Path() / "missing.zip"), Text(dir.Path() / "target") + "/"));
}

TEST(ExtractZipWithProgress, ExtractsUnderItsDialog) {
    CaseFolder c;
    const fs::path archive = c.dir.Path() / "out.zip";
    // Written without an observer.
    utility::ZipFolderContents(Text(c.folder), Text(archive), nullptr);
    const fs::path target = c.dir.Path() / "target";
    EXPECT_TRUE(utility::ExtractZipWithProgress(Text(archive), Text(target) + "/", "Unpacking", "Please wait",
                                                wxPD_APP_MODAL | wxPD_AUTO_HIDE));
    EXPECT_EQ(Tree(target), (std::set<std::string>{"a.txt", "Sub/", "Sub/b.txt"}));
    // A missing archive answers false.
    EXPECT_FALSE(utility::ExtractZipWithProgress(Text(c.dir.Path() / "missing.zip"), Text(target) + "/", "Unpacking",
                                                 "", wxPD_APP_MODAL | wxPD_AUTO_HIDE));
}

TEST(ExtractZipWithProgress, StopsAtTheFirstFileItCannotWriteAndKeepsFolderModes) {
    testsupport::TempDir dir;
    const fs::path target = dir.Path() / "target";
    // A non-empty folder named first.txt means that file entry cannot be written.
    dir.Write("target/first.txt/inside", "a folder where the first file should go");
    const fs::path archive = dir.Path() / "a.zip";
    {
        std::ofstream out(archive.string(), std::ios::binary);
        // "shared/" comes first, with mode 040750, so its folder exists with that mode before the
        // failure happens.
        out << RawZip({{"shared/", "", 040750}, {"first.txt", "1"}, {"second.txt", "2"}, {"later/", "", 040755}});
    }
    EXPECT_FALSE(utility::ExtractZipWithProgress(Text(archive), Text(target) + "/", "Unpacking", "",
                                                 wxPD_APP_MODAL | wxPD_AUTO_HIDE));
    // Unlike ExtractZip, the progress variant stops at the first failure, so nothing after
    // first.txt is made.
    EXPECT_FALSE(fs::exists(target / "second.txt"));
    EXPECT_FALSE(fs::exists(target / "later"));
    ASSERT_TRUE(fs::is_directory(target / "shared"));
    // umask both sets the mask and returns the old one, so calling it twice reads the mask without
    // changing it. Trace: with mask 022, 0750 & ~022 is 0750; with 077 it is 0700.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(target / "shared").permissions() & fs::all_all, 0750 & ~mask);

    // A hostile name ends the extraction as well.
    {
        std::ofstream out(archive.string(), std::ios::binary);
        // The hostile name comes first, ahead of fine.txt.
        out << RawZip({{"../escaped.txt", "bad"}, {"fine.txt", "fine"}});
    }
    EXPECT_FALSE(utility::ExtractZipWithProgress(Text(archive), Text(target) + "/", "Unpacking", "",
                                                 wxPD_APP_MODAL | wxPD_AUTO_HIDE));
    EXPECT_FALSE(fs::exists(dir.Path() / "escaped.txt"));
}

}  // namespace

namespace {

// The archive's own records, found for every entry that the toolkit reads,
// whatever the archive's layout: the toolkit's offsets and the records' agree.
TEST(ZipDirectory, FindsTheRecordOfEveryEntryTheToolkitReads) {
    testsupport::TempDir dir;
    // One entry of each kind the records must tell apart: a plain file, a Unix link, a name with a
    // leading "/", a folder, and a file inside it.
    const std::vector<RawEntry> entries = {{"image.dcm", "the image"},
                                           {"link", "/etc/passwd", 0120777},
                                           {"/rooted.txt", "rooted"},
                                           {"folder/", "", 040755},
                                           {"folder/file.txt", "inside"}};
    struct Case {
        const char* what;
        RawLayout layout;
    };
    // Prefix bytes shift every record while the stored offsets do not count them. A comment moves
    // the end record away from the end of the file. The ZIP64 case puts every offset in an extra
    // field.
    const Case cases[] = {
        {"plain", {}},
        {"bytes in front", {std::string(1000, 'P'), "", false}},
        {"a comment", {"", std::string(300, 'C'), false}},
        {"bytes in front and a comment", {"MZ-stub", "note", false}},
        {"ZIP64 records", {"", "", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path archive = dir.Path() / "layout.zip";
        {
            std::ofstream out(archive.string(), std::ios::binary);
            out << RawZip(entries, c.layout);
        }
        utility::ZipDirectory directory;
        // 100 is the most entries Read takes, more than the five here.
        ASSERT_TRUE(directory.Read(Text(archive), 100));
        wxLogNull quiet;
        wxFFileInputStream file(Text(archive), "rb");
        wxZipInputStream zip(file);
        std::vector<std::string> links;
        std::vector<std::string> rooted;
        int read = 0;
        std::unique_ptr<wxZipEntry> entry;
        while (entry.reset(zip.GetNextEntry()), entry) {
            ++read;
            const std::string name = entry->GetInternalName().utf8_string();
            // What the toolkit makes of a link: a plain file.
            EXPECT_FALSE(entry->IsDir() && name == "link");
            const utility::ZipDirectoryEntry* recorded =
                directory.AtOffset(static_cast<std::uint64_t>(entry->GetOffset()));
            ASSERT_NE(recorded, nullptr) << name;
            // 3 is the Unix maker written into every central record.
            EXPECT_EQ(recorded->system, 3) << name;
            if (utility::IsSymbolicLinkEntry(*recorded)) links.push_back(name);
            if (recorded->rootedName) rooted.push_back(name);
        }
        // Every entry is read by the toolkit, the link and the rooted name included.
        EXPECT_EQ(read, static_cast<int>(entries.size()));
        EXPECT_THAT(links, ElementsAre("link"));
        EXPECT_THAT(rooted, ElementsAre("rooted.txt"));  // the toolkit has dropped the "/"
    }
}

TEST(ZipDirectory, ReadsNoMoreThanItIsAskedAndRefusesDamagedArchives) {
    testsupport::TempDir dir;
    std::vector<RawEntry> many;
    // Fifty entries named "m0" to "m49", each holding one byte.
    for (int i = 0; i < 50; ++i) many.push_back({"m" + std::to_string(i), "x"});
    const std::string good = RawZip(many);
    const fs::path archive = dir.Path() / "a.zip";
    const auto write = [&](const std::string& bytes) {
        std::ofstream out(archive.string(), std::ios::binary | std::ios::trunc);
        out << bytes;
    };
    write(good);
    utility::ZipDirectory directory;
    // Asked for 10, Read takes the first 10 and still answers true.
    EXPECT_TRUE(directory.Read(Text(archive), 10));
    // The first entry's local header sits at offset 0, because there is no prefix.
    EXPECT_NE(directory.AtOffset(0), nullptr);
    int found = 0;
    // Tries every byte offset, so the count shows exactly the records that were read.
    for (std::uint64_t offset = 0; offset < good.size(); ++offset) found += directory.AtOffset(offset) != nullptr;
    EXPECT_EQ(found, 10);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string noDirectory = good;
    // "PK\x01\x02" is the central header signature. Changing its third byte leaves the end record
    // pointing at bytes that are no central record. find gives the first central header, since no
    // name or data holds those bytes.
    noDirectory[noDirectory.find("PK\x01\x02") + 2] = '\x07';  // no record where the end record says, nor before it
    // The last case replaces the end record's 2-byte comment length, 0 in good, with 16, though no
    // comment bytes follow it.
    const Case cases[] = {
        {"garbage", std::string(70000, '\x50')},
        {"empty", ""},
        {"cut in the directory", good.substr(0, good.size() - 100)},
        {"a directory where none is", noDirectory},
        {"an end record whose comment runs past the end", good.substr(0, good.size() - 2) + "\x10\x00"},
    };
    for (const Case& c : cases) {
        write(c.bytes);
        // The same object is reused after a successful Read, and each damaged archive still
        // answers false.
        EXPECT_FALSE(directory.Read(Text(archive), 100)) << c.what;
    }
    EXPECT_FALSE(directory.Read(Text(dir.Path() / "missing.zip"), 100));
}

}  // namespace
