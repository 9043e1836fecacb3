#include "theme/theme.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>
#include <wx/filefn.h>
#include <wx/filesys.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/strconv.h>
#include <wx/tarstrm.h>
#include <wx/wfstream.h>

#include "theme/image_bounds.h"
#include "tracelog/TraceLogFormatter.h"
#include "tracelog/TraceLogLevels.h"

namespace theme {

namespace {

constexpr const char* kTraceFile = "src\\theme\\theme";
// Trace lines, fixed so that the entries keep their places across edits.
constexpr int kLineRawDataFailed = 156;
constexpr int kLineEntryOpenFailed = 211;
constexpr int kLineNameNotInMap = 214;

// The location of a member inside the archive for the virtual file system.
// The archive path is written as a file URL, so that characters such as "#"
// or "%" in the folder names are not taken for the location's own syntax.
wxString MemberLocation(const wxString& archivePath, const wxString& member) {
    return wxFileSystem::FileNameToURL(wxFileName(archivePath)) + "#tar:" + member;
}

// The data of the member the reader has open, as far as the archive holds it.
std::vector<unsigned char> ReadMember(wxInputStream& member) {
    constexpr std::size_t kPiece = 64 * 1024;
    std::vector<unsigned char> bytes;
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kPiece);
        member.Read(bytes.data() + had, kPiece);
        const std::size_t got = member.LastRead();
        bytes.resize(had + got);
        if (got == 0) break;
    }
    return bytes;
}

}  // namespace

Theme* Theme::Instance() {
    static std::unique_ptr<Theme> instance(new Theme);
    return instance.get();
}

bool Theme::Load(const wxString& archivePath) {
    archivePath_ = archivePath;
    InitImageTable();
    if (wxFileExists(archivePath)) LoadArchive(archivePath);
    return true;
}

const wxImage& Theme::GetImage(int id) const {
    static const wxImage empty;
    if (id < 0 || id >= kImageCount) return empty;
    return images_[id];
}

void Theme::LoadArchive(const wxString& archivePath) {
    boost::unordered_map<std::string, int> ids;
    for (const ImageInfo& info : imageTable) ids[ImageKey(info.name)] = info.id;

    wxFFileInputStream file(archivePath, "rb");
    if (!file.IsOk()) return;
    wxTarInputStream tar(file, wxConvLocal);
    for (std::unique_ptr<wxTarEntry> entry(tar.GetNextEntry()); entry; entry.reset(tar.GetNextEntry())) {
        const std::string key = ImageKey(entry->GetInternalName());
        auto found = ids.find(key);
        if (found == ids.end()) {
            TraceLog::Formatter(kTraceFile, kLineNameNotInMap, TraceLog::Id::NONE, TraceLog::ERROR)(
                "Image name not in the name id map: %s", key.c_str());
            continue;
        }
        if (!tar.OpenEntry(*entry)) {
            TraceLog::Formatter(kTraceFile, kLineEntryOpenFailed, TraceLog::Id::NONE, TraceLog::ERROR)(
                "Failed to open theme tar entry: %s", key.c_str());
            continue;
        }
        // The table's type chooses the decoder, not the member's extension; a
        // member that does not decode, or announces an image larger than any
        // interface picture, leaves its slot empty.
        const wxBitmapType type = imageTable[found->second].type;
        const std::vector<unsigned char> bytes = ReadMember(tar);
        wxImage image;
        if (AcceptableImageData(bytes.data(), bytes.size(), type)) {
            wxMemoryInputStream member(bytes.data(), bytes.size());
            image.LoadFile(member, type);
        }
        images_[found->second] = image;
    }
}

boost::shared_ptr<ImageRawData> Theme::GetImageRawData(int id) const {
    auto raw = boost::shared_ptr<ImageRawData>(new ImageRawData);
    const bool known = id >= 0 && id < static_cast<int>(imageTable.size());
    const wxString name = known ? imageTable[id].name : wxString();
    std::uint32_t length = 0;
    if (!known || !ReadFileSystemFile(*raw, length, MemberLocation(archivePath_, name))) {
        raw->Clear();
        TraceLog::Formatter(kTraceFile, kLineRawDataFailed, TraceLog::Id::NONE, TraceLog::ERROR)(
            "Failed to get image raw data \"%s\" from theme: %s!", AsciiName(name).c_str(),
            archivePath_.utf8_string().c_str());
    }
    return raw;
}

bool ReadFileSystemFile(ImageRawData& data, std::uint32_t& length, const wxString& location) {
    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(location, wxFS_READ));
    if (!file) return false;
    wxInputStream* stream = file->GetStream();
    if (!stream) return false;
    const wxFileOffset size = stream->GetLength();
    if (size == wxInvalidOffset) return true;
    if (size < 0 || size > static_cast<wxFileOffset>(UINT32_MAX)) return false;
    // Read in pieces, so that a header that claims more than the archive holds
    // costs no more memory than the bytes that really arrive.
    const std::uint32_t announced = static_cast<std::uint32_t>(size);
    std::vector<unsigned char> bytes;
    constexpr std::size_t kPiece = 64 * 1024;
    while (bytes.size() < announced) {
        const std::size_t want = std::min<std::size_t>(kPiece, announced - bytes.size());
        const std::size_t had = bytes.size();
        bytes.resize(had + want);
        stream->Read(bytes.data() + had, want);
        const std::size_t got = stream->LastRead();
        bytes.resize(had + got);
        if (got == 0) break;
    }
    if (bytes.size() != announced) return false;
    data.Clear();
    data.data = new unsigned char[announced];
    data.length = announced;
    if (announced) std::memcpy(data.data, bytes.data(), announced);
    length = announced;
    return true;
}

}  // namespace theme
