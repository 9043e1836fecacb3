// The visible part of a document's picture, as the image view asks for it:
// the same picture and the same annotation places as the whole rendering,
// scaled, under every geometry of the image; and the view's own way (the
// library's pixels kept as they are, scaled straight into a reused picture)
// giving the very pixels of the way through the processed image, which the
// view takes for a processed picture that is not the library's plain bitmap.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include "annotation/drawing_context.h"
#include "annotation/node.h"
#include "annotation/style.h"
#include "app/app_fixture.h"
#include "harness/dicom_fixture.h"
#include "image/image_fixtures.h"
#include "image/image_model.h"
#include "image/picture_scaling.h"
#include "proc2d/library_ids.h"

namespace {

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
    ASSERT_TRUE(document->GetContentGroup()->AddChild(new imagetest::MarkerNode(40, 30)));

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
        ASSERT_TRUE(document->SetMirror(g.mirror, false));
        if (g.flip) {
            ASSERT_TRUE(document->Flip(false));
        }
        if (g.rotate) {
            ASSERT_TRUE(document->Rotate90(false));
        }

        wxBitmap whole;
        ASSERT_TRUE(document->RenderBitmap(whole, false, true, true, false, false, -1, false));
        const wxSize display = document->GetDisplaySize(false);
        ASSERT_EQ(whole.GetSize(), display);
        const wxRealPoint full = RedCentre(whole.ConvertToImage());
        ASSERT_GE(full.x, 0.0);
        orvane::ScalingSource processed;
        ASSERT_TRUE(document->FetchProcessedPicture(processed));

        // The whole picture at half size: the marker at half its place.
        orvane::ShownPicture half;
        ASSERT_TRUE(document->RenderPicturePart(half, processed, wxRect(wxPoint(0, 0), display),
                                                wxSize(display.x / 2, display.y / 2)));
        const wxRealPoint halved = RedCentre(half.ToImage());
        EXPECT_NEAR(halved.x, full.x / 2, 1.0);
        EXPECT_NEAR(halved.y, full.y / 2, 1.0);

        // A part around the marker at twice its size.
        const wxRect part(static_cast<int>(full.x) - 20, static_cast<int>(full.y) - 15, 40, 30);
        orvane::ShownPicture zoomed;
        ASSERT_TRUE(document->RenderPicturePart(zoomed, processed, part, wxSize(80, 60)));
        const wxRealPoint inPart = RedCentre(zoomed.ToImage());
        EXPECT_NEAR(inPart.x, (full.x - part.x) * 2, 2.0);
        EXPECT_NEAR(inPart.y, (full.y - part.y) * 2, 2.0);
    }
    // A document that is not loaded renders no part.
    orvane::ImageModel empty;
    orvane::ScalingSource nothing;
    EXPECT_FALSE(empty.FetchProcessedPicture(nothing));
    EXPECT_FALSE(nothing.IsOk());
    orvane::ShownPicture noPicture;
    EXPECT_FALSE(empty.RenderPicturePart(noPicture, nothing, wxRect(0, 0, 10, 10), wxSize(5, 5)));
}

// A grey radiograph whose every neighbourhood differs, so that each way of
// sampling shows.
std::string WriteTexturedDicom(const std::string& path, int width, int height) {
    testsupport::DicomFixture dicom;
    dicom.sopInstance = "1.2.826.0.1.3680043.2.1143.56.1";
    dicom.rows = height;
    dicom.columns = width;
    dicom.texts = {{DCM_WindowCenter, "2048"}, {DCM_WindowWidth, "4096"}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            dicom.values.push_back(static_cast<Uint16>((x * 173 + y * 311 + x * y * 7) % 4096));
    }
    EXPECT_TRUE(testsupport::WriteDicom(dicom, EXS_LittleEndianExplicit, path));
    return path;
}

// A line with a text: antialiased edges and glyphs over the picture.
class Label : public annotation::Node {
public:
    void Draw(annotation::DrawingContext& context) override {
        annotation::Style style;
        style.pen = wxPen(wxColour(255, 220, 0), 2);
        style.brush = *wxTRANSPARENT_BRUSH;
        context.SetStyle(style);
        context.DrawLine(5.0, 7.0, 70.0, 41.0);
        context.DrawEllipse(30.0, 20.0, 25.0, 17.0);
        context.DrawText("4.2 mm", 12.0, 50.0);
    }
};

