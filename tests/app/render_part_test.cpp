// The visible part of a document's picture, as the image view asks for it:
// the same picture and the same annotation places as the whole rendering,
// scaled, under every geometry of the image.

#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include "annotation/drawing_context.h"
#include "annotation/node.h"
#include "annotation/style.h"
#include "app/app_fixture.h"
#include "image/image_fixtures.h"
#include "image/image_model.h"

namespace {

// A 3 by 3 red square centred on one image pixel.
class Marker : public annotation::Node {
public:
    Marker(int x, int y) : x_(x), y_(y) {}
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

// Centre of the red pixels, or (-1, -1) without any.
wxRealPoint RedCentre(const wxImage& image) {
    double sx = 0;
    double sy = 0;
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.GetRed(x, y) > 150 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    }
    return n ? wxRealPoint(sx / n, sy / n) : wxRealPoint(-1, -1);
}

TEST(RenderPart, AnnotationsKeepTheirPlacesInScaledPartsUnderEveryGeometry) {
    apptest::SetUpViewerEnvironment();
    testsupport::TempDir dir;
    imagetest::DicomImage picture;
    picture.width = 160;
    picture.height = 100;
    const std::string path = imagetest::WriteDicom((dir.Path() / "marked.dcm").string(), picture);
    auto document = imagetest::LoadOnWorker(path);
    ASSERT_TRUE(document->IsLoaded());
    document->GetContentGroup()->AddChild(new Marker(40, 30));

    struct Geometry {
        const char* name;
        bool mirror;
        bool flip;
        bool rotate;
    };
    const Geometry geometries[] = {
        {"plain", false, false, false},
        {"mirror", true, false, false},
        {"flip", false, true, false},
        {"rotate", false, true, true},
        {"mirror, flip and rotate", true, true, true},
    };
    for (const Geometry& g : geometries) {
        SCOPED_TRACE(g.name);
        document->SetMirror(g.mirror, false);
        if (g.flip) document->Flip(false);
        if (g.rotate) document->Rotate90(false);

        wxBitmap whole;
        ASSERT_TRUE(document->RenderBitmap(whole, false, true, true, false, false, -1, false));
        const wxSize display = document->GetDisplaySize(false);
        ASSERT_EQ(whole.GetSize(), display);
        const wxRealPoint full = RedCentre(whole.ConvertToImage());
        ASSERT_GE(full.x, 0.0);
        const wxImage processed = document->GetProcessedImage(false);

        // The whole picture at half size: the marker at half its place.
        wxBitmap half;
        ASSERT_TRUE(document->RenderBitmapPart(half, processed, wxRect(wxPoint(0, 0), display),
                                               wxSize(display.x / 2, display.y / 2)));
        const wxRealPoint halved = RedCentre(half.ConvertToImage());
        EXPECT_NEAR(halved.x, full.x / 2, 1.0);
        EXPECT_NEAR(halved.y, full.y / 2, 1.0);

        // A part around the marker at twice its size.
        const wxRect part(static_cast<int>(full.x) - 20, static_cast<int>(full.y) - 15, 40, 30);
        wxBitmap zoomed;
        ASSERT_TRUE(document->RenderBitmapPart(zoomed, processed, part, wxSize(80, 60)));
        const wxRealPoint inPart = RedCentre(zoomed.ConvertToImage());
        EXPECT_NEAR(inPart.x, (full.x - part.x) * 2, 2.0);
        EXPECT_NEAR(inPart.y, (full.y - part.y) * 2, 2.0);
    }
    // A document that is not loaded renders no part.
    orvane::ImageModel empty;
    wxBitmap none;
    EXPECT_FALSE(empty.RenderBitmapPart(none, wxImage(10, 10), wxRect(0, 0, 10, 10), wxSize(5, 5)));
}

}  // namespace
