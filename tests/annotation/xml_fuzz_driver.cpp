// fuzz_annotation_xml for compilers without libFuzzer (g++): the same command
// line as the libFuzzer target for what scripts/test uses
//   fuzz_annotation_xml [-max_total_time=S] [-runs=N] [-seed=N] <corpus folder>...
// (other flags are accepted and ignored) and the same check per input, fed by
// random mutations of the committed fixture and the corpus files. The input
// being read sits in <build>/fuzz-work/annotation-xml-input while it runs, so
// a crash (the sanitizer's report ends the process) leaves it there to be kept
// as a regression input; an unsound result is copied next to it and ends the
// run with status 1.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "annotation/xml_fuzz_check.h"
#include "annotation/xml_fuzz_toolkit.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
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
    if (!xmlfuzz::StartToolkit("fuzz_annotation_xml")) {
        std::fprintf(stderr, "fuzz_annotation_xml: the toolkit did not start (is DISPLAY set?)\n");
        return 2;
    }
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path work =
        (error ? std::filesystem::path(".") : exe.parent_path().parent_path()) / "fuzz-work";
    std::filesystem::create_directories(work, error);
    std::vector<std::string> seeds = {ReadBytes(ANNOTATION_XML_FIXTURE)};
    for (const auto& folder : folders) {
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.is_regular_file()) seeds.push_back(ReadBytes(entry.path()));
        }
    }
    const std::filesystem::path input = work / "annotation-xml-input";
    std::fprintf(stderr, "fuzz_annotation_xml: %zu seeds, seed %u, %.0f s; the input in reading is %s\n", seeds.size(),
                 seed, seconds, input.c_str());
    std::mt19937 random(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long done = 0;
    while ((runs < 0 || done < runs) && std::chrono::steady_clock::now() < end) {
        std::string bytes = seeds[random() % seeds.size()];
        const int chain = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < chain; ++c) bytes = xmlfuzz::Mutate(bytes, random);
        WriteBytes(input, bytes);
        const std::string fault = xmlfuzz::CheckAnnotationText(bytes);
        if (!fault.empty()) {
            const std::filesystem::path kept = work / ("annotation-xml-unsound-" + std::to_string(done));
            WriteBytes(kept, bytes);
            std::fprintf(stderr, "fuzz_annotation_xml: unsound reading: %s; input kept in %s\n", fault.c_str(),
                         kept.c_str());
            return 1;
        }
        ++done;
    }
    std::filesystem::remove(input, error);
    std::fprintf(stderr, "fuzz_annotation_xml: %ld inputs, all read soundly\n", done);
    return 0;
}
