#include "utility/zip_directory.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include <wx/ffile.h>
#include <wx/log.h>

namespace utility {

namespace {

constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
// The end record's comment is at most this long, so the record starts within
// this many bytes before the archive's last 22.
constexpr std::size_t kMaxCommentLength = 0xFFFF;
// The extra field that holds the 64-bit sizes and offset.
constexpr std::uint16_t kZip64ExtraId = 1;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;

// The Unix file type bits and the type of a symbolic link.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixSymbolicLink = 0120000;

std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t Le64(const unsigned char* p) {
    return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

class Reader {
public:
    explicit Reader(wxFFile& file) : file_(file) {}
    bool ReadAt(std::uint64_t at, void* into, std::size_t size) {
        if (at > static_cast<std::uint64_t>(std::numeric_limits<wxFileOffset>::max()) ||
            !file_.Seek(static_cast<wxFileOffset>(at))) {
            return false;
        }
        return file_.Read(into, size) == size;
    }
    std::uint32_t SignatureAt(std::uint64_t at) {
        unsigned char bytes[4];
        return ReadAt(at, bytes, sizeof bytes) ? Le32(bytes) : 0;
    }

private:
    wxFFile& file_;
};

// Where the end record starts: the last place in the archive's tail where its
// signature stands, as the toolkit looks for it; -1 for none.
std::int64_t FindEndRecord(Reader& reader, std::uint64_t length) {
    if (length < kEndSize) return -1;
    const std::uint64_t last = length - kEndSize;
    const std::uint64_t first = last > kMaxCommentLength ? last - kMaxCommentLength : 0;
    std::vector<unsigned char> tail(static_cast<std::size_t>(length - first));
    if (!reader.ReadAt(first, tail.data(), tail.size())) return -1;
    for (std::uint64_t at = last + 1; at-- > first;) {
        if (Le32(&tail[static_cast<std::size_t>(at - first)]) == kEndSignature) return static_cast<std::int64_t>(at);
    }
    return -1;
}

// The 64-bit local header offset from an entry's extra field, read the way
// the toolkit reads it: the field's values stand in the order size,
// compressed size, offset, each present only when its 32-bit field is full.
bool Zip64Offset(const std::vector<unsigned char>& extra, std::uint32_t size, std::uint32_t compressed,
                 std::uint64_t& offset) {
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        const std::uint16_t id = Le16(&extra[at]);
        const std::uint16_t length = Le16(&extra[at + 2]);
        if (id == kZip64ExtraId) {
            std::size_t field = at + 4;
            const std::size_t end = std::min(extra.size(), field + length);
            if (size == kZip64Marker) field += 8;
            if (compressed == kZip64Marker) field += 8;
            if (field + 8 > end) return false;
            offset = Le64(&extra[field]);
            return true;
        }
        at += 4 + static_cast<std::size_t>(length);
    }
    return false;
}

}  // namespace

bool ZipDirectory::Read(const wxString& archive, std::size_t maxEntries, const std::function<bool()>& stop) {
    entries_.clear();
    wxLogNull quiet;
    wxFFile file;
    if (archive.empty() || !file.Open(archive, "rb")) return false;
    const wxFileOffset size = file.Length();
    if (size < 0) return false;
    const auto length = static_cast<std::uint64_t>(size);
    Reader reader(file);

    const std::int64_t endAt = FindEndRecord(reader, length);
    if (endAt < 0) return false;
    std::array<unsigned char, kEndSize> end{};
    if (!reader.ReadAt(static_cast<std::uint64_t>(endAt), end.data(), end.size())) return false;
    if (static_cast<std::uint64_t>(endAt) + kEndSize + Le16(&end[20]) > length) return false;
    std::uint64_t total = Le16(&end[10]);
    std::uint64_t directorySize = Le32(&end[12]);
    std::uint64_t directoryOffset = Le32(&end[16]);

    // A ZIP64 end record, named by the locator right before the end record.
    if (static_cast<std::uint64_t>(endAt) >= kZip64LocatorSize) {
        std::array<unsigned char, kZip64LocatorSize> locator{};
        if (reader.ReadAt(static_cast<std::uint64_t>(endAt) - kZip64LocatorSize, locator.data(), locator.size()) &&
            Le32(&locator[0]) == kZip64LocatorSignature) {
            std::array<unsigned char, kZip64EndSize> end64{};
            if (!reader.ReadAt(Le64(&locator[8]), end64.data(), end64.size()) ||
                Le32(&end64[0]) != kZip64EndSignature || Le64(&end64[4]) < kZip64EndSize - 12) {
                return false;
            }
            total = Le64(&end64[32]);
            directorySize = Le64(&end64[40]);
            directoryOffset = Le64(&end64[48]);
        }
    }
    if (total == 0) return true;

    // The directory where the end record says, else right before the end
    // record (bytes were put in front of the archive): then every offset is
    // off by as much. The shift is kept modulo 2^64 (a hostile archive's
    // offsets may be anything), which adds up as a signed shift would.
    std::uint64_t at = directoryOffset;
    std::uint64_t adjustment = 0;
    if (reader.SignatureAt(at) != kCentralSignature) {
        if (directorySize > static_cast<std::uint64_t>(endAt)) return false;
        at = static_cast<std::uint64_t>(endAt) - directorySize;
        if (reader.SignatureAt(at) != kCentralSignature) return false;
        adjustment = at - directoryOffset;
    }

    std::vector<unsigned char> extra;
    // Records are counted, not the members they name: records that all name
    // one member would otherwise be read to the directory's end.
    for (std::size_t records = 0; records < maxEntries; ++records) {
        if (stop && stop()) return false;
        const std::uint32_t signature = reader.SignatureAt(at);
        if (signature == kEndSignature || signature == kZip64EndSignature) return true;
        std::array<unsigned char, kCentralSize> header{};
        if (signature != kCentralSignature || !reader.ReadAt(at, header.data(), header.size())) return false;

        const std::uint16_t nameLength = Le16(&header[28]);
        const std::uint16_t extraLength = Le16(&header[30]);
        const std::uint16_t commentLength = Le16(&header[32]);
        ZipDirectoryEntry entry;
        entry.system = header[5];
        entry.externalAttributes = Le32(&header[38]);
        std::uint64_t offset = Le32(&header[42]);
        if (nameLength > 0) {
            unsigned char first = 0;
            if (!reader.ReadAt(at + kCentralSize, &first, 1)) return false;
            entry.rootedName = first == '/' || first == '\\';
        }
        if (offset == kZip64Marker && extraLength > 0) {
            extra.resize(extraLength);
            if (!reader.ReadAt(at + kCentralSize + nameLength, extra.data(), extra.size())) return false;
            Zip64Offset(extra, Le32(&header[24]), Le32(&header[20]), offset);
        }
        // Two records of one member: a link in either makes it a link.
        const std::uint64_t key = offset + adjustment;
        const auto [found, added] = entries_.emplace(key, entry);
        if (!added && !IsSymbolicLinkEntry(found->second)) {
            entry.rootedName = entry.rootedName || found->second.rootedName;
            found->second = entry;
        }
        at += kCentralSize + nameLength + extraLength + commentLength;
    }
    return true;
}

const ZipDirectoryEntry* ZipDirectory::AtOffset(std::uint64_t offset) const {
    const auto found = entries_.find(offset);
    return found == entries_.end() ? nullptr : &found->second;
}

bool IsSymbolicLinkEntry(const ZipDirectoryEntry& entry) {
    return ((entry.externalAttributes >> 16) & kUnixTypeMask) == kUnixSymbolicLink;
}

}  // namespace utility
