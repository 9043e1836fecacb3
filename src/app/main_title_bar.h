#pragma once
// The title banner: the logo at the left and, centred, the patient's name in
// large grey letters, shortened with three dots to the free width (the whole
// name then shows as the label's tooltip) and fitted again at each resize. A
// title longer than any name (256 characters) is cut to that first.

#include <wx/panel.h>

class wxStaticBitmap;
class wxStaticText;

namespace orvane {

class MainTitleBar : public wxPanel {
public:
    static constexpr int kHeight = 48;

    MainTitleBar() = default;
    ~MainTitleBar() override;

    [[nodiscard]] bool Create(wxWindow* parent, wxWindowID id);
    void SetTitle(const wxString& title);
    const wxString& GetTitle() const { return title_; }
    // Fits the title into the free width and shows it.
    void UpdateTitleText();
    wxStaticText* GetTitleLabel() const { return titleLabel_; }

protected:
    wxSize DoGetBestSize() const override { return wxSize(wxDefaultCoord, kHeight); }

private:
    void OnSize(wxSizeEvent& event);

    wxStaticBitmap* logo_ = nullptr;
    wxStaticText* titleLabel_ = nullptr;
    wxString title_;
};

}  // namespace orvane
