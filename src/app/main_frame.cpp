/*
 * Builds the main window from a title banner over the main panel, stacked in a vertical sizer, and
 * watches the native window's moves. The toolkit's move events, the watch's reports and activation
 * all go to the panel, which keeps the floating adjustment window in its corner and over the
 * frame. Requests to open or adopt a load go straight to the panel. Before Create has made the
 * panel, they do nothing or return false.
 */
#include "app/main_frame.h"

#include <wx/sizer.h>

#include "app/main_panel.h"
#include "app/main_title_bar.h"
#include "platform/window_moves.h"

namespace orvane {

const char* const MainFrame::kCaption = "Arvenna Brin Vale ";

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_MOVE(MainFrame::OnMove)
    EVT_ACTIVATE(MainFrame::OnActivate)
wxEND_EVENT_TABLE()

MainFrame::MainFrame() = default;
MainFrame::~MainFrame() = default;

bool MainFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                       const wxSize& size) {
    if (!wxFrame::Create(parent, id, title, position, size, wxDEFAULT_FRAME_STYLE, "frame")) return false;
    titleBar_ = new MainTitleBar;
    if (!titleBar_->Create(this, wxID_ANY)) return false;
    mainPanel_ = new MainPanel;
    if (!mainPanel_->Create(this, wxID_ANY)) return false;
    SetMinSize(wxSize(kMinWidth, kMinHeight));
    SetTitle("Arvenna Dade");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(titleBar_, 0, wxEXPAND, 0);
    sizer->Add(mainPanel_, 1, wxEXPAND, 0);
    SetSizer(sizer);
    // The watch's callback runs during a drag and checks the panel just as OnMove does. The frame
    // owns the watch, so the watch goes when the frame goes.
    moveWatch_ = std::make_unique<platform::WindowMoveWatch>(GetHandle(), [this] {
        if (mainPanel_ != nullptr) mainPanel_->RepositionOperateWindow();
    });
    return true;
}

void MainFrame::UpdateCaption() { SetTitle(kCaption); }

void MainFrame::SetTitleText(const std::string& text) {
    if (titleBar_ != nullptr) titleBar_->SetTitle(wxString::FromUTF8(text));
}

bool MainFrame::OpenFile(const wxString& path) { return mainPanel_ != nullptr && mainPanel_->OpenFile(path); }

void MainFrame::AdoptLoad(const boost::shared_ptr<ImageModel>& document) {
    if (mainPanel_ != nullptr) mainPanel_->AdoptLoad(document);
}

void MainFrame::ShowTitleBar(bool show) {
    if (titleBar_ == nullptr) return;
    titleBar_->Show(show);
    // The banner is in the sizer with proportion 0, so after Layout the panel takes the height the
    // banner frees or needs.
    Layout();
}

void MainFrame::OnActivate(wxActivateEvent& event) {
    event.Skip();
    // Activation raises the frame where no window manager keeps the floating
    // window over it.
    if (event.GetActive() && mainPanel_ != nullptr) mainPanel_->RaiseOperateWindow();
}

void MainFrame::OnMove(wxMoveEvent& event) {
    event.Skip();
    if (mainPanel_ != nullptr) mainPanel_->RepositionOperateWindow();
}

}  // namespace orvane
