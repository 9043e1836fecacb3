/*
 * Builds zip archives for the tests with the toolkit's writer, patches member names in an
 * archive's bytes, lists a folder tree, and runs a forked helper that holds an unpack folder. The
 * helper sends its folder path through one pipe, then waits on a second pipe whose write end the
 * parent keeps. End closes that end so the helper leaves normally and its exit code is collected;
 * Kill sends SIGKILL instead, so none of the helper's own cleanup runs.
 */
#include "image/package_fixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "image/unpack_folder.h"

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
            // Unix zip writers keep the mode in the upper 16 bits of the external attributes, e.g.
            // 0120777 (a link) becomes 0120777 << 16.
            entry->SetExternalAttributes(static_cast<wxUint32>(member.unixMode) << 16);
        }
        ASSERT_TRUE(zip.PutNextEntry(entry));
        // Folder entries carry no data.
        if (member.folder) continue;
        zip.Write(member.bytes.data(), member.bytes.size());
        // `fill` repeated `fillTimes` times goes between `bytes` and `tail`, so large members need
        // not be held in memory.
        for (std::uint64_t i = 0; i < member.fillTimes; ++i) zip.Write(member.fill.data(), member.fill.size());
        zip.Write(member.tail.data(), member.tail.size());
    }
    ASSERT_TRUE(zip.Close());
}

void PatchName(const std::string& path, const std::string& placeholder, const std::string& name) {
    // Equal lengths keep every offset and size field in the archive valid.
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
    // Fewer than two hits means the placeholder is missing from one of the two records.
    ASSERT_GE(replaced, 2) << "the name stands in the local header and in the central directory";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ListTree(const std::string& folder) {
    namespace fs = boost::filesystem;
    std::vector<std::string> found;
    boost::system::error_code ec;
    // A missing folder gives an empty list; an error during the walk stops it and keeps what was
    // found.
    if (!fs::exists(folder, ec)) return found;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        found.push_back(it->path().lexically_relative(folder).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

FolderHolder::FolderHolder(const std::string& parent) {
    int report[2];
    int end[2];
    // Not inherited by programs that others start (a viewer would keep the
    // helper from seeing the end of its pipe).
    if (pipe2(report, O_CLOEXEC) != 0) return;
    if (pipe2(end, O_CLOEXEC) != 0) {
        close(report[0]);
        close(report[1]);
        return;
    }
    // Flushes stdio buffers so the child does not write the parent's pending output a second time.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(report[0]);
        close(end[1]);
        int code = 1;
        {
            orvane::UnpackFolder folder(wxString::FromUTF8(parent));
            if (folder.Ok()) {
                const std::string path = folder.GetPath().utf8_string();
                std::ofstream(path + "image.dcm") << "a patient";
                // Exits with 0 only when the whole path went through the pipe.
                code = write(report[1], path.data(), path.size()) == static_cast<ssize_t>(path.size()) ? 0 : 1;
                // Closing the write end gives the parent end-of-file, which ends its read loop.
                close(report[1]);
                char byte;
                // Blocks until the parent closes its end of `end`.
                while (read(end[0], &byte, 1) > 0) {
                }
            }
        }  // the folder goes as when its load ends
        _exit(code);
    }
    close(report[1]);
    close(end[0]);
    end_ = end[1];
    char buffer[4096];
    ssize_t got;
    while ((got = read(report[0], buffer, sizeof buffer)) > 0) path_.append(buffer, static_cast<std::size_t>(got));
    close(report[0]);
}

FolderHolder::~FolderHolder() { End(); }

// Drops the last character, the trailing separator.
std::string FolderHolder::Folder() const { return path_.empty() ? path_ : path_.substr(0, path_.size() - 1); }

bool FolderHolder::End() {
    if (pid_ <= 0) return false;
    // The helper's read then returns 0, so it leaves the scope and its folder's destructor runs.
    close(end_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void FolderHolder::Kill() {
    if (pid_ <= 0) return;
    // SIGKILL runs no destructor, so the folder and its lock stay behind, as a killed viewer's do.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(end_);
    pid_ = -1;
}

}  // namespace imagetest
