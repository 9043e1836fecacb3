/*
 * Support for viewer tests that drive a real main frame. A one-time environment setup comes first;
 * pumping helpers then let queued wx events and background loads run. There is also a writer for a
 * synthetic DICOM with bright and dark columns, a direct mouse-wheel sender and a mean grey
 * measure. ViewerTest creates and shows the frame in SetUp, and Open waits through Settle for
 * loads to end. TearDown settles before destroying the frame, so no load is left running against
 * it.
 */
#include "app/app_fixture.h"

#include <chrono>
#include <thread>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/utils.h>

#include "annotation/drawing_context.h"
#include "app/image_panel.h"
#include "app/main_frame.h"
#include "app/main_panel.h"
#include "harness/dicom_fixture.h"
#include "image/load_thread.h"
#include "proc2d/processing_dll.h"
#include "theme/theme.h"

namespace apptest {

void SetUpViewerEnvironment() {
    // The static initialiser runs once per process, however many tests call this. The archive
    // handler is registered before the theme, which is loaded from a .tar.
    static const bool done = [] {
        proc2d::ProcessingFolder = wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/");
        wxInitAllImageHandlers();
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        theme::Theme::Instance()->Load(wxString::FromUTF8(BRINVALE_THEME_DIR "/medium.tar"));
        EXPECT_TRUE(annotation::DrawingContext::CreateMeasuringContext());
        return true;
    }();
    (void)done;
}

void Pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // A do-while, so events are processed at least once even for 0 ms.
    do {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // A condition already true returns at once without pumping. The limit can be overrun by about
    // one 10 ms pump.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump(10);
    }
    return true;
}

std::string WriteHalvesDicom(const std::string& path, int width, int height, int brightColumns, int frames,
                             int darkValue) {
    testsupport::DicomFixture dicom;
    dicom.sopInstance = "1.2.826.0.1.3680043.2.1143.55.1";
    dicom.rows = height;
    dicom.columns = width;
    dicom.frames = frames;
    dicom.texts = {{DCM_PatientName, "doe^jane"},
                   {DCM_ManufacturerModelName, "Test Sensor"},
                   {DCM_AcquisitionDateTime, "20210304050607"},
                   {DCM_KVP, "70"},
                   {DCM_WindowCenter, "2048"},
                   {DCM_WindowWidth, "4096"}};
    for (int frame = 0; frame < frames; ++frame) {
        for (int y = 0; y < height; ++y) {
            // Row-major, frame after frame: with width 4 and brightColumns 1, each row is 4000
            // followed by three darkValue pixels.
            for (int x = 0; x < width; ++x)
                dicom.values.push_back(static_cast<Uint16>(x < brightColumns ? 4000 : darkValue));
        }
    }
    EXPECT_TRUE(testsupport::WriteDicom(dicom, EXS_LittleEndianExplicit, path));
    return path;
}

void Wheel(orvane::ImagePanel* view, const wxPoint& at, int rotation) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.SetPosition(at);
    event.m_wheelRotation = rotation;
    // With a delta of 120, a rotation of 120 is one notch. The handler is called directly, not
    // through the event queue.
    event.m_wheelDelta = 120;
    view->OnMouseWheel(event);
}

double MeanGrey(const wxImage& image, const wxRect& rect) {
    double sum = 0;
    long n = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            sum += (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3.0;
            ++n;
        }
    }
    // An empty rect gives -1 rather than dividing by zero.
    return n ? sum / n : -1.0;
}

void ViewerTest::SetUp() {
    SetUpViewerEnvironment();
    frame_ = new orvane::MainFrame;
    ASSERT_TRUE(frame_->Create(nullptr, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(1000, 700)));
    frame_->Show();
    Pump(50);
}

void ViewerTest::TearDown() {
    Settle();
    frame_->Destroy();
    Pump(20);
}

orvane::MainPanel* ViewerTest::Panel() const { return frame_->GetMainPanel(); }

bool ViewerTest::Settle() {
    const bool ended = orvane::WaitForLoads(std::chrono::seconds(60));
    Pump(30);
    return ended;
}

bool ViewerTest::Open(const std::string& path) {
    const bool started = frame_->OpenFile(wxString::FromUTF8(path));
    // Settle runs even when OpenFile failed. The result is true only if the open started and loads
    // ended within 60 seconds.
    return Settle() && started;
}

}  // namespace apptest
