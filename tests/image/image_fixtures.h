#pragma once
// Images for the document tests, written here: small DICOM files (DCMTK) with
// one bright marker pixel on a dark ground, colour PNG files, and the
// receiving end of loads with an event pump.

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/event.h>
#include <wx/image.h>

#include "annotation/drawing_context.h"
#include "annotation/node.h"
#include "annotation/style.h"
#include "image/image_model.h"
#include "image/load_thread.h"

namespace imagetest {

// A 3 by 3 red square centred on one image pixel.
class MarkerNode : public annotation::Node {
public:
    MarkerNode(int x, int y) : x_(x), y_(y) {}
    void Draw(annotation::DrawingContext& context) override {
        annotation::Style style;
        style.pen = wxPen(*wxRED, 1);
        style.brush = wxBrush(*wxRED);
        context.SetStyle(style);
        context.DrawRectangle(x_ - 1.0, y_ - 1.0, 3.0, 3.0);
    }

private:
    int x_;
    int y_;
};

struct DicomImage {
    int width = 41;
    int height = 23;
    int frames = 1;
    int markerX = 7;  // the one bright pixel of every frame
    int markerY = 5;
    std::string pixelSpacing = "0.2\\0.1";  // rows, columns
    std::string acquisition = "20210304050607";
    std::string kvp = "70";
};

// Writes the DICOM file; answers its path.
std::string WriteDicom(const std::string& path, const DicomImage& image);
// A width by height colour picture with distinct pixels.
std::string WritePng(const std::string& path, int width, int height);

// The brightest pixel's position (the first one in row order).
wxPoint Brightest(const wxImage& image);

// Receives the result events of loads, through a load target of its own
// (GetTarget) or any other made on it; Wait pumps the toolkit's pending
// events until the given number of results has arrived (or 60 s passed).
class LoadReceiver : public wxEvtHandler {
public:
    struct Result {
        bool done = false;
        long loadId = 0;
    };
    LoadReceiver();
    bool Wait(std::size_t count);
    // Pumps for a while and answers whether anything arrived.
    void PumpFor(int milliseconds);
    const orvane::LoadTarget& GetTarget() const { return target_; }
    std::vector<Result> results;

private:
    orvane::LoadTarget target_{this};  // detached before the handler goes
};

// What the viewer does at start-up on the interface thread before any load:
// the processing folder (the build's, here) and the shared measuring context
// with the default font, which texts read on a loader thread measure with.
// The PNG handler is the tests' own, for the pictures they write.
void StartLikeTheViewer();

// Makes a document for the path, loads it on a worker into the receiver's
// own target (a fresh receiver when none is given), waits for its result and
// then for the worker to end: the result is queued before the worker lets
// the document go, so only then is the caller its only owner.
boost::shared_ptr<orvane::ImageModel> LoadOnWorker(const std::string& path, LoadReceiver::Result* result = nullptr,
                                                   LoadReceiver* receiver = nullptr);

}  // namespace imagetest
