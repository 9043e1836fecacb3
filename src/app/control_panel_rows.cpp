#include "app/control_panel_rows.h"

#include <algorithm>
#include <vector>

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "image/image_model.h"
#include "proc2d/library_ids.h"
#include "theme/image_ids.h"
#include "theme/theme.h"
#include "widgets/bitmap_button.h"
#include "widgets/bitmap_slider.h"

namespace orvane {

namespace {

wxBitmap ThemeBitmap(int id) {
    const wxImage& image = theme::Theme::Instance()->GetImage(id);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// The number of decimal digits of a magnitude.
int DigitCount(long long magnitude) {
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

std::vector<ControlPanelRow> MakeControlPanelRows(wxWindow* parent, const ControlPanelRowSetting* settings, int count) {
    std::vector<ControlPanelRow> rows;
    for (int i = 0; i < count; ++i) {
        ControlPanelRow row;
        row.setting = settings[i];
        row.icon = new wxStaticBitmap(parent, wxID_ANY, ThemeBitmap(row.setting.iconId), wxDefaultPosition,
                                      wxDefaultSize, 0, "staticBitmap");
        row.slider = kelto::CreateBitmapSlider(parent, wxID_ANY, 0, row.setting.minimum, row.setting.maximum);
        row.slider->SetToolTip(wxGetTranslation(row.setting.tooltip));
        rows.push_back(row);
    }
    return rows;
}

namespace {

// The width the toolkit's label needs for the widest value of the row's range.
int WidestValueWidth(ControlPanelRow& row) {
    const long long minimum = row.setting.minimum;
    const long long maximum = row.setting.maximum;
    // The widest digit, from the advances of one measuring. No value of the
    // range is wider than its most digits, each as wide as the widest digit,
    // behind a minus sign when the range has negative values.
    wxClientDC dc(row.value);
    dc.SetFont(row.value->GetFont());
    const wxString digits = "0123456789";
    wxArrayInt ends;
    if (!dc.GetPartialTextExtents(digits, ends) || ends.size() != digits.length()) return 0;
    wxChar widestDigit = digits[0];
    int widestAdvance = ends[0];
    for (std::size_t i = 1; i < ends.size(); ++i) {
        if (ends[i] - ends[i - 1] > widestAdvance) {
            widestAdvance = ends[i] - ends[i - 1];
            widestDigit = digits[i];
        }
    }
    std::vector<wxString> candidates;
    if (maximum >= 0) candidates.push_back(wxString(widestDigit, DigitCount(maximum)));
    if (minimum < 0) candidates.push_back("-" + wxString(widestDigit, DigitCount(-minimum)));
    if (minimum > 0) candidates.push_back(wxString(widestDigit, DigitCount(minimum)));
    // The label's own measure: the toolkit's label is wider than the sum of
    // the advances (its text is laid out as a whole and rounded up), so a
    // width from the device context clips the widest value by a pixel. One
    // label per row costs a text layout or two, not one per value.
    const wxString shown = row.value->GetLabel();
    int widest = 0;
    for (const wxString& text : candidates) {
        row.value->SetLabel(text);
        row.value->InvalidateBestSize();
        widest = std::max(widest, row.value->GetBestSize().x);
    }
    row.value->SetLabel(shown);
    row.value->InvalidateBestSize();
    return widest;
}

}  // namespace

void FixControlPanelValueWidths(std::vector<ControlPanelRow>& rows) {
    // One width for every row of the page: a row whose range has narrower
    // values would otherwise give its slider the difference and end its
    // track and value further right than the others.
    int widest = 0;
    for (ControlPanelRow& row : rows) {
        if (row.value != nullptr) widest = std::max(widest, WidestValueWidth(row));
    }
    for (ControlPanelRow& row : rows) {
        if (row.value != nullptr) row.value->SetMinSize(wxSize(widest, wxDefaultCoord));
    }
}

kelto::BitmapButton* MakeControlPanelResetButton(wxWindow* parent) {
    auto* button = new kelto::BitmapButton(parent, wxID_ANY);
    button->SetBitmaps(ThemeBitmap(theme::ids::kCtrlPanelReset), ThemeBitmap(theme::ids::kCtrlPanelResetHover),
                       ThemeBitmap(theme::ids::kCtrlPanelResetDisabled));
    button->SetToolTip(_("Reset image"));
    return button;
}

void ReadControlPanelRows(const ImageModel& document, std::vector<ControlPanelRow>& rows) {
    for (ControlPanelRow& row : rows) {
        const int value = document.GetAlgoParameter(proc2d::ids::kStepAdjustments, row.setting.algorithm);
        row.slider->SetValue(value);
        if (row.value != nullptr) row.value->SetLabel(wxString::Format("%d", value));
    }
}

ControlPanelRow* FindControlPanelRow(std::vector<ControlPanelRow>& rows, int sliderId) {
    for (ControlPanelRow& row : rows) {
        if (row.slider->GetId() == sliderId) return &row;
    }
    return nullptr;
}

void ApplyControlPanelSlider(const boost::shared_ptr<ImageModel>& document, std::vector<ControlPanelRow>& rows,
                             int sliderId, int position) {
    ControlPanelRow* row = FindControlPanelRow(rows, sliderId);
    if (row == nullptr || !document) return;
    // Taken or refused, the rows then show the value the document holds.
    static_cast<void>(document->SetAdjustment(row->setting.algorithm, true, position, true));
    ReadControlPanelRows(*document, rows);
}

void AddControlPanelRow(wxSizer* rows, const ControlPanelRow& row, int flags) {
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(line, 0, wxEXPAND, 0);
    line->Add(row.icon, 1, flags, 0);
    line->Add(row.slider, 6, flags, 0);
    line->Add(row.value, 1, flags, 0);
}

}  // namespace orvane
