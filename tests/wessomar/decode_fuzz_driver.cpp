// fuzz_wessomar_load for compilers without libFuzzer (g++): the same command
// line as the libFuzzer target for what scripts/test uses
//   fuzz_wessomar_load [-max_total_time=S] [-runs=N] [-seed=N] <corpus folder>...
// and the same check per input, fed by random mutations (chains of flips,
// overwrites, insertions, deletions, truncations and huge lengths) of the
// corpus files and of generated files of every covered kind. The input being
// decoded sits in <build>/fuzz-work/wessomar-load-input while it runs, so a
// crash (the sanitizer's report ends the process) leaves it there to be kept
// as a regression input; an unsound result is copied next to it and ends the
// run with status 1.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>


#include "decoded_image.h"
#include "wessomar/decode_fixtures.h"
#include "wessomar/decode_fuzz_check.h"

namespace {

std::vector<std::string> GeneratedSeeds(const std::filesystem::path& folder) {
    std::vector<std::string> seeds;
    for (const std::string& path : decodetest::WriteFuzzSeeds(folder.string())) {
        seeds.push_back(decodetest::ReadBytes(path));
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    long runs = -1;
    unsigned seed = static_cast<unsigned>(getpid());
    std::vector<std::filesystem::path> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-max_total_time=", 0) == 0) {
            seconds = std::atof(arg.c_str() + 16);
        } else if (arg.rfind("-runs=", 0) == 0) {
            runs = std::atol(arg.c_str() + 6);
        } else if (arg.rfind("-seed=", 0) == 0) {
            seed = static_cast<unsigned>(std::atol(arg.c_str() + 6));
        } else if (!arg.empty() && arg[0] != '-') {
            folders.emplace_back(arg);
        }
    }
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path work = (error ? std::filesystem::path(".") : exe.parent_path().parent_path()) /
                                       "fuzz-work";
    std::filesystem::create_directories(work / "generated", error);
    std::vector<std::string> seeds = GeneratedSeeds(work / "generated");
    for (const auto& folder : folders) {
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.is_regular_file()) {
                seeds.push_back(decodetest::ReadBytes(entry.path().string()));
            }
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "fuzz_wessomar_load: no seed inputs\n");
        return 1;
    }
    const std::string input = (work / "wessomar-load-input").string();
    std::fprintf(stderr, "fuzz_wessomar_load: %zu seeds, seed %u, %.0f s; the input in decoding is %s\n",
                 seeds.size(), seed, seconds, input.c_str());
    std::mt19937 random(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long done = 0;
    while ((runs < 0 || done < runs) && std::chrono::steady_clock::now() < end) {
        std::string bytes = seeds[random() % seeds.size()];
        const int chain = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < chain; ++c) {
            bytes = decodetest::Mutate(bytes, random);
        }
        decodetest::WriteBytes(input, bytes);
        for (int frame : {-1, 1}) {
            std::string why;
            auto image = wessomar::DecodeFile(input, frame, &why);
            const std::string fault = decodetest::CheckDecoded(image.get(), why, frame);
            if (!fault.empty()) {
                const std::string kept = (work / ("unsound-" + std::to_string(done))).string();
                decodetest::WriteBytes(kept, bytes);
                std::fprintf(stderr, "fuzz_wessomar_load: unsound decode (frame %d): %s; input kept in %s\n", frame,
                             fault.c_str(), kept.c_str());
                return 1;
            }
        }
        ++done;
    }
    std::remove(input.c_str());
    std::fprintf(stderr, "fuzz_wessomar_load: %ld inputs, all refused or sound\n", done);
    return 0;
}
