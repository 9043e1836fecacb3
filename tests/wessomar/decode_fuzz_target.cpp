// libFuzzer target: arbitrary bytes through the processing library's load
// path (DecodeFile of all frames and of frame 1). Built with clang only.
//
// New inputs are written to a work folder in the build tree that is put in
// front of the corpus folders given on the command line (libFuzzer writes to
// the first one), so the kept corpus in the source tree stays as committed;
// the work folder is seeded with generated files of every covered kind.
// Files given instead of folders (fuzz_wessomar_load FILE...) are replayed
// once each, by libFuzzer itself.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dispatch/decode_file.h"
#include "wessomar/decode_fixtures.h"
#include "wessomar/decode_fuzz_check.h"

namespace {

std::string g_input;

void Seed(const std::filesystem::path& folder) { decodetest::WriteFuzzSeeds(folder.string()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::error_code error;
    g_input =
        (std::filesystem::temp_directory_path(error) / ("wessomar-fuzz-" + std::to_string(getpid()) + ".dcm")).string();
    std::atexit([] { std::remove(g_input.c_str()); });
    int firstPath = 1;
    while (firstPath < *argc && (*argv)[firstPath][0] == '-') {
        ++firstPath;
    }
    if (firstPath < *argc && !std::filesystem::is_directory((*argv)[firstPath], error)) {
        return 0;  // a replay of files
    }
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path work =
        (error ? std::filesystem::path(".") : exe.parent_path().parent_path()) / "fuzz-work" / "wessomar-load";
    std::filesystem::create_directories(work, error);
    if (std::filesystem::is_empty(work, error)) {
        Seed(work);
    }
    // argv: flags stay first, then the work folder, then the given folders.
    static std::vector<std::string> strings;
    static std::vector<char*> pointers;
    strings.assign(*argv, *argv + *argc);
    std::size_t firstFolder = 1;
    while (firstFolder < strings.size() && !strings[firstFolder].empty() && strings[firstFolder][0] == '-') {
        ++firstFolder;
    }
    if (firstFolder < strings.size()) {
        strings.insert(strings.begin() + static_cast<std::ptrdiff_t>(firstFolder), work.string());
    }
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    *argc = static_cast<int>(strings.size());
    *argv = pointers.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::FILE* file = std::fopen(g_input.c_str(), "wb");
        if (file == nullptr) {
            return 0;
        }
        if (size > 0) {
            std::fwrite(data, 1, size, file);
        }
        std::fclose(file);
    }
    for (int frame : {-1, 1}) {
        std::string why;
        auto image = wessomar::DecodeFile(g_input, frame, &why);
        const std::string fault = decodetest::CheckDecoded(image.get(), why, frame);
        if (!fault.empty()) {
            std::fprintf(stderr, "unsound decode (frame %d): %s\n", frame, fault.c_str());
            std::abort();
        }
    }
    return 0;
}
