#include "app/xray_control_panel.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "image/image_model.h"
#include "proc2d/library_ids.h"
#include "theme/image_ids.h"
#include "widgets/bitmap_button.h"
#include "widgets/bitmap_slider.h"

namespace orvane {

namespace {

const ControlPanelRowSetting kXrayRows[] = {
    {proc2d::ids::kBrightness, -128, 127, theme::ids::kControlPanelBrightness, wxTRANSLATE("Brightness")},
    {proc2d::ids::kContrast, -128, 127, theme::ids::kControlPanelContrast, wxTRANSLATE("Contrast")},
    {proc2d::ids::kGamma, -128, 127, theme::ids::kControlPanelGamma, wxTRANSLATE("Gamma")},
};
constexpr int kValuePixelHeight = 12;
constexpr int kRowGap = 5;

}  // namespace

XrayControlPanel::XrayControlPanel(wxWindow* parent, wxWindowID id) {
    // A constructor cannot answer: as with the toolkit's own windows, one that
    // could not be made is left uncreated.
    static_cast<void>(Create(parent, id));
}

XrayControlPanel::~XrayControlPanel() {
    if (timer_.IsRunning()) timer_.Stop();
}

bool XrayControlPanel::Create(wxWindow* parent, wxWindowID id) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")) {
        return false;
    }
    CreateControls();
    // Nothing starts the timer; a started one would read the values again.
    timer_.SetOwner(this, wxID_ANY);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { RefreshFromModel(); }, timer_.GetId());
    return true;
}

void XrayControlPanel::CreateControls() {
    rows_ = MakeControlPanelRows(this, kXrayRows, static_cast<int>(std::size(kXrayRows)));
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPixelSize(wxSize(0, kValuePixelHeight));
    for (ControlPanelRow& row : rows_) {
        Bind(wxEVT_SCROLL_CHANGED, &XrayControlPanel::OnSlider, this, row.slider->GetId());
        row.value = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
        row.value->SetFont(font);
        row.value->SetForegroundColour(*wxWHITE);
    }
    FixControlPanelValueWidths(rows_);
    reset_ = MakeControlPanelResetButton(this);
    Bind(wxEVT_BUTTON, &XrayControlPanel::OnReset, this, reset_->GetId());

    rowsSizer_ = new wxBoxSizer(wxVERTICAL);
    for (const ControlPanelRow& row : rows_) {
        rowsSizer_->AddSpacer(kRowGap);
        AddControlPanelRow(rowsSizer_, row, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL);
    }
    rowsSizer_->AddStretchSpacer(1);
    rowsSizer_->Add(reset_, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);
    outer_ = new wxBoxSizer(wxVERTICAL);
    outer_->Add(rowsSizer_, 1, wxEXPAND);
    SetSizer(outer_);
}

void XrayControlPanel::RefreshFromModel() {
    if (document_) ReadControlPanelRows(*document_, rows_);
}

bool XrayControlPanel::Show(bool show) {
    if (show) {
        RefreshFromModel();
        Layout();
    }
    return wxPanel::Show(show);
}

void XrayControlPanel::OnSlider(wxScrollEvent& event) {
    ApplyControlPanelSlider(document_, rows_, event.GetId(), event.GetPosition());
    // The view has painted its new picture already; the values show with it,
    // not a display frame later.
    Update();
}

void XrayControlPanel::OnReset(wxCommandEvent&) {
    // A document that refuses keeps its values, which the rows then show.
    if (document_) static_cast<void>(document_->ResetXray(true));
    RefreshFromModel();
    Update();
}

}  // namespace orvane
