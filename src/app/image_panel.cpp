#include "app/image_panel.h"

#include <utility>

#include <wx/dcbuffer.h>

#include "annotation/node.h"
#include "app/view_geometry.h"
#include "image/bitmap_reversal.h"
#include "image/image_model.h"
#include "image/picture_scaling.h"

namespace orvane {

namespace {

// Whole frames kept for a return to them: scrubbing back and forth through
// a multi-frame image mostly revisits the frames just shown.
constexpr std::size_t kKeptFrames = 4;

// The quarter turns of the document's geometry (a half turn is two).
int QuarterTurnsOf(const ImageModel& document) {
    return (document.IsFlipped() ? 2 : 0) + (document.IsRotated90() ? 1 : 0);
}

}  // namespace

wxBEGIN_EVENT_TABLE(ImagePanel, wxPanel)
    EVT_PAINT(ImagePanel::OnPaint)
    EVT_ERASE_BACKGROUND(ImagePanel::OnEraseBackground)
    EVT_LEFT_DOWN(ImagePanel::OnLeftDown)
    EVT_LEFT_UP(ImagePanel::OnLeftUp)
    EVT_MOTION(ImagePanel::OnMotion)
    EVT_MOUSEWHEEL(ImagePanel::OnMouseWheel)
    EVT_MOUSE_CAPTURE_LOST(ImagePanel::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

ImagePanel::ImagePanel(wxWindow* parent, wxWindowID id) {
    // A constructor cannot answer: as with the toolkit's own windows, one that
    // could not be made is left uncreated.
    static_cast<void>(Create(parent, id));
}

ImagePanel::~ImagePanel() = default;

bool ImagePanel::Create(wxWindow* parent, wxWindowID id) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")) {
        return false;
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(parent->GetBackgroundColour());
    frameIndex_ = 0;
    levels_.assign(1, wxSize(0, 0));
    return true;
}

void ImagePanel::SetImageModel(const boost::shared_ptr<ImageModel>& document, bool ready) {
    document_ = document;
    ready_ = ready;
    keptFrames_.clear();
    sendPictureTwice_ = true;
}

void ImagePanel::KeepShownFrame() {
    const wxRect whole(wxPoint(0, 0), pictureSize_);
    if (!scaledValid_ || !document_ || !document_->IsMultiFrame() || scaledSource_ != whole) return;
    ShownPicture spare;
    for (auto it = keptFrames_.begin(); it != keptFrames_.end(); ++it) {
        if (it->frame == frameIndex_) {
            keptFrames_.erase(it);
            break;
        }
    }
    if (keptFrames_.size() >= kKeptFrames) {
        spare = std::move(keptFrames_.front().picture);
        keptFrames_.erase(keptFrames_.begin());
    }
    keptFrames_.push_back(KeptFrame{frameIndex_, scaled_, scaledTarget_});
    // The picture now belongs to the kept frame; the next scaling writes into
    // the one that left, which nothing else holds.
    scaled_ = std::move(spare);
    scaledValid_ = false;
}

void ImagePanel::ShowWholeScaledAhead(const wxSize& target) {
    visible_ = wxRect(wxPoint(0, 0), pictureSize_);
    centre_ = wxPoint(pictureSize_.x / 2, pictureSize_.y / 2);
    level_ = 0;
    scaledSource_ = visible_;
    scaledTarget_ = target;
    scaledValid_ = true;
    pictureBehind_ = true;
}

bool ImagePanel::TakeKeptFrame(int index) {
    const wxSize target = GetImageRect().GetSize();
    for (auto it = keptFrames_.begin(); it != keptFrames_.end(); ++it) {
        if (it->frame != index || it->target != target) continue;
        scaled_ = std::move(it->picture);
        keptFrames_.erase(it);
        // The picture is the other frame's until a step scales this one.
        ShowWholeScaledAhead(target);
        return true;
    }
    return false;
}

void ImagePanel::ShowFrame(int index) {
    if (!document_) return;
    KeepShownFrame();
    frameIndex_ = index;
    if (document_->IsMultiFrame() && ready_ && pictureSize_.x > 0 && TakeKeptFrame(index)) {
        Refresh(false);
        return;
    }
    RebuildBitmap();
}

bool ImagePanel::FetchPicture() {
    picture_.Clear();
    pictureBehind_ = false;
    shownMirror_ = document_->IsMirrored();
    shownTurns_ = QuarterTurnsOf(*document_);
    pictureMirror_ = shownMirror_;
    pictureTurns_ = shownTurns_;
    if (!ready_ || !document_->IsLoaded()) return false;
    if (document_->IsMultiFrame()) return document_->FetchProcessedPicture(picture_, frameIndex_);
    return document_->FetchProcessedPicture(picture_);
}

void ImagePanel::RebuildBitmap() {
    if (!document_) return;
    pictureSize_ = wxSize(0, 0);
    if (FetchPicture()) {
        if (document_->IsMultiFrame()) {
            pictureSize_ = picture_.GetSize();
        } else {
            const wxSize display = document_->GetDisplaySize(false);
            if (display.x > 0 && display.y > 0) pictureSize_ = display;
        }
    }
    // The scaled bitmap keeps its pixels for the next one.
    scaledValid_ = false;
    visible_ = wxRect(wxPoint(0, 0), pictureSize_);
    levels_ = ComputeZoomLevels(pictureSize_, GetImageRect().GetSize());
    centre_ = wxPoint(pictureSize_.x / 2, pictureSize_.y / 2);
    level_ = 0;
    Refresh(false);
}

wxRect ImagePanel::GetImageRect() const { return ComputeImageRect(GetClientSize(), pictureSize_); }

wxSize ImagePanel::GetLevelSize(unsigned level) const {
    return level < levels_.size() ? levels_[level] : wxSize(-1, -1);
}

wxRect ImagePanel::ClampViewRect(const wxPoint& centre, const wxSize& size) const {
    return orvane::ClampViewRect(centre, size, pictureSize_);
}

bool ImagePanel::ReverseShownPicture() {
    // Only a whole picture shown as it was scaled, with nothing drawn over it
    // that would read the wrong way round once its pixels are reversed.
    if (!scaledValid_ || level_ != 0 || pictureSize_.x <= 0 || visible_ != wxRect(wxPoint(0, 0), pictureSize_) ||
        scaledSource_ != visible_ || scaledTarget_ != GetImageRect().GetSize() || !document_->IsLoaded()) {
        return false;
    }
    if (!document_->IsMultiFrame() && document_->GetContentGroup()->HasChildren()) return false;
    const bool mirror = document_->IsMirrored();
    const int turns = QuarterTurnsOf(*document_);
    // A quarter turn more or less changes the picture's shape.
    if ((turns - shownTurns_) % 2 != 0) return false;
    // The display is the picture mirrored first, then turned; from the shown
    // geometry to the new one, an even change of turns and a change of mirror
    // reverse the rows and/or the columns of what is shown.
    const bool halfTurn = (turns - shownTurns_ + 4) % 4 == 2;
    const bool mirrorChanged = mirror != shownMirror_;
    // Mirrored under an odd number of turns, the picture's left and right run
    // up and down the display.
    const bool across = shownTurns_ % 2 == 1;
    const bool reverseRows = halfTurn != (mirrorChanged && across);
    const bool reverseColumns = halfTurn != (mirrorChanged && !across);
    if (!ReversePictureInPlace(scaled_, reverseRows, reverseColumns)) {
        scaledValid_ = false;
        return false;
    }
    // The kept picture has the earlier geometry until a step needs it.
    pictureBehind_ = true;
    shownMirror_ = mirror;
    shownTurns_ = turns;
    Refresh(false);
    return true;
}

bool ImagePanel::TurnShownPicture() {
    if (!scaledValid_ || level_ != 0 || pictureSize_.x <= 0 || visible_ != wxRect(wxPoint(0, 0), pictureSize_) ||
        scaledSource_ != visible_ || !picture_.IsOk() || !document_->IsLoaded() || document_->IsMultiFrame() ||
        document_->GetContentGroup()->HasChildren()) {
        return false;
    }
    const wxSize display = document_->GetDisplaySize(false);
    if (display.x <= 0 || display.y <= 0) return false;
    // Geometries as the library applies them: mirrored first, then turned
    // clockwise. From the held picture's geometry to the new one, the pixels
    // go through the new one after the inverse of the held one; a mirror
    // between two sets of turns reverses the sense of the first, so the two
    // add up where exactly one of the geometries mirrors.
    const bool mirror = document_->IsMirrored();
    const int turns = QuarterTurnsOf(*document_);
    const bool placeMirrored = mirror != pictureMirror_;
    const int placeTurns = ((placeMirrored ? turns + pictureTurns_ : turns - pictureTurns_) % 4 + 4) % 4;
    const wxSize held = picture_.GetSize();
    const wxSize turnedHeld = placeTurns % 2 != 0 ? wxSize(held.y, held.x) : held;
    if (turnedHeld != display) return false;

    const wxSize oldSize = pictureSize_;
    pictureSize_ = display;
    const wxSize target = GetImageRect().GetSize();
    const wxSize unturnedTarget = placeTurns % 2 != 0 ? wxSize(target.y, target.x) : target;
    // The turned picture is placed in ordinary memory (taken again from
    // earlier pictures, where the display's would be new pages on both sides
    // of the display), and reaches the display through the block of shared
    // memory that the open's first paint mapped (see OnPaint); the next
    // step's scaling puts its successor in the display's memory.
    scaledValid_ = false;
    ShownPicture unturned;
    ShownPicture turned;
    if (target.x <= 0 || target.y <= 0 ||
        !ScalePartIntoPicture(picture_, wxRect(wxPoint(0, 0), held), unturnedTarget, unturned) ||
        !PlacePictureTurned(unturned, turned, placeMirrored, placeTurns)) {
        scaled_.Reset();
        pictureSize_ = oldSize;
        scaledValid_ = false;
        return false;
    }
    scaled_ = std::move(turned);
    levels_ = ComputeZoomLevels(pictureSize_, target);
    ShowWholeScaledAhead(target);
    shownMirror_ = mirror;
    shownTurns_ = turns;
    Refresh(false);
    return true;
}

void ImagePanel::OnImageChanged(int code) {
    switch (code) {
        case ImageModel::MirrorChanged:
        case ImageModel::Flipped:
        case ImageModel::Rotated90:
        case ImageModel::ParameterChanged:
            break;
        default:
            return;
    }
    // No kept frame has the changed picture.
    keptFrames_.clear();
    // Painted now: the change comes from a control that has just repainted
    // itself, and a mere refresh would wait for the display's next frame. A
    // mirror or half turn of the whole picture shown turns what is shown; a
    // quarter turn turns a new scaling of the picture held.
    const bool reversed = (code == ImageModel::MirrorChanged || code == ImageModel::Flipped) && ReverseShownPicture();
    const bool turned = !reversed && code == ImageModel::Rotated90 && TurnShownPicture();
    if (!reversed && !turned) RebuildBitmap();
    Update();
}

bool ImagePanel::ShowPart(const wxRect& v) {
    if (pictureSize_.x <= 0 || v.width <= 0 || v.height <= 0 || !wxRect(wxPoint(0, 0), pictureSize_).Contains(v)) {
        return false;
    }
    visible_ = v;
    centre_ = wxPoint(v.x + v.width / 2, v.y + v.height / 2);
    Refresh(false);
    return true;
}

const ShownPicture& ImagePanel::GetShownPicture() {
    const wxSize target = GetImageRect().GetSize();
    if (scaledValid_ && scaledSource_ == visible_ && scaledTarget_ == target) return scaled_;
    scaledValid_ = false;
    scaledSource_ = visible_;
    scaledTarget_ = target;
    if (pictureSize_.x <= 0 || target.x <= 0 || target.y <= 0) {
        scaled_.Reset();
        return scaled_;
    }
    // A picture left behind by a mirror or half turn is fetched now; it has
    // the size it had.
    if (pictureBehind_ && !FetchPicture()) {
        scaled_.Reset();
        return scaled_;
    }
    // A picture in the display's memory costs new pages on both sides of the
    // display when it is made: worth it for the picture that every step
    // writes again, not for a multi-frame image's frames, which are kept one
    // picture each.
    const bool made = document_->IsMultiFrame()
                          ? ScalePartIntoPicture(picture_, visible_, target, scaled_)
                          : document_->RenderPicturePart(scaled_, picture_, visible_, target, display_);
    if (!made) scaled_.Reset();
    scaledValid_ = made;
    return scaled_;
}

void ImagePanel::OnMouseWheel(wxMouseEvent& event) {
    const wxRect r = GetImageRect();
    const wxPoint pointer = event.GetPosition();
    if (!r.Contains(pointer)) return;
    const wxSize oldSize = GetLevelSize(level_);
    const int rotation = event.GetWheelRotation();
    if (rotation > 0 && level_ + 1 < levels_.size()) {
        ++level_;
    } else if (rotation < 0 && level_ != 0) {
        --level_;
    } else {
        return;
    }
    const wxSize newSize = GetLevelSize(level_);
    // Every zoom level fits in the picture, and the clamp keeps the part inside it.
    static_cast<void>(ShowPart(ClampViewRect(ZoomCentre(centre_, oldSize, newSize, r, pointer), newSize)));
}

void ImagePanel::OnLeftDown(wxMouseEvent& event) {
    dragStart_ = event.GetPosition();
    if (GetImageRect().Contains(dragStart_)) {
        dragging_ = true;
        if (!HasCapture()) CaptureMouse();
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else {
        dragging_ = false;
    }
}

void ImagePanel::OnMotion(wxMouseEvent& event) {
    const wxRect r = GetImageRect();
    const wxPoint pointer = event.GetPosition();
    if (!HasCapture() || !event.LeftIsDown() || !r.Contains(pointer)) return;
    const wxSize size = GetLevelSize(level_);
    const wxPoint centre = PanCentre(centre_, size, r, pointer - dragStart_);
    if (ShowPart(ClampViewRect(centre, size))) dragStart_ = pointer;
}

void ImagePanel::OnLeftUp(wxMouseEvent& event) {
    if (!dragging_) return;
    if (HasCapture()) ReleaseMouse();
    SetCursor(wxNullCursor);
    dragging_ = false;
}

void ImagePanel::OnPaint(wxPaintEvent& event) {
    wxAutoBufferedPaintDC dc(this);
    const wxBrush background(GetBackgroundColour(), wxBRUSHSTYLE_SOLID);
    const wxRect r = GetImageRect();
    // Pictures are made like what the view paints onto from its first paint on.
    if (!display_) display_ = DisplayLikeOf(dc);
    const ShownPicture* scaled = pictureSize_.x > 0 ? &GetShownPicture() : nullptr;
    if (scaled == nullptr || !scaled->IsOk()) {
        dc.SetBackground(background);
        dc.Clear();
        return;
    }
    // The picture covers its rectangle: only the bands around it are cleared.
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(background);
    dc.DrawRectangle(0, 0, client.x, r.y);
    dc.DrawRectangle(0, r.GetBottom() + 1, client.x, client.y - r.GetBottom() - 1);
    dc.DrawRectangle(0, r.y, r.x, r.height);
    dc.DrawRectangle(r.GetRight() + 1, r.y, client.x - r.GetRight() - 1, r.height);

    wxDCClipper clip(dc, r);
    scaled->Paint(dc, r.GetPosition());
    if (sendPictureTwice_ && scaled->IsInDisplayMemory()) {
        // A picture in ordinary memory (a quarter turn's) goes to the display
        // through a block of the drawing library's shared memory, mapped page
        // by page the first time it is used: sent once now, a copy maps that
        // block at the open rather than at the user's click. The same pixels
        // again: nothing on screen changes.
        scaled->CopyInOrdinaryMemory().Paint(dc, r.GetPosition());
    } else if (sendPictureTwice_) {
        // A picture in ordinary memory reaches an X display through shared
        // memory that the drawing library hands out in blocks and maps page
        // by page the first time a block is used. The first change after an
        // open takes another block than the open's and would fault it in
        // then (about 1,250 pages, 3 ms, on the user's first click). Sent a
        // second time within this paint, while the first block is still in
        // use, the picture maps that second block now: two blocks in all,
        // every time (sent twice in a later paint, it may find the first
        // block still in use and map two more). The same pixels again:
        // nothing on screen changes.
        scaled->Paint(dc, r.GetPosition());
    }
    sendPictureTwice_ = false;
    DrawFieldLabel(dc, r);
    DrawOrientationLabel(dc, r);
    DrawEquipmentModel(dc, r);
    DrawInformationLines(dc, r);
}

}  // namespace orvane
