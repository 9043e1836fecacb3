// The benchmark process's own folder for the files it writes: made under the
// system's temporary folder on first use (a fresh name each run, so that runs
// at the same time do not share files), removed with everything in it by
// RemoveTempFolder() at the end of the run. Both from the main thread.
#pragma once

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

namespace detail {
inline std::string& TempFolderName() {
    static std::string name;
    return name;
}
}  // namespace detail

inline const std::string& TempFolder() {
    std::string& name = detail::TempFolderName();
    if (name.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "brinvale-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        name = pattern;
    }
    return name;
}

// Nothing to do when the folder was never made.
inline void RemoveTempFolder() {
    std::string& name = detail::TempFolderName();
    if (name.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(name, ignored);
    name.clear();
}

// The main of a benchmark program without the toolkit: the registered
// benchmarks, then the folder removed.
inline int RunBenchmarksThenRemoveTempFolder(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveTempFolder();
    return 0;
}

}  // namespace bench
