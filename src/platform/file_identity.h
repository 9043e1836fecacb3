#pragma once
// What makes a file or folder the same one whatever path leads to it: for the
// walks that follow links and must not enter a folder that they are already
// inside (a link back up the tree would otherwise lead them round for ever).

#include <cstdint>
#include <tuple>

#include <wx/string.h>

namespace platform {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t node = 0;

    bool operator<(const FileIdentity& other) const {
        return std::tie(device, node) < std::tie(other.device, other.node);
    }
    bool operator==(const FileIdentity& other) const { return device == other.device && node == other.node; }
};

// The identity of what the path leads to (links followed); false when the
// path leads nowhere or cannot be looked at.
bool GetFileIdentity(const wxString& path, FileIdentity& identity);

}  // namespace platform
