/*
 * Writes the test images and drives loads for the document tests. WriteDicom fills a DCMTK fixture
 * with fixed identifiers, the DicomImage's size, frames and texts, and one value per pixel.
 * WritePng draws a colour pattern, and Brightest finds the marker again in a rendered picture.
 * LoadReceiver records done and failed load events, which arrive only while Wait or PumpFor
 * processes pending events. LoadOnWorker uses it to run one load on a worker and then waits for
 * both the result and the worker's end.
 */
#include "image/image_fixtures.h"

#include <chrono>
#include <thread>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <wx/app.h>

#include "annotation/drawing_context.h"
#include "harness/dicom_fixture.h"
#include "proc2d/processing_dll.h"

namespace imagetest {

std::string WriteDicom(const std::string& path, const DicomImage& image) {
    testsupport::DicomFixture dicom;
    dicom.sopInstance = "1.2.826.0.1.3680043.2.1143.9.1";
    dicom.rows = image.height;
    dicom.columns = image.width;
    dicom.frames = image.frames;
    dicom.texts = {{DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1143.9.2"},
                   {DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.2.1143.9.3"},
                   {DCM_PatientName, "Doe^Jane"},
                   {DCM_ManufacturerModelName, "Test Sensor"},
                   {DCM_AcquisitionDateTime, image.acquisition},
                   {DCM_KVP, image.kvp},
                   {DCM_WindowCenter, "2048"},
                   {DCM_WindowWidth, "4096"}};
    // Spacing is optional: an empty string leaves the tag out of the file.
    if (!image.pixelSpacing.empty()) dicom.texts.emplace_back(DCM_PixelSpacing, image.pixelSpacing);
    for (int frame = 0; frame < image.frames; ++frame) {
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Values go frame by frame, then row by row, then column by column.
                const bool marker = x == image.markerX && y == image.markerY;
                // The ground stays between 200 and 260, plus 30 per frame, well below the marker's
                // 4000. For example, x 3, y 5 on frame 1 gives 200 + (8 % 7) * 10 + 30 = 240.
                dicom.values.push_back(static_cast<Uint16>(marker ? 4000 : 200 + (x + y) % 7 * 10 + frame * 30));
            }
        }
    }
    EXPECT_TRUE(testsupport::WriteDicom(dicom, EXS_LittleEndianExplicit, path));
    return path;
}

std::string WritePng(const std::string& path, int width, int height) {
    // The handler is added only once; without it SaveFile cannot write PNG.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, 10 + 60 * x % 240, 20 + 70 * y % 230, 200 - 10 * (x + y) % 200);
    }
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    return path;
}

wxPoint Brightest(const wxImage& image) {
    wxPoint best(-1, -1);
    int value = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            // Brightness is the sum of the three channels. An empty image leaves the answer at
            // (-1, -1).
            const int v = image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
            if (v > value) {
                value = v;
                best = wxPoint(x, y);
            }
        }
    }
    return best;
}

LoadReceiver::LoadReceiver() {
    Bind(orvane::EVT_LOAD_IMAGE_DONE, [this](wxCommandEvent& e) { results.push_back({true, orvane::GetLoadId(e)}); });
    Bind(orvane::EVT_LOAD_IMAGE_FAILED, [this](wxCommandEvent& e) {
        results.push_back({false, orvane::GetLoadId(e)});
    });
}

// The bound handlers append only during ProcessPendingEvents on this thread. It polls every 2 ms
// and answers false once 60 s pass with fewer results.
bool LoadReceiver::Wait(std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (results.size() < count && std::chrono::steady_clock::now() < end) {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return results.size() >= count;
}

void LoadReceiver::PumpFor(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void StartLikeTheViewer() {
    proc2d::ProcessingFolder = wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/");
    ASSERT_TRUE(annotation::DrawingContext::CreateMeasuringContext());
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
}

boost::shared_ptr<orvane::ImageModel> LoadOnWorker(const std::string& path, LoadReceiver::Result* result,
                                                   LoadReceiver* receiver) {
    auto document = boost::shared_ptr<orvane::ImageModel>(new orvane::ImageModel);
    document->SetPath(wxString::FromUTF8(path));
    LoadReceiver own;
    // Without a receiver, a local one collects the result and lives until this function returns.
    LoadReceiver& into = receiver != nullptr ? *receiver : own;
    // Counting from the existing results lets a shared receiver serve several loads; this load's
    // result is the first one after that count.
    const std::size_t before = into.results.size();
    EXPECT_TRUE(orvane::LoadImageThread::Start(document, into.GetTarget()));
    EXPECT_TRUE(into.Wait(before + 1)) << "no result for " << path;
    EXPECT_TRUE(orvane::WaitForLoads(std::chrono::seconds(60))) << "the worker of " << path << " did not end";
    // This guards the index when Wait timed out.
    if (into.results.size() > before) {
        // A result carrying another load's id shows up here as a mismatch.
        EXPECT_EQ(into.results[before].loadId, document->GetLoadId());
        if (result != nullptr) *result = into.results[before];
    }
    return document;
}

}  // namespace imagetest
