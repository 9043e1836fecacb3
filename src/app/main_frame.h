#pragma once
// The program's main window: the title banner over the main panel. It hands
// paths to open to the main panel and keeps the floating adjustment window
// (OperateWindow) in the panel's corner when it moves: at each step of a
// window manager's drag too, which the toolkit reports only at its end), and
// over the frame whenever the frame is activated.

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>
#include <wx/frame.h>

namespace platform {
class WindowMoveWatch;
}

namespace orvane {

class ImageModel;
class MainPanel;
class MainTitleBar;

class MainFrame : public wxFrame {
public:
    // The caption, ending in one blank.
    static const char* const kCaption;
    static constexpr int kMinWidth = 900;
    static constexpr int kMinHeight = 600;

    MainFrame();
    ~MainFrame() override;

    [[nodiscard]] bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                              const wxSize& size);
    void UpdateCaption();
    // The banner's text; the bytes are UTF-8.
    void SetTitleText(const std::string& text);
    [[nodiscard]] bool OpenFile(const wxString& path);
    // Shows a document whose load has been started elsewhere (MainPanel::AdoptLoad).
    void AdoptLoad(const boost::shared_ptr<ImageModel>& document);
    void ShowTitleBar(bool show);

    MainPanel* GetMainPanel() const { return mainPanel_; }
    MainTitleBar* GetTitleBar() const { return titleBar_; }

private:
    void OnMove(wxMoveEvent& event);
    void OnActivate(wxActivateEvent& event);

    MainPanel* mainPanel_ = nullptr;
    MainTitleBar* titleBar_ = nullptr;
    std::unique_ptr<platform::WindowMoveWatch> moveWatch_;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace orvane
