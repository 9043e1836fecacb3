#pragma once
// The central panel of the main window: the tool buttons, the image view, the
// frame slider and the floating adjustment window (OperateWindow). It owns
// the current document and starts every load but the command line's, which
// the application starts before the window exists; the load's result comes
// back as a queued event that names the load, and a result of any load but
// the current one is ignored. Until the current load's result has arrived, the view, the buttons
// and the floating window treat the document as not loaded, and the banner
// names no patient.

#include <memory>

#include <boost/shared_ptr.hpp>
#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include "image/image_listener.h"

class wxAnimationCtrl;
class wxDropFilesEvent;

namespace kelto {
class BitmapButton;
class BitmapToggleButton;
}  // namespace kelto

namespace orvane {

class FrameSliderPanel;
class ImageModel;
class ImagePanel;
class LoadTarget;
class OperateWindow;

class MainPanel : public wxPanel, public ImageListener {
public:
    MainPanel();
    ~MainPanel() override;

    [[nodiscard]] bool Create(wxWindow* parent, wxWindowID id);
    // Makes a new document for the path and starts its load; false when no
    // worker could be started (the failure then reaches the user as any
    // failed load's does).
    [[nodiscard]] bool LoadImage(const wxString& path);
    // Takes a document whose load another part of the program has started
    // on its worker, as LoadImage takes its own; that part hands the load's
    // result event to this panel's handler.
    void AdoptLoad(const boost::shared_ptr<ImageModel>& document);
    [[nodiscard]] bool OpenFile(const wxString& path) { return LoadImage(path); }
    wxPoint GetOperateWindowPosition() const;
    void RepositionOperateWindow();
    // Stacks the floating window, when shown, over the main frame again,
    // without taking the focus: without a window manager nothing else keeps
    // it there when the frame comes up (after a dialog, or when it is
    // activated).
    void RaiseOperateWindow();
    void OnImageChanged(int) override {}

    const boost::shared_ptr<ImageModel>& GetImageModel() const { return document_; }
    // The current document's load result has arrived and it loaded.
    bool IsDocumentReady() const { return document_ && ready_; }
    ImagePanel* GetImagePanel() const { return imagePanel_; }
    // The floating window, hidden until the operate button shows it. It is
    // made on first use: nothing shows it before, and making it would cost
    // every start the time it takes.
    OperateWindow* GetOperateWindow();
    FrameSliderPanel* GetFrameSlider() const { return frameSlider_; }
    wxAnimationCtrl* GetBusyAnimation() const { return busyAnimation_; }
    kelto::BitmapButton* GetImportButton() const { return importButton_; }
    kelto::BitmapButton* GetRotateButton() const { return rotateButton_; }
    kelto::BitmapButton* GetFlipButton() const { return flipButton_; }
    kelto::BitmapToggleButton* GetMirrorButton() const { return mirrorButton_; }
    kelto::BitmapButton* GetOperateButton() const { return operateButton_; }

    // Handlers (public so that tests can hand them events).
    void OnDropFiles(wxDropFilesEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnLoadImageDone(wxCommandEvent& event);
    void OnLoadImageFailed(wxCommandEvent& event);
    void OnFrameChanged(wxCommandEvent& event);
    void OnMirror(wxCommandEvent& event);
    void OnFlip(wxCommandEvent& event);
    void OnRotate90(wxCommandEvent& event);
    void OnOperate(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnSize(wxSizeEvent& event);

    // Handlers that no control of the panel is bound to. Each toggles one
    // processing choice of the current (loaded) document and notifies its
    // listeners: the negative picture, the relief display mode and the
    // step-4 filter.
    void OnToggleNegative(wxCommandEvent& event);
    void OnToggleDisplayMode(wxCommandEvent& event);
    void OnToggleStep4Filter(wxCommandEvent& event);
    // Repaints the panel.
    void OnRefresh(wxCommandEvent& event);
    // Where the spare bitmap would show in this panel: fitted into the image
    // view's client size and centred on the view. The spare bitmap is never
    // filled, so this is an empty rectangle at the view's centre.
    wxRect GetFittedBitmapRect() const;

private:
    bool IsCurrentLoad(const wxCommandEvent& event) const;
    // The floating window when it has been made and is not on its way out;
    // null otherwise.
    OperateWindow* LiveOperateWindow() const;
    // The banner names the patient of the shown document only: empty while a
    // load runs, after a failed one, and for a document without image
    // information, so that no name stands over a picture that is not its own.
    void ShowPatientTitle();
    void ShowBusy(bool show);
    // Rotate, flip and mirror follow the shown document: enabled by what it
    // can do, the mirror pressed while it is mirrored.
    void UpdateToolButtons();

    boost::shared_ptr<ImageModel> document_;
    bool ready_ = false;
    kelto::BitmapButton* importButton_ = nullptr;
    kelto::BitmapButton* rotateButton_ = nullptr;
    kelto::BitmapButton* flipButton_ = nullptr;
    kelto::BitmapToggleButton* mirrorButton_ = nullptr;
    kelto::BitmapButton* operateButton_ = nullptr;
    ImagePanel* imagePanel_ = nullptr;
    // Cleared by the toolkit should the window ever be destroyed before this
    // panel: no handler may reach a window that is gone.
    wxWeakRef<OperateWindow> operateWindow_;
    FrameSliderPanel* frameSlider_ = nullptr;
    wxAnimationCtrl* busyAnimation_ = nullptr;
    std::unique_ptr<LoadTarget> loadTarget_;
    wxBitmap spareBitmap_;

    wxDECLARE_EVENT_TABLE();
};

// A picture of `picture` size fitted (aspect kept) into `client` and centred
// on `view`; an empty size (or an empty client) gives an empty rectangle at the
// view's centre.
wxRect FitBitmapRect(const wxSize& picture, const wxSize& client, const wxRect& view);

// The banner text of a patient: family name, one blank, given name, each with
// its first letter upper-cased when that is an ASCII letter (UTF-8 texts).
std::string MakePatientTitle(const std::string& familyName, const std::string& givenName);

}  // namespace orvane
