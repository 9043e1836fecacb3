#pragma once
// The OperateWindow's page for a colour image: brightness, contrast, hue,
// saturation, emboss and soften-sharpen, each with its value, and a reset
// button; it works like the radiograph's page.

#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/panel.h>

#include "app/control_panel_rows.h"

class wxBoxSizer;

namespace orvane {

class ColorControlPanel : public wxPanel {
public:
    ColorControlPanel() = default;
    ColorControlPanel(wxWindow* parent, wxWindowID id);
    ~ColorControlPanel() override;

    [[nodiscard]] bool Create(wxWindow* parent, wxWindowID id);
    void SetImageModel(const boost::shared_ptr<ImageModel>& document) { document_ = document; }
    const boost::shared_ptr<ImageModel>& GetImageModel() const { return document_; }
    void RefreshFromModel();
    bool Show(bool show = true) override;

    std::vector<ControlPanelRow>& GetRows() { return rows_; }
    kelto::BitmapButton* GetResetButton() const { return reset_; }

private:
    void CreateControls();
    void OnSlider(wxScrollEvent& event);
    void OnReset(wxCommandEvent& event);

    boost::shared_ptr<ImageModel> document_;
    std::vector<ControlPanelRow> rows_;
    kelto::BitmapButton* reset_ = nullptr;
    wxBoxSizer* outer_ = nullptr;
    wxBoxSizer* rowsSizer_ = nullptr;
};

}  // namespace orvane
