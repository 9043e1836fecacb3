// Bounded, deterministic mutation fuzzing of the load path over generated
// files of every covered kind, and the kept regression inputs. It runs in
// every build, also the sanitizer one; the libFuzzer target
// (fuzz_wessomar_load) explores further where clang is the compiler.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "dispatch/decode_file.h"
#include "harness/test_support.h"
#include "wessomar/decode_fixtures.h"
#include "wessomar/decode_fuzz_check.h"

namespace {

int Iterations() {
    const char* text = std::getenv("WESSOMAR_FUZZ_ITERATIONS");
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : 250;
}

struct Seed {
    std::string name;
    std::string bytes;
};

std::vector<Seed> MakeSeeds(const testsupport::TempDir& dir) {
    std::vector<Seed> seeds;
    for (const std::string& path : decodetest::WriteFuzzSeeds(dir.Str())) {
        seeds.push_back({std::filesystem::path(path).filename().string(), decodetest::ReadBytes(path)});
    }
    return seeds;
}

TEST(DecodeFuzz, MutatedFilesOfEveryKindAreRefusedOrSound) {
    testsupport::TempDir dir;
    const auto seeds = MakeSeeds(dir);
    ASSERT_EQ(34u, seeds.size());
    const int iterations = Iterations();
    for (const auto& seed : seeds) {
        std::mt19937 random(0x5eed ^ static_cast<unsigned>(std::hash<std::string>()(seed.name)));
        // The file name keeps the seed's extension: the image kind reads it.
        const std::string path = dir.Str() + "/mutant-" + seed.name;
        for (int i = 0; i < iterations; ++i) {
            decodetest::WriteBytes(path, decodetest::Mutate(seed.bytes, random));
            for (int frame : {-1, 1}) {
                std::string why;
                auto image = wessomar::DecodeFile(path, frame, &why);
                const std::string fault = decodetest::CheckDecoded(image.get(), why, frame);
                ASSERT_TRUE(fault.empty()) << seed.name << " mutation " << i << " frame " << frame << ": " << fault;
            }
        }
    }
}

TEST(DecodeFuzz, KeptRegressionInputs) {
    // Inputs that once broke the load path (and the fuzzer's seeds) stay here.
    const std::filesystem::path corpus = WESSOMAR_FUZZ_CORPUS;
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++count;
        for (int frame : {-1, 0, 1}) {
            std::string why;
            auto image = wessomar::DecodeFile(entry.path().string(), frame, &why);
            const std::string fault = decodetest::CheckDecoded(image.get(), why, frame);
            EXPECT_TRUE(fault.empty()) << entry.path() << " frame " << frame << ": " << fault;
        }
    }
    EXPECT_GT(count, 0);
}

}  // namespace
