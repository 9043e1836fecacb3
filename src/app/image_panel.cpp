#include "app/image_panel.h"

#include <wx/dcbuffer.h>

#include "app/view_geometry.h"
#include "image/image_model.h"

namespace orvane {

wxBEGIN_EVENT_TABLE(ImagePanel, wxPanel) EVT_PAINT(ImagePanel::OnPaint)
    EVT_ERASE_BACKGROUND(ImagePanel::OnEraseBackground) EVT_LEFT_DOWN(ImagePanel::OnLeftDown)
        EVT_LEFT_UP(ImagePanel::OnLeftUp) EVT_MOTION(ImagePanel::OnMotion) EVT_MOUSEWHEEL(ImagePanel::OnMouseWheel)
            EVT_MOUSE_CAPTURE_LOST(ImagePanel::OnMouseCaptureLost) wxEND_EVENT_TABLE()

                ImagePanel::ImagePanel(wxWindow* parent, wxWindowID id) {
    Create(parent, id);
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
}

wxSize ImagePanel::PictureSize() const { return full_.IsOk() ? full_.GetSize() : wxSize(0, 0); }

void ImagePanel::RebuildBitmap() {
    if (!document_) return;
    full_ = wxBitmap();
    if (ready_) {
        if (document_->IsMultiFrame()) {
            const wxImage frame = document_->GetFrameImage(frameIndex_, false);
            if (frame.IsOk()) full_ = wxBitmap(frame);
        } else if (!document_->RenderBitmap(full_, false, true, true, false, false, -1, false)) {
            full_ = wxBitmap();
        }
    }
    scaler_ = PartScaler(full_);
    scaled_ = wxBitmap();
    const wxSize picture = PictureSize();
    visible_ = wxRect(wxPoint(0, 0), picture);
    levels_ = ComputeZoomLevels(picture, GetImageRect().GetSize());
    centre_ = wxPoint(picture.x / 2, picture.y / 2);
    level_ = 0;
    Refresh(false);
}

wxRect ImagePanel::GetImageRect() const { return ComputeImageRect(GetClientSize(), PictureSize()); }

wxSize ImagePanel::GetLevelSize(unsigned level) const {
    return level < levels_.size() ? levels_[level] : wxSize(-1, -1);
}

wxRect ImagePanel::ClampViewRect(const wxPoint& centre, const wxSize& size) const {
    return orvane::ClampViewRect(centre, size, PictureSize());
}

void ImagePanel::OnImageChanged(int code) {
    switch (code) {
        case ImageModel::MirrorChanged:
        case ImageModel::Rotated90:
        case ImageModel::Flipped:
        case ImageModel::ParameterChanged:
            RebuildBitmap();
            Refresh(false);
            break;
        default:
            break;
    }
}

bool ImagePanel::ShowPart(const wxRect& v) {
    if (!full_.IsOk() || v.width <= 0 || v.height <= 0 || !wxRect(wxPoint(0, 0), PictureSize()).Contains(v)) {
        return false;
    }
    visible_ = v;
    centre_ = wxPoint(v.x + v.width / 2, v.y + v.height / 2);
    Refresh(false);
    return true;
}

const wxBitmap& ImagePanel::GetScaledBitmap() {
    const wxSize target = GetImageRect().GetSize();
    if (!scaled_.IsOk() || scaledSource_ != visible_ || scaledTarget_ != target) {
        scaled_ = scaler_.Scale(visible_, target);
        scaledSource_ = visible_;
        scaledTarget_ = target;
    }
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
    ShowPart(ClampViewRect(ZoomCentre(centre_, oldSize, newSize, r, pointer), newSize));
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
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    if (!full_.IsOk()) return;
    const wxRect r = GetImageRect();
    const wxBitmap& scaled = GetScaledBitmap();
    if (!scaled.IsOk()) return;
    wxDCClipper clip(dc, r);
    dc.DrawBitmap(scaled, r.x, r.y, false);
    DrawFieldLabel(dc, r);
    DrawOrientationLabel(dc, r);
    DrawEquipmentModel(dc, r);
    DrawInformationLines(dc, r);
}

}  // namespace orvane
