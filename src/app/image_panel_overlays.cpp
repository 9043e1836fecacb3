// The texts the image view writes over the picture: the field label at the
// top left, the orientation label and the equipment model at the bottom
// right, and the information lines (teeth, date, exposure, dose, library
// values) at the top right.

#include <cmath>
#include <cstdlib>

#include <wx/dc.h>

#include "app/app.h"
#include "app/image_panel.h"
#include "app/overlay_texts.h"
#include "app/tooth_sets.h"
#include "image/image_model.h"
#include "proc2d/library_ids.h"
#include "utility/datetime.h"
#include "utility/double_value.h"
#include "utility/teeth.h"

namespace orvane {

namespace {

// Kinds of teeth texts.
constexpr int kTeethPlain = 0;
// A teeth text of this kind is prefixed "BW " for a bitewing set or "PA " otherwise, then followed
// by "# " and the joined tooth names; it is the only kind the information lines ask for.
constexpr int kTeethRadiograph = 1;
constexpr int kTeethNamed = 2;
// These two kinds are written exactly like the plain kind: the tooth label alone, with no prefix
// or name list.
constexpr int kTeethPlainAlso3 = 3;
constexpr int kTeethPlainAlso4 = 4;

// Library texts equal to this, like empty ones, are left out of the information lines.
const char* const kNotAvailable = "(n/a)";

constexpr int kLabelPointSize = 12;
constexpr int kLinePointSize = 9;
// Pixels between a label and the edge of the image rectangle.
constexpr int kMargin = 5;

// The match is exact and case-sensitive; only these three kinds get a teeth line.
bool IsIntraoralRadiographKind(const std::string& kind) { return kind == "KESTRUM" || kind == "IO" || kind == "CRIO"; }

}  // namespace

// The unit of the current goes by its size. For example, 1500 is above 999 but not above 999999,
// so it is divided by 1000 and written in mA. A negative current is never divided, while a
// negative time is judged by its magnitude.
wxString FormatExposureLine(double kvp, double current, double time) {
    using utility::DoubleValue;
    wxString line = DoubleValue(kvp).ToString(2) + "KV" + " ";
    if (current > 999999.0) {
        line += DoubleValue(current / 1000000.0).ToString(2) + "A";
    } else if (current > 999.0) {
        line += DoubleValue(current / 1000.0).ToString(2) + "mA";
    } else {
        line += DoubleValue(current).ToString(2) + wxString::FromUTF8(
                                                       "\xC2\xB5"
                                                       "A");
    }
    line += " ";
    // Whole milliseconds, cut toward zero, decide the unit. Compared as a
    // double: the time comes from the file, and one beyond the range of an
    // integer would make the conversion undefined.
    if (std::fabs(time) < 1000.0) {
        line += DoubleValue(time).ToString(2) + "ms";
    } else {
        line += DoubleValue(time / 1000.0).ToString(2) + "s";
    }
    return line;
}

// The stored product is multiplied by 100 for the unit written after it; for example, 0.5 prints
// as 50.
wxString FormatDoseLine(double doseAreaProduct) {
    return utility::DoubleValue(doseAreaProduct * 100.0).ToString(2) + " (mGy.cm2)";
}

// The lines come in a fixed order: teeth, date, panoramic or cephalometric note, exposure, dose,
// note. Each is left out when its value is missing.
std::vector<wxString> MakeInformationLines(const InformationValues& values) {
    std::vector<wxString> lines;
    auto appendLibraryValue = [&lines](const std::string& text) {
        if (!text.empty() && text != kNotAvailable) lines.push_back(wxString::FromUTF8(text));
    };
    // The kind alone decides: nothing of the viewer fills the document's
    // classification text, so no teeth line comes from it.
    if (IsIntraoralRadiographKind(values.kind) && !values.teeth.empty()) {
        wxString text;
        if (ImagePanel::MakeTeethText(values.radiographToothSystem, kTeethRadiograph, values.teeth, values.toothSurface,
                                      text)) {
            lines.push_back(text);
        }
    }

    if (values.acquired.IsValid()) {
        wxString line = utility::FormatDate(values.acquired);
        if (values.intraoral) line += " " + utility::FormatTime(values.acquired);
        lines.push_back(line);
    }

    if (values.kind == "PANO" || values.kind == "CEPH") appendLibraryValue(values.panoramicNote);

    // A zero in any of the three values drops the whole exposure line.
    if (values.kvp != 0.0 && values.current != 0.0 && values.time != 0.0) {
        lines.push_back(FormatExposureLine(values.kvp, values.current, values.time));
    }
    if (values.doseAreaProduct != 0.0) lines.push_back(FormatDoseLine(values.doseAreaProduct));

    appendLibraryValue(values.note);
    return lines;
}

// It clears the lines first, so a document that is not ready leaves none for DrawInformationLines.
// It must run again after the document's values change, since painting only reads the stored
// lines.
void ImagePanel::UpdateInformation() {
    informationLines.clear();
    if (!IsDocumentReady()) return;
    const ImageModel& document = *document_;
    InformationValues values;
    values.kind = document.GetImageKind();
    values.teeth = document.GetTeeth();
    values.toothSurface = document.GetToothSurface();
    // US English numbers teeth in the Universal system; every other language uses FDI.
    values.radiographToothSystem =
        App::systemLanguage == App::kEnglishUs ? utility::kToothSystemUniversal : utility::kToothSystemFdi;
    values.acquired = document.GetAcquisitionDateTime();
    values.intraoral = document.IsIntraoral();
    values.panoramicNote = document.GetStringValue(proc2d::ids::kStringPanoCephNote);
    values.note = document.GetStringValue(proc2d::ids::kStringNote);
    values.kvp = document.GetKvp().Value();
    values.current = document.GetTubeCurrent().Value();
    values.time = document.GetExposureTime().Value();
    values.doseAreaProduct = document.GetDoseAreaProduct().Value();
    informationLines = MakeInformationLines(values);
}

// The text is appended to `out`, not assigned. An empty label gives false before the type is
// looked at. The radiograph and named kinds add their prefix before the name list is checked, so
// on false `out` may already hold it.
bool ImagePanel::MakeTeethText(int system, int type, const std::vector<std::string>& teeth, const std::string& surface,
                               wxString& out) {
    const std::string label = utility::MakeToothLabel(system, teeth, surface);
    if (label.empty()) return false;
    switch (type) {
        case kTeethPlain:
        case kTeethPlainAlso3:
        case kTeethPlainAlso4:
            out += wxString::FromUTF8(label);
            return true;
        case kTeethRadiograph:
            out += IsBitewingSet(teeth) ? "BW " : "PA ";
            break;
        case kTeethNamed:
            out += _("Teeth ");
            break;
        // An unknown type adds no prefix but still gets "# " and the name list.
        default:
            break;
    }
    const wxString list = wxString::FromUTF8(JoinToothNames(teeth, ",", system));
    if (list.empty()) return false;
    out += "# " + list;
    return true;
}

// The panel's own font is copied, so the face stays the same; only its size and weight change.
wxFont ImagePanel::MakeFont(int pointSize, bool bold) const {
    wxFont font = GetFont();
    font.SetPointSize(pointSize);
    font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    return font;
}

void ImagePanel::DrawFieldLabel(wxDC& dc, const wxRect& r) {
    if (!IsDocumentReady()) return;
    const wxString s = document_->GetFieldLabel();
    if (s.empty()) return;
    dc.SetFont(MakeFont(kLabelPointSize, true));
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(s, r.x + kMargin, r.y + kMargin);
}

void ImagePanel::DrawOrientationLabel(wxDC& dc, const wxRect& r) {
    // The orientation label is drawn only while the document's HasIntegerValue0 holds.
    if (!IsDocumentReady() || !document_->HasIntegerValue0()) return;
    const wxString s = document_->GetOrientationLabel();
    if (s.empty()) return;
    dc.SetFont(MakeFont(kLabelPointSize, true));
    dc.SetTextForeground(*wxWHITE);
    const wxSize extent = dc.GetTextExtent(s);
    // The label sits one line above the equipment model. For example, with a text height of 16 and
    // a margin of 5, it is drawn at bottom - 42 and the model at bottom - 21.
    dc.DrawText(s, r.GetRight() - kMargin - extent.x, r.GetBottom() - 2 * (kMargin + extent.y));
}

void ImagePanel::DrawEquipmentModel(wxDC& dc, const wxRect& r) {
    if (!IsDocumentReady()) return;
    const wxString s = document_->GetEquipmentModel();
    if (s.empty()) return;
    dc.SetFont(MakeFont(kLabelPointSize, true));
    dc.SetTextForeground(*wxWHITE);
    const wxSize extent = dc.GetTextExtent(s);
    dc.DrawText(s, r.GetRight() - kMargin - extent.x, r.GetBottom() - kMargin - extent.y);
}

// Lines are right-aligned 4 pixels inside the right edge and stacked down from 3 pixels below the
// top. Each line moves the next one down by its own text height.
void ImagePanel::DrawInformationLines(wxDC& dc, const wxRect& r) {
    if (informationLines.empty()) return;
    dc.SetTextForeground(*wxRED);
    dc.SetFont(MakeFont(kLinePointSize, false));
    int top = r.y + 3;
    for (const wxString& line : informationLines) {
        const wxSize extent = dc.GetTextExtent(line);
        dc.DrawText(line, r.x + r.width - extent.x - 4, top);
        top += extent.y;
    }
}

}  // namespace orvane
