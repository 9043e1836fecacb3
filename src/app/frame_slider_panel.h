#pragma once
// The frame slider: the current frame number over a slider with the first and
// last frame numbers at its ends. Every change of the slider is queued to the
// parent as EVT_FRAME_CHANGED, its int the frame number counted from 1.

#include <wx/event.h>
#include <wx/panel.h>

class wxStaticText;

namespace kelto {
class BitmapSlider;
}

namespace orvane {

wxDECLARE_EVENT(EVT_FRAME_CHANGED, wxCommandEvent);

class FrameSliderPanel : public wxPanel {
public:
    FrameSliderPanel(wxWindow* parent, wxWindowID id);
    ~FrameSliderPanel() override;

    [[nodiscard]] bool Create(wxWindow* parent, wxWindowID id);
    void SetRange(int minimum, int maximum, int value);

    kelto::BitmapSlider* GetSlider() const { return slider_; }
    wxStaticText* GetMinimumLabel() const { return minimumLabel_; }
    wxStaticText* GetMaximumLabel() const { return maximumLabel_; }
    wxStaticText* GetCurrentLabel() const { return currentLabel_; }

private:
    void OnSliderChanged(wxScrollEvent& event);

    wxStaticText* minimumLabel_ = nullptr;
    wxStaticText* maximumLabel_ = nullptr;
    wxStaticText* currentLabel_ = nullptr;
    kelto::BitmapSlider* slider_ = nullptr;
};

}  // namespace orvane
