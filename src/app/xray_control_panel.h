#pragma once
// The OperateWindow's page for a monochrome radiograph: brightness, contrast
// and gamma, each with its value, and a reset button. Every slider change
// goes to the document, which notifies its listeners; the page then reads all
// values back from the document.

#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/panel.h>
#include <wx/timer.h>

#include "app/control_panel_rows.h"

class wxBoxSizer;

namespace orvane {

class XrayControlPanel : public wxPanel {
public:
    XrayControlPanel() = default;
    XrayControlPanel(wxWindow* parent, wxWindowID id);
    ~XrayControlPanel() override;

    [[nodiscard]] bool Create(wxWindow* parent, wxWindowID id);
    void SetImageModel(const boost::shared_ptr<ImageModel>& document) { document_ = document; }
    const boost::shared_ptr<ImageModel>& GetImageModel() const { return document_; }
    void RefreshFromModel();
    // Reads the values first when showing.
    bool Show(bool show = true) override;

    std::vector<ControlPanelRow>& GetRows() { return rows_; }
    kelto::BitmapButton* GetResetButton() const { return reset_; }

private:
    void CreateControls();
    void OnSlider(wxScrollEvent& event);
    void OnReset(wxCommandEvent& event);

    boost::shared_ptr<ImageModel> document_;
    wxBoxSizer* outer_ = nullptr;
    wxBoxSizer* rowsSizer_ = nullptr;
    std::vector<ControlPanelRow> rows_;
    kelto::BitmapButton* reset_ = nullptr;
    wxTimer timer_;
};

}  // namespace orvane
