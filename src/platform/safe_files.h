#pragma once
// File creation that never follows a symbolic link: for writing untrusted
// content (members of an archive) into a folder of our own.

#include <cstddef>

#include <wx/string.h>

namespace platform {

// True when the path itself is a symbolic link (the link is not followed).
bool IsSymbolicLink(const wxString& path);

// Writes one regular file. Opening creates the file (permission bits 0666
// before the process's mask) or empties an existing regular file; it fails
// when the last element of the path is a symbolic link or not a regular file.
class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    [[nodiscard]] bool Open(const wxString& path);
    // Writes all bytes; false on any failure.
    [[nodiscard]] bool Write(const void* data, std::size_t size);
    // Closes the file; false when it was not open or closing failed.
    [[nodiscard]] bool Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform
