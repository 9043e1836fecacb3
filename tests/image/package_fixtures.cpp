#include "image/package_fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace imagetest {

void WriteZip(const std::string& path, const std::vector<Member>& members) {
    wxFFileOutputStream file(wxString::FromUTF8(path));
    ASSERT_TRUE(file.IsOk());
    wxZipOutputStream zip(file);
    for (const Member& member : members) {
        auto* entry = new wxZipEntry(wxString::FromUTF8(member.name));
        entry->SetIsDir(member.folder);
        if (member.unixMode != 0) {
            entry->SetSystemMadeBy(wxZIP_SYSTEM_UNIX);
            entry->SetExternalAttributes(static_cast<wxUint32>(member.unixMode) << 16);
        }
        ASSERT_TRUE(zip.PutNextEntry(entry));
        if (member.folder) continue;
        zip.Write(member.bytes.data(), member.bytes.size());
        for (std::uint64_t i = 0; i < member.fillTimes; ++i) zip.Write(member.fill.data(), member.fill.size());
        zip.Write(member.tail.data(), member.tail.size());
    }
    ASSERT_TRUE(zip.Close());
}

void PatchName(const std::string& path, const std::string& placeholder, const std::string& name) {
    ASSERT_EQ(placeholder.size(), name.size());
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int replaced = 0;
    for (std::size_t at = bytes.find(placeholder); at != std::string::npos; at = bytes.find(placeholder, at)) {
        bytes.replace(at, placeholder.size(), name);
        ++replaced;
    }
    ASSERT_GE(replaced, 2) << "the name stands in the local header and in the central directory";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ListTree(const std::string& folder) {
    namespace fs = boost::filesystem;
    std::vector<std::string> found;
    boost::system::error_code ec;
    if (!fs::exists(folder, ec)) return found;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        found.push_back(it->path().lexically_relative(folder).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace imagetest
