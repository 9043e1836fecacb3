/*
 * Answers storage questions for the rest of the program through a replaceable StorageSystem: the
 * free bytes of the volume holding a path, the device number of a path, the optical drives listed
 * in the sysfs block class folder, and the sectors still free on a writable disc. To find the free
 * sectors it sends MMC commands to the drive through the SCSI generic ioctl. A built-in
 * SystemStorage over "/sys/class/block" answers unless SetStorageSystem has put another in place,
 * through an atomic pointer that does not own it.
 */
#include "offpath_platform/optical_drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/paths.h"

namespace platform {

namespace {

// MMC commands that a recorder answers about its disc.
constexpr unsigned char kReadDiscInformation = 0x51;
constexpr unsigned char kReadTrackInformation = 0x52;
// READ TRACK INFORMATION addressed by track number, and the number that
// stands for the track still open for writing.
constexpr unsigned char kAddressByTrackNumber = 0x01;
constexpr unsigned char kInvisibleTrack = 0xFF;
// Disc status (disc information, byte 2, low two bits): a finalised disc takes no more data.
constexpr unsigned char kDiscStatusMask = 0x03;
constexpr unsigned char kDiscComplete = 0x02;
// The kernel gives each command up to ten seconds before failing it.
constexpr unsigned kCommandTimeoutMs = 10000;
// The reply lengths asked for; each length also goes into byte 8 of its ten-byte command as the
// allocation length.
constexpr size_t kDiscInformationBytes = 34;
constexpr size_t kTrackInformationBytes = 36;
// The free-block count starts at this byte of the track information and takes four bytes, most
// significant first.
constexpr size_t kFreeBlocksOffset = 16;

// Sends a command whose reply flows from the device into reply. True only when the ioctl succeeds
// and the transport, device, host and driver statuses all report no error.
bool RunCommand(int fd, unsigned char* command, unsigned char commandLength, unsigned char* reply, size_t replyLength) {
    unsigned char sense[32] = {};
    sg_io_hdr_t io = {};
    io.interface_id = 'S';
    io.cmd_len = commandLength;
    io.cmdp = command;
    io.dxfer_direction = SG_DXFER_FROM_DEV;
    io.dxferp = reply;
    io.dxfer_len = static_cast<unsigned>(replyLength);
    io.sbp = sense;
    io.mx_sb_len = sizeof(sense);
    io.timeout = kCommandTimeoutMs;
    if (ioctl(fd, SG_IO, &io) != 0) return false;
    return (io.info & SG_INFO_OK_MASK) == SG_INFO_OK && io.status == 0 && io.host_status == 0 && io.driver_status == 0;
}

class SystemStorage : public StorageSystem {
public:
    explicit SystemStorage(std::string blockClassFolder) : blockClassFolder_(std::move(blockClassFolder)) {}

    // f_bavail counts the blocks open to unprivileged users; 1000 such blocks of 4096 bytes give
    // 4,096,000.
    bool VolumeFreeBytes(const wxString& path, std::uint64_t& bytes) override {
        const std::string native = ToNativePath(path);
        struct statvfs volume;
        if (native.empty() || statvfs(native.c_str(), &volume) != 0) return false;
        bytes = static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
        return true;
    }

    // A block device node answers with the device it stands for, and any other path with the
    // device that holds it. This way a drive's node and a file on its disc give the same number.
    bool DeviceOfPath(const wxString& path, DeviceNumber& device) override {
        const std::string native = ToNativePath(path);
        struct stat status;
        if (native.empty() || stat(native.c_str(), &status) != 0) return false;
        device = S_ISBLK(status.st_mode) ? status.st_rdev : status.st_dev;
        return true;
    }

    bool ListOpticalDrives(std::vector<OpticalDrive>& drives) override {
        drives.clear();
        DIR* folder = opendir(blockClassFolder_.c_str());
        if (!folder) return false;
        // Only names that start with "sr" and go on, such as "sr0", are taken. Their "dev" file
        // must read as major:minor, for example "11:0", or the entry is skipped. An empty list
        // still answers true; only a folder that will not open answers false.
        while (dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name.compare(0, 2, "sr") != 0 || name.size() == 2) continue;
            std::ifstream dev(blockClassFolder_ + "/" + name + "/dev");
            unsigned major = 0;
            unsigned minor = 0;
            char colon = 0;
            if (!(dev >> major >> colon >> minor) || colon != ':') continue;
            drives.push_back({FromNativePath(name), makedev(major, minor)});
        }
        closedir(folder);
        return true;
    }

    bool FreeDiscSectors(const OpticalDrive& drive, std::uint64_t& sectors) override {
        const std::string node = "/dev/" + ToNativePath(drive.name);
        // O_NONBLOCK lets the node open even with no disc loaded, so the command itself decides
        // the answer.
        const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        bool ok = false;
        unsigned char disc[kDiscInformationBytes] = {};
        unsigned char discCommand[10] = {
            kReadDiscInformation, 0, 0, 0, 0, 0, 0, 0, static_cast<unsigned char>(sizeof(disc)), 0};
        // A finalised disc answers false rather than zero sectors, and the track is asked about
        // only when the disc still takes data.
        if (RunCommand(fd, discCommand, sizeof(discCommand), disc, sizeof(disc)) &&
            (disc[2] & kDiscStatusMask) != kDiscComplete) {
            unsigned char track[kTrackInformationBytes] = {};
            unsigned char trackCommand[10] = {kReadTrackInformation,
                                              kAddressByTrackNumber,
                                              0,
                                              0,
                                              0,
                                              kInvisibleTrack,
                                              0,
                                              0,
                                              static_cast<unsigned char>(sizeof(track)),
                                              0};
            if (RunCommand(fd, trackCommand, sizeof(trackCommand), track, sizeof(track))) {
                // Reply bytes 00 04 93 E0 from offset 16 give 0x0493E0, that is 300000 free
                // sectors.
                sectors = (std::uint64_t{track[kFreeBlocksOffset]} << 24) |
                          (std::uint64_t{track[kFreeBlocksOffset + 1]} << 16) |
                          (std::uint64_t{track[kFreeBlocksOffset + 2]} << 8) | track[kFreeBlocksOffset + 3];
                ok = true;
            }
        }
        close(fd);
        return ok;
    }

private:
    std::string blockClassFolder_;
};

// The built-in storage that answers whenever nothing else has been put in place.
SystemStorage g_systemStorage("/sys/class/block");
std::atomic<StorageSystem*> g_current{nullptr};

}  // namespace

// The caller owns the result, and it must outlive any time it is installed through
// SetStorageSystem, which only keeps the pointer.
std::unique_ptr<StorageSystem> MakeSystemStorage(const wxString& blockClassFolder) {
    return std::make_unique<SystemStorage>(ToNativePath(blockClassFolder));
}

StorageSystem& GetStorageSystem() {
    StorageSystem* current = g_current.load();
    return current ? *current : g_systemStorage;
}

// Passing nullptr brings back the built-in storage. The answer is the storage that was in force
// before, never null, so a caller can put it back.
StorageSystem* SetStorageSystem(StorageSystem* system) {
    StorageSystem* previous = g_current.exchange(system);
    return previous ? previous : &g_systemStorage;
}

}  // namespace platform
