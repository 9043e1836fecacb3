// Text annotations read as written under every geometry of the image: the
// picture and the annotations turn and mirror together, but a text's glyphs
// are never drawn back to front, on the whole picture and on the view's way.

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include "annotation/geometry.h"
#include "annotation/shapes/text.h"
#include "annotation/state.h"
#include "annotation/style.h"
#include "app/app_fixture.h"
#include "image/image_fixtures.h"
#include "image/image_model.h"
#include "image/picture_scaling.h"

namespace {

// The ink of the text (pure green over a grey picture), cropped to its box.
struct Glyphs {
    int width = 0;
    int height = 0;
    std::vector<bool> ink;  // row by row

    bool At(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
};

bool IsTextInk(const wxImage& image, int x, int y) {
    return image.GetGreen(x, y) > 160 && image.GetRed(x, y) < 110 && image.GetBlue(x, y) < 110;
}

Glyphs CropInk(const wxImage& image) {
    int left = image.GetWidth();
    int top = image.GetHeight();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (!IsTextInk(image, x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    Glyphs glyphs;
    if (right < 0) return glyphs;
    glyphs.width = right - left + 1;
    glyphs.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) glyphs.ink.push_back(IsTextInk(image, x, y));
    }
    return glyphs;
}

// The glyphs turned by quarter turns clockwise, mirrored left to right first
// when asked.
Glyphs Turned(const Glyphs& g, int quarterTurns, bool mirrored) {
    Glyphs out = g;
    if (mirrored) {
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) out.ink[y * g.width + x] = g.At(g.width - 1 - x, y);
        }
    }
    for (int t = 0; t < quarterTurns; ++t) {
        Glyphs turned;
        turned.width = out.height;
        turned.height = out.width;
        turned.ink.resize(out.ink.size());
        for (int y = 0; y < turned.height; ++y) {
            for (int x = 0; x < turned.width; ++x) turned.ink[y * turned.width + x] = out.At(y, out.height - 1 - x);
        }
        out = turned;
    }
    return out;
}

// How unlike two inked boxes are: the ink share of each cell of a grid laid
// over each box, summed over the cells; boxes of clearly different shapes
// are unlike without bound.
double Unlikeness(const Glyphs& a, const Glyphs& b) {
    constexpr int kCells = 8;
    constexpr int kSlack = 3;
    if (a.width == 0 || b.width == 0 || std::abs(a.width - b.width) > kSlack ||
        std::abs(a.height - b.height) > kSlack) {
        return std::numeric_limits<double>::infinity();
    }
    auto share = [](const Glyphs& g, int cx, int cy) {
        const int x0 = cx * g.width / kCells, x1 = std::max(x0 + 1, (cx + 1) * g.width / kCells);
        const int y0 = cy * g.height / kCells, y1 = std::max(y0 + 1, (cy + 1) * g.height / kCells);
        int inked = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) inked += g.At(x, y) ? 1 : 0;
        }
        return static_cast<double>(inked) / ((x1 - x0) * (y1 - y0));
    };
    double sum = 0.0;
    for (int cy = 0; cy < kCells; ++cy) {
        for (int cx = 0; cx < kCells; ++cx) sum += std::fabs(share(a, cx, cy) - share(b, cx, cy));
    }
    return sum;
}

// Whether the drawn glyphs are the upright ones turned (read as written) rather
// than mirrored; `why` tells the two best matches.
bool ReadsAsWritten(const Glyphs& drawn, const Glyphs& upright, std::string& why) {
    double turned = std::numeric_limits<double>::infinity();
    double mirrored = std::numeric_limits<double>::infinity();
    for (int t = 0; t < 4; ++t) {
        turned = std::min(turned, Unlikeness(drawn, Turned(upright, t, false)));
        mirrored = std::min(mirrored, Unlikeness(drawn, Turned(upright, t, true)));
    }
    why = "best turned match " + std::to_string(turned) + ", best mirrored match " + std::to_string(mirrored);
    return turned * 2.0 < mirrored;
}

annotation::Text* MakeText() {
    auto* text = new annotation::Text;
    annotation::Style style;
    style.font = annotation::Style::MakeDefaultFont();
    style.font.SetPointSize(36);
    style.font.SetWeight(wxFONTWEIGHT_BOLD);
    style.pen = wxPen(wxColour(0, 255, 0), 1);
    text->SetStyle(style);
    text->SetText("FR");
    text->SetTransform(annotation::AffineTransform(1, 0, 0, 1, 30, 20));
    text->SetState(new annotation::StateNS);
    return text;
}

TEST(ReadableTexts, MirroredTextsReadAsWrittenUnderEveryGeometry) {
    apptest::SetUpViewerEnvironment();
    testsupport::TempDir dir;
    imagetest::DicomImage picture;
    picture.width = 200;
    picture.height = 120;
    const std::string path = imagetest::WriteDicom((dir.Path() / "text.dcm").string(), picture);

    Glyphs upright;
    for (int g = 0; g < 8; ++g) {
        const bool mirror = (g & 1) != 0;
        const bool flip = (g & 2) != 0;
        const bool rotate = (g & 4) != 0;
        SCOPED_TRACE(std::string("mirror ") + (mirror ? "on" : "off") + ", flip " + (flip ? "on" : "off") +
                     ", rotation " + (rotate ? "on" : "off"));
        // Flip and rotation only ever switch on: a document per geometry.
        auto document = imagetest::LoadOnWorker(path);
        ASSERT_TRUE(document->IsLoaded());
        annotation::Text* text = MakeText();
        ASSERT_TRUE(document->GetContentGroup()->AddChild(text));
        const annotation::AffineTransform placed = text->GetTransform();
        ASSERT_TRUE(document->SetMirror(mirror, false));
        if (flip) {
            ASSERT_TRUE(document->Flip(false));
        }
        if (rotate) {
            ASSERT_TRUE(document->Rotate90(false));
        }
        ASSERT_EQ(document->IsMirrored(), mirror);
        ASSERT_EQ(document->IsFlipped(), flip);
        ASSERT_EQ(document->IsRotated90(), rotate);

        // The whole picture, and the view's way: the visible part scaled.
        wxBitmap whole;
        ASSERT_TRUE(document->RenderBitmap(whole, false, true, true, false, false, -1, false));
        const Glyphs onWhole = CropInk(whole.ConvertToImage());
        orvane::ScalingSource source;
        ASSERT_TRUE(document->FetchProcessedPicture(source));
        const wxSize display = document->GetDisplaySize(false);
        orvane::ShownPicture part;
        ASSERT_TRUE(document->RenderPicturePart(part, source, wxRect(wxPoint(0, 0), display), display));
        const Glyphs onPart = CropInk(part.ToImage());
        ASSERT_GT(onWhole.width, 10);
        ASSERT_GT(onPart.width, 10);

        if (g == 0) upright = onWhole;
        std::string why;
        EXPECT_TRUE(ReadsAsWritten(onWhole, upright, why)) << "whole picture: " << why;
        EXPECT_TRUE(ReadsAsWritten(onPart, upright, why)) << "view's part: " << why;
        // The text keeps its own place in the tree: what the rendering turned is turned back.
        EXPECT_TRUE(text->GetTransform() == placed);
    }
}

}  // namespace
