#include "app/main_panel.h"

#include <cctype>

#include <wx/animate.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "app/busy_animation.h"
#include "app/frame_slider_panel.h"
#include "app/image_panel.h"
#include "app/main_frame.h"
#include "app/operate_window.h"
#include "image/image_model.h"
#include "image/load_thread.h"
#include "platform/native_dialogs.h"
#include "platform/window_stacking.h"
#include "proc2d/image_information.h"
#include "proc2d/library_ids.h"
#include "theme/image_ids.h"
#include "theme/theme.h"
#include "widgets/bitmap_button.h"
#include "widgets/bitmap_toggle_button.h"
#include "widgets/drawing.h"
#include "widgets/monitor.h"

namespace orvane {

wxBEGIN_EVENT_TABLE(MainPanel, wxPanel)
    EVT_DROP_FILES(MainPanel::OnDropFiles)
    EVT_COMMAND(wxID_ANY, EVT_FRAME_CHANGED, MainPanel::OnFrameChanged)
    EVT_COMMAND(wxID_ANY, EVT_LOAD_IMAGE_DONE, MainPanel::OnLoadImageDone)
    EVT_COMMAND(wxID_ANY, EVT_LOAD_IMAGE_FAILED, MainPanel::OnLoadImageFailed)
wxEND_EVENT_TABLE()

namespace {
wxBitmap ThemeBitmap(int id) {
    const wxImage& image = theme::Theme::Instance()->GetImage(id);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// Dresses a button with the four images of the family that starts at first.
template <class Button>
Button* MakeToolButton(wxWindow* parent, int first) {
    auto* button = new Button(parent, wxID_ANY);
    button->SetBitmaps(ThemeBitmap(first + theme::ids::kStateNormal), ThemeBitmap(first + theme::ids::kStateHover),
                       ThemeBitmap(first + theme::ids::kStatePressed), ThemeBitmap(first + theme::ids::kStateDisabled));
    return button;
}

std::string CapitalisedFirst(std::string name) {
    const unsigned char first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
    if (first >= 'a' && first <= 'z') name[0] = static_cast<char>(std::toupper(first));
    return name;
}

}  // namespace

std::string MakePatientTitle(const std::string& familyName, const std::string& givenName) {
    return CapitalisedFirst(familyName) + " " + CapitalisedFirst(givenName);
}

wxRect FitBitmapRect(const wxSize& picture, const wxSize& client, const wxRect& view) {
    const wxSize fitted = kelto::FitSizeKeepingAspect(picture, client);
    return wxRect(view.x + (view.width - fitted.x) / 2, view.y + (view.height - fitted.y) / 2, fitted.x, fitted.y);
}

MainPanel::MainPanel() = default;

MainPanel::~MainPanel() {
    // No worker may queue to this panel any more.
    if (loadTarget_) loadTarget_->Detach();
    delete busyAnimation_;
}

bool MainPanel::Create(wxWindow* parent, wxWindowID id) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")) {
        return false;
    }
    loadTarget_ = std::make_unique<LoadTarget>(GetEventHandler());
    DragAcceptFiles(true);
    SetBackgroundColour(*wxBLACK);
    SetLayoutDirection(wxLayout_LeftToRight);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    importButton_ = MakeToolButton<kelto::BitmapButton>(this, theme::ids::kToolbarButtonImport2d);
    rotateButton_ = MakeToolButton<kelto::BitmapButton>(this, theme::ids::kToolbarButtonNinetyRotation);
    flipButton_ = MakeToolButton<kelto::BitmapButton>(this, theme::ids::kToolbarButtonFlip);
    mirrorButton_ = MakeToolButton<kelto::BitmapToggleButton>(this, theme::ids::kToolbarButtonMirror);
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* button :
         std::initializer_list<wxWindow*>{importButton_, rotateButton_, flipButton_, mirrorButton_}) {
        tools->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT, 2);
    }
    tools->AddStretchSpacer(1);
    sizer->Add(tools, 0, 0, 0);

    imagePanel_ = new ImagePanel(this, wxID_ANY);
    sizer->Add(imagePanel_, 1, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 2);

    operateButton_ = MakeToolButton<kelto::BitmapButton>(this, theme::ids::kToolbarButtonOperation);
    frameSlider_ = new FrameSliderPanel(this, wxID_ANY);
    frameSlider_->Hide();
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer(1);
    bottom->Add(frameSlider_, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxRESERVE_SPACE_EVEN_IF_HIDDEN,
                0);
    bottom->AddStretchSpacer(1);
    bottom->Add(operateButton_, 0, 0, 0);
    sizer->Add(bottom, 0, wxEXPAND);

    Bind(wxEVT_BUTTON, &MainPanel::OnOpen, this, importButton_->GetId());
    Bind(wxEVT_BUTTON, &MainPanel::OnRotate90, this, rotateButton_->GetId());
    Bind(wxEVT_BUTTON, &MainPanel::OnFlip, this, flipButton_->GetId());
    Bind(wxEVT_BUTTON, &MainPanel::OnOperate, this, operateButton_->GetId());
    Bind(wxEVT_TOGGLEBUTTON, &MainPanel::OnMirror, this, mirrorButton_->GetId());
    Bind(wxEVT_UPDATE_UI, &MainPanel::OnUpdateUI, this);
    Bind(wxEVT_SIZE, &MainPanel::OnSize, this);
    return true;
}

