/*
 * Shows a slider between its minimum and maximum labels, with the current value above. Each
 * settled slider position is reported to the parent as an EVT_FRAME_CHANGED event carrying the
 * value. The slider is made with the range 0 to 0, so SetRange must follow Create before the
 * slider can move.
 */
#include "app/frame_slider_panel.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "widgets/bitmap_slider.h"

namespace orvane {

wxDEFINE_EVENT(EVT_FRAME_CHANGED, wxCommandEvent);

namespace {

const wxColour kLabelColour(239, 239, 239);

wxString Number(int value) { return wxString::Format("%d", value); }

}  // namespace

FrameSliderPanel::FrameSliderPanel(wxWindow* parent, wxWindowID id) {
    // A constructor cannot answer: as with the toolkit's own windows, one that
    // could not be made is left uncreated.
    static_cast<void>(Create(parent, id));
}

FrameSliderPanel::~FrameSliderPanel() = default;

bool FrameSliderPanel::Create(wxWindow* parent, wxWindowID id) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")) {
        return false;
    }
    minimumLabel_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    maximumLabel_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    currentLabel_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    slider_ = kelto::CreateBitmapSlider(this, wxID_ANY, 0, 0, 0);
    Bind(wxEVT_SCROLL_CHANGED, &FrameSliderPanel::OnSliderChanged, this, slider_->GetId());

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // The current-value label takes the spare height, while the slider row keeps its natural
    // height.
    sizer->Add(currentLabel_, 1, wxALIGN_CENTER_HORIZONTAL, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(row, 0, wxEXPAND, 0);
    row->Add(minimumLabel_, 0, wxALIGN_CENTER_VERTICAL, 0);
    // Ten pixels on each side separate the slider from the range labels, and it takes the
    // remaining width.
    row->Add(slider_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    row->Add(maximumLabel_, 0, wxALIGN_CENTER_VERTICAL, 0);

    const wxColour background = parent->GetBackgroundColour();
    for (wxStaticText* label : {minimumLabel_, maximumLabel_, currentLabel_}) {
        label->SetBackgroundColour(background);
        label->SetForegroundColour(kLabelColour);
    }
    slider_->SetBackgroundColour(background);
    SetMinSize(wxSize(200, 30));
    return true;
}

void FrameSliderPanel::SetRange(int minimum, int maximum, int value) {
    minimumLabel_->SetLabel(Number(minimum));
    maximumLabel_->SetLabel(Number(maximum));
    currentLabel_->SetLabel(Number(value));
    // The slider's bounds are written directly into its members before the value is set. Update
    // and Layout then repaint the page and fit it to the new label widths.
    slider_->min_ = minimum;
    slider_->max_ = maximum;
    slider_->SetValue(value);
    Update();
    Layout();
}

void FrameSliderPanel::OnSliderChanged(wxScrollEvent& event) {
    const int value = event.GetPosition();
    currentLabel_->SetLabel(Number(value));
    // The event is queued rather than processed, so the parent handles it after this handler
    // returns. Its id is 0 and it carries the position in its int.
    wxCommandEvent changed(EVT_FRAME_CHANGED, 0);
    changed.SetInt(value);
    if (GetParent() != nullptr) GetParent()->GetEventHandler()->AddPendingEvent(changed);
}

}  // namespace orvane
