#pragma once
// The image view: the document's picture (the rendered image with its
// annotations, or one frame of a multi-frame image) fitted into the view,
// with wheel zoom over at most eight levels and panning by dragging, and the
// information texts drawn over it.
//
// Every change of the document goes back to the whole picture. The view asks
// the document for the visible part of the picture already scaled to the
// image rectangle (with the annotations drawn at that scale), once per
// change, zoom step or pan step, and keeps it: painting only sends the kept
// picture, and no step ever scales the whole picture. The document's picture
// is fetched once per change and kept as the library gave it (a grey picture
// stays one byte a pixel); the scaled picture's pixels are reused from step
// to step, in memory that the display reads where it lies (see
// ShownPicture). A mirror or a half turn of the whole picture, shown without
// annotations, reverses the shown picture where it lies instead (the area
// averages of a mirrored picture are the mirrored averages), and the picture
// is fetched when a later step scales it again. The last few whole frames of
// a multi-frame image are kept as they were scaled, so that a return to one
// of them (scrubbing back and forth) is a repaint, until the picture changes.
//
// The view treats its document as not loaded (and shows nothing) until the
// main panel tells it that the document's load result has arrived.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "image/image_listener.h"
#include "image/picture_scaling.h"
#include "image/shown_picture.h"

class wxDC;

namespace orvane {

class ImageModel;

class ImagePanel : public wxPanel, public ImageListener {
public:
    ImagePanel() = default;
    ImagePanel(wxWindow* parent, wxWindowID id);
    ~ImagePanel() override;

    [[nodiscard]] bool Create(wxWindow* parent, wxWindowID id);

    // The document to show; `ready` once its load result has arrived.
    void SetImageModel(const boost::shared_ptr<ImageModel>& document, bool ready);
    const boost::shared_ptr<ImageModel>& GetImageModel() const { return document_; }
    bool IsDocumentReady() const { return document_ && ready_; }
    void SetFrameIndex(int index) { frameIndex_ = index; }
    // Shows a frame of a multi-frame image: as it was last shown whole, when
    // nothing has changed since, else asked for anew (RebuildBitmap).
    void ShowFrame(int index);
    int GetFrameIndex() const { return frameIndex_; }

    // Asks the document for its picture again and goes back to the whole picture.
    void RebuildBitmap();
    wxRect GetImageRect() const;
    // (-1, -1) for a level that does not exist.
    wxSize GetLevelSize(unsigned level) const;
    wxRect ClampViewRect(const wxPoint& centre, const wxSize& size) const;

    // Rebuilds on the codes that change the picture; a mirror or half turn of
    // the whole picture shown reverses the shown bitmap instead.
    void OnImageChanged(int code) override;

    // ---- information overlays (image_panel_overlays.cpp) --------------------
    void UpdateInformation();
    [[nodiscard]] static bool MakeTeethText(int system, int type, const std::vector<std::string>& teeth,
                                            const std::string& surface, wxString& out);
    wxFont MakeFont(int pointSize, bool bold) const;
    void DrawFieldLabel(wxDC& dc, const wxRect& r);
    void DrawOrientationLabel(wxDC& dc, const wxRect& r);
    void DrawEquipmentModel(wxDC& dc, const wxRect& r);
    void DrawInformationLines(wxDC& dc, const wxRect& r);
    std::vector<wxString> informationLines;

    // ---- state, for the main panel and for checks --------------------------
    // The size of the whole picture; (0, 0) while there is none.
    const wxSize& GetPictureSize() const { return pictureSize_; }
    const wxRect& GetVisibleRect() const { return visible_; }
    unsigned GetLevel() const { return level_; }
    const std::vector<wxSize>& GetZoomLevels() const { return levels_; }
    const wxPoint& GetViewCentre() const { return centre_; }
    // The visible part scaled to the image rectangle, as painting shows it
    // (made now when it is out of date).
    const ShownPicture& GetShownPicture();

    // Event handlers (public so that tests can hand them events).
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event) {}

private:
    // Shows the part v of the picture; false (nothing changes) when it is not inside it.
    [[nodiscard]] bool ShowPart(const wxRect& v);
    // Asks the document for its picture (of the shown frame) and notes the
    // geometry it has; false without one.
    [[nodiscard]] bool FetchPicture();
    // After a mirror or a half turn: reverses the shown bitmap's rows and/or
    // columns where it shows the whole picture, and leaves the picture to be
    // fetched when a step needs it; false (a rebuild is needed) otherwise.
    [[nodiscard]] bool ReverseShownPicture();
    // After a quarter turn: scales the picture held, whatever geometry it
    // has, to the whole view and places it turned as the document now shows
    // it, leaving the picture to be fetched when a step needs it; false (a
    // rebuild is needed) where the view does not show the whole picture.
    [[nodiscard]] bool TurnShownPicture();
    // The scaled bitmap, of the target size, shows the whole picture ahead of
    // the picture held, which is fetched again before the next scaling.
    void ShowWholeScaledAhead(const wxSize& target);
    // Keeps the shown bitmap of a whole frame for a return to that frame.
    void KeepShownFrame();
    // Takes the kept bitmap of the frame when it fits the view as it is.
    [[nodiscard]] bool TakeKeptFrame(int index);

    boost::shared_ptr<ImageModel> document_;
    bool ready_ = false;
    wxSize pictureSize_{0, 0};
    // The processed picture of a single-frame image, or the shown frame of a
    // multi-frame one, as the document gave it at the last rebuild.
    ScalingSource picture_;
    // The picture has an earlier mirror or half turn than the shown bitmap,
    // which has the geometry below; fetched again before the next scaling.
    bool pictureBehind_ = false;
    bool shownMirror_ = false;
    int shownTurns_ = 0;
    // The geometry of the picture held, as it was fetched.
    bool pictureMirror_ = false;
    int pictureTurns_ = 0;
    wxRect visible_;
    std::vector<wxSize> levels_;
    unsigned level_ = 0;
    wxPoint centre_;
    wxPoint dragStart_;
    bool dragging_ = false;
    int frameIndex_ = 0;
    // The visible part scaled to the image rectangle, and what it was made of
    // (valid: made from the current picture).
    ShownPicture scaled_;
    wxRect scaledSource_;
    wxSize scaledTarget_;
    bool scaledValid_ = false;
    // The whole frames shown last, as they were scaled, oldest first; gone
    // with any change of the document's picture.
    struct KeptFrame {
        int frame = 0;
        ShownPicture picture;
        wxSize target;
    };
    std::vector<KeptFrame> keptFrames_;
    // What the view paints onto, once it has painted: its pictures are made
    // like it, in memory the display reads where it lies.
    DisplayLike display_;
    // The first picture painted after a document is set is sent twice when
    // it is in ordinary memory (see OnPaint).
    bool sendPictureTwice_ = true;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace orvane
