#include "app/app.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>

#include "annotation/drawing_context.h"
#include "app/custom_event_loop.h"
#include "app/end_requests.h"
#include "app/main_frame.h"
#include "art/app_icons.h"
#include "app/main_panel.h"
#include "image/image_model.h"
#include "image/load_thread.h"
#include "image/package_files.h"
#include "image/unpack_folder.h"
#include "platform/memory.h"
#include "platform/native_dialogs.h"
#include "proc2d/processing_dll.h"
#include "theme/theme.h"
#include "utility/install_paths.h"

namespace orvane {

namespace {

// How long the end waits for loads still running on their workers.
constexpr std::chrono::seconds kLoadWaitAtExit(10);
// Update-UI passes: at most one in this many milliseconds.
constexpr long kUpdateUiInterval = 200;

}  // namespace

int App::systemLanguage = wxLANGUAGE_UNKNOWN;

void SetProcessingFolder(const wxString& folder) { proc2d::ProcessingFolder = folder; }

App::App() = default;

App::~App() {
    // The loop object installed by OnInit is ours.
    delete m_mainLoop;
    m_mainLoop = nullptr;
}

bool App::OnInit() {
    // The toolkit switched the C library to the user's locale; numbers and the
    // C library's date texts are read and written the "C" way throughout
    // (the user's date pictures are asked of the environment directly).
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");

    delete wxLog::SetActiveTarget(new wxLogStderr);
    platform::KeepLargeBuffersForReuse();
    // Ended from outside, the viewer still removes what its loads unpacked.
    HandleEndRequests();

    wxString path;
    if (argc >= 2) {
        path = argv[1];
        if (!wxFileExists(path)) return false;
    }

    wxInitAllImageHandlers();
    // The open dialog would add every file opened, patients' names in them,
    // to the desktop's recent files, which other programs show.
    platform::KeepFilesOutOfRecentList();
    if (!CheckThemeFiles()) return false;
    proc2d::ProcessingFolder = utility::GetProcessingFolder();

    // Text measuring for annotations read on loader threads needs its context
    // made here, on the interface thread, before any load starts. Should the
    // toolkit give none, texts go unmeasured; the images still show.
    static_cast<void>(annotation::DrawingContext::CreateMeasuringContext());

    // Unpack folders left by viewers that were killed hold patients' images:
    // those that no running viewer holds go before this viewer unpacks anything.
    // Without a package folder there is nothing to clear, and none is made.
    const wxString packageFolder = FindPackageFolder(kPackageFolderName);
    if (!packageFolder.empty()) RemoveStaleUnpackFolders(packageFolder);
    // The file loads while the window is being made.
    if (!path.empty()) StartCommandLineLoad(path);

    mainFrame_ = nullptr;
    systemLanguage = wxLocale::GetSystemLanguage();

    delete m_mainLoop;
    m_mainLoop = new CustomEventLoop;
    wxFileSystem::AddHandler(new wxArchiveFSHandler);

    wxUpdateUIEvent::SetUpdateInterval(kUpdateUiInterval);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);

    CreateMainFrame();
    mainFrame_->Update();
    if (commandLineDocument_) {
        mainFrame_->AdoptLoad(commandLineDocument_);
    } else if (!path.empty()) {
        // A load that cannot start tells the user so itself, as any failed load does.
        static_cast<void>(mainFrame_->OpenFile(path));
    }
    return true;
}

bool App::WaitForLoadsAtExit() {
    return WaitForLoads(std::chrono::duration_cast<std::chrono::milliseconds>(kLoadWaitAtExit));
}

int App::OnExit() {
    // Nothing will show a load that still runs: it gives up. A worker still
    // loading would otherwise run on into the process's exit and its static
    // destructors (the processing library among them).
    if (commandLineTarget_) commandLineTarget_->Detach();
    commandLineDocument_.reset();
    AbandonLoads();
    const bool loadsEnded = WaitForLoadsAtExit();
    // A load that did not end in time leaves no unpacked image behind.
    RemoveUnpackFoldersInUse();
    StopWatchingDialogs();
    if (!loadsEnded) {
        // Such a load is still inside the processing library, which cannot
        // stop a decoding midway: the exit-time clean-up (the toolkit's, the
        // static destructors of the library binding, the decoders' tables)
        // would take what it uses from under it and crash the end. Nothing is
        // saved and its unpacked image is gone, so the program ends here,
        // without that clean-up, as an orderly end.
        std::fflush(nullptr);
        std::_Exit(EXIT_SUCCESS);
    }
    return wxApp::OnExit();
}

