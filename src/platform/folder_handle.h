#pragma once
// A folder held open, so that what is done in it stays in it: its entries
// are made, looked at, locked (file_lock.h) and removed (tree_removal.h)
// relative to the open folder, never through its path again. The path that
// opens it is taken as it leads then (links on its way followed); the folder
// stays the one held when it is later moved, or its path is made to lead
// elsewhere (a link put in its place or above it).

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// What an entry is itself (a link is a link, whatever it points to).
enum class EntryKind { Folder, File, Link, Other };

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
};

class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;

    // Opens the folder at the path (native form); false when it is no folder
    // or cannot be opened. One held already is let go first.
    [[nodiscard]] bool Open(const std::string& path);
    // Opens the folder `name` (one element) in the open folder `parent`,
    // never through a link: false when it is a link or no folder. One held
    // already is let go first.
    [[nodiscard]] bool OpenBelow(const FolderHandle& parent, const std::string& name);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The open folder's descriptor (-1 when none is open); it stays this object's.
    int Descriptor() const { return fd_; }

    // Makes the folder `name` (one element) in it; true only when this call made it.
    [[nodiscard]] bool MakeFolder(const std::string& name) const;
    // What the entry `name` (one element) is; false when there is none.
    [[nodiscard]] bool GetKind(const std::string& name, EntryKind& kind) const;
    // Its entries, without "." and ".."; false when it cannot be read.
    [[nodiscard]] bool List(std::vector<FolderEntry>& entries) const;

private:
    int fd_ = -1;
};

// Writes one regular file in an open folder: opening makes the file
// `name` (one element) there (permission bits 0666 before the process's
// mask) or empties an existing regular file; it fails when the entry is a
// link or anything but a regular file.
class FileWriterIn {
public:
    FileWriterIn() = default;
    ~FileWriterIn();
    FileWriterIn(const FileWriterIn&) = delete;
    FileWriterIn& operator=(const FileWriterIn&) = delete;

    [[nodiscard]] bool Open(const FolderHandle& folder, const std::string& name);
    // Writes all bytes; false on any failure.
    [[nodiscard]] bool Write(const void* data, std::size_t size);
    // Closes the file; false when it was not open or closing failed.
    [[nodiscard]] bool Close();

private:
    int fd_ = -1;
};

}  // namespace platform
