// The three labels over the image as the view draws them, from a document
// over the scriptable stand-in library (which answers the field, orientation
// form and equipment values that the real library never gives): each label
// is the document's text, drawn white in bold 12 point at its corner of the
// image rectangle: the field label at the top left, the equipment model at
// the bottom right and the orientation label one line above it, shown only
// when the library says the image has an orientation.

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "app/image_panel.h"
#include "image/fake_document.h"
#include "proc2d/library_ids.h"

namespace {

namespace ids = proc2d::ids;

class OverlayLabels : public proc2dtest::FakeLibraryTest {};

// Black, with the given drawing on it.
wxImage Drawn(const wxSize& size, const std::function<void(wxDC&)>& draw) {
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

TEST_F(OverlayLabels, EachLabelIsTheDocumentsTextAtItsCorner) {
    constexpr int kUnanswered = -1;
    struct Case {
        const char* name;
        int field;
        const char* kind;
        const char* orientation;
        int hasOrientation;  // integer value 0
        int form;
        const char* versions;
        // What is drawn: empty for no label.
        const char* fieldLabel;
        const char* orientationLabel;
        const char* equipmentLabel;
    };
    const Case cases[] = {
        {"every label", 2, "CEPH", "R L", 1, 0, "2.1", "Fi2", "L", "Kestrum 9"},
        {"the orientation text whole", 3, "PANO", "R L", 1, 195, "2.1", "Fi", "R L", "Kestrum 9"},
        {"the first letter of its kind", 0, "CEPH", "P R", 1, kUnanswered, "sendra 1", "", "R", ""},
        {"no orientation without value 0", 1, "PANO", "L", kUnanswered, 0, "SENDRA", "Fi", "", ""},
    };
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "labels");
    auto* view = new orvane::ImagePanel(frame, wxID_ANY);
    const wxRect r(30, 20, 420, 200);
    const wxSize canvas(500, 260);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakewsm::Reset();
        fakewsm::SetIntegerValue(ids::kIntegerField, c.field);
        fakewsm::SetStringValue(ids::kStringKindCode, c.kind);
        fakewsm::SetStringValue(ids::kStringOrientation, c.orientation);
        if (c.hasOrientation != kUnanswered) fakewsm::SetIntegerValue(ids::kIntegerHasOrientation, c.hasOrientation);
        if (c.form != kUnanswered) fakewsm::SetIntegerValue(ids::kIntegerOrientationForm, c.form);
        imagetest::FakeImage image;
        image.equipmentModel = "Kestrum 9";
        image.softwareVersions = c.versions;
        auto document = imagetest::LoadOnFakeLibrary(image);
        ASSERT_TRUE(document->IsLoaded());
        view->SetImageModel(document, true);

        const wxImage shown = Drawn(canvas, [&](wxDC& dc) {
            view->DrawFieldLabel(dc, r);
            view->DrawOrientationLabel(dc, r);
            view->DrawEquipmentModel(dc, r);
        });
        const wxImage expected = Drawn(canvas, [&](wxDC& dc) {
            dc.SetFont(view->MakeFont(12, true));
            dc.SetTextForeground(*wxWHITE);
            const int right = r.x + r.width - 1;
            const int bottom = r.y + r.height - 1;
            if (*c.fieldLabel != '\0') dc.DrawText(c.fieldLabel, r.x + 5, r.y + 5);
            if (*c.orientationLabel != '\0') {
                const wxSize extent = dc.GetTextExtent(c.orientationLabel);
                dc.DrawText(c.orientationLabel, right - 5 - extent.x, bottom - 2 * (5 + extent.y));
            }
            if (*c.equipmentLabel != '\0') {
                const wxSize extent = dc.GetTextExtent(c.equipmentLabel);
                dc.DrawText(c.equipmentLabel, right - 5 - extent.x, bottom - 5 - extent.y);
            }
        });
        EXPECT_TRUE(SamePixels(shown, expected));

        // Until the view hears that the load has arrived, nothing is drawn.
        view->SetImageModel(document, false);
        const wxImage notReady = Drawn(canvas, [&](wxDC& dc) {
            view->DrawFieldLabel(dc, r);
            view->DrawOrientationLabel(dc, r);
            view->DrawEquipmentModel(dc, r);
        });
        EXPECT_TRUE(SamePixels(notReady, Drawn(canvas, [](wxDC&) {})));
        view->SetImageModel(boost::shared_ptr<orvane::ImageModel>(), false);
    }
    frame->Destroy();
}

}  // namespace
