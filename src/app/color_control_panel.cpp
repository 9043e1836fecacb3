/*
 * Builds the colour image's control page from the shared row helpers: one slider row per table
 * entry and a centred reset button, stacked in a vertical sizer with stretch spacers. Slider
 * changes and the reset go to the document given by SetImageModel, and the rows are then read back
 * from it, so they show the document's values. With no document set, RefreshFromModel and the
 * handlers leave the document untouched.
 */
#include "app/color_control_panel.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "image/image_model.h"
#include "proc2d/library_ids.h"
#include "theme/image_ids.h"
#include "widgets/bitmap_button.h"
#include "widgets/bitmap_slider.h"

namespace orvane {

namespace {

// Each entry holds the adjustment's algorithm id, the slider's range, the theme icon and the
// untranslated tooltip, which MakeControlPanelRows translates. The table's order is the rows'
// order on the page.
const ControlPanelRowSetting kColorRows[] = {
    {proc2d::ids::kBrightness, -128, 127, theme::ids::kControlPanelBrightness, wxTRANSLATE("Brightness")},
    {proc2d::ids::kContrast, -128, 127, theme::ids::kControlPanelContrast, wxTRANSLATE("Contrast")},
    {proc2d::ids::kHue, -180, 180, theme::ids::kControlPanelHue, wxTRANSLATE("Hue")},
    {proc2d::ids::kSaturation, -100, 100, theme::ids::kControlPanelSaturation, wxTRANSLATE("Saturation")},
    {proc2d::ids::kEmboss, 0, 10, theme::ids::kControlPanelEmboss, wxTRANSLATE("Emboss")},
    {proc2d::ids::kSoftenSharpen, -128, 127, theme::ids::kControlPanelSoftenSharpen, wxTRANSLATE("Soften sharpen")},
};
constexpr int kRowGap = 3;

}  // namespace

// A constructor cannot answer: as with the toolkit's own windows, one that
// could not be made is left uncreated.
ColorControlPanel::ColorControlPanel(wxWindow* parent, wxWindowID id) { static_cast<void>(Create(parent, id)); }

ColorControlPanel::~ColorControlPanel() = default;

bool ColorControlPanel::Create(wxWindow* parent, wxWindowID id) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")) {
        return false;
    }
    CreateControls();
    return true;
}

void ColorControlPanel::CreateControls() {
    rows_ = MakeControlPanelRows(this, kColorRows, static_cast<int>(std::size(kColorRows)));
    reset_ = MakeControlPanelResetButton(this);
    for (ControlPanelRow& row : rows_) {
        // The labels are made before FixControlPanelValueWidths, which measures them with their
        // own font.
        row.value = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
        row.value->SetForegroundColour(*wxWHITE);
    }
    FixControlPanelValueWidths(rows_);

    rowsSizer_ = new wxBoxSizer(wxVERTICAL);
    // Stretch spacers above the rows, before the reset button and below it share the spare height.
    rowsSizer_->AddStretchSpacer(1);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i > 0) rowsSizer_->AddSpacer(kRowGap);
        AddControlPanelRow(rowsSizer_, rows_[i], wxALIGN_CENTER_VERTICAL);
    }
    rowsSizer_->AddStretchSpacer(1);
    auto* resetRow = new wxBoxSizer(wxHORIZONTAL);
    resetRow->AddStretchSpacer(1);
    resetRow->Add(reset_, 0, wxEXPAND);
    resetRow->AddStretchSpacer(1);
    rowsSizer_->Add(resetRow, 0, wxEXPAND);
    rowsSizer_->AddStretchSpacer(1);
    outer_ = new wxBoxSizer(wxVERTICAL);
    outer_->Add(rowsSizer_, 1, wxEXPAND);
    SetSizer(outer_);

    for (ControlPanelRow& row : rows_) {
        // Each slider is bound by its id, and OnSlider finds its row again from the event's id.
        Bind(wxEVT_SCROLL_CHANGED, &ColorControlPanel::OnSlider, this, row.slider->GetId());
    }
    Bind(wxEVT_BUTTON, &ColorControlPanel::OnReset, this, reset_->GetId());
}

void ColorControlPanel::RefreshFromModel() {
    if (!document_) return;
    Freeze();
    // Freeze and Thaw around the update keep the page from repainting row by row.
    ReadControlPanelRows(*document_, rows_);
    rowsSizer_->Layout();
    Thaw();
}

bool ColorControlPanel::Show(bool show) {
    if (show) {
        // A page hidden while the document changed shows its current values once it appears.
        RefreshFromModel();
        Layout();
    }
    return wxPanel::Show(show);
}

void ColorControlPanel::OnSlider(wxScrollEvent& event) {
    ApplyControlPanelSlider(document_, rows_, event.GetId(), event.GetPosition());
    if (rowsSizer_ != nullptr) rowsSizer_->Layout();
    // The view has painted its new picture already; the values show with it,
    // not a display frame later.
    Update();
}

void ColorControlPanel::OnReset(wxCommandEvent&) {
    // A document that refuses keeps its values, which the rows then show.
    if (document_) static_cast<void>(document_->ResetColor(true));
    RefreshFromModel();
    Update();
}

}  // namespace orvane
