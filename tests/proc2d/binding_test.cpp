// The processing library's binding against stand-in libraries: one complete,
// one without the optional entry points, one without a required one.

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "proc2d/external_library.h"
#include "proc2d/image_processor.h"
#include "proc2d/processing_dll.h"

namespace {

namespace fs = boost::filesystem;

// Each variant is a folder under PROC2D_BINDING_FAKES. The tests use complete, no_optional and
// no_required, and expect "nowhere" to bind nothing.
std::string FakeFolder(const char* variant) { return std::string(PROC2D_BINDING_FAKES) + "/" + variant; }
// WSM_LIBRARY_FILE_NAME is joined to "/" as an adjacent literal, so the macro has to be a string
// literal for this to compile.
std::string FakePath(const char* variant) { return FakeFolder(variant) + "/" WSM_LIBRARY_FILE_NAME; }

// Whether the system still holds the library of that path open.
bool IsResident(const std::string& path) {
    // RTLD_NOLOAD gives a handle only if the library is already loaded and never loads it. The
    // handle adds a reference, so it is closed again straight away to leave the count as it was.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) return false;
    ::dlclose(module);
    return true;
}

// Every pointer of the binding, in order, for comparing with the library's symbols.
std::vector<void*> Pointers(const proc2d::ProcessingDLL& d) {
    // The order must match EntryPointName's indices, because the tests pair pointers[i] with
    // EntryPointName(i); an entry added to one list but not the other would mispair every name
    // after it.
    return {
        reinterpret_cast<void*>(d.ImageProcessor2DCreate),
        reinterpret_cast<void*>(d.ImageProcessor2DDestroy),
        reinterpret_cast<void*>(d.ImageProcessor2DLoadImage),
        reinterpret_cast<void*>(d.ImageProcessor2DLoadImageEx),
        reinterpret_cast<void*>(d.ImageProcessor2DLoadFrame),
        reinterpret_cast<void*>(d.ImageProcessor2DLoadFrameEx),
        reinterpret_cast<void*>(d.ImageProcessor2DGetImageInformation),
        reinterpret_cast<void*>(d.ImageProcessor2DSaveImage),
        reinterpret_cast<void*>(d.ImageProcessor2DGetStepCount),
        reinterpret_cast<void*>(d.ImageProcessor2DGetStepId),
        reinterpret_cast<void*>(d.ImageProcessor2DIsStepInExclusiveMode),
        reinterpret_cast<void*>(d.ImageProcessor2DGetStepAlgoCount),
        reinterpret_cast<void*>(d.ImageProcessor2DGetStepAlgoId),
        reinterpret_cast<void*>(d.ImageProcessor2DGetAlgoParameter),
        reinterpret_cast<void*>(d.ImageProcessor2DGetAlgoParameterRange),
        reinterpret_cast<void*>(d.ImageProcessor2DSetAlgoParameter),
        reinterpret_cast<void*>(d.ImageProcessor2DEnableAlgo),
        reinterpret_cast<void*>(d.ImageProcessor2DIsAlgoEnabled),
        reinterpret_cast<void*>(d.ImageProcessor2DLoadState),
        reinterpret_cast<void*>(d.ImageProcessor2DSaveState),
        reinterpret_cast<void*>(d.ImageProcessor2DSetState),
        reinterpret_cast<void*>(d.ImageProcessor2DGetState),
        reinterpret_cast<void*>(d.ImageProcessor2DResetState),
        reinterpret_cast<void*>(d.ImageProcessor2DGetOriginalHBITMAP),
        reinterpret_cast<void*>(d.ImageProcessor2DGetProcessedHBITMAP),
        reinterpret_cast<void*>(d.ImageProcessor2DGetIntegerValue),
        reinterpret_cast<void*>(d.ImageProcessor2DGetFloatValue),
        reinterpret_cast<void*>(d.ImageProcessor2DGetStringValue),
        reinterpret_cast<void*>(d.LocalProcessor2DCreate),
        reinterpret_cast<void*>(d.LocalProcessor2DDestroy),
        reinterpret_cast<void*>(d.LocalProcessor2DGetParameterCount),
        reinterpret_cast<void*>(d.LocalProcessor2DGetParameterId),
        reinterpret_cast<void*>(d.LocalProcessor2DGetParameter),
        reinterpret_cast<void*>(d.LocalProcessor2DGetParameterRange),
        reinterpret_cast<void*>(d.LocalProcessor2DSetParameter),
        reinterpret_cast<void*>(d.LocalProcessor2DExecute),
        reinterpret_cast<void*>(d.ImageProcessor2DInfo),
        reinterpret_cast<void*>(d.ImageProcessor2DPurgeBuffers),
        reinterpret_cast<void*>(d.ImageProcessor2DPurgeBuffersFromStep),
    };
}

// Index 39, one past the last entry, gives a null name. The required marks are checked on both
// sides of the step from LocalProcessor2DExecute (35) to ImageProcessor2DInfo (36).
TEST(EntryPointTable, OrderAndRequiredMarks) {
    ASSERT_EQ(proc2d::kEntryPointCount, 39u);
    EXPECT_STREQ(proc2d::EntryPointName(0), "ImageProcessor2DCreate");
    EXPECT_STREQ(proc2d::EntryPointName(3), "ImageProcessor2DLoadImageEx");
    EXPECT_STREQ(proc2d::EntryPointName(24), "ImageProcessor2DGetProcessedHBITMAP");
    EXPECT_STREQ(proc2d::EntryPointName(35), "LocalProcessor2DExecute");
    EXPECT_STREQ(proc2d::EntryPointName(36), "ImageProcessor2DInfo");
    EXPECT_STREQ(proc2d::EntryPointName(38), "ImageProcessor2DPurgeBuffersFromStep");
    EXPECT_EQ(proc2d::EntryPointName(39), nullptr);
    EXPECT_TRUE(proc2d::IsRequired(0));
    EXPECT_TRUE(proc2d::IsRequired(35));
    EXPECT_FALSE(proc2d::IsRequired(36));
    EXPECT_FALSE(proc2d::IsRequired(38));
}

// GetFlag reports the constructor's argument, 0 here, until an Unload succeeds; after that it
// reports 1.
TEST(ExternalLibrary, LoadRemembersPathsAndUnloadForgetsThem) {
    const std::string path = FakePath("complete");
    ExternalLibrary library(0);
    EXPECT_FALSE(library.Unload());  // nothing loaded yet
    EXPECT_EQ(library.GetFlag(), 0);

    ASSERT_TRUE(library.Load(path));
    EXPECT_EQ(library.GetPath(), wxString::FromUTF8(path));
    // GetPath keeps the path exactly as it was passed, while GetModuleFileName gives the canonical
    // path with links resolved.
    EXPECT_EQ(library.GetModuleFileName(), wxString::FromUTF8(fs::canonical(path).string()));
    EXPECT_TRUE(IsResident(path));

    EXPECT_TRUE(library.Unload());
    EXPECT_TRUE(library.GetPath().empty());
    EXPECT_TRUE(library.GetModuleFileName().empty());
    EXPECT_EQ(library.GetFlag(), 1);
    EXPECT_FALSE(IsResident(path));
    // The first Unload released everything, so a second one has nothing to do and returns false.
    EXPECT_FALSE(library.Unload());
}

TEST(ExternalLibrary, FailedLoadKeepsNothing) {
    ExternalLibrary library(1);
    ASSERT_TRUE(library.Load(FakePath("complete")));
    // Loading drops the previous module first, so a failure leaves none.
    EXPECT_FALSE(library.Load(FakeFolder("complete") + "/no-such-library.so"));
    EXPECT_TRUE(library.GetPath().empty());
    EXPECT_TRUE(library.GetModuleFileName().empty());
    // The earlier module is no longer mapped even though the failed Load never got to unload it
    // after failing.
    EXPECT_FALSE(IsResident(FakePath("complete")));
}

// A name without a folder is found in the executable's folder. GetPath keeps the bare name, and
// GetModuleFileName gives the full canonical path.
TEST(ExternalLibrary, BareNameFallsBackToTheExecutablesFolder) {
    const std::string name = PROC2D_BESIDE_EXE_FAKE;
    // On Linux, /proc/self/exe is a link to the running binary; its folder is where the library
    // built beside the test is expected to be.
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    ASSERT_TRUE(fs::exists(executable.parent_path() / name)) << "the stand-in is built beside the test";

    ExternalLibrary library(1);
    ASSERT_TRUE(library.Load(name));
    EXPECT_EQ(library.GetPath(), wxString::FromUTF8(name));
    EXPECT_EQ(library.GetModuleFileName(), wxString::FromUTF8(fs::canonical(executable.parent_path() / name).string()));
}

TEST(ExternalLibrary, DestructorFreesTheLibrary) {
    const std::string path = FakePath("complete");
    {
        ExternalLibrary library(1);
        ASSERT_TRUE(library.Load(path));
        ASSERT_TRUE(IsResident(path));
    }
    EXPECT_FALSE(IsResident(path));
}

TEST(ExternalLibrary, ModulePathOfTheExecutableAndFallback) {
    // A null module gives the executable's own path, as /proc/self/exe names it.
    EXPECT_EQ(ExternalLibrary::GetModulePath(nullptr, "x"),
              wxString::FromUTF8(fs::read_symlink("/proc/self/exe").string()));
    EXPECT_EQ(ExternalLibrary::GetPathSeparator(), L'/');
}

// Every bound pointer must equal what GetProcAddress finds for the name at the same index, and
// none may be null.
TEST(ProcessingDLL, CompleteLibraryBindsEveryEntryPoint) {
    proc2d::ProcessingDLL dll(FakeFolder("complete"), WSM_LIBRARY_FILE_NAME, 1);
    ASSERT_TRUE(dll.IsLoaded());
    const std::vector<void*> pointers = Pointers(dll);
    for (std::size_t i = 0; i < proc2d::kEntryPointCount; ++i) {
        EXPECT_EQ(pointers[i], dll.GetProcAddress(proc2d::EntryPointName(i))) << proc2d::EntryPointName(i);
        EXPECT_NE(pointers[i], nullptr) << proc2d::EntryPointName(i);
    }
    // The complete library's Create returns 7; the concurrency test relies on this value too.
    EXPECT_EQ(dll.ImageProcessor2DCreate(), 7);
    EXPECT_EQ(dll.GetApiVersion(), "2.5");
    EXPECT_EQ(dll.GetDllVersion(), "fake-7");
    // folder + separator + name, as the binding forms it
    EXPECT_EQ(dll.GetPath(), wxString::FromUTF8(FakePath("complete")));
}

TEST(ProcessingDLL, MissingOptionalEntryPointsStayNull) {
    proc2d::ProcessingDLL dll(FakeFolder("no_optional"), WSM_LIBRARY_FILE_NAME, 1);
    ASSERT_TRUE(dll.IsLoaded());
    const std::vector<void*> pointers = Pointers(dll);
    for (std::size_t i = 0; i < proc2d::kEntryPointCount; ++i) {
        // A pointer is non-null exactly when its entry is required: required ones bind, and
        // missing optional ones stay null without failing the load.
        EXPECT_EQ(pointers[i] != nullptr, proc2d::IsRequired(i)) << proc2d::EntryPointName(i);
    }
    // Without the optional entry points, the API version reads "1.0" and the DLL version is empty.
    EXPECT_EQ(dll.GetApiVersion(), "1.0");
    EXPECT_EQ(dll.GetDllVersion(), "");
}

// Bind on an object that is already bound drops the old binding before trying the new one, so the
// failure leaves nothing loaded at all.
TEST(ProcessingDLL, MissingRequiredEntryPointClearsAndFreesTheLibrary) {
    const std::string path = FakePath("no_required");
    proc2d::ProcessingDLL dll(FakeFolder("complete"), WSM_LIBRARY_FILE_NAME, 1);
    ASSERT_TRUE(dll.IsLoaded());

    EXPECT_FALSE(dll.Bind(FakeFolder("no_required"), WSM_LIBRARY_FILE_NAME));
    EXPECT_FALSE(dll.IsLoaded());
    for (void* pointer : Pointers(dll)) EXPECT_EQ(pointer, nullptr);
    EXPECT_FALSE(IsResident(path));
    EXPECT_FALSE(IsResident(FakePath("complete")));  // the earlier binding went first
    EXPECT_TRUE(dll.GetPath().empty());
    EXPECT_EQ(dll.GetProcAddress("ImageProcessor2DCreate"), nullptr);
    // Once cleared, the API version falls back to "1.0", the same answer as when the optional
    // entry points are missing.
    EXPECT_EQ(dll.GetApiVersion(), "1.0");
}

TEST(ProcessingDLL, UnloadableOrEmptyPathsLeaveItCleared) {
    // An empty folder is not tried at construction; the later Binds fail, one on a folder with no
    // library and one on empty strings.
    proc2d::ProcessingDLL dll(wxString(), WSM_LIBRARY_FILE_NAME, 1);
    EXPECT_FALSE(dll.IsLoaded());  // an empty folder does not bind at construction
    EXPECT_FALSE(dll.Bind(FakeFolder("nowhere"), WSM_LIBRARY_FILE_NAME));
    EXPECT_FALSE(dll.Bind(wxString(), wxString()));
    EXPECT_FALSE(dll.IsLoaded());
    for (void* pointer : Pointers(dll)) EXPECT_EQ(pointer, nullptr);
}

// A trailing separator on the folder still leads to the same canonical module file.
TEST(ProcessingDLL, FolderEndingInASeparatorStillBinds) {
    proc2d::ProcessingDLL dll(FakeFolder("complete") + "/", WSM_LIBRARY_FILE_NAME, 1);
    EXPECT_TRUE(dll.IsLoaded());
    EXPECT_EQ(dll.GetModuleFileName(), wxString::FromUTF8(fs::canonical(FakePath("complete")).string()));
}

// CanBind is static: it tries the binding, answers, and releases the library again, as the
// residency check right after it shows.
TEST(ProcessingDLL, CanBindAnswersAndFreesAgain) {
    EXPECT_TRUE(proc2d::ProcessingDLL::CanBind(FakeFolder("complete"), WSM_LIBRARY_FILE_NAME, 1));
    EXPECT_FALSE(IsResident(FakePath("complete")));
    EXPECT_TRUE(proc2d::ProcessingDLL::CanBind(FakeFolder("no_optional"), WSM_LIBRARY_FILE_NAME, 1));
    EXPECT_FALSE(proc2d::ProcessingDLL::CanBind(FakeFolder("no_required"), WSM_LIBRARY_FILE_NAME, 1));
    EXPECT_FALSE(proc2d::ProcessingDLL::CanBind(wxString(), WSM_LIBRARY_FILE_NAME, 1));
}

TEST(ProcessingDLL, DestructorFreesTheLibrary) {
    {
        proc2d::ProcessingDLL dll(FakeFolder("complete"), WSM_LIBRARY_FILE_NAME, 1);
        ASSERT_TRUE(IsResident(FakePath("complete")));
    }
    EXPECT_FALSE(IsResident(FakePath("complete")));
}

// The process-wide binding: each test leaves it unbound with an empty folder.
// Clearing the instance also withdraws what the accessor published, so every
// test's first call binds afresh, whatever test ran before.
class ProcessWideBinding : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Both the global folder and the shared instance are cleared, so no binding or folder leaks
    // from one test into the next.
    static void Reset() {
        proc2d::ProcessingFolder.clear();
        proc2d::ProcessingDLL::Instance().Clear();
    }
};

