#pragma once
// Image packages for the tests, written with the toolkit's zip writer: plain
// ones and hostile ones (names the writer would not write are patched into
// the archive's bytes afterwards).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace imagetest {

struct Member {
    std::string name;
    std::string bytes;
    bool folder = false;
    // Unix file type and mode bits for the external attributes (0: the writer's default).
    unsigned int unixMode = 0;
    // Large members without holding them: after the bytes, `fill` written
    // `fillTimes` times, then `tail`.
    std::string fill;
    std::uint64_t fillTimes = 0;
    std::string tail;
};

// Writes the members in order into a zip archive at the path (deflated).
void WriteZip(const std::string& path, const std::vector<Member>& members);

// Replaces every occurrence of `placeholder` in the file by `name` (same
// length), so member names that the writer normalises can be written as they are.
void PatchName(const std::string& path, const std::string& placeholder, const std::string& name);

// Every file and link below the folder, as paths relative to it, sorted.
std::vector<std::string> ListTree(const std::string& folder);

// A helper process that holds an unpack folder below the parent, as a
// running viewer's load does: it makes the folder (with a file in it),
// reports its path and holds it until told to end.
class FolderHolder {
public:
    explicit FolderHolder(const std::string& parent);
    ~FolderHolder();
    FolderHolder(const FolderHolder&) = delete;
    FolderHolder& operator=(const FolderHolder&) = delete;

    // The unpack folder, ending in a separator; empty when none was made.
    const std::string& Path() const { return path_; }
    // The same without the separator.
    std::string Folder() const;
    // Ends the helper as a load ends (its folder goes); true when it ended normally.
    bool End();
    // Kills the helper as a viewer is killed: nothing of its own runs any more.
    void Kill();

private:
    int pid_ = -1;
    int end_ = -1;
    std::string path_;
};

}  // namespace imagetest
