// Unpacking packages and clearing the package folder, at many times the sizes
// of the package tests:
// - UnpackMembers/N: N small members, each in folders that the archive does
//   not list (made on the way), and the image last; up to the 4,096 members
//   an unpacking takes. The archive's central directory is read once per
//   unpacking for the members' types.
// - UnpackBytes/MiB: one image member of that many MiB (inflating zeros), up
//   to the 1 GiB that an unpacking takes; bytes are counted as they inflate.
// - SkipOversizeSideFile/MiB: a general.xml of that many MiB before the
//   image; its declared size is over the limit, so it is passed over without
//   inflating it.
// - RemoveStaleUnpackFolders/N: N stale unpack folders (each with a file and
//   its lock file) removed at start; setting them up is not timed.
// Run without a display.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <wx/init.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "image/package_unzip.h"
#include "image/unpack_folder.h"

namespace {

namespace fs = boost::filesystem;

fs::path Scratch() {
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / fs::unique_path("brinvale-package-bench-%%%%-%%%%");
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

wxString W(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// Writes the archive member by member: `fillBlocks` blocks of `fill` for the
// member of that index (others hold their own bytes).
struct Member {
    std::string name;
    std::string bytes;
    std::uint64_t fillBlocks = 0;
};
void WriteArchive(const fs::path& path, const std::vector<Member>& members) {
    wxFFileOutputStream file(W(path));
    wxZipOutputStream zip(file, 1);
    const std::string block(1 << 20, '\0');
    for (const Member& member : members) {
        zip.PutNextEntry(wxString::FromUTF8(member.name));
        zip.Write(member.bytes.data(), member.bytes.size());
        for (std::uint64_t i = 0; i < member.fillBlocks; ++i) zip.Write(block.data(), block.size());
    }
    zip.Close();
}

// Unpacks the archive into a fresh unpack folder per iteration (removed
// untimed).
void Unpack(benchmark::State& state, const fs::path& archive) {
    const wxString parent = W(Scratch());
    for (auto _ : state) {
        auto folder = std::make_unique<orvane::UnpackFolder>(parent);
        std::vector<wxString> written;
        const bool unpacked = orvane::UnzipPackage(W(archive), folder->GetPath(), &written);
        benchmark::DoNotOptimize(written.data());
        state.PauseTiming();
        if (!unpacked || written.empty() || written.back() != "image.dcm") {
            state.SkipWithError("the image was not unpacked");
        }
        folder.reset();
        state.ResumeTiming();
    }
}

void BM_UnpackMembers(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const fs::path archive = Scratch() / ("members-" + std::to_string(count) + ".sendra");
    std::vector<Member> members;
    for (int i = 0; i + 1 < count; ++i) {
        members.push_back({"d" + std::to_string(i % 64) + "/e" + std::to_string(i % 7) + "/m" + std::to_string(i),
                           std::string(100, 'x')});
    }
    members.push_back({"image.dcm", "the image"});
    WriteArchive(archive, members);
    Unpack(state, archive);
    state.counters["members"] = count;
}
BENCHMARK(BM_UnpackMembers)->Arg(300)->Arg(1000)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_UnpackBytes(benchmark::State& state) {
    const auto mib = static_cast<std::uint64_t>(state.range(0));
    const fs::path archive = Scratch() / ("bytes-" + std::to_string(mib) + ".sendra");
    WriteArchive(archive, {{"image.dcm", "", mib}});
    Unpack(state, archive);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (mib << 20)));
}
BENCHMARK(BM_UnpackBytes)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SkipOversizeSideFile(benchmark::State& state) {
    const auto mib = static_cast<std::uint64_t>(state.range(0));
    const fs::path archive = Scratch() / ("side-" + std::to_string(mib) + ".sendra");
    WriteArchive(archive, {{"general.xml", "", mib}, {"image.dcm", "the image"}});
    Unpack(state, archive);
}
BENCHMARK(BM_SkipOversizeSideFile)->Arg(100)->Arg(900)->Unit(benchmark::kMillisecond);

void BM_RemoveStaleUnpackFolders(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const fs::path parent = Scratch() / "stale";
    boost::uuids::random_generator uuids;
    for (auto _ : state) {
        state.PauseTiming();
        fs::create_directories(parent);
        for (int i = 0; i < count; ++i) {
            const std::string name = boost::uuids::to_string(uuids());
            fs::create_directory(parent / name);
            std::ofstream(((parent / name) / "image.dcm").string()) << "left behind";
            std::ofstream((parent / (name + ".lock")).string());
        }
        state.ResumeTiming();
        const std::size_t removed = orvane::RemoveStaleUnpackFolders(W(parent));
        state.PauseTiming();
        if (removed != static_cast<std::size_t>(count)) state.SkipWithError("not every stale folder went");
        state.ResumeTiming();
    }
    state.counters["folders"] = count;
}
BENCHMARK(BM_RemoveStaleUnpackFolders)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "bench_package: the toolkit did not start\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    boost::system::error_code ec;
    fs::remove_all(Scratch(), ec);
    return 0;
}