// Where two images differ, for the failure message; empty when they are equal.
std::string FirstDifference(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk()) return "an image is missing";
    if (a.GetSize() != b.GetSize()) return "sizes differ";
    const std::size_t bytes = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3;
    if (std::memcmp(a.GetData(), b.GetData(), bytes) == 0) return std::string();
    for (std::size_t i = 0; i < bytes; ++i) {
        if (a.GetData()[i] != b.GetData()[i]) {
            const std::size_t pixel = i / 3;
            return "first at (" + std::to_string(pixel % a.GetWidth()) + ", " + std::to_string(pixel / a.GetWidth()) +
                   ")";
        }
    }
    return std::string();
}

TEST(RenderPart, TheViewsWayGivesThePixelsOfTheWayThroughTheImage) {
    apptest::SetUpViewerEnvironment();
    testsupport::TempDir dir;
    struct Picture {
        const char* name;
        std::string path;
        bool grey;
    };
    const Picture pictures[] = {
        {"grey radiograph", WriteTexturedDicom((dir.Path() / "textured.dcm").string(), 160, 100), true},
        {"colour picture", imagetest::WritePng((dir.Path() / "colour.png").string(), 120, 80), false},
    };
    struct Geometry {
        const char* name;
        bool mirror;
        bool flip;
        bool rotate;
    };
    const Geometry geometries[] = {
        {"plain", false, false, false},         {"mirror", true, false, false},
        {"flip", false, true, false},           {"rotate", false, false, true},
        {"mirror and flip", true, true, false}, {"mirror and rotate", true, false, true},
        {"flip and rotate", false, true, true}, {"mirror, flip and rotate", true, true, true},
    };
    // Parts of the display picture in hundredths of its size, and the target
    // in hundredths of the part's size (per axis).
    struct Scaling {
        const char* name;
        int x, y, width, height;
        int scaleX, scaleY;
    };
    const Scaling scalings[] = {
        {"whole at half size", 0, 0, 100, 100, 50, 50},
        {"whole at an uneven shrink", 0, 0, 100, 100, 61, 73},
        {"whole at a third", 0, 0, 100, 100, 33, 33},
        {"part at its own size", 20, 30, 50, 40, 100, 100},
        {"part enlarged", 35, 25, 30, 30, 250, 250},
        {"part enlarged four times over many rows", 40, 40, 40, 40, 400, 400},
        {"part shrunk one way, enlarged the other", 10, 10, 60, 30, 70, 180},
        {"part enlarged one way, shrunk the other", 10, 10, 40, 60, 150, 60},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        auto document = imagetest::LoadOnWorker(p.path);
        ASSERT_TRUE(document->IsLoaded());
        ASSERT_TRUE(document->GetContentGroup()->AddChild(new Label));
        ASSERT_TRUE(document->GetContentGroup()->AddChild(new imagetest::MarkerNode(40, 30)));
        for (const Geometry& g : geometries) {
            SCOPED_TRACE(g.name);
            using orvane::ImageModel;
            ASSERT_TRUE(document->SetAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kMirror, g.mirror, 0, false));
            ASSERT_TRUE(document->SetAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kFlip, g.flip, 0, false));
            ASSERT_TRUE(document->SetAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kRotate90, g.rotate, 0, false));
            const wxSize display = document->GetDisplaySize(false);
            const wxImage processed = document->GetProcessedImage(false);
            ASSERT_EQ(processed.GetSize(), display);
            orvane::ScalingSource kept;
            ASSERT_TRUE(document->FetchProcessedPicture(kept));
            EXPECT_EQ(kept.GetSize(), display);
            EXPECT_EQ(kept.GetRows().layout == orvane::PictureRows::Layout::kGrey, p.grey);
            orvane::ScalingSource image;
            image.SetImage(processed);

            for (const Scaling& s : scalings) {
                SCOPED_TRACE(s.name);
                const wxRect part(display.x * s.x / 100, display.y * s.y / 100, display.x * s.width / 100,
                                  display.y * s.height / 100);
                const wxSize target(part.width * s.scaleX / 100, part.height * s.scaleY / 100);
                // Through the processed image, into a new picture.
                orvane::ShownPicture expected;
                ASSERT_TRUE(document->RenderPicturePart(expected, image, part, target));
                const wxImage want = expected.ToImage();

                // Into a picture that already holds another part at that size.
                orvane::ShownPicture reused;
                ASSERT_TRUE(
                    document->RenderPicturePart(reused, kept, wxRect(0, 0, part.width / 2 + 1, part.height), target));
                ASSERT_TRUE(document->RenderPicturePart(reused, kept, part, target));
                EXPECT_EQ(FirstDifference(reused.ToImage(), want), "");

                // A picture held elsewhere as well is left as it is.
                const orvane::ShownPicture held = reused;
                ASSERT_TRUE(document->RenderPicturePart(reused, kept, wxRect(wxPoint(0, 0), display), target));
                EXPECT_EQ(FirstDifference(held.ToImage(), want), "");

                // Without annotations, as for the frames of a multi-frame image.
                orvane::ShownPicture plain;
                ASSERT_TRUE(orvane::ScalePartIntoPicture(kept, part, target, plain));
                orvane::ShownPicture plainWant;
                ASSERT_TRUE(orvane::ScalePartIntoPicture(image, part, target, plainWant));
                EXPECT_EQ(FirstDifference(plain.ToImage(), plainWant.ToImage()), "");
            }
        }
    }
}

