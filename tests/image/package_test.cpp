// File kinds, unpacking of image packages (also hostile ones), the sorting
// of the unpacked files, and the unpack folders' locks: which folders the
// start-up removes (with helper processes holding or having held folders).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "image/file_kinds.h"
#include "image/package_files.h"
#include "image/package_fixtures.h"
#include "image/package_scan.h"
#include "image/package_unzip.h"
#include "image/unpack_folder.h"
#include "platform/file_lock.h"
#include "utility/files.h"
#include "utility/folder_doubles.h"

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
    EXPECT_TRUE(utility::ReadFileToString(W(path.string()), bytes));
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
        // What the unpack folder holds afterwards, besides the image and the
        // side file listed after the hostile members.
        std::vector<std::string> also;
    };
    const std::vector<Case> cases = {
        {"parent element", {{"ZZ/outside.txt", "evil"}}, "ZZ/outside.txt", "../outside.txt", nullptr, {}},
        {"parent element inside",
         {{"a/ZZ/ZZ/outside.txt", "evil"}},
         "a/ZZ/ZZ/outside.txt",
         "a/../../outside.txt",
         nullptr,
         {}},
        // The toolkit drops the leading separator while reading; the archive's
        // own record still names the absolute path.
        {"absolute",
         {{std::string(outside.size(), 'q'), "evil"}},
         std::string(outside.size(), 'q'),
         outside,
         nullptr,
         {}},
        {"backslashes", {{"..\\outside.txt", "evil"}}, "", "", nullptr, {}},
        {"drive prefix", {{"C:outside.txt", "evil"}}, "", "", nullptr, {}},
        {"too deep",
         {{[] {
               std::string deep;
               for (int i = 0; i < 40; ++i) deep += "d/";
               return deep + "outside.txt";
           }(),
           "deep"}},
         "",
         "",
         nullptr,
         {}},
        // Listed after the image, a link written as a plain file (holding its
        // target) would become the image.
        {"link member after the image", {{"zlink", Root().string(), false, 0120777}}, "", "", nullptr, {}},
        {"link member and a member below its name",
         {{"link", Root().string(), false, 0120777}, {"link/outside.txt", "not outside"}},
         "",
         "",
         nullptr,
         {"link", "link/outside.txt"}},
        {"folder link met on the way",
         {{"sub/outside.txt", "evil"}},
         "",
         "",
         [this] { fs::create_directory_symlink(Root(), Unpack() / "sub"); },
         {"sub"}},
        {"file link met at the end",
         {{"general.xml", "evil"}},
         "",
         "",
         [&] { fs::create_symlink(outside, Unpack() / "general.xml"); },
         {"general.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Unpack());
        fs::remove(outside);
        fs::create_directory(Unpack());
        if (c.setup) c.setup();
        std::vector<Member> members = c.members;
        members.insert(members.begin(), Member{"image.dcm", "the image"});
        members.push_back(Member{"thumbnail.png", "after the hostile member"});
        WriteZip(Archive(), members);
        if (!c.placeholder.empty()) PatchName(Archive(), c.placeholder, c.name);

        std::vector<wxString> written;
        EXPECT_FALSE(orvane::UnzipPackage(W(Archive()), UnpackText(), &written));
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_EQ(Read(Unpack() / "image.dcm"), "the image");
        EXPECT_EQ(Read(Unpack() / "thumbnail.png"), "after the hostile member");
        std::vector<std::string> expected = c.also;
        expected.insert(expected.end(), {"image.dcm", "thumbnail.png"});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ListTree(Unpack().string()), expected);
        EXPECT_FALSE(fs::is_symlink(Unpack() / "link"));
        PackageFiles files;
        ASSERT_TRUE(orvane::ScanPackageFolder(UnpackText(), files, &written));
        EXPECT_EQ(files.image, UnpackText() + "image.dcm");
        const std::vector<std::string> tree = ListTree(Root().string());
        for (const std::string& entry : tree) {
            EXPECT_TRUE(entry == "archive.sendra" || entry.rfind("unpack", 0) == 0) << entry;
        }
    }
}

