#pragma once
// Storage questions of the free-space functions: the room left on the volume
// that holds a path, and the optical drives (disc recorders) of the system
// with the free room on the writable disc in each. A drive is told by its
// device number: a path lies on a drive when the file system that holds it is
// mounted from that drive, or when the path is the drive's own device node.
// Behind an interface, so that tests (and machines without a drive) can put
// drives of their own in place of the system's.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

namespace platform {

using DeviceNumber = std::uint64_t;

struct OpticalDrive {
    wxString name;        // the kernel's name, such as "sr0"
    DeviceNumber device;  // the block device's number
};

// Disc sectors hold this many bytes.
inline constexpr std::uint64_t kDiscSectorBytes = 2048;

class StorageSystem {
public:
    virtual ~StorageSystem() = default;
    // The bytes that the calling user may still write on the volume holding
    // the path; false when that cannot be asked.
    [[nodiscard]] virtual bool VolumeFreeBytes(const wxString& path, std::uint64_t& bytes) = 0;
    // The device the path lies on (for a device node: the device itself).
    [[nodiscard]] virtual bool DeviceOfPath(const wxString& path, DeviceNumber& device) = 0;
    // The optical drives; false when they cannot be listed.
    [[nodiscard]] virtual bool ListOpticalDrives(std::vector<OpticalDrive>& drives) = 0;
    // The free sectors on the writable disc in the drive; false without a
    // disc, with a disc that cannot be written, or when the drive cannot be asked.
    [[nodiscard]] virtual bool FreeDiscSectors(const OpticalDrive& drive, std::uint64_t& sectors) = 0;
};

// The system's storage with its optical drives listed from the given folder
// of the kernel's block-device classes (each drive a subfolder "srN" with a
// file "dev" holding "major:minor"); the system's own uses /sys/class/block.
// Discs are asked through the drive's device node in /dev.
std::unique_ptr<StorageSystem> MakeSystemStorage(const wxString& blockClassFolder);

// The current storage system: the system's own unless replaced.
StorageSystem& GetStorageSystem();
// Puts another in place of the current one and answers the previous one; null
// puts the system's own back. The caller keeps ownership.
StorageSystem* SetStorageSystem(StorageSystem* system);

}  // namespace platform
