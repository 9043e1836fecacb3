#pragma once
// The floating adjustment window: a small borderless tool window over the
// main panel's bottom-right corner that shows the XrayControlPanel for a
// monochrome radiograph, the ColorControlPanel for a colour image, or a
// notice when there is no image. Its close button hides it, and so does
// every close request the desktop sends (a window manager's close key or
// title-bar button): it lives as long as the main panel that made it.

#include <memory>

#include <boost/shared_ptr.hpp>
#include <wx/frame.h>

class wxBoxSizer;
class wxPanel;

namespace kelto {
class BitmapButton;
}

namespace platform {
class KeepAbove;
}

namespace orvane {

class ColorControlPanel;
class ImageModel;
class XrayControlPanel;

class OperateWindow : public wxFrame {
public:
    enum Mode { kNoImage = 0, kXray = 1, kColor = 2 };
    static constexpr int kWidth = 200;
    static constexpr int kNarrowHeight = 120;
    static constexpr int kColorHeight = 200;

    OperateWindow(wxWindow* parent, wxWindowID id, const wxSize& size);
    ~OperateWindow() override;

    void SetImageModel(const boost::shared_ptr<ImageModel>& document);
    void ShowModePanel();
    int GetMode() const { return mode_; }

    kelto::BitmapButton* GetCloseButton() const { return closeButton_; }
    XrayControlPanel* GetXrayPanel() const { return xrayPanel_; }
    ColorControlPanel* GetColorPanel() const { return colorPanel_; }
    wxPanel* GetNoImagePanel() const { return noImagePanel_; }

private:
    void Create();
    void ConnectEvents();
    void OnClose(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    kelto::BitmapButton* closeButton_ = nullptr;
    XrayControlPanel* xrayPanel_ = nullptr;
    ColorControlPanel* colorPanel_ = nullptr;
    wxPanel* noImagePanel_ = nullptr;
    wxBoxSizer* pageSizer_ = nullptr;
    int mode_ = kNoImage;
    // Over the main window while both are shown, also where no window
    // manager keeps it there.
    std::unique_ptr<platform::KeepAbove> keepAbove_;
};

}  // namespace orvane
