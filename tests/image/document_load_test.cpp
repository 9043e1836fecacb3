// Loads that go wrong, with the real processing library: a load that throws
// still sends its one result; packages with odd or oversize members still
// load their image, the oversize ones within a memory budget (in a child
// process under an address-space limit); a load abandoned at the end fails
// and leaves nothing behind; and the loading helper of these tests returns
// only once the worker has let its document go.

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "image/annotation_io.h"
#include "image/image_fixtures.h"
#include "image/image_model.h"
#include "image/load_thread.h"
#include "image/package_files.h"
#include "image/package_fixtures.h"
#include "image/unpack_folder.h"
#include "proc2d/image_processor.h"
#include "utility/files.h"

// AddressSanitizer reserves terabytes of address space: no limit on it there.
#if defined(__SANITIZE_ADDRESS__)
#define IMAGE_LIMIT_ADDRESS_SPACE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMAGE_LIMIT_ADDRESS_SPACE 0
#endif
#endif
#ifndef IMAGE_LIMIT_ADDRESS_SPACE
#define IMAGE_LIMIT_ADDRESS_SPACE 1
#endif

namespace {

namespace fs = boost::filesystem;
using imagetest::LoadOnWorker;
using imagetest::LoadReceiver;
using imagetest::Member;
using orvane::ImageModel;
using DocumentPtr = boost::shared_ptr<ImageModel>;

fs::path PackageFolder() { return fs::path(orvane::GetPackageFolder(orvane::kPackageFolderName).utf8_string()); }

class DocumentLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { imagetest::StartLikeTheViewer(); }
    void SetUp() override { ASSERT_TRUE(proc2d::ImageProcessor::IsLibraryBound()) << "libwessomar.so is built first"; }
    void TearDown() override {
        EXPECT_TRUE(orvane::WaitForLoads(std::chrono::seconds(60)));
        EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
    }

    std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }
    std::string Dicom() {
        if (dicom_.empty()) dicom_ = imagetest::WriteDicom(Path("image.dcm"), imagetest::DicomImage());
        return dicom_;
    }
    std::string DicomBytes() {
        std::string bytes;
        EXPECT_TRUE(utility::ReadFileToString(wxString::FromUTF8(Dicom()), bytes));
        return bytes;
    }
    // A package of the members, with the image wherever `image` stands (its
    // bytes are filled in).
    std::string Package(const std::string& name, std::vector<Member> members) {
        for (Member& member : members) {
            if (member.name == "image.dcm" && member.bytes.empty()) member.bytes = DicomBytes();
        }
        imagetest::WriteZip(Path(name), members);
        return Path(name);
    }

    testsupport::TempDir dir_;
    std::string dicom_;
};

// Throws from Load, as an allocation that fails deep inside would.
class ThrowingDocument : public ImageModel {
public:
    explicit ThrowingDocument(std::function<void()> thrower) : thrower_(std::move(thrower)) {}
    bool Load() override {
        thrower_();
        return true;
    }

private:
    std::function<void()> thrower_;
};

// Throws while the annotations are read: late in a real load, with the image
// already in the processor and the package unpacked.
class ThrowingIo : public orvane::AnnotationIo {
public:
    std::unique_ptr<TiXmlElement> WriteGroup(annotation::Node&, double, double) override { throw std::bad_alloc(); }
    bool ReadGroup(const TiXmlElement&, annotation::Node&, const annotation::Calibration&) override {
        throw std::bad_alloc();
    }
};

