// Mutations of the fixture and of the fuzzing seeds, read and written: the
// same check per input as the fuzzer's, for a fixed number of inputs in every
// build.

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/xml_fuzz_check.h"
#include "annotation/xml_test_support.h"

namespace {

TEST(AnnotationFuzz, MutatedDocumentsAreHandledSoundly) {
    std::vector<std::string> seeds = {xmltest::ReadFile(xmltest::FixturePath("annotation_every_node.xml"))};
    for (const auto& entry : std::filesystem::directory_iterator(ANNOTATION_XML_FUZZ_CORPUS)) {
        seeds.push_back(xmltest::ReadFile(entry.path().string()));
    }
    ASSERT_GE(seeds.size(), 2u);
    for (const std::string& seed : seeds) EXPECT_EQ(xmlfuzz::CheckAnnotationText(seed), "");

    std::mt19937 random(20261212);
    for (int i = 0; i < 600; ++i) {
        std::string bytes = seeds[random() % seeds.size()];
        const int chain = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < chain; ++c) bytes = xmlfuzz::Mutate(bytes, random);
        const std::string fault = xmlfuzz::CheckAnnotationText(bytes);
        ASSERT_EQ(fault, "") << "input " << i << ":\n" << bytes;
    }
}

}  // namespace
