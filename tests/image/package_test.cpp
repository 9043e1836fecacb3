// File kinds, unpacking of image packages (also hostile ones) and the sorting
// of the unpacked files.

#include <functional>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "image/file_kinds.h"
#include "image/package.h"
#include "image/package_fixtures.h"
#include "utility/files.h"

namespace {

namespace fs = boost::filesystem;
using imagetest::ListTree;
using imagetest::Member;
using imagetest::PatchName;
using imagetest::WriteZip;
using orvane::PackageFiles;

wxString W(const std::string& text) { return wxString::FromUTF8(text); }

std::string Read(const fs::path& path) {
    std::string bytes;
    utility::ReadFileToString(W(path.string()), bytes);
    return bytes;
}

TEST(FileKinds, ExtensionsDecideTheKind) {
    struct Case {
        const char* path;
        bool package;
        bool forProcessing;
        bool other;
    };
    const Case cases[] = {
        {"/data/study.SENDRA", true, false, false}, {"/data/study.sendra", true, false, false},
        {"/data/x.dx", false, true, false},         {"/data/x.DXFP", false, true, false},
        {"/data/x.csendra", false, true, false},    {"/data/x.Kestrum", false, true, false},
        {"/data/x.fms", false, false, false},       {"/data/noextension", false, false, false},
        {"/data/x.dx/inside", false, false, false}, {"/data/photo.Png", false, false, true},
        {"/data/scan.tiff", false, false, true},    {"/data/x.dcm", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(orvane::IsSendraPackage(c.path), c.package);
        EXPECT_EQ(orvane::IsDicomForProcessingFile(c.path), c.forProcessing);
        EXPECT_EQ(orvane::IsOtherImageFile(c.path), c.other);
    }
    EXPECT_EQ(orvane::GetFileName("/data/study.sendra"), "study");
    EXPECT_EQ(orvane::GetFileExtension("/data/a.b.Dx"), "Dx");
}

class Package : public ::testing::Test {
protected:
    // The archive lies beside the unpack folder, so a member written one level
    // up or at an absolute path into this folder shows in ListTree(root).
    fs::path Root() const { return dir_.Path(); }
    fs::path Unpack() const { return dir_.Path() / "unpack"; }
    wxString UnpackText() const { return W(Unpack().string() + "/"); }
    std::string Archive() const { return (dir_.Path() / "archive.sendra").string(); }
    void SetUp() override { fs::create_directory(Unpack()); }

    testsupport::TempDir dir_;
};

TEST_F(Package, UnpacksEveryMemberAndSortsTheSideFiles) {
    WriteZip(Archive(), {
                            {"general.xml", "<g/>"},
                            {"annotation.xml", "<a/>"},
                            {"processing.xml", "<p/>"},
                            {"thumbnail.png", "thumb"},
                            {"Thumbnail.png", "an image, its name differs in case"},
                            {"extra/", "", true},
                            {"extra/note.txt", "below a folder member"},
                        });
    std::vector<wxString> written;
    EXPECT_TRUE(orvane::UnzipPackage(W(Archive()), UnpackText(), &written));
    EXPECT_EQ(Read(Unpack() / "extra/note.txt"), "below a folder member");

    PackageFiles files;
    ASSERT_TRUE(orvane::ScanPackageFolder(UnpackText(), files, &written));
    EXPECT_EQ(files.presentationState, UnpackText() + "general.xml");
    EXPECT_EQ(files.annotation, UnpackText() + "annotation.xml");
    EXPECT_EQ(files.processingState, UnpackText() + "processing.xml");
    EXPECT_EQ(files.thumbnail, UnpackText() + "thumbnail.png");
    EXPECT_EQ(files.image, UnpackText() + "Thumbnail.png");

    // The folder's own listing finds the same files (subfolders are not looked into).
    PackageFiles listed;
    ASSERT_TRUE(orvane::ScanPackageFolder(UnpackText(), listed));
    EXPECT_EQ(listed.image, files.image);
    EXPECT_EQ(listed.presentationState, files.presentationState);
}

TEST_F(Package, TheLastListedImageWinsAlsoForDuplicateNames) {
    WriteZip(Archive(), {
                            {"b.dcm", "first image"},
                            {"image.dcm", "older bytes"},
                            {"a.dcm", "third image"},
                            {"image.dcm", "newer bytes"},
                        });
    std::vector<wxString> written;
    EXPECT_TRUE(orvane::UnzipPackage(W(Archive()), UnpackText(), &written));
    EXPECT_EQ(Read(Unpack() / "image.dcm"), "newer bytes");
    PackageFiles files;
    ASSERT_TRUE(orvane::ScanPackageFolder(UnpackText(), files, &written));
    EXPECT_EQ(files.image, UnpackText() + "image.dcm");
}

TEST_F(Package, HostileMembersAreNotWrittenAndTheOthersAre) {
    const std::string outside = (Root() / "outside.txt").string();
    struct Case {
        const char* what;
        std::vector<Member> members;
        // Names the writer would normalise: placeholder -> the real name.
        std::string placeholder;
        std::string name;
        std::function<void()> setup;
        // A member whose folder is missing ends the extraction.
        bool stops = false;
    };
    const std::vector<Case> cases = {
        {"parent element", {{"ZZ/outside.txt", "evil"}}, "ZZ/outside.txt", "../outside.txt", nullptr},
        {"parent element inside",
         {{"a/ZZ/ZZ/outside.txt", "evil"}},
         "a/ZZ/ZZ/outside.txt",
         "a/../../outside.txt",
         nullptr},
        // The toolkit drops the leading separator while reading, so the name
        // arrives relative, below folders that the archive does not hold.
        {"absolute",
         {{std::string(outside.size(), 'q'), "evil"}},
         std::string(outside.size(), 'q'),
         outside,
         nullptr,
         true},
        {"backslashes", {{"..\\outside.txt", "evil"}}, "", "", nullptr},
        {"drive prefix", {{"C:outside.txt", "evil"}}, "", "", nullptr},
        {"too deep",
         {{[] {
               std::string deep;
               for (int i = 0; i < 40; ++i) deep += "d/";
               return deep + "outside.txt";
           }(),
           "deep"}},
         "",
         "",
         nullptr},
        {"link member and a member through it",
         {{"link", Root().string(), false, 0120777}, {"link/outside.txt", "evil"}},
         "",
         "",
         nullptr,
         true},
        {"folder link met on the way",
         {{"sub/outside.txt", "evil"}},
         "",
         "",
         [this] {
             fs::create_directory_symlink(Root(), Unpack() / "sub");
         }},
        {"file link met at the end",
         {{"general.xml", "evil"}},
         "",
         "",
         [&] {
             fs::create_symlink(outside, Unpack() / "general.xml");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Unpack());
        fs::remove(outside);
        fs::create_directory(Unpack());
        if (c.setup) c.setup();
        std::vector<Member> members = c.members;
        members.insert(members.begin(), Member{"image.dcm", "the image"});
        members.push_back(Member{"general.xml.bak", "after the hostile member"});
        WriteZip(Archive(), members);
        if (!c.placeholder.empty()) PatchName(Archive(), c.placeholder, c.name);

        EXPECT_FALSE(orvane::UnzipPackage(W(Archive()), UnpackText()));
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::is_symlink(Unpack() / "link"));
        EXPECT_EQ(Read(Unpack() / "image.dcm"), "the image");
        if (!c.stops) EXPECT_EQ(Read(Unpack() / "general.xml.bak"), "after the hostile member");
        const std::vector<std::string> tree = ListTree(Root().string());
        for (const std::string& entry : tree) {
            EXPECT_TRUE(entry == "archive.sendra" || entry.rfind("unpack", 0) == 0) << entry;
        }
    }
}

// Writers on other systems store names in their own code page, without the
// zip's UTF-8 mark: such a name may not decode here, and its member must be
// unpacked all the same (under a readable name), not lost with the image.
TEST_F(Package, MembersNamedInAnotherCodePageAreStillUnpacked) {
    WriteZip(Archive(), {{"R_ntgen.dcm", "the image"}, {"general.xml", "<g/>"}});
    PatchName(Archive(), "R_ntgen.dcm", "R\xF6ntgen.dcm");  // o-umlaut in Windows-1252 and Latin-1
    std::vector<wxString> written;
    EXPECT_TRUE(orvane::UnzipPackage(W(Archive()), UnpackText(), &written));
    PackageFiles files;
    ASSERT_TRUE(orvane::ScanPackageFolder(UnpackText(), files, &written));
    ASSERT_FALSE(files.image.empty());
    EXPECT_EQ(Read(fs::path(files.image.utf8_string())), "the image");
    EXPECT_EQ(files.presentationState, UnpackText() + "general.xml");
}

TEST_F(Package, BombsStopAtTheLimitsCountedWhileInflating) {
    const std::string zeros(8 << 20, '\0');  // deflates to a few kilobytes
    WriteZip(Archive(), {{"image.dcm", "small"}, {"bomb.bin", zeros}, {"after.txt", "never reached"}});
    orvane::UnzipLimits limits;
    limits.maxTotalBytes = 1 << 20;
    EXPECT_FALSE(orvane::UnzipPackage(W(Archive()), UnpackText(), nullptr, limits));
    EXPECT_EQ(ListTree(Unpack().string()), std::vector<std::string>{"image.dcm"});

    std::vector<Member> many;
    for (int i = 0; i < 10; ++i) many.push_back({"m" + std::to_string(i), "x"});
    WriteZip(Archive(), many);
    limits = orvane::UnzipLimits();
    limits.maxMembers = 5;
    fs::remove_all(Unpack());
    fs::create_directory(Unpack());
    EXPECT_FALSE(orvane::UnzipPackage(W(Archive()), UnpackText(), nullptr, limits));
    EXPECT_EQ(ListTree(Unpack().string()).size(), 5u);

    // Within the limits the same archives unpack whole.
    EXPECT_TRUE(orvane::UnzipPackage(W(Archive()), UnpackText()));
}

TEST_F(Package, ArchivesThatDoNotReadFail) {
    EXPECT_FALSE(orvane::UnzipPackage(W((Root() / "missing.sendra").string()), UnpackText()));
    const std::string notZip = dir_.Write("broken.sendra", "this is no zip archive at all");
    EXPECT_FALSE(orvane::UnzipPackage(W(notZip), UnpackText()));
    // Cut short in the middle of a member.
    std::string noise(100000, '\0');
    unsigned int state = 12345;
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    WriteZip(Archive(), {{"image.dcm", noise}});
    fs::resize_file(Archive(), 2000);
    EXPECT_FALSE(orvane::UnzipPackage(W(Archive()), UnpackText()));

    PackageFiles files;
    files.image = "kept";
    EXPECT_FALSE(orvane::ScanPackageFolder(W((Root() / "no-such-folder").string()), files));
    EXPECT_EQ(files.image, "kept");
}

TEST_F(Package, EachUnpackFolderIsFreshAndGoesWithItsOwner) {
    const wxString parent = W(Root().string());
    wxString first;
    {
        orvane::UnpackFolder a(parent);
        orvane::UnpackFolder b(parent);
        ASSERT_TRUE(a.Ok());
        ASSERT_TRUE(b.Ok());
        EXPECT_NE(a.GetPath(), b.GetPath());
        EXPECT_TRUE(a.GetPath().StartsWith(parent + "/"));
        first = a.GetPath();
        WriteZip(Archive(), {{"image.dcm", "x"}, {"thumbnail.png", "t"}});
        EXPECT_TRUE(orvane::UnzipPackage(W(Archive()), a.GetPath()));
    }
    EXPECT_FALSE(fs::exists(first.utf8_string()));
}

TEST(PackageFolder, LiesInTheLocalApplicationDataFolder) {
    const wxString folder = orvane::GetPackageFolder(orvane::kPackageFolderName);
    const fs::path expected = testsupport::TestHome() / ".local/share/Arvenna Brin Vale Software/";
    EXPECT_EQ(folder.utf8_string(), expected.string());
    EXPECT_TRUE(fs::is_directory(expected));
}

}  // namespace
