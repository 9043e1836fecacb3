// What loading the processing library costs a process that has not loaded it:
// each run starts a fresh process (this program again) that opens the built
// shared library with dlopen(RTLD_NOW) and reports the time dlopen took and
// the resident memory it added; the figures are the median of 7 such
// processes (aim: at most 25 ms and 15 MB).
//
// WESSOMAR_LIBRARY=<path> measures another build of the library (an older one,
// to compare); the link lines of the library (what `ldd` lists) are counted
// for the report too.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kProcesses = 7;
constexpr const char* kChildFlag = "--open-library-once";

std::string LibraryPath() {
    const char* chosen = std::getenv("WESSOMAR_LIBRARY");
    return chosen != nullptr && *chosen != '\0' ? chosen : WESSOMAR_SHARED_LIBRARY;
}

// Resident bytes of this process.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// In the fresh process: open the library once, print "<microseconds> <bytes>".
int OpenOnce(const char* path) {
    const long before = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    const auto end = std::chrono::steady_clock::now();
    const long after = ResidentBytes();
    if (handle == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    std::printf("%lld %ld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(end - start).count()),
                after - before);
    return 0;
}

struct Sample {
    double milliseconds = 0;
    double megabytes = 0;
};

// Runs this program as a fresh process that opens the library once.
bool MeasureInFreshProcess(const std::string& library, Sample& sample) {
    int out[2];
    if (pipe(out) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "wessomar_startup_child", kChildFlag, library.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    std::array<char, 256> buffer{};
    ssize_t n = 0;
    while ((n = read(out[0], buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long long micros = 0;
    long bytes = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(text.c_str(), "%lld %ld", &micros, &bytes) != 2) {
        return false;
    }
    sample.milliseconds = static_cast<double>(micros) / 1000.0;
    sample.megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The libraries the dynamic loader brings in with it (lines of `ldd`).
int LinkedLibraries(const std::string& library) {
    const std::string command = "ldd '" + library + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    int lines = 0;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        lines += c == '\n' ? 1 : 0;
    }
    pclose(pipe);
    return lines;
}

void BM_LibraryOpen_FreshProcessMedianOf7(benchmark::State& state) {
    const std::string library = LibraryPath();
    for (auto _ : state) {
        std::vector<double> times;
        std::vector<double> memory;
        for (int i = 0; i < kProcesses; ++i) {
            Sample sample;
            if (!MeasureInFreshProcess(library, sample)) {
                state.SkipWithError(("could not open " + library).c_str());
                return;
            }
            times.push_back(sample.milliseconds);
            memory.push_back(sample.megabytes);
        }
        state.SetIterationTime(Median(times) / 1000.0);
        state.counters["open_ms"] = Median(times);
        state.counters["open_ms_min"] = *std::min_element(times.begin(), times.end());
        state.counters["open_ms_max"] = *std::max_element(times.begin(), times.end());
        state.counters["resident_MB"] = Median(memory);
    }
    state.counters["ldd_lines"] = LinkedLibraries(library);
    state.SetLabel(library);
}
BENCHMARK(BM_LibraryOpen_FreshProcessMedianOf7)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0) {
        return OpenOnce(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