// A grey picture of one-pixel lines on an even ground, the lines across x
// (columns) or across y (rows), `spacing` apart from `offset` on, each
// shifted a little further so that they fall on every phase of the sampling.
struct ThinLines {
    static constexpr unsigned char kGround = 40;
    static constexpr unsigned char kLine = 240;
    int length = 0;  // along the axis the lines cross
    int across = 0;
    bool rows = false;
    std::vector<int> places;
    std::vector<unsigned char> pixels;
    int Width() const { return rows ? across : length; }
    int Height() const { return rows ? length : across; }

    ThinLines(int count, int spacing, int acrossLength, bool lineRows)
        : length(count * spacing), across(acrossLength), rows(lineRows) {
        pixels.assign(static_cast<std::size_t>(length) * across, kGround);
        for (int k = 0; k < count; ++k) {
            const int at = k * spacing + spacing / 4 + (k * 7) % (spacing / 2);
            places.push_back(at);
            for (int i = 0; i < across; ++i) {
                pixels[rows ? static_cast<std::size_t>(at) * across + i : static_cast<std::size_t>(i) * length + at] =
                    kLine;
            }
        }
    }
    orvane::PictureRows Rows() const {
        orvane::PictureRows r;
        r.top = pixels.data();
        r.rowStep = Width();
        r.width = Width();
        r.height = Height();
        r.layout = orvane::PictureRows::Layout::kGrey;
        return r;
    }
    // The rows kept for scaling as the view keeps the library's: held where
    // they lie, alive as long as the source refers to them.
    bool KeepIn(orvane::ScalingSource& source) const {
        auto held = std::make_shared<const std::vector<unsigned char>>(pixels);
        orvane::PictureRows rows = Rows();
        rows.top = held->data();
        return source.KeepRows(rows, held);
    }
    // The red of each target pixel along the crossed axis, in the middle of the other.
    std::vector<int> Profile(const wxImage& shown) const {
        std::vector<int> profile;
        const int n = rows ? shown.GetHeight() : shown.GetWidth();
        for (int i = 0; i < n; ++i) {
            profile.push_back(rows ? shown.GetRed(shown.GetWidth() / 2, i) : shown.GetRed(i, shown.GetHeight() / 2));
        }
        return profile;
    }
};

