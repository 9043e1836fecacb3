// libFuzzer target: arbitrary bytes read as an annotation document, written
// and read again (xml_fuzz_check.h). Built with clang only.
//
// New inputs go to a work folder in the build tree that is put in front of
// the corpus folders given on the command line (libFuzzer writes to the first
// one), so the kept corpus in the source tree stays as committed; the work
// folder starts with the committed fixture that holds every node type.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "annotation/xml_fuzz_check.h"
#include "annotation/xml_fuzz_toolkit.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (!xmlfuzz::StartToolkit("fuzz_annotation_xml")) {
        std::fprintf(stderr, "fuzz_annotation_xml: the toolkit did not start (is DISPLAY set?)\n");
        std::exit(2);
    }
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path work =
        (error ? std::filesystem::path(".") : exe.parent_path().parent_path()) / "fuzz-work" / "annotation-xml";
    std::filesystem::create_directories(work, error);
    if (std::filesystem::is_empty(work, error)) {
        std::filesystem::copy_file(ANNOTATION_XML_FIXTURE, work / "fixture.xml", error);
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
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(strings.size());
    *argv = pointers.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string fault = xmlfuzz::CheckAnnotationText(bytes);
    if (!fault.empty()) {
        std::fprintf(stderr, "unsound reading: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
