// Free space at a path: the volume's own, or that of the disc in a recorder,
// with recorders told by device number.

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "offpath_platform/optical_drives.h"
#include "offpath/disc_recorders.h"
#include "offpath/folder_test_support.h"

namespace fs = boost::filesystem;
using foldertest::Text;

namespace {

constexpr std::uint64_t kMB = 1024 * 1024;

// Storage with one volume answer for every path, paths on devices by their
// first element, and drives with discs of known free sectors.
class FakeStorage : public platform::StorageSystem {
public:
    FakeStorage() : previous_(platform::SetStorageSystem(this)) {}
    ~FakeStorage() override { platform::SetStorageSystem(previous_); }

    bool VolumeFreeBytes(const wxString&, std::uint64_t& bytes) override {
        ++volumeQueries;
        if (!volumeAnswers) return false;
        bytes = volumeFree;
        return true;
    }
    bool DeviceOfPath(const wxString& path, platform::DeviceNumber& device) override {
        // "/mnt/<n>/..." lies on device n.
        const wxString number = path.AfterFirst('/').AfterFirst('/').BeforeFirst('/');
        unsigned long value = 0;
        if (!path.StartsWith("/mnt/") || !number.ToULong(&value)) return false;
        device = value;
        return true;
    }
    bool ListOpticalDrives(std::vector<platform::OpticalDrive>& list) override {
        ++driveQueries;
        list = drives;
        return listable;
    }
    bool FreeDiscSectors(const platform::OpticalDrive& drive, std::uint64_t& sectors) override {
        asked.push_back(drive.name);
        if (drive.name == "sr-unwritable") return false;
        sectors = freeSectors;
        return true;
    }

