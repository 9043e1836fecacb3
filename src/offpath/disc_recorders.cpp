/*
 * Answers the free room at a path in MiB. It first asks the platform storage system for the
 * volume's free bytes. Failing that, it takes the free sectors of the disc in the optical drive
 * whose device number matches the path's. FindRecorder serves both disc queries, and each answer
 * is clamped to int.
 */
#include "offpath/disc_recorders.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "offpath_platform/optical_drives.h"

namespace utility {

namespace {

constexpr std::uint64_t kBytesPerMB = 1024 * 1024;

// Caps the value at the largest int, so a count above it answers that maximum rather than
// wrapping.
int ClampToInt(std::uint64_t value) {
    const auto most = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    return static_cast<int>(value > most ? most : value);
}

// The first recorder that holds the path; false when none does.
bool FindRecorder(const wxString& path, platform::OpticalDrive& found) {
    if (path.empty()) return false;
    platform::StorageSystem& storage = platform::GetStorageSystem();
    platform::DeviceNumber device = 0;
    if (!storage.DeviceOfPath(path, device)) return false;
    std::vector<platform::OpticalDrive> drives;
    if (!storage.ListOpticalDrives(drives)) return false;
    for (const platform::OpticalDrive& drive : drives) {
        // A recorder is matched by the device number of the path, not by the path's text.
        if (drive.device == device) {
            found = drive;
            return true;
        }
    }
    return false;
}

}  // namespace

bool GetFreeSpaceMB(const wxString& path, int* megabytes) {
    if (!megabytes) return false;
    std::uint64_t bytes = 0;
    // Zero free bytes counts as no answer, so a disc drive's volume falls through to the disc
    // query. A volume with 500,000 free bytes still answers true, with 0 MiB.
    if (!path.empty() && platform::GetStorageSystem().VolumeFreeBytes(path, bytes) && bytes > 0) {
        *megabytes = ClampToInt(bytes / kBytesPerMB);
        return true;
    }
    return IsDiscRecorderDrive(path) && GetDiscFreeSpaceMB(path, megabytes);
}

bool IsDiscRecorderDrive(const wxString& path) {
    platform::OpticalDrive drive;
    return FindRecorder(path, drive);
}

bool GetDiscFreeSpaceMB(const wxString& path, int* megabytes) {
    if (!megabytes) return false;
    platform::OpticalDrive drive;
    if (!FindRecorder(path, drive)) return false;
    std::uint64_t sectors = 0;
    if (!platform::GetStorageSystem().FreeDiscSectors(drive, sectors)) return false;
    // Sectors of 2048 bytes: two of them make a KiB pair, 1024 KiB a MiB.
    *megabytes = ClampToInt(sectors * (platform::kDiscSectorBytes / 1024) / 1024);
    return true;
}

}  // namespace utility