void App::StartCommandLineLoad(const wxString& path) {
    commandLineTarget_ = std::make_unique<LoadTarget>(this);
    Bind(EVT_LOAD_IMAGE_DONE, &App::OnCommandLineLoadResult, this);
    Bind(EVT_LOAD_IMAGE_FAILED, &App::OnCommandLineLoadResult, this);
    auto document = boost::shared_ptr<ImageModel>(new ImageModel);
    document->SetPath(path);
    if (!LoadImageThread::Start(document, *commandLineTarget_)) return;
    commandLineDocument_ = document;
}

void App::OnCommandLineLoadResult(wxCommandEvent& event) {
    // The panel acts on it when the document is still its current one; once
    // the window has gone (closed while the load ran) nothing takes it.
    commandLineDocument_.reset();
    MainPanel* panel = mainFrame_ != nullptr ? mainFrame_->GetMainPanel() : nullptr;
    if (panel != nullptr) panel->GetEventHandler()->ProcessEvent(event);
}

void App::OnMainFrameDestroyed(wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() != mainFrame_) return;  // one of its windows
    // The window closed while the command-line load still ran (it goes in an
    // idle pass, before the loop ends): the load's result, whether queued
    // already or still to come, has no window to go to and is dropped.
    mainFrame_ = nullptr;
    if (commandLineTarget_) commandLineTarget_->Detach();
    commandLineDocument_.reset();
}

int App::MainLoop() { return m_mainLoop ? m_mainLoop->Run() : -1; }

int App::FilterEvent(wxEvent& event) {
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        if (CustomEventLoop::RouteWheelEvent(static_cast<wxMouseEvent&>(event), GetTopWindow(), wxGetMousePosition())) {
            return Event_Processed;
        }
    }
    return wxApp::FilterEvent(event);
}

bool App::CheckThemeFiles() {
    wxFileName archive(utility::GetExecutableFolder(), "medium.tar");
    archive.AppendDir("theme");
    if (theme::Theme::Instance()->Load(archive.GetFullPath())) return true;
    wxMessageBox(_("Some files are missing. Please reinstall the software."), _("Error"), wxOK | wxICON_EXCLAMATION);
    return false;
}

void App::CreateMainFrame() {
    const wxRect area = wxDisplay(0u).GetClientArea();
    mainFrame_ = new MainFrame;
    // The toolkit fails to make a window only without a display, which ended
    // the start long before.
    static_cast<void>(mainFrame_->Create(nullptr, wxID_ANY, wxString(), area.GetTopLeft(), area.GetSize()));
    mainFrame_->Bind(wxEVT_DESTROY, &App::OnMainFrameDestroyed, this);
    SetTopWindow(mainFrame_);
    mainFrame_->UpdateCaption();
    SetFrameIcons();
    mainFrame_->Show();
    mainFrame_->Raise();
}

void App::SetFrameIcons() {
    struct IconResource {
        const unsigned char* data;
        std::size_t size;
        int side;
    };
    const IconResource icons[] = {
        {art::kIcon16, sizeof art::kIcon16, 16}, {art::kIcon32, sizeof art::kIcon32, 32},
        {art::kIcon48, sizeof art::kIcon48, 48}, {art::kIcon64, sizeof art::kIcon64, 64},
        {art::kIcon96, sizeof art::kIcon96, 96},
    };
    wxIconBundle bundle;
    for (const IconResource& resource : icons) {
        wxMemoryInputStream stream(resource.data, resource.size);
        wxImage image(stream, wxBITMAP_TYPE_PNG);
        if (!image.IsOk() || image.GetWidth() != resource.side || image.GetHeight() != resource.side) continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        bundle.AddIcon(icon);
    }
    if (mainFrame_ != nullptr) mainFrame_->SetIcons(bundle);
}

}  // namespace orvane