    bool volumeAnswers = true;
    std::uint64_t volumeFree = 0;
    bool listable = true;
    std::vector<platform::OpticalDrive> drives;
    std::uint64_t freeSectors = 0;
    int volumeQueries = 0;
    int driveQueries = 0;
    std::vector<wxString> asked;

private:
    platform::StorageSystem* previous_;
};

TEST(GetFreeSpaceMB, AVolumeWithRoomAnswersWithoutAskingTheRecorders) {
    FakeStorage storage;
    storage.volumeFree = 5 * kMB + kMB - 1;
    int megabytes = -1;
    EXPECT_TRUE(utility::GetFreeSpaceMB("/mnt/3/file", &megabytes));
    EXPECT_EQ(megabytes, 5);
    EXPECT_EQ(storage.driveQueries, 0);
    // Far more than an int holds is answered as the largest int.
    storage.volumeFree = std::uint64_t{1} << 60;
    EXPECT_TRUE(utility::GetFreeSpaceMB("/mnt/3/file", &megabytes));
    EXPECT_EQ(megabytes, 2147483647);
    EXPECT_FALSE(utility::GetFreeSpaceMB("/mnt/3/file", nullptr));
}

TEST(GetFreeSpaceMB, AFullVolumeOnARecorderAnswersTheDiscsRoom) {
    FakeStorage storage;
    storage.drives = {{"sr0", 11}, {"sr1", 12}, {"sr-unwritable", 13}};
    storage.freeSectors = 359846;  // a blank 700 MB disc: 702 MiB
    struct Case {
        const char* path;
        bool volumeAnswers;
        bool found;
        int megabytes;
    };
    const Case cases[] = {
        {"/mnt/12/folder/file", false, true, 702},  // the volume cannot be asked
        {"/mnt/12", true, true, 702},               // the volume has no byte free
        {"/mnt/11/a", true, true, 702},
        {"/mnt/13/a", true, false, -1},  // a disc that cannot be written
        {"/mnt/14/a", true, false, -1},  // a full volume that is no recorder
        {"/elsewhere", true, false, -1},
        {"", true, false, -1},
    };
    for (const Case& c : cases) {
        storage.volumeAnswers = c.volumeAnswers;
        int megabytes = -1;
        EXPECT_EQ(utility::GetFreeSpaceMB(c.path, &megabytes), c.found) << c.path;
        EXPECT_EQ(megabytes, c.megabytes) << c.path;
    }
    EXPECT_TRUE(utility::IsDiscRecorderDrive("/mnt/13/a"));
    EXPECT_FALSE(utility::IsDiscRecorderDrive("/mnt/14/a"));
    int megabytes = -1;
    EXPECT_FALSE(utility::GetDiscFreeSpaceMB("/mnt/11/a", nullptr));
    EXPECT_TRUE(utility::GetDiscFreeSpaceMB("/mnt/11/a", &megabytes));
    EXPECT_EQ(megabytes, 702);
}

TEST(IsDiscRecorderDrive, NoRecordersOrNoListMeansNoRecorderDrive) {
    FakeStorage storage;
    EXPECT_FALSE(utility::IsDiscRecorderDrive("/mnt/11/a"));
    storage.drives = {{"sr0", 11}};
    storage.listable = false;
    EXPECT_FALSE(utility::IsDiscRecorderDrive("/mnt/11/a"));
    storage.listable = true;
    EXPECT_TRUE(utility::IsDiscRecorderDrive("/mnt/11/a"));
    // The first matching recorder is the one asked.
    storage.drives = {{"sr0", 11}, {"sr9", 11}};
    int megabytes = 0;
    storage.asked.clear();
    EXPECT_TRUE(utility::GetDiscFreeSpaceMB("/mnt/11/a", &megabytes));
    EXPECT_EQ(storage.asked, std::vector<wxString>{"sr0"});
}

// The system's storage over a block-device folder of the test's own: drives
// are found there and matched with real paths by their device numbers.
TEST(SystemStorage, MatchesRealPathsWithTheListedDrives) {
    testsupport::TempDir dir;
    struct stat status;
    ASSERT_EQ(stat(dir.Str().c_str(), &status), 0);
    const std::string here = std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    dir.Write("block/sr0/dev", "11:0\n");
    dir.Write("block/sr1/dev", here + "\n");  // as if this folder lay on a disc
    dir.Write("block/sr2/dev", "garbage\n");
    dir.Write("block/sda/dev", "8:0\n");
    fs::create_directories(dir.Path() / "block" / "sr3");
    const std::unique_ptr<platform::StorageSystem> system = platform::MakeSystemStorage(Text(dir.Path() / "block"));

    std::vector<platform::OpticalDrive> drives;
    ASSERT_TRUE(system->ListOpticalDrives(drives));
    ASSERT_EQ(drives.size(), 2u);
    for (const platform::OpticalDrive& drive : drives) {
        if (drive.name == "sr0") {
            EXPECT_EQ(drive.device, makedev(11, 0));
        }
        if (drive.name == "sr1") {
            EXPECT_EQ(drive.device, status.st_dev);
        }
    }
    std::uint64_t bytes = 0;
    EXPECT_TRUE(system->VolumeFreeBytes(Text(dir.Path()), bytes));
    EXPECT_FALSE(system->VolumeFreeBytes(Text(dir.Path() / "missing"), bytes));
    platform::DeviceNumber device = 0;
    ASSERT_TRUE(system->DeviceOfPath(Text(dir.Path() / "block" / "sr0" / "dev"), device));
    EXPECT_EQ(device, status.st_dev);
    std::vector<platform::OpticalDrive> none;
    EXPECT_FALSE(platform::MakeSystemStorage(Text(dir.Path() / "missing"))->ListOpticalDrives(none));

    // Through the free-space functions: this folder now lies on a recorder.
    platform::StorageSystem* previous = platform::SetStorageSystem(system.get());
    EXPECT_TRUE(utility::IsDiscRecorderDrive(Text(dir.Path() / "block")));
    int megabytes = -1;
    EXPECT_TRUE(utility::GetFreeSpaceMB(Text(dir.Path()), &megabytes));  // the volume has room: it answers
    EXPECT_GE(megabytes, 0);
    platform::SetStorageSystem(previous);
}

}  // namespace
