// fuzz_wessomar_load for compilers without libFuzzer (g++): the same command
// line as the libFuzzer target for what scripts/test uses
//   fuzz_wessomar_load [-max_total_time=S] [-runs=N] [-seed=N] [-rss_limit_mb=M] [-timeout=S]
//                      <corpus folder or file>...
// (files given alone are replayed once each, as libFuzzer does), and the same
// check per input; an input that takes more than the timeout or grows the
// process beyond the memory limit ends the run with status 1, as in libFuzzer, fed by random mutations (chains of
// flips, overwrites, insertions, deletions, truncations and huge lengths) of the corpus files and of generated files of
// every covered kind. The input being decoded sits in <build>/fuzz-work/wessomar-load-input while it runs, so a crash
// (the sanitizer's report ends the process) leaves it there to be kept as a regression input; an unsound result is
// copied next to it and ends the run with status 1.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dispatch/decode_file.h"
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

std::uint64_t ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoull(line.substr(6)) / 1024;
        }
    }
    return 0;
}

std::string g_current;  // the input in decoding, for the reports below

void TimedOut(int) {
    static const char kText[] = "fuzz_wessomar_load: an input took longer than the timeout; it is ";
    (void)!write(2, kText, sizeof kText - 1);
    (void)!write(2, g_current.c_str(), g_current.size());
    (void)!write(2, "\n", 1);
    _exit(1);
}

// Decodes one input (all frames and frame 1) under the per-input timeout;
// answers what is unsound about it, empty when nothing.
std::string DecodeChecked(const std::string& path, unsigned timeout) {
    g_current = path;
    alarm(timeout);
    std::string fault;
    for (int frame : {-1, 1}) {
        std::string why;
        auto image = wessomar::DecodeFile(path, frame, &why);
        fault = decodetest::CheckDecoded(image.get(), why, frame);
        if (!fault.empty()) {
            fault = "frame " + std::to_string(frame) + ": " + fault;
            break;
        }
    }
    alarm(0);
    return fault;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    long runs = -1;
    unsigned seed = static_cast<unsigned>(getpid());
    unsigned timeout = 1200;
    std::uint64_t rssLimitMb = 2048;
    std::vector<std::filesystem::path> folders;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-max_total_time=", 0) == 0) {
            seconds = std::atof(arg.c_str() + 16);
        } else if (arg.rfind("-runs=", 0) == 0) {
            runs = std::atol(arg.c_str() + 6);
        } else if (arg.rfind("-seed=", 0) == 0) {
            seed = static_cast<unsigned>(std::atol(arg.c_str() + 6));
        } else if (arg.rfind("-timeout=", 0) == 0) {
            timeout = static_cast<unsigned>(std::atol(arg.c_str() + 9));
        } else if (arg.rfind("-rss_limit_mb=", 0) == 0) {
            rssLimitMb = static_cast<std::uint64_t>(std::atoll(arg.c_str() + 14));
        } else if (!arg.empty() && arg[0] != '-') {
            (std::filesystem::is_directory(arg) ? folders : files).emplace_back(arg);
        }
    }
    std::signal(SIGALRM, TimedOut);
    if (rssLimitMb > 0) {
        std::thread([rssLimitMb] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const std::uint64_t resident = ResidentMb();
                if (resident > rssLimitMb) {
                    std::fprintf(stderr, "fuzz_wessomar_load: %llu MB resident, beyond the limit, decoding %s\n",
                                 static_cast<unsigned long long>(resident), g_current.c_str());
                    std::_Exit(1);
                }
            }
        }).detach();
    }
    if (!files.empty() && folders.empty()) {
        // Replay: each file once.
        for (const auto& file : files) {
            const std::string fault = DecodeChecked(file.string(), timeout);
            if (!fault.empty()) {
                std::fprintf(stderr, "fuzz_wessomar_load: unsound decode of %s (%s)\n", file.c_str(), fault.c_str());
                return 1;
            }
        }
        std::fprintf(stderr, "fuzz_wessomar_load: %zu inputs replayed, all refused or sound\n", files.size());
        return 0;
    }
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path work =
        (error ? std::filesystem::path(".") : exe.parent_path().parent_path()) / "fuzz-work";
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
    std::fprintf(stderr, "fuzz_wessomar_load: %zu seeds, seed %u, %.0f s; the input in decoding is %s\n", seeds.size(),
                 seed, seconds, input.c_str());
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
        const std::string fault = DecodeChecked(input, timeout);
        if (!fault.empty()) {
            const std::string kept = (work / ("unsound-" + std::to_string(done))).string();
            decodetest::WriteBytes(kept, bytes);
            std::fprintf(stderr, "fuzz_wessomar_load: unsound decode (%s); input kept in %s\n", fault.c_str(),
                         kept.c_str());
            return 1;
        }
        ++done;
    }
    std::remove(input.c_str());
    std::fprintf(stderr, "fuzz_wessomar_load: %ld inputs, all refused or sound\n", done);
    return 0;
}
