#include "image/image_fixtures.h"

#include <chrono>
#include <thread>

#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>
#include <wx/app.h>

#include "annotation/drawing_context.h"
#include "proc2d/processing_dll.h"

namespace imagetest {

std::string WriteDicom(const std::string& path, const DicomImage& image) {
    DcmFileFormat file;
    DcmDataset* data = file.getDataset();
    data->putAndInsertString(DCM_SOPClassUID, UID_DigitalIntraOralXRayImageStorageForPresentation);
    data->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.9.1");
    data->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1143.9.2");
    data->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.2.1143.9.3");
    data->putAndInsertString(DCM_Modality, "IO");
    data->putAndInsertString(DCM_PatientName, "Doe^Jane");
    data->putAndInsertString(DCM_ManufacturerModelName, "Test Sensor");
    data->putAndInsertString(DCM_AcquisitionDateTime, image.acquisition.c_str());
    data->putAndInsertString(DCM_KVP, image.kvp.c_str());
    data->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(image.height));
    data->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(image.width));
    data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data->putAndInsertUint16(DCM_BitsAllocated, 16);
    data->putAndInsertUint16(DCM_BitsStored, 12);
    data->putAndInsertUint16(DCM_HighBit, 11);
    data->putAndInsertUint16(DCM_PixelRepresentation, 0);
    data->putAndInsertString(DCM_WindowCenter, "2048");
    data->putAndInsertString(DCM_WindowWidth, "4096");
    if (!image.pixelSpacing.empty()) data->putAndInsertString(DCM_PixelSpacing, image.pixelSpacing.c_str());
    if (image.frames > 1) data->putAndInsertString(DCM_NumberOfFrames, std::to_string(image.frames).c_str());
    std::vector<Uint16> pixels;
    for (int frame = 0; frame < image.frames; ++frame) {
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const bool marker = x == image.markerX && y == image.markerY;
                pixels.push_back(static_cast<Uint16>(marker ? 4000 : 200 + (x + y) % 7 * 10 + frame * 30));
            }
        }
    }
    data->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    EXPECT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
    return path;
}

std::string WritePng(const std::string& path, int width, int height) {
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
    LoadReceiver& into = receiver != nullptr ? *receiver : own;
    const std::size_t before = into.results.size();
    EXPECT_TRUE(orvane::LoadImageThread::Start(document, into.GetTarget()));
    EXPECT_TRUE(into.Wait(before + 1)) << "no result for " << path;
    EXPECT_TRUE(orvane::WaitForLoads(std::chrono::seconds(60))) << "the worker of " << path << " did not end";
    if (into.results.size() > before) {
        EXPECT_EQ(into.results[before].loadId, document->GetLoadId());
        if (result != nullptr) *result = into.results[before];
    }
    return document;
}

}  // namespace imagetest