TEST_F(DocumentLoad, ALoadThatThrowsStillSendsItsOneResult) {
    struct Case {
        const char* what;
        std::function<void()> thrower;
    };
    const Case cases[] = {
        {"an allocation that fails",
         [] {
             throw std::bad_alloc();
         }},
        {"a standard exception",
         [] {
             throw std::runtime_error("broken");
         }},
        {"anything else",
         [] {
             throw 7;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadReceiver receiver;
        orvane::LoadTarget target(&receiver);
        DocumentPtr document(new ThrowingDocument(c.thrower));
        ASSERT_TRUE(orvane::LoadImageThread::Start(document, target));
        ASSERT_TRUE(receiver.Wait(1));
        ASSERT_TRUE(orvane::WaitForLoads(std::chrono::seconds(30)));
        receiver.PumpFor(20);
        ASSERT_EQ(receiver.results.size(), 1u);
        EXPECT_FALSE(receiver.results[0].done);
        EXPECT_EQ(receiver.results[0].loadId, document->GetLoadId());
    }

    // A real load that throws late: failed, not loaded, and the unpacked files gone.
    ThrowingIo io;
    orvane::ScopedAnnotationIo seam(&io);
    const std::string annotations =
        "<?xml version=\"1.0\"?><quorvel type=\"viewer2dannotations\" version=\"1.0\"><group/></quorvel>";
    LoadReceiver::Result result;
    result.done = true;
    DocumentPtr document =
        LoadOnWorker(Package("throws.sendra", {{"annotation.xml", annotations}, {"image.dcm", ""}}), &result);
    EXPECT_FALSE(result.done);
    EXPECT_FALSE(document->IsLoaded());
    EXPECT_TRUE(document->IsLoadFinished());
}

// Zip writers that store no folder entries, and a link member after the
// image: the image loads all the same.
TEST_F(DocumentLoad, PackagesWithOddMembersStillLoad) {
    struct Case {
        const char* what;
        std::vector<Member> members;
    };
    const Case cases[] = {
        {"a member in an undeclared folder before the image",
         {{"extra/readme.txt", "notes"}, {"general.xml", "<root/>"}, {"image.dcm", ""}}},
        {"a link member after the image",
         {{"general.xml", "<root/>"}, {"image.dcm", ""}, {"zlink", "/etc/passwd", false, 0120777}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadReceiver::Result result;
        DocumentPtr document = LoadOnWorker(Package("odd.sendra", c.members), &result);
        EXPECT_TRUE(result.done);
        EXPECT_TRUE(document->IsLoaded());
        EXPECT_EQ(document->GetImageSize(), wxSize(41, 23));
    }
}

enum class Outcome { Loaded, Failed, OverBudget, Threw, Killed };

const char* Name(Outcome outcome) {
    static const char* const kNames[] = {"loaded", "failed", "over budget", "threw", "killed"};
    return kNames[static_cast<int>(outcome)];
}

std::uint64_t StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) return std::stoull(line.substr(length)) * 1024;
    }
    return 0;
}

// Loads the path (on this thread, as the worker does) in a child process.
// The child's address space may grow by twice the budget (more fails its
// allocations instead of taking the machine's memory); memory in use growing
// beyond the budget (the peak resident set, counted from the fork) counts as
// over budget, whether the load then succeeds or not. One malloc arena, so
// that what the child reserves is what the load asks for.
Outcome LoadInChild(const std::string& path, std::uint64_t budget) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        mallopt(M_ARENA_MAX, 1);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const std::uint64_t resident = StatusBytes("VmRSS:");
#if IMAGE_LIMIT_ADDRESS_SPACE
        const rlim_t limit = StatusBytes("VmSize:") + 2 * budget;
        const rlimit space{limit, limit};
        setrlimit(RLIMIT_AS, &space);
#endif
        const rlimit cpu{60, 60};
        setrlimit(RLIMIT_CPU, &cpu);
        bool loaded = false;
        try {
            ImageModel document;
            document.SetPath(wxString::FromUTF8(path));
            loaded = document.Load();
        } catch (...) {
            _exit(5);  // never back into the test framework from the child
        }
        if (StatusBytes("VmHWM:") > resident + budget) _exit(4);
        _exit(loaded ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return Outcome::Killed;
    switch (WEXITSTATUS(status)) {
        case 1:
            return Outcome::Loaded;
        case 4:
            return Outcome::OverBudget;
        case 5:
            return Outcome::Threw;
        case 0:
            return Outcome::Failed;
        default:
            return Outcome::Killed;
    }
}

// Side files that inflate far beyond any real package's: each is skipped
// without being read, and the image loads in a budget that reading any of
// them would pass many times over (a general.xml of 50 MiB of tooth numbers
// once took the viewer to 4.6 GB).
TEST_F(DocumentLoad, OversizeSideFilesLoadTheImageWithinAMemoryBudget) {
    constexpr std::uint64_t kBudget = std::uint64_t{128} << 20;
    const std::string block(1 << 20, ' ');
    constexpr std::uint64_t kBlocks = 200;  // 200 MiB
    struct Case {
        const char* what;
        std::vector<Member> members;
    };
    const std::vector<Case> cases = {
        {"nothing oversize", {{"general.xml", "<root/>"}, {"image.dcm", ""}}},
        {"general.xml of 50 MiB of tooth numbers",
         {{"general.xml", "<?xml version=\"1.0\"?><root><presentation_state><parameter key=\"tooth_numbers\" value=\"",
           false, 0, "1,", std::uint64_t{25} << 20, "\"/></presentation_state></root>"},
          {"image.dcm", ""}}},
        {"annotation.xml of 200 MiB",
         {{"annotation.xml", "<quorvel><group>", false, 0, block, kBlocks, "</group></quorvel>"}, {"image.dcm", ""}}},
        {"processing.xml of 200 MiB",
         {{"processing.xml", "<state>", false, 0, block, kBlocks, "</state>"}, {"image.dcm", ""}}},
        {"thumbnail.png of 200 MiB", {{"image.dcm", ""}, {"thumbnail.png", "", false, 0, block, kBlocks, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string package = Package("big.sendra", c.members);
        const Outcome outcome = LoadInChild(package, kBudget);
        EXPECT_EQ(outcome, Outcome::Loaded) << Name(outcome);
    }
}

// The child's part of AnAbandonedLoadFailsAndLeavesNothingBehind: ends the
// process with 0 when the abandoned load failed and left nothing behind.
void AbandonInChild(const std::string& package) {
    DocumentPtr document(new ImageModel);
    document->SetPath(wxString::FromUTF8(package));
    LoadReceiver receiver;
    orvane::LoadTarget target(&receiver);
    if (!orvane::LoadImageThread::Start(document, target)) _exit(10);
    // Until its unpack folder is there.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool unpacking = false;
    while (!unpacking && std::chrono::steady_clock::now() < end) {
        for (fs::directory_iterator it(PackageFolder()), last; it != last; ++it) {
            if (fs::is_directory(it->path())) unpacking = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!unpacking) _exit(11);
    orvane::AbandonLoads();
    if (!orvane::WaitForLoads(std::chrono::seconds(30))) _exit(12);
    if (!document->IsLoadFinished() || document->IsLoaded()) _exit(13);
    if (!fs::is_empty(PackageFolder())) _exit(14);
    _exit(0);
}

// At the end of the viewer, a load that is still unpacking gives up: it
// fails, and its unpack folder goes. (Abandoning is for good, so in a child.)
TEST_F(DocumentLoad, AnAbandonedLoadFailsAndLeavesNothingBehind) {
    const std::string package = Package(
        "slow.sendra", {{"padding/filler.bin", "", false, 0, std::string(1 << 20, '\0'), 900}, {"image.dcm", ""}});
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        try {
            AbandonInChild(package);
        } catch (...) {
        }
        _exit(15);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no worker, 11: no unpacking seen, 12: the load did not end, "
                                         "13: it did not fail, 14: something was left, 15: it threw";
}
// The child's part of ALoadWhoseThreadsCannotStartStillSendsItsOneResult:
// loads the package on a worker with the address space limited to what the
// process holds now and `room` more, and ends with 1 (loaded) or 0 (failed)
// when exactly one result came.
void LoadUnderPressureInChild(const std::string& package, std::uint64_t room) {
    DocumentPtr document(new ImageModel);
    document->SetPath(wxString::FromUTF8(package));
    LoadReceiver receiver;
    orvane::LoadTarget target(&receiver);
#if IMAGE_LIMIT_ADDRESS_SPACE
    const rlim_t limit = StatusBytes("VmSize:") + room;
    const rlimit space{limit, limit};
    setrlimit(RLIMIT_AS, &space);
#else
    (void)room;
#endif
    if (!orvane::LoadImageThread::Start(document, target)) _exit(10);
    if (!receiver.Wait(1)) _exit(11);
    if (!orvane::WaitForLoads(std::chrono::seconds(60))) _exit(12);
    receiver.PumpFor(50);
    if (receiver.results.size() != 1) _exit(13);
    _exit(receiver.results[0].done ? 1 : 0);
}

// Under address-space pressure the processing library's threads (its own,
// and those of the toolkits it decodes with) may not start: the load goes on
// with fewer threads or fails, and either way sends its one result; the
// process never ends for it. A sweep of limits, since where the pressure
// bites moves with the machine's cores.
TEST_F(DocumentLoad, ALoadWhoseThreadsCannotStartStillSendsItsOneResult) {
    std::string image;
    ASSERT_TRUE(utility::ReadFileToString(wxString::FromUTF8(BRINVALE_SLOW_SAMPLE), image));
    const std::string package = Package("slow.sendra", {{"image.dcm", image}});
    for (const std::uint64_t megabytes : {80, 120, 160, 200, 240, 280, 320}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MiB of room");
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            try {
                LoadUnderPressureInChild(package, std::uint64_t{megabytes} << 20);
            } catch (...) {
            }
            _exit(15);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_LE(WEXITSTATUS(status), 1) << "10: no worker, 11: no result, 12: the load did not end, "
                                             "13: not exactly one result, 15: it threw";
    }
}

// Keeps the document's thread from ending for a while once the document's
// part is done: a thread-local object of the load, destroyed as its thread
// ends, after everything the load ran there.
std::atomic<bool> threadEnded{false};
struct LingeringThreadEnd {
    ~LingeringThreadEnd() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        threadEnded.store(true);
    }
};
class LingeringDocument : public ImageModel {
public:
    bool Load() override {
        thread_local LingeringThreadEnd lingering;
        (void)lingering;
        return false;
    }
};

// The wait for the loads at the end returns only once their threads have
// ended: the program's exit-time clean-up (the toolkit's among it) must not
// run while a worker is still in its thread's last steps.
TEST_F(DocumentLoad, TheWaitForLoadsEndsWithTheWorkersThreads) {
    threadEnded.store(false);
    LoadReceiver receiver;
    orvane::LoadTarget target(&receiver);
    DocumentPtr document(new LingeringDocument);
    ASSERT_TRUE(orvane::LoadImageThread::Start(document, target));
    ASSERT_TRUE(receiver.Wait(1));
    ASSERT_TRUE(orvane::WaitForLoads(std::chrono::seconds(30)));
    EXPECT_TRUE(threadEnded.load()) << "the wait ended while the worker's thread still ran";
    EXPECT_EQ(orvane::GetRunningLoadCount(), 0);
}

// Hands each result over slowly: the worker still runs, holding its
// document, for a while after it has queued the result.
class LingeringReceiver : public LoadReceiver {
public:
    void QueueEvent(wxEvent* event) override {
        LoadReceiver::QueueEvent(event);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
};

// The result is queued before the worker lets its document go: the helper
// waits for the worker, or its caller would find the document still shared
// (and, once it lets it go, a listener of it still registered) for a moment.
TEST_F(DocumentLoad, TheLoadingHelperReturnsOnceTheWorkerHasLetTheDocumentGo) {
    LingeringReceiver receiver;
    LoadReceiver::Result result;
    DocumentPtr document = LoadOnWorker(Dicom(), &result, &receiver);
    ASSERT_TRUE(result.done);
    EXPECT_EQ(document.use_count(), 1);
    EXPECT_EQ(orvane::GetRunningLoadCount(), 0);
}

TEST(DocumentNames, TheMakersNamesThatNothingReads) {
    EXPECT_EQ(orvane::kAcquisitionDefault, "acqdefault");
    EXPECT_EQ(orvane::kPresetName, "PresetName");
    EXPECT_EQ(orvane::kProcessingConfiguration, "ProcessingConfiguration");
}

}  // namespace
