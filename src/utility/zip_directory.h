#pragma once
// The central directory of a zip archive as the archive itself records it.
//
// The toolkit's zip reader rewrites the Unix file type of every entry that is
// not a folder into a plain file's (and drops a leading "/" from names), so a
// symbolic-link member, or an absolute name, can only be told from these
// records. Entries are matched to the toolkit's by the offset of their local
// header, which the toolkit reports (wxZipEntry::GetOffset) after the same
// correction for bytes put in front of the archive that is made here.
//
// Reading is bounded: the end record is looked for in the archive's last
// 64 KiB and 22 bytes only, at most the given number of records is read
// (records that name a member named before count as well), and per record
// only its fixed part and its extra field are kept in memory.

#include <cstdint>
#include <functional>
#include <map>

#include <wx/string.h>

namespace utility {

struct ZipDirectoryEntry {
    std::uint8_t system = 0;  // the "made by" host (3: Unix)
    std::uint32_t externalAttributes = 0;
    bool rootedName = false;  // the stored name begins with "/" or "\"
};

class ZipDirectory {
public:
    // Reads at most `maxEntries` records of the archive's central directory
    // (ZIP64 included); false when the archive has no readable directory or
    // `stop` (asked before each record) answered true (the entries read so
    // far are kept).
    [[nodiscard]] bool Read(const wxString& archive, std::size_t maxEntries, const std::function<bool()>& stop = {});

    // The entry whose local header lies at the offset; null for none.
    const ZipDirectoryEntry* AtOffset(std::uint64_t offset) const;

private:
    std::map<std::uint64_t, ZipDirectoryEntry> entries_;
};

// Whether the entry's Unix file type (the high half of its external
// attributes) is a symbolic link. Hosts other than Unix leave that half at
// zero, so the type is taken whatever host made the entry.
bool IsSymbolicLinkEntry(const ZipDirectoryEntry& entry);

}  // namespace utility