// Many zip writers store no entries for folders: the member's folders are
// made on its way, under the same rules as the member's name.
TEST_F(Package, FoldersThatTheArchiveDoesNotListAreMade) {
    WriteZip(Archive(), {
                            {"extra/readme.txt", "a member in an undeclared folder"},
                            {"deep/er/still/note.txt", "three levels down"},
                            {"image.dcm", "the image"},
                        });
    std::vector<wxString> written;
    EXPECT_TRUE(orvane::UnzipPackage(W(Archive()), UnpackText(), &written));
    EXPECT_EQ(Read(Unpack() / "extra/readme.txt"), "a member in an undeclared folder");
    EXPECT_EQ(Read(Unpack() / "deep/er/still/note.txt"), "three levels down");
    PackageFiles files;
    ASSERT_TRUE(orvane::ScanPackageFolder(UnpackText(), files, &written));
    EXPECT_EQ(files.image, UnpackText() + "image.dcm");
}

// A side file larger than any real package holds is not unpacked: skipped
// like an unreadable member, and the members after it still are. Its
// declared size may lie, so it is also counted while it inflates.
TEST_F(Package, OversizeSideFilesAreSkippedAndTheRestIsUnpacked) {
    struct Case {
        const char* name;
        std::uint64_t limit;
    };
    const Case cases[] = {
        {"general.xml", orvane::kMaxPresentationStateBytes},
        {"annotation.xml", orvane::kMaxAnnotationBytes},
        {"processing.xml", orvane::kMaxProcessingStateBytes},
        {"thumbnail.png", orvane::kMaxThumbnailBytes},
    };
    const auto unpack = [this](const std::vector<Member>& members, std::vector<wxString>& written) {
        fs::remove_all(Unpack());
        fs::create_directory(Unpack());
        WriteZip(Archive(), members);
        written.clear();
        return orvane::UnzipPackage(W(Archive()), UnpackText(), &written);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvane::GetSideFileLimit(c.name), c.limit);
        const std::string atLimit(c.limit, '1');
        const std::string over = atLimit + ",";
        std::vector<wxString> written;

        EXPECT_FALSE(unpack({{c.name, over}, {"image.dcm", "the image"}}, written));
        EXPECT_EQ(ListTree(Unpack().string()), std::vector<std::string>{"image.dcm"});
        EXPECT_EQ(written, std::vector<wxString>{"image.dcm"});

        // An earlier member of the name that was within its limit stays.
        EXPECT_FALSE(unpack({{c.name, "small"}, {"image.dcm", "the image"}, {c.name, over}}, written));
        EXPECT_EQ(Read(Unpack() / c.name), "small");

        // Declared within the limit, inflating past it.
        WriteZip(Archive(), {{c.name, over}, {"image.dcm", "the image"}});
        std::string bytes = Read(fs::path(Archive()));
        const auto le32 = [](std::uint64_t v) {
            return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                               static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
        };
        int patched = 0;
        for (std::size_t at = bytes.find(le32(over.size())); at != std::string::npos;
             at = bytes.find(le32(over.size()), at + 4)) {
            bytes.replace(at, 4, le32(4));
            ++patched;
        }
        ASSERT_EQ(patched, 2) << "the size stands in the local header and in the central directory";
        dir_.Write("archive.sendra", bytes);
        fs::remove_all(Unpack());
        fs::create_directory(Unpack());
        EXPECT_FALSE(orvane::UnzipPackage(W(Archive()), UnpackText(), &written));
        EXPECT_EQ(ListTree(Unpack().string()), std::vector<std::string>{"image.dcm"});

        // At its limit, and in a subfolder (where it is no side file), it is unpacked.
        EXPECT_TRUE(unpack({{c.name, atLimit}, {std::string("sub/") + c.name, over}, {"image.dcm", "x"}}, written));
        EXPECT_EQ(fs::file_size(Unpack() / c.name), c.limit);
        EXPECT_EQ(fs::file_size(Unpack() / "sub" / c.name), c.limit + 1);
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

// What a load takes out of its unpack folder (the side files once read) goes
// relative to the folder it made: a path elsewhere is refused, and a link
// put in place of the folder, or of a folder inside it, leads nowhere.
TEST_F(Package, RemovalsInAnUnpackFolderFollowNoLink) {
    const wxString parent = W(Root().string());
    orvane::UnpackFolder folder(parent);
    ASSERT_TRUE(folder.Ok());
    WriteZip(Archive(), {{"general.xml", "g"}, {"sub/image.dcm", "x"}});
    ASSERT_TRUE(orvane::UnzipPackage(W(Archive()), folder.GetPath()));
    const std::string inside = folder.GetPath().utf8_string();
    const std::string itself = inside.substr(0, inside.size() - 1);  // without the separator

    EXPECT_TRUE(folder.Remove(folder.GetPath() + "general.xml"));
    EXPECT_FALSE(fs::exists(inside + "general.xml"));
    EXPECT_TRUE(fs::exists(inside + "sub/image.dcm"));
    // Nothing outside the folder, nor the folder itself.
    dir_.Write("elsewhere/general.xml", "not the viewer's");
    dir_.Write("elsewhere/image.dcm", "not the viewer's either");
    EXPECT_FALSE(folder.Remove(W((Root() / "elsewhere" / "general.xml").string())));
    EXPECT_FALSE(folder.Remove(folder.GetPath()));
    EXPECT_FALSE(folder.Remove(folder.GetPath() + "../elsewhere/general.xml"));

    // A folder inside swapped for a link to another folder.
    fs::remove_all(inside + "sub");
    fs::create_directory_symlink(Root() / "elsewhere", inside + "sub");
    static_cast<void>(folder.Remove(folder.GetPath() + "sub/image.dcm"));
    EXPECT_EQ(Read(Root() / "elsewhere" / "image.dcm"), "not the viewer's either");
    // The unpack folder itself moved away and a link left in its place.
    fs::remove(inside + "sub");
    const std::string moved = Root().string() + "/moved";
    fs::rename(itself, moved);
    fs::create_directory_symlink(Root() / "elsewhere", itself);
    static_cast<void>(folder.Remove(folder.GetPath() + "general.xml"));
    EXPECT_EQ(Read(Root() / "elsewhere" / "general.xml"), "not the viewer's");
    fs::remove(itself);
    fs::rename(moved, itself);
}

// The members go into the folder the unpacking began with, each level below
// it opened without following a link: the folder moved away during the
// unpacking and a link left in its place, or a folder inside it swapped for
// a link, never receives a member (the one whose way is a link is skipped).
TEST_F(Package, MembersUnpackedAfterALinkWasSwappedInGoNowhereElse) {
    struct Case {
        const char* what;
        bool above;  // the unpack folder itself, else the folder "sub" inside it
    };
    const Case cases[] = {
        {"the unpack folder swapped for a link", true},
        {"a folder inside swapped for a link", false},
    };
    WriteZip(Archive(), {{"image.dcm", "the image"},
                         {"sub/first.dcm", "first"},
                         {"sub/second.dcm", "second"},
                         {"third.dcm", "third"},
                         {"sub/deeper/fourth.dcm", "fourth"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path unpack = Root() / (c.above ? "above" : "below");
        const fs::path moved = Root() / (c.above ? "above-moved" : "below-moved");
        const fs::path victim = Root() / (c.above ? "victim-above" : "victim-below");
        fs::create_directories(unpack);
        fs::create_directories(victim);
        // Once the first member in "sub" is written, before the next one.
        bool swapped = false;
        const orvane::UnzipStop swapOnce = [&] {
            if (swapped || !fs::exists(unpack / "sub" / "first.dcm")) return false;
            swapped = true;
            const fs::path target = c.above ? unpack : unpack / "sub";
            fs::rename(target, c.above ? moved : moved / "sub");
            fs::create_directory_symlink(victim, target);
            return false;
        };
        if (!c.above) fs::create_directories(moved);
        std::vector<wxString> written;
        const bool whole =
            orvane::UnzipPackage(W(Archive()), W(unpack.string() + "/"), &written, orvane::UnzipLimits(), swapOnce);
        ASSERT_TRUE(swapped);
        EXPECT_EQ(ListTree(victim.string()), std::vector<std::string>{}) << "a member went through a link";
        if (c.above) {
            // Unpacked where the folder now is, the members after the swap as well.
            EXPECT_TRUE(whole);
            EXPECT_EQ(Read(moved / "third.dcm"), "third");
            EXPECT_EQ(Read(moved / "sub" / "second.dcm"), "second");
            EXPECT_EQ(Read(moved / "sub" / "deeper" / "fourth.dcm"), "fourth");
        } else {
            // The members below the link are skipped, the others unpacked.
            EXPECT_FALSE(whole);
            EXPECT_EQ(Read(unpack / "third.dcm"), "third");
            EXPECT_FALSE(fs::exists(moved / "sub" / "second.dcm"));
            EXPECT_TRUE(fs::is_symlink(unpack / "sub"));
        }
    }
}

// At start the viewer removes what viewers that were killed left behind, and
// nothing that a running viewer (another process, or this one) holds, nor
// anything that is not an unpack folder.
TEST_F(Package, StaleUnpackFoldersGoAndHeldOnesStay) {
    const fs::path parent = Root() / "packages";
    fs::create_directory(parent);
    const wxString parentText = W(parent.string());

    imagetest::FolderHolder running(parent.string());
    imagetest::FolderHolder killed(parent.string());
    ASSERT_FALSE(running.Path().empty());
    ASSERT_FALSE(killed.Path().empty());
    killed.Kill();
    ASSERT_TRUE(fs::exists(fs::path(killed.Folder()) / "image.dcm"));
    orvane::UnpackFolder own(parentText);
    ASSERT_TRUE(own.Ok());

    // Left before folders had locks, and a lock whose folder never came.
    const std::string lockless = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    dir_.Write("packages/" + lockless + "/image.dcm", "left behind");
    const std::string orphan = "11111111-2222-3333-4444-555555555555";
    dir_.Write("packages/" + orphan + ".lock", "");
    // Not ours: other names, a link of our kind of name, a file of it.
    const std::string linked = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
    dir_.Write("elsewhere/precious.txt", "not the viewer's");
    fs::create_directory_symlink(Root() / "elsewhere", parent / linked);
    dir_.Write("packages/cccccccc-bbbb-cccc-dddd-eeeeeeeeeeee", "a file");
    dir_.Write("packages/CCCCCCCC-BBBB-CCCC-DDDD-EEEEEEEEEEEE/kept.txt", "upper case is not ours");
    dir_.Write("packages/notes/kept.txt", "another folder");

    EXPECT_EQ(orvane::RemoveStaleUnpackFolders(parentText), 2u);

    const fs::path ownFolder(own.GetPath().utf8_string());
    EXPECT_TRUE(fs::exists(fs::path(running.Folder()) / "image.dcm"));
    EXPECT_TRUE(fs::exists(running.Folder() + ".lock"));
    EXPECT_TRUE(fs::is_directory(ownFolder));
    EXPECT_FALSE(fs::exists(killed.Folder()));
    EXPECT_FALSE(fs::exists(killed.Folder() + ".lock"));
    EXPECT_FALSE(fs::exists(parent / lockless));
    EXPECT_FALSE(fs::exists(parent / (orphan + ".lock")));
    EXPECT_EQ(Read(Root() / "elsewhere" / "precious.txt"), "not the viewer's");
    EXPECT_TRUE(fs::is_symlink(parent / linked));
    EXPECT_TRUE(fs::exists(parent / "cccccccc-bbbb-cccc-dddd-eeeeeeeeeeee"));
    EXPECT_TRUE(fs::exists(parent / "CCCCCCCC-BBBB-CCCC-DDDD-EEEEEEEEEEEE" / "kept.txt"));
    EXPECT_TRUE(fs::exists(parent / "notes" / "kept.txt"));

    // The running viewer's folder goes when its own load ends.
    EXPECT_TRUE(running.End());
    EXPECT_FALSE(fs::exists(running.Folder()));
    EXPECT_FALSE(fs::exists(running.Folder() + ".lock"));
}

// A file system that takes no locks (some network homes answer ENOLCK):
// a load still gets its folder, and the start-up, which cannot tell a folder
// in use from a stale one there, leaves every folder; each goes with its load.
TEST_F(Package, WithoutLocksFoldersAreMadeAndTheStartUpLeavesThem) {
    class NoLocks : public platform::FileLockCall {
    public:
        int LockExclusive(int) override {
            errno = ENOLCK;
            return -1;
        }
    } noLocks;
    platform::ScopedFileLockCall scoped(&noLocks);
    const fs::path parent = Root() / "packages";
    fs::create_directory(parent);
    const wxString parentText = W(parent.string());
    // Another viewer's, or one left behind: there is no telling.
    const std::string other = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    dir_.Write("packages/" + other + "/image.dcm", "in use elsewhere");
    dir_.Write("packages/" + other + ".lock", "");
    const std::string lockOnly = "11111111-2222-3333-4444-555555555555";
    dir_.Write("packages/" + lockOnly + ".lock", "");
    std::string own;
    {
        orvane::UnpackFolder folder(parentText);
        ASSERT_TRUE(folder.Ok());
        own = utility::StripTrailingSeparator(folder.GetPath()).utf8_string();
        EXPECT_TRUE(fs::is_directory(own));
        EXPECT_TRUE(fs::is_regular_file(own + ".lock"));
        EXPECT_EQ(orvane::RemoveStaleUnpackFolders(parentText), 0u);
        EXPECT_TRUE(fs::is_directory(own));
        EXPECT_TRUE(fs::exists(own + ".lock"));
    }
    EXPECT_FALSE(fs::exists(own));
    EXPECT_FALSE(fs::exists(own + ".lock"));
    EXPECT_EQ(Read(parent / other / "image.dcm"), "in use elsewhere");
    EXPECT_TRUE(fs::exists(parent / (other + ".lock")));
    EXPECT_TRUE(fs::exists(parent / (lockOnly + ".lock")));
}

// At the end, a load that still runs leaves nothing behind: its folder and
// lock file go, and its own removal later finds nothing to do. The end is
// final (no unpack folder is made after it): it runs in a child process.
TEST_F(Package, FoldersInUseGoAtTheEnd) {
    const wxString parent = W(Root().string());
    const int ended = testsupport::InChild([&] {
        orvane::UnpackFolder a(parent);
        orvane::UnpackFolder b(parent);
        if (!a.Ok() || !b.Ok()) return 1;
        std::ofstream(a.GetPath().utf8_string() + "image.dcm") << "x";
        orvane::RemoveUnpackFoldersInUse();
        for (const orvane::UnpackFolder* folder : {&a, &b}) {
            const std::string path = utility::StripTrailingSeparator(folder->GetPath()).utf8_string();
            if (fs::exists(path) || fs::exists(path + ".lock")) return 2;
        }
        return 0;
    });
    EXPECT_EQ(ended, 0) << "1: no folders; 2: a folder or lock file stayed";
    // Only the fixture's own folder stays.
    EXPECT_EQ(ListTree(Root().string()), std::vector<std::string>{"unpack"});
}

// A package folder reached through a link (kept on another disk, say): the
// start-up clears in it what a killed viewer left, as loads unpack there,
// and still follows no link inside it.
TEST_F(Package, AFolderReachedThroughALinkIsClearedAsItIsUnpackedInto) {
    const fs::path real = Root() / "disk" / "packages";
    fs::create_directories(real);
    const fs::path linkedParent = Root() / "packages";
    fs::create_directory_symlink(real, linkedParent);
    const wxString parentText = W(linkedParent.string());

    imagetest::FolderHolder killed(linkedParent.string());
    ASSERT_FALSE(killed.Path().empty());
    killed.Kill();
    orvane::UnpackFolder own(parentText);
    ASSERT_TRUE(own.Ok());
    const std::string linked = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
    dir_.Write("elsewhere/precious.txt", "not the viewer's");
    fs::create_directory_symlink(Root() / "elsewhere", real / linked);

    EXPECT_EQ(orvane::RemoveStaleUnpackFolders(parentText), 1u);
    EXPECT_FALSE(fs::exists(killed.Folder()));
    EXPECT_FALSE(fs::exists(killed.Folder() + ".lock"));
    EXPECT_TRUE(fs::is_directory(own.GetPath().utf8_string()));
    EXPECT_TRUE(fs::is_symlink(linkedParent));
    EXPECT_TRUE(fs::is_symlink(real / linked));
    EXPECT_EQ(Read(Root() / "elsewhere" / "precious.txt"), "not the viewer's");
}

// The package folder is answered as the folder that links lead to; looking
// for it makes nothing.
TEST(PackageFolder, IsFoundWithoutBeingMadeAndAnsweredResolved) {
    testsupport::TempDir dir;
    foldertest::ScopedEnv data("XDG_DATA_HOME", (dir.Path() / "data").c_str());
    EXPECT_EQ(orvane::FindPackageFolder(orvane::kPackageFolderName), "");
    EXPECT_FALSE(fs::exists(dir.Path() / "data"));

    fs::create_directories(dir.Path() / "data");
    fs::create_directories(dir.Path() / "disk" / "packages");
    fs::create_directory_symlink(dir.Path() / "disk" / "packages", dir.Path() / "data" / orvane::kPackageFolderName);
    const std::string resolved = (dir.Path() / "disk" / "packages").string() + "/";
    EXPECT_EQ(orvane::FindPackageFolder(orvane::kPackageFolderName).utf8_string(), resolved);
    EXPECT_EQ(orvane::GetPackageFolder(orvane::kPackageFolderName).utf8_string(), resolved);
}

TEST(PackageFolder, LiesInTheLocalApplicationDataFolder) {
    const wxString folder = orvane::GetPackageFolder(orvane::kPackageFolderName);
    const fs::path expected = testsupport::TestHome() / ".local/share/Arvenna Brin Vale Software/";
    EXPECT_EQ(folder.utf8_string(), expected.string());
    EXPECT_TRUE(fs::is_directory(expected));
}

}  // namespace
