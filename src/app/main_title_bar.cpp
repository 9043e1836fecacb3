/*
 * Builds the banner: the logo at the left and a bold grey label centred between two stretch
 * spacers. It keeps the label's text fitted to the width left beside the logo. SetTitle stores the
 * full title, and each resize fits it again. UpdateTitleText measures with the label's own font on
 * a client DC, so the font has to be set before the first fit; Create does this.
 */
#include "app/main_title_bar.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "theme/image_ids.h"
#include "theme/theme.h"
#include "utility/text_fit.h"

namespace orvane {

namespace {

const wxColour kTitleColour(122, 122, 122);
constexpr int kTitlePointSize = 18;
// Room kept beside the logo.
constexpr int kLogoMargin = 10;
// No patient name comes near this many characters (a name's groups hold 64
// each); a longer title is cut to it before it is fitted, as fitting measures
// the title once for each character it drops.
constexpr int kLongestTitle = 256;

}  // namespace

MainTitleBar::~MainTitleBar() = default;

bool MainTitleBar::Create(wxWindow* parent, wxWindowID id) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")) {
        return false;
    }
    SetBackgroundColour(*wxWHITE);

    const wxImage& logo = theme::Theme::Instance()->GetImage(theme::ids::kMainTitleBarLogo);
    logo_ = new wxStaticBitmap(this, wxID_ANY, logo.IsOk() ? wxBitmap(logo) : wxBitmap(), wxDefaultPosition,
                               wxDefaultSize, 0, "staticBitmap");
    logo_->SetBackgroundStyle(wxBG_STYLE_PAINT);

    titleLabel_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    titleLabel_->SetForegroundColour(kTitleColour);
    wxFont font = titleLabel_->GetFont();
    font.SetPointSize(kTitlePointSize);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    titleLabel_->SetFont(font);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(logo_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    sizer->AddStretchSpacer(1);
    sizer->Add(titleLabel_, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL, 0);
    sizer->AddStretchSpacer(1);
    sizer->AddSpacer(5);
    SetSizer(sizer);

    Bind(wxEVT_SIZE, &MainTitleBar::OnSize, this);
    return true;
}

void MainTitleBar::SetTitle(const wxString& title) {
    title_ = title;
    UpdateTitleText();
}

void MainTitleBar::UpdateTitleText() {
    // A title set before Create has made the label is only stored. The logo always exists when the
    // label does, because Create makes the logo first.
    if (titleLabel_ == nullptr) return;
    wxClientDC dc(this);
    dc.SetFont(titleLabel_->GetFont());
    const int freeWidth = GetClientSize().GetWidth() - (logo_->GetSize().GetWidth() + kLogoMargin);
    // The cut to 256 characters bounds how often FitTextToWidth measures. For example, a
    // 1000-character title is measured from 256 characters down, not from 1000.
    const wxString title = utility::EllipsizeText(title_, kLongestTitle, utility::kEllipsizeEnd);
    const wxString fitted = utility::FitTextToWidth(title, freeWidth, dc, utility::kEllipsizeEnd);
    // The tooltip is empty only when the fitted text is the whole title. Otherwise it holds the
    // title as cut to 256 characters, so a 300-character title gets a tooltip even in a wide
    // banner.
    titleLabel_->SetToolTip(fitted == title_ ? wxString() : title);
    titleLabel_->SetLabelText(fitted);
    // The label's width has changed, so Layout centres it again between the spacers.
    Layout();
}

void MainTitleBar::OnSize(wxSizeEvent& event) {
    event.Skip();
    UpdateTitleText();
}

}  // namespace orvane
