/*
 * Answers questions about paths, mostly through Boost.Filesystem on the native paths that ToFsPath
 * makes, and through wxFileName for comparisons of text alone. MakeTimestampedFolder claims a
 * folder by creating it. GetFileVersion reads a whole file, searches its bytes for a version block
 * and decodes its numbers with ReadLittleEndian32.
 */
#include "offpath/file_queries.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "platform/paths.h"
#include "utility/files.h"

namespace fs = boost::filesystem;

namespace utility {

namespace {

fs::path ToFsPath(const wxString& path) { return fs::path(platform::ToNativePath(path)); }

// Files of more than this are not searched for a version resource.
constexpr std::uint64_t kVersionScanLimit = 256ull * 1024 * 1024;
// The signature that opens the fixed file information of a version resource.
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// The byte at `at` is the least significant, so bytes 01 02 03 04 give 0x04030201. The caller must
// leave four bytes from `at`.
std::uint32_t ReadLittleEndian32(const std::string& bytes, size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

bool IsSameFile(const wxString& a, const wxString& b) {
    // Identical text needs no disk, but two empty paths still answer false.
    if (a == b) return !a.empty();
    if (a.empty() || b.empty()) return false;
    boost::system::error_code ec;
    // Any error, such as either path not existing, answers false whatever `same` holds.
    const bool same = fs::equivalent(ToFsPath(a), ToFsPath(b), ec);
    return !ec && same;
}

bool IsSamePath(const wxString& a, const wxString& b) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return wxFileName::DirName(a).SameAs(wxFileName::DirName(b));
}

bool IsInsideFolder(const wxString& parent, const wxString& child) {
    // A child no longer than the parent cannot lie below it.
    if (parent.empty() || child.empty() || parent.length() >= child.length()) return false;
    wxFileName outer(parent);
    wxFileName inner(child);
    if (outer.HasName() || outer.HasExt() || inner.HasName() || inner.HasExt()) return false;
    if (outer.GetVolume() != inner.GetVolume()) return false;
    // Climbs from the child one folder at a time: with parent /a/ and child /a/b/c/, it compares
    // /a/b/ and then /a/, which matches.
    while (inner.GetDirCount() > 0) {
        inner.RemoveLastDir();
        if (inner.SameAs(outer)) return true;
    }
    return false;
}

bool IsDirectory(const wxString& path) {
    if (path.empty()) return false;
    boost::system::error_code ec;
    return fs::is_directory(ToFsPath(path), ec);
}

bool IsReadableFolder(const wxString& path) { return wxDir::Exists(path) && wxFileName::IsDirReadable(path); }

bool IsWritableFolder(const wxString& path) { return wxDir::Exists(path) && wxFileName::IsDirWritable(path); }

bool IsReadWriteFolder(const wxString& path) {
    return wxDir::Exists(path) && wxFileName::IsDirReadable(path) && wxFileName::IsDirWritable(path);
}

bool IsTiffFile(const wxString& path) {
    static const wxString kTiffExtensions[] = {"tif", "tiff"};
    const wxString extension = GetFileExtension(path).Lower();
    for (const wxString& tiff : kTiffExtensions) {
        if (extension == tiff) return true;
    }
    return false;
}

wxString MakeTimestampedFolder(const wxString& base) {
    const wxString folder = EnsureTrailingSeparator(base);
    // A base that cannot be made fails the stamped folder below it, which ends the search.
    static_cast<void>(MakeFolder(folder));
    wxString candidate;
    for (unsigned number = 0;; ++number) {
        // The time is read afresh on each attempt, so a later number may carry a later second.
        const std::string stamp = boost::posix_time::to_iso_string(boost::posix_time::second_clock::local_time());
        candidate =
            folder + wxString::FromUTF8(stamp) + wxString::Format("_%u", number) + wxUniChar(platform::kPathSeparator);
        boost::system::error_code ec;
        const bool created = fs::create_directory(ToFsPath(StripTrailingSeparator(candidate)), ec);
        // Taken by someone else: try the next number; any other failure ends the search.
        if (created || ec || number == std::numeric_limits<unsigned>::max()) break;
    }
    return candidate;
}

wxString GetFileVersion(const wxString& path) {
    boost::system::error_code ec;
    const std::uintmax_t size = fs::file_size(ToFsPath(path), ec);
    // The size is checked before the whole file is read into memory.
    if (ec || size > kVersionScanLimit) return wxString();
    std::string bytes;
    if (!ReadFileToString(path, bytes)) return wxString();

    // The version block is keyed by the UTF-16 text "VS_VERSION_INFO"; its
    // fixed file information follows the key on the next 32-bit boundary.
    static const char kKey[] = "VS_VERSION_INFO";
    std::string key;
    for (const char* c = kKey; *c; ++c) {
        key.push_back(*c);
        key.push_back('\0');
    }
    // These two bytes are the key's UTF-16 terminator; the 15 characters then make a key of 32
    // bytes.
    key.append(2, '\0');
    constexpr size_t kHeaderBytes = 6;  // block length, value length, type
    constexpr size_t kInfoBytes = 52;   // the fixed file information
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        // A match this near the start leaves no room for the header before it, so it cannot open a
        // block.
        if (at < kHeaderBytes) continue;
        const size_t blockStart = at - kHeaderBytes;
        size_t info = at + key.size();
        // Rounds the offset from the block start up to a multiple of four. A block at 100 with its
        // key at 106 ends the key at 138 and puts the information at 140.
        info = blockStart + ((info - blockStart + 3) & ~size_t{3});
        // A match too near the end of the file is passed over, and the search goes on from the
        // next byte.
        if (info + kInfoBytes > bytes.size()) continue;
        if (ReadLittleEndian32(bytes, info) != kFixedFileInfoSignature) continue;
        // Each 32-bit word holds two 16-bit parts, the high one first: 0x00030001 and 0x0000000C
        // give 3.1.0.12.
        const std::uint32_t most = ReadLittleEndian32(bytes, info + 8);
        const std::uint32_t least = ReadLittleEndian32(bytes, info + 12);
        return wxString::Format("%u.%u.%u.%u", most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF);
    }
    return wxString();
}

}  // namespace utility
