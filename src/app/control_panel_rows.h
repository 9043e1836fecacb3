#pragma once
// The rows shared by the two control panels of the OperateWindow
// (XrayControlPanel, ColorControlPanel): an icon, a slider that drives one
// adjustment of the document, and the value.

#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/string.h>

class wxSizer;
class wxStaticBitmap;
class wxStaticText;
class wxWindow;

namespace kelto {
class BitmapButton;
class BitmapSlider;
}  // namespace kelto

namespace orvane {

class ImageModel;

struct ControlPanelRowSetting {
    int algorithm;
    int minimum;
    int maximum;
    int iconId;
    const char* tooltip;  // passes the translation lookup
};

struct ControlPanelRow {
    ControlPanelRowSetting setting;
    wxStaticBitmap* icon = nullptr;
    kelto::BitmapSlider* slider = nullptr;
    wxStaticText* value = nullptr;
};

// Makes the icon and the slider (at value 0, with its tooltip) of each setting.
std::vector<ControlPanelRow> MakeControlPanelRows(wxWindow* parent, const ControlPanelRowSetting* settings, int count);
// Gives every row's value label (its font set) one width: that of the widest
// value of any row's range. The slider beside a label keeps its length
// whatever value the label shows, and every row of a page is laid out alike.
void FixControlPanelValueWidths(std::vector<ControlPanelRow>& rows);
// The reset button with its three bitmaps and tooltip.
kelto::BitmapButton* MakeControlPanelResetButton(wxWindow* parent);
// Each row's slider and value label take the document's current parameter.
void ReadControlPanelRows(const ImageModel& document, std::vector<ControlPanelRow>& rows);
// The row whose slider has the id; null when none has.
ControlPanelRow* FindControlPanelRow(std::vector<ControlPanelRow>& rows, int sliderId);
// Hands a slider position to the document, then reads every row back.
void ApplyControlPanelSlider(const boost::shared_ptr<ImageModel>& document, std::vector<ControlPanelRow>& rows,
                             int sliderId, int position);
// Appends a row to the sizer: icon (1), slider (6) and value (1) with the flags.
void AddControlPanelRow(wxSizer* rows, const ControlPanelRow& row, int flags);

}  // namespace orvane