void MainPanel::ShowBusy(bool show) {
    if (busyAnimation_ == nullptr) return;
    busyAnimation_->Show(show);
    // Hidden, it stops: playing on, it would wake the idle viewer at each of
    // its frames for as long as the viewer runs.
    if (!show) {
        busyAnimation_->Stop();
    } else if (!busyAnimation_->IsPlaying()) {
        busyAnimation_->Play();
    }
}

bool MainPanel::LoadImage(const wxString& path) {
    auto document = boost::shared_ptr<ImageModel>(new ImageModel);
    document->SetPath(path);
    AdoptLoad(document);
    if (!LoadImageThread::Start(document_, *loadTarget_)) {
        // No worker to be had: the load has failed, and says so as any failure does.
        wxCommandEvent failed(EVT_LOAD_IMAGE_FAILED);
        failed.SetExtraLong(document_->GetLoadId());
        GetEventHandler()->AddPendingEvent(failed);
        return false;
    }
    return true;
}

void MainPanel::AdoptLoad(const boost::shared_ptr<ImageModel>& document) {
    if (busyAnimation_ == nullptr) busyAnimation_ = CreateBusyAnimation(imagePanel_);
    ShowBusy(true);

    document_ = document;
    ready_ = false;
    imagePanel_->SetImageModel(document_, false);
    imagePanel_->RebuildBitmap();
    ShowPatientTitle();
    frameSlider_->Hide();
}

void MainPanel::ShowPatientTitle() {
    auto* frame = dynamic_cast<MainFrame*>(wxGetTopLevelParent(this));
    if (frame == nullptr) return;
    const proc2d::ImageInformation* information = IsDocumentReady() ? document_->GetImageInformation() : nullptr;
    frame->SetTitleText(information != nullptr
                            ? MakePatientTitle(information->patientFamilyName, information->patientGivenName)
                            : std::string());
}

bool MainPanel::IsCurrentLoad(const wxCommandEvent& event) const {
    return document_ && GetLoadId(event) == document_->GetLoadId();
}

void MainPanel::OnDropFiles(wxDropFilesEvent& event) {
    // A load that cannot start tells the user so itself, as any failed load does.
    if (event.GetNumberOfFiles() > 0) static_cast<void>(LoadImage(event.GetFiles()[0]));
}

