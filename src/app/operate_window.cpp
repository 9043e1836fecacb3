#include "app/operate_window.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/color_control_panel.h"
#include "app/xray_control_panel.h"
#include "image/image_model.h"
#include "platform/window_stacking.h"
#include "theme/image_ids.h"
#include "theme/theme.h"
#include "widgets/bitmap_button.h"

namespace orvane {

namespace {

const wxColour kFrameColour(150, 150, 150);
const wxColour kContentColour(30, 30, 30);
constexpr int kNoticePixelHeight = 13;
constexpr int kNoticeMargin = 20;

wxPanel* MakePanel(wxWindow* parent) {
    auto* panel =
        new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    panel->SetBackgroundColour(kContentColour);
    return panel;
}

}  // namespace

OperateWindow::OperateWindow(wxWindow* parent, wxWindowID id, const wxSize& size) {
    wxFrame::Create(parent, id, wxString(), wxDefaultPosition, size,
                    wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR, "frame");
    mode_ = kNoImage;
    SetBackgroundColour(kFrameColour);
    SetLayoutDirection(wxLayout_LeftToRight);
    Create();
    ConnectEvents();
    SetImageModel(boost::shared_ptr<ImageModel>());
    // The main window outlives this one, which goes with its panel.
    if (wxWindow* main = wxGetTopLevelParent(parent)) {
        keepAbove_ = std::make_unique<platform::KeepAbove>(GetHandle(), main->GetHandle());
    }
}

OperateWindow::~OperateWindow() = default;

void OperateWindow::Create() {
    wxPanel* topBar = MakePanel(this);
    closeButton_ = new kelto::BitmapButton(topBar, wxID_ANY);
    const wxImage& close = theme::Theme::Instance()->GetImage(theme::ids::kWindowButtonClose);
    closeButton_->SetBitmap(close.IsOk() ? wxBitmap(close) : wxBitmap());
    closeButton_->SetCursor(wxCursor(wxCURSOR_ARROW));
    auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
    topSizer->AddStretchSpacer(1);
    topSizer->Add(closeButton_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
    topBar->SetSizer(topSizer);

    xrayPanel_ = new XrayControlPanel;
    xrayPanel_->SetBackgroundColour(kContentColour);
    // Made with the window, which cannot answer: as with the toolkit's own
    // windows, a page that could not be made is left uncreated.
    static_cast<void>(xrayPanel_->Create(this, wxID_ANY));
    colorPanel_ = new ColorControlPanel;
    colorPanel_->SetBackgroundColour(kContentColour);
    static_cast<void>(colorPanel_->Create(this, wxID_ANY));

    noImagePanel_ = MakePanel(this);
    auto* notice = new wxStaticText(noImagePanel_, wxID_ANY, _("No dicom image opened"), wxDefaultPosition,
                                    wxDefaultSize, 0, "staticText");
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPixelSize(wxSize(0, kNoticePixelHeight));
    notice->SetFont(font);
    notice->SetForegroundColour(*wxWHITE);
    notice->Wrap(kWidth - kNoticeMargin);
    auto* noticeSizer = new wxBoxSizer(wxVERTICAL);
    noticeSizer->AddStretchSpacer(1);
    noticeSizer->Add(notice, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    noticeSizer->AddStretchSpacer(1);
    noImagePanel_->SetSizer(noticeSizer);

    pageSizer_ = new wxBoxSizer(wxVERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(topBar, 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 1);
    sizer->Add(pageSizer_, 1, wxEXPAND | wxALL, 1);
    SetSizer(sizer);
}

void OperateWindow::ConnectEvents() {
    // The button queues its click to its parent, the top bar.
    closeButton_->GetParent()->Bind(wxEVT_BUTTON, &OperateWindow::OnClose, this, closeButton_->GetId());
    // The toolkit would destroy a frame on a close request; the main panel
    // keeps this window for its whole life and shows it again on the
    // operation button.
    Bind(wxEVT_CLOSE_WINDOW, &OperateWindow::OnCloseWindow, this);
}

void OperateWindow::OnClose(wxCommandEvent&) { Hide(); }

void OperateWindow::OnCloseWindow(wxCloseEvent& event) {
    // Even a request that cannot be refused only hides the window: the
    // window goes with its parent, the main panel.
    if (event.CanVeto()) event.Veto();
    Hide();
}

void OperateWindow::SetImageModel(const boost::shared_ptr<ImageModel>& document) {
    // A page that is not shown lets go of its document: an image replaced by
    // one of the other kind, or by none, would otherwise stay in memory with
    // all its frames for as long as the window lives.
    const boost::shared_ptr<ImageModel> none;
    if (!document) {
        mode_ = kNoImage;
        xrayPanel_->SetImageModel(none);
        colorPanel_->SetImageModel(none);
    } else if (document->IsMonochrome()) {
        mode_ = kXray;
        xrayPanel_->SetImageModel(document);
        colorPanel_->SetImageModel(none);
    } else {
        mode_ = kColor;
        colorPanel_->SetImageModel(document);
        xrayPanel_->SetImageModel(none);
    }
    ShowModePanel();
}

void OperateWindow::ShowModePanel() {
    pageSizer_->Clear(false);
    wxWindow* page = noImagePanel_;
    int height = kNarrowHeight;
    if (mode_ == kXray) {
        page = xrayPanel_;
    } else if (mode_ == kColor) {
        page = colorPanel_;
        height = kColorHeight;
    }
    SetSize(wxSize(kWidth, height));
    for (wxWindow* w : std::initializer_list<wxWindow*>{xrayPanel_, colorPanel_, noImagePanel_}) {
        if (w != page) w->Hide();
    }
    page->Show();
    pageSizer_->Add(page, 1, wxEXPAND);
    Layout();
}

}  // namespace orvane