// Shrunk to fit a smaller view, every one-pixel line is still there, with
// the contrast of the source area it covers: summed over the target pixels
// around its place, its rise over the ground is its share of the line's
// contrast (one source pixel of the `reduction` that a target pixel covers).
// Sampling a few source pixels per target pixel loses the lines between the
// samples once the reduction passes two.
TEST(PictureScaling, ThinLinesKeepTheirShareOfContrastAtEveryReduction) {
    apptest::SetUpViewerEnvironment();
    constexpr int kCount = 60;
    constexpr int kSpacing = 40;  // five target pixels apart at the largest reduction
    const double reductions[] = {1.5, 1.88, 2.0, 2.5, 3.0, 3.33, 4.0, 5.0, 6.0, 7.3, 8.0};
    for (const bool lineRows : {false, true}) {
        const ThinLines lines(kCount, kSpacing, 48, lineRows);
        orvane::ScalingSource grey;
        ASSERT_TRUE(lines.KeepIn(grey));
        wxImage rgb(lines.Width(), lines.Height(), false);
        for (std::size_t i = 0; i < lines.pixels.size(); ++i) std::memset(rgb.GetData() + 3 * i, lines.pixels[i], 3);
        orvane::ScalingSource colour;
        colour.SetImage(rgb);
        for (const double reduction : reductions) {
            SCOPED_TRACE(wxString::Format("%s shrunk %.2fx", lineRows ? "rows" : "columns", reduction).ToStdString());
            const int n = static_cast<int>(lines.length / reduction);
            const int acrossTarget = std::max(1, static_cast<int>(lines.across / reduction));
            const wxSize target = lineRows ? wxSize(acrossTarget, n) : wxSize(n, acrossTarget);
            const wxRect whole(0, 0, lines.Width(), lines.Height());
            orvane::ShownPicture picture;
            ASSERT_TRUE(orvane::ScalePartIntoPicture(grey, whole, target, picture));
            const wxImage shown = picture.ToImage();
            // The colour picture of the same lines gives the very same pixels.
            orvane::ShownPicture fromColour;
            ASSERT_TRUE(orvane::ScalePartIntoPicture(colour, whole, target, fromColour));
            EXPECT_EQ(FirstDifference(shown, fromColour.ToImage()), "");

            const std::vector<int> profile = lines.Profile(shown);
            const double scale = static_cast<double>(n) / lines.length;
            const double share = (ThinLines::kLine - ThinLines::kGround) * scale;
            int kept = 0;
            for (const int at : lines.places) {
                const int centre = static_cast<int>((at + 0.5) * scale);
                double rise = 0;
                for (int i = std::max(0, centre - 1); i <= std::min(n - 1, centre + 1); ++i) {
                    rise += profile[static_cast<std::size_t>(i)] - ThinLines::kGround;
                }
                EXPECT_GE(rise, 0.9 * share - 1.5) << "line at " << at;
                EXPECT_LE(rise, 1.1 * share + 1.5) << "line at " << at;
                if (rise >= 0.9 * share - 1.5) ++kept;
            }
            EXPECT_EQ(kept, kCount);
        }
    }
}

// The halvings made for one picture are not used for the next one.
TEST(PictureScaling, HalvingsFollowThePicture) {
    apptest::SetUpViewerEnvironment();
    const ThinLines first(20, 40, 40, false);
    const wxRect whole(0, 0, 800, 40);
    const wxSize target(800 / 5, 40 / 5);
    orvane::ScalingSource source;
    ASSERT_TRUE(first.KeepIn(source));
    orvane::ShownPicture shown;
    ASSERT_TRUE(orvane::ScalePartIntoPicture(source, whole, target, shown));
    // A second picture of the same size with other pixels.
    ThinLines other = first;
    for (std::size_t i = 0; i < other.pixels.size(); ++i) other.pixels[i] = static_cast<unsigned char>(255 - i % 251);
    ASSERT_TRUE(other.KeepIn(source));
    ASSERT_TRUE(orvane::ScalePartIntoPicture(source, whole, target, shown));
    orvane::ScalingSource fresh;
    ASSERT_TRUE(other.KeepIn(fresh));
    orvane::ShownPicture want;
    ASSERT_TRUE(orvane::ScalePartIntoPicture(fresh, whole, target, want));
    EXPECT_EQ(FirstDifference(shown.ToImage(), want.ToImage()), "");
}

}  // namespace