void MainPanel::OnOpen(wxCommandEvent&) {
    wxFileDialog dialog(this, _("Open"), wxString(), wxString(), "*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    kelto::CentreOnMonitor(&dialog, nullptr);
    const int answer = dialog.ShowModal();
    // Closing the dialog brings the frame up.
    RaiseOperateWindow();
    if (answer != wxID_OK) return;
    // The toolkit's own answer loses a name that is not valid UTF-8.
    wxString chosen = platform::ChosenFileOfNativeDialog(dialog.GetHandle());
    if (chosen.empty()) {
        wxArrayString paths;
        dialog.GetPaths(paths);
        if (!paths.empty()) chosen = paths[0];
    }
    // A load that cannot start tells the user so itself, as any failed load does.
    if (!chosen.empty()) static_cast<void>(LoadImage(chosen));
}

void MainPanel::OnLoadImageDone(wxCommandEvent& event) {
    if (!IsCurrentLoad(event) || !document_->IsLoaded()) return;
    ready_ = true;
    document_->AddListener(imagePanel_);
    if (document_->IsMultiFrame()) {
        frameSlider_->Show();
        frameSlider_->SetRange(1, document_->GetFrameCount(), 1);
        imagePanel_->SetFrameIndex(0);
    } else {
        frameSlider_->Hide();
    }
    imagePanel_->SetImageModel(document_, true);
    imagePanel_->RebuildBitmap();
    imagePanel_->UpdateInformation();
    if (OperateWindow* window = LiveOperateWindow()) window->SetImageModel(document_);
    RepositionOperateWindow();
    ShowPatientTitle();
    ShowBusy(false);
    // The buttons come with the picture, not at the next pass of the
    // interface updates, which may be most of their interval away.
    UpdateToolButtons();
    Layout();
    Refresh();
    // The picture is what the user waits for: painted now rather than in the
    // display's next frame (and with it everything else this result changed).
    imagePanel_->Update();
}

void MainPanel::OnLoadImageFailed(wxCommandEvent& event) {
    if (!IsCurrentLoad(event)) return;
    ShowBusy(false);
    if (OperateWindow* window = LiveOperateWindow()) window->SetImageModel(boost::shared_ptr<ImageModel>());
    ShowPatientTitle();
    wxMessageBox(wxString::FromUTF8("Failed to load image."), wxString::FromUTF8("Brinvale"), wxOK | wxCENTRE);
    RaiseOperateWindow();
}

void MainPanel::OnFrameChanged(wxCommandEvent& event) {
    imagePanel_->ShowFrame(event.GetInt() - 1);
    imagePanel_->Update();  // now, not a display frame after the slider's own repaint
}

// A change the document refuses sends nothing: the picture stays as it is,
// and the update-UI pass sets the buttons from the document.
void MainPanel::OnMirror(wxCommandEvent&) {
    if (IsDocumentReady()) static_cast<void>(document_->SetMirror(!document_->IsMirrored(), true));
}

void MainPanel::OnFlip(wxCommandEvent&) {
    if (IsDocumentReady()) static_cast<void>(document_->Flip(true));
}

void MainPanel::OnRotate90(wxCommandEvent&) {
    if (IsDocumentReady()) static_cast<void>(document_->Rotate90(true));
}

void MainPanel::OnOperate(wxCommandEvent&) {
    // A window made just now already has its page and its place.
    const bool made = LiveOperateWindow() == nullptr;
    OperateWindow* window = GetOperateWindow();
    if (!made) {
        // The page decides the window's size, so it comes before the placing.
        window->SetImageModel(IsDocumentReady() ? document_ : boost::shared_ptr<ImageModel>());
        RepositionOperateWindow();
    }
    window->Show();
    // Shown already, it may be under the frame.
    RaiseOperateWindow();
}

OperateWindow* MainPanel::LiveOperateWindow() const {
    OperateWindow* window = operateWindow_;
    return window != nullptr && !window->IsBeingDeleted() ? window : nullptr;
}

OperateWindow* MainPanel::GetOperateWindow() {
    if (LiveOperateWindow() == nullptr) {
        operateWindow_ = new OperateWindow(this, wxID_ANY, wxDefaultSize);
        operateWindow_->Hide();
        operateWindow_->SetImageModel(IsDocumentReady() ? document_ : boost::shared_ptr<ImageModel>());
        RepositionOperateWindow();
    }
    return operateWindow_;
}

void MainPanel::OnUpdateUI(wxUpdateUIEvent&) { UpdateToolButtons(); }

void MainPanel::UpdateToolButtons() {
    const bool ready = IsDocumentReady();
    rotateButton_->Enable(ready && document_->CanRotate90());
    flipButton_->Enable(ready && document_->CanFlip());
    mirrorButton_->Enable(ready && document_->CanMirror());
    mirrorButton_->SetValue(ready && document_->IsMirrored());
}

wxPoint MainPanel::GetOperateWindowPosition() const {
    const wxSize client = GetClientSize();
    const OperateWindow* operateWindow = LiveOperateWindow();
    const wxSize window = operateWindow != nullptr ? operateWindow->GetSize() : wxSize(0, 0);
    return ClientToScreen(wxPoint(client.x - window.x, client.y - window.y));
}

void MainPanel::RepositionOperateWindow() {
    if (OperateWindow* window = LiveOperateWindow()) window->Move(GetOperateWindowPosition());
}

void MainPanel::RaiseOperateWindow() {
    OperateWindow* window = LiveOperateWindow();
    if (window != nullptr && window->IsShown()) platform::RaiseWithoutFocus(window->GetHandle());
}

void MainPanel::OnSize(wxSizeEvent& event) {
    Layout();
    imagePanel_->RebuildBitmap();
    RepositionOperateWindow();
    if (busyAnimation_ != nullptr) {
        // The animation is a child of the view: centred in the view's own client area.
        const wxSize view = imagePanel_->GetClientSize();
        const wxSize animation = busyAnimation_->GetSize();
        busyAnimation_->Move((view.x - animation.x) / 2, (view.y - animation.y) / 2);
    }
    event.Skip();
}

// As the tool buttons: a refused change sends nothing and the picture stays.
void MainPanel::OnToggleNegative(wxCommandEvent&) {
    if (!IsDocumentReady()) return;
    static_cast<void>(document_->SetAdjustment(proc2d::ids::kNegative,
                                               !document_->IsAdjustmentEnabled(proc2d::ids::kNegative), 0, true));
}

void MainPanel::OnToggleDisplayMode(wxCommandEvent&) {
    if (IsDocumentReady()) static_cast<void>(document_->SetDisplayMode(!document_->IsDisplayModeOn(), true));
}

void MainPanel::OnToggleStep4Filter(wxCommandEvent&) {
    if (IsDocumentReady()) static_cast<void>(document_->SetStep4Filter(!document_->IsStep4FilterEnabled(), true));
}

void MainPanel::OnRefresh(wxCommandEvent&) { Refresh(); }

wxRect MainPanel::GetFittedBitmapRect() const {
    // An empty bitmap has no size to ask for (the toolkit would complain).
    const wxSize picture = spareBitmap_.IsOk() ? spareBitmap_.GetSize() : wxSize(0, 0);
    if (imagePanel_ == nullptr) return FitBitmapRect(picture, wxSize(0, 0), wxRect());
    return FitBitmapRect(picture, imagePanel_->GetClientSize(), imagePanel_->GetRect());
}

}  // namespace orvane