TEST_F(ProcessWideBinding, EmptyFolderNeverBinds) {
    // The accessor hands out the process-wide instance even when nothing binds.
    proc2d::ProcessingDLL* dll = proc2d::ImageProcessor::GetProcessingDLL();
    ASSERT_NE(dll, nullptr);
    EXPECT_EQ(dll, &proc2d::ProcessingDLL::Instance());
    EXPECT_FALSE(dll->IsLoaded());
    EXPECT_FALSE(proc2d::ImageProcessor::IsLibraryBound());
    EXPECT_EQ(dll->ImageProcessor2DCreate, nullptr);
}

TEST_F(ProcessWideBinding, RetriesOnEveryCallUntilItBinds) {
    // Each folder is given with a trailing "/".
    proc2d::ProcessingFolder = wxString::FromUTF8(FakeFolder("no_required") + "/");
    EXPECT_FALSE(proc2d::ImageProcessor::IsLibraryBound());
    // Called twice to show that a failed attempt is not remembered: each call tries again.
    EXPECT_FALSE(proc2d::ImageProcessor::IsLibraryBound());

    // The folder now holds a complete library: the next call binds it.
    proc2d::ProcessingFolder = wxString::FromUTF8(FakeFolder("complete") + "/");
    EXPECT_TRUE(proc2d::ImageProcessor::IsLibraryBound());
    // The free accessor gives the bound object, whose module is the canonical path of the complete
    // library.
    proc2d::ProcessingDLL* dll = proc2d::GetProcessingDLL();
    EXPECT_EQ(dll->GetModuleFileName(), wxString::FromUTF8(fs::canonical(FakePath("complete")).string()));

    // Once bound it stays bound, whatever the folder says later.
    proc2d::ProcessingFolder = wxString::FromUTF8(FakeFolder("no_optional") + "/");
    // ImageProcessor2DInfo is optional and missing from no_optional, so a non-null pointer shows
    // the binding is still the complete one.
    EXPECT_TRUE(proc2d::ImageProcessor::IsLibraryBound());
    EXPECT_NE(proc2d::GetProcessingDLL()->ImageProcessor2DInfo, nullptr);
}

// Eight threads each make 50 calls. Every call has to see a loaded binding whose Create returns 7,
// so one call that sees a half-made binding leaves the count below 8 × 50 = 400.
TEST_F(ProcessWideBinding, ConcurrentFirstCallsBindOnce) {
    ASSERT_FALSE(proc2d::ProcessingDLL::Instance().IsLoaded());
    proc2d::ProcessingFolder = wxString::FromUTF8(FakeFolder("complete") + "/");
    std::atomic<bool> go{false};
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Each thread spins until go is set, so that the first calls race with one another.
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int round = 0; round < 50; ++round) {
                proc2d::ProcessingDLL* dll = proc2d::GetProcessingDLL();
                // A caller that sees the binding loaded must find its entry points.
                if (dll->IsLoaded() && dll->ImageProcessor2DCreate != nullptr && dll->ImageProcessor2DCreate() == 7) {
                    created.fetch_add(1);
                }
            }
        });
    }
    // Setting go releases all eight threads together, and none of them has touched the binding
    // yet.
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(created.load(), 8 * 50);
    EXPECT_TRUE(proc2d::ProcessingDLL::Instance().IsLoaded());
}

}  // namespace
