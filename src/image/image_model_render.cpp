// The document's rendering: the processed image with the annotations drawn
// over it through a canvas set to the image's mirror and quarter turns, as a
// whole bitmap or as the part of it that a view shows. The annotation tree
// itself is image_model_annotations.cpp.

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <wx/graphics.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

#include "annotation/canvas.h"
#include "annotation/drawing_context.h"
#include "annotation/node.h"
#include "image/against_mirror_visitor.h"
#include "image/image_model.h"
#include "image/picture_scaling.h"
#include "proc2d/bitmap_bits.h"
#include "proc2d/image_processor.h"

namespace orvane {

namespace {

constexpr double kThumbnailSize = 320.0;
constexpr int kBitmapDepth = 24;

// Mutes a node for a scope and puts its former mute state back.
class MuteGuard {
public:
    explicit MuteGuard(annotation::Node* node) : node_(node), was_(node->MuteNotifications(true)) {}
    ~MuteGuard() { node_->MuteNotifications(was_); }
    MuteGuard(const MuteGuard&) = delete;
    MuteGuard& operator=(const MuteGuard&) = delete;

private:
    annotation::Node* node_;
    bool was_;
};

// Moves the content group under a canvas for a scope and back under its owner.
class ContentOnCanvas {
public:
    ContentOnCanvas(annotation::Canvas& canvas, annotation::Node* content, annotation::Node* owner)
        : content_(content), owner_(owner) {
        // Refused only for a content that is on the canvas already.
        static_cast<void>(canvas.SetContent(content_));
    }
    // The owner always takes its content back: it is neither null, nor the
    // owner's child at this point, nor an ancestor of the owner.
    ~ContentOnCanvas() { static_cast<void>(owner_->AddChild(content_)); }
    ContentOnCanvas(const ContentOnCanvas&) = delete;
    ContentOnCanvas& operator=(const ContentOnCanvas&) = delete;

private:
    annotation::Node* content_;
    annotation::Node* owner_;
};

// Flips every text of a tree about its own box for a scope, and back at its
// end, whatever way the scope is left: a thumbnail mirrored against the
// document's mirror keeps its texts readable only while it is drawn.
class TextsAgainstMirror {
public:
    TextsAgainstMirror(annotation::Node* content, bool flip) : content_(flip ? content : nullptr) { Flip(); }
    ~TextsAgainstMirror() { Flip(); }
    TextsAgainstMirror(const TextsAgainstMirror&) = delete;
    TextsAgainstMirror& operator=(const TextsAgainstMirror&) = delete;

private:
    void Flip() {
        if (content_ == nullptr) return;
        AgainstMirrorVisitor flip;
        content_->Accept(flip);
    }
    annotation::Node* content_;
};

// The layout of a library bitmap's pixels; false for a depth that has none here.
bool RowLayoutOf(int bitsPerPixel, PictureRows::Layout& layout) {
    switch (bitsPerPixel) {
        case 8:
            layout = PictureRows::Layout::kGrey;
            return true;
        case 24:
            layout = PictureRows::Layout::kBgr;
            return true;
        case 32:
            layout = PictureRows::Layout::kBgrx;
            return true;
        default:
            return false;
    }
}

// Draws the document's annotations, turned with the image, over a part of
// its display picture: `source` (display pixels) shown at `target` size, the
// part's corner at the origin of the graphics context.
void DrawContentOverPart(ImageModel& document, wxGraphicsContext& graphics, const wxRect& source,
                         const wxSize& target) {
    annotation::Canvas canvas;
    const wxSize size = document.GetImageSize();
    canvas.SetSize(annotation::Point(size.x, size.y));
    canvas.SetMirrored(document.IsMirrored());
    canvas.SetRotation((document.IsFlipped() ? 2 : 0) + (document.IsRotated90() ? 1 : 0));
    // Display pixels to target pixels, the part's corner at the origin.
    const double sx = static_cast<double>(target.x) / source.width;
    const double sy = static_cast<double>(target.y) / source.height;
    canvas.SetScale(annotation::Point(sx, sy));
    canvas.SetOffset(annotation::Point(-source.x * sx, -source.y * sy));

    annotation::DrawingContext context(&graphics);
    context.SetHideHandles(true);
    // Texts drawn by a mirroring canvas would read back to front: each draws
    // itself mirrored about its own box, which the canvas's mirror puts the
    // right way round again (measurement labels are drawn upright by their
    // shapes anyway).
    context.SetMirrorTexts(canvas.IsMirrored());
    MuteGuard rootMuted(document.GetRootNode());
    MuteGuard contentMuted(document.GetContentGroup());
    document.ShowCurrentFrameNode();
    ContentOnCanvas moved(canvas, document.GetContentGroup(), document.GetRootNode());
    canvas.Render(context);
}

// The processed image stands for the display picture; when their sizes
// differ, a source in display pixels is taken over in picture pixels.
wxRect InPicturePixels(const wxRect& source, const wxSize& picture, const wxSize& display) {
    const double ix = static_cast<double>(picture.x) / display.x;
    const double iy = static_cast<double>(picture.y) / display.y;
    return wxRect(static_cast<int>(std::lround(source.x * ix)), static_cast<int>(std::lround(source.y * iy)),
                  std::max(1, static_cast<int>(std::lround(source.width * ix))),
                  std::max(1, static_cast<int>(std::lround(source.height * iy))));
}

// ---- the steps of RenderBitmap --------------------------------------------

// What one RenderBitmap call asks for.
struct RenderRequest {
    bool thumbnail = false;
    bool drawAnnotations = false;
    bool forcePlain = false;
    int orientation = -1;       // degrees; -1 follows the document's own geometry
    bool wantedMirror = false;  // with an explicit orientation only

    bool HasExplicitOrientation() const { return orientation >= 0; }
};

// The picture to show, and what an explicit orientation did to it.
struct RenderPicture {
    wxBitmap bitmap;
    bool acrossDisplay = false;    // turned by an odd number of quarter turns against the display picture
    bool mirroredAgainst = false;  // mirrored against the document's own mirror
};

// How the picture lies in the bitmap: the scale from display pixels and the
// size it is drawn at (the bitmap takes its whole pixels).
struct Placement {
    double scale = 1.0;
    double width = 0.0;
    double height = 0.0;

    wxSize BitmapSize() const { return wxSize(static_cast<int>(width), static_cast<int>(height)); }
};

// The processed image already carries the document's mirror, flip and
// quarter turn; an explicit orientation applies only what differs from them.
wxImage TurnToOrientation(wxImage image, const ImageModel& document, const RenderRequest& request,
                          RenderPicture& picture) {
    int turned = (document.IsFlipped() ? 180 : 0) + (document.IsRotated90() ? 90 : 0);
    picture.acrossDisplay = ((request.orientation + turned) / 90) % 2 == 1;
    picture.mirroredAgainst = document.IsMirrored() != request.wantedMirror;
    if (picture.mirroredAgainst) {
        image = image.Mirror(true);
        if (turned == 90 || turned == 270) turned -= 180;
    }
    const int quarterTurns = ((request.orientation - turned + 360) % 360) / 90;
    if (quarterTurns == 1) image = image.Rotate90(true);
    if (quarterTurns == 2) image = image.Mirror(true).Mirror(false);
    if (quarterTurns == 3) image = image.Rotate90(false);
    return image;
}

// The library's picture as it is goes straight into the toolkit bitmap; an
// explicit orientation turns the processed image first. False without a picture.
bool TakePicture(const ImageModel& document, const RenderRequest& request, RenderPicture& picture) {
    if (!request.HasExplicitOrientation()) {
        picture.bitmap = document.GetProcessedDisplayBitmap(request.forcePlain);
        return picture.bitmap.IsOk();
    }
    const wxImage image = document.GetProcessedImage(request.forcePlain);
    if (!image.IsOk()) return false;
    picture.bitmap = wxBitmap(TurnToOrientation(image, document, request, picture), kBitmapDepth);
    return true;
}

// The view's bitmap has the display picture's size (scale 1); a thumbnail
// fits a square of kThumbnailSize. A picture turned across the display
// picture exchanges width and height, its new width cut to whole pixels.
Placement PlacePicture(const RenderRequest& request, const wxSize& display, bool acrossDisplay) {
    const double dw = display.x;
    const double dh = display.y;
    const double tw = request.thumbnail ? kThumbnailSize : dw;
    const double th = request.thumbnail ? kThumbnailSize : dh;
    Placement placement;
    placement.scale = annotation::FuzzyLess(tw / dw, th / dh) ? tw / dw : th / dh;
    placement.width = dw * placement.scale;
    placement.height = dh * placement.scale;
    if (request.HasExplicitOrientation() && acrossDisplay) {
        std::swap(placement.width, placement.height);
        placement.width = std::trunc(placement.width);
    }
    return placement;
}

// The canvas that lays the annotations over the picture: sized to the
// unturned image, mirrored and turned as the picture is, at its scale.
void SetUpCanvas(annotation::Canvas& canvas, const ImageModel& document, const RenderRequest& request, double scale) {
    const wxSize size = document.GetImageSize();
    canvas.SetSize(annotation::Point(size.x, size.y));
    int rotation = 0;
    if (request.HasExplicitOrientation()) {
        canvas.SetMirrored(request.wantedMirror);
        rotation = request.orientation / 90;
    } else {
        canvas.SetMirrored(document.IsMirrored());
        rotation = (document.IsFlipped() ? 2 : 0) + (document.IsRotated90() ? 1 : 0);
    }
    canvas.SetRotation(((rotation % 4) + 4) % 4);
    canvas.SetScale(annotation::Point(scale, scale));
    canvas.SetOffset(annotation::Point(0.0, 0.0));
}

// The bitmap: the picture itself when it has the bitmap's size already (the
// viewer's case), else a new bitmap with the picture drawn into it, scaled;
// then the annotations over it, unless the request leaves them out.
bool DrawBitmap(ImageModel& document, const RenderRequest& request, const RenderPicture& picture,
                const Placement& placement, bool pictureFits, annotation::Canvas& canvas, wxBitmap& out) {
    const wxSize target = placement.BitmapSize();
    wxBitmap bitmap = pictureFits ? picture.bitmap : wxBitmap(target.x, target.y, kBitmapDepth);
    if (!bitmap.IsOk()) return false;
    {
        wxMemoryDC memory(bitmap);
        if (!pictureFits) {
            memory.SetBackground(*wxTRANSPARENT_BRUSH);
            memory.Clear();
        }
        wxGCDC graphics(memory);
        annotation::DrawingContext context(graphics.GetGraphicsContext());
        context.SetHideHandles(true);
        if (!pictureFits) context.DrawBitmap(picture.bitmap, 0.0, 0.0, placement.width, placement.height);
        if (request.drawAnnotations) {
            // Texts read the right way round on the mirroring canvas of the
            // document's own geometry. An explicit orientation draws them as
            // the tree holds them (a thumbnail mirrored against the document
            // has flipped them there for its rendering).
            context.SetMirrorTexts(!request.HasExplicitOrientation() && canvas.IsMirrored());
            ContentOnCanvas moved(canvas, document.GetContentGroup(), document.GetRootNode());
            canvas.Render(context);
        }
    }
    out = bitmap;
    return true;
}

}  // namespace

bool ImageModel::RenderBitmap(wxBitmap& out, bool thumbnail, bool drawAnnotations, bool, bool, bool forcePlain,
                              int orientation, bool wantedMirror) {
    if (root_ == nullptr) return false;
    const RenderRequest request{thumbnail, drawAnnotations, forcePlain, orientation, wantedMirror};
    // Nothing that the rendering does to the tree is announced.
    MuteGuard rootMuted(root_);
    MuteGuard contentMuted(content_);

    RenderPicture picture;
    if (!TakePicture(*this, request, picture)) return false;
    // A thumbnail mirrored against the document flips its texts in the tree
    // for the rendering; they are flipped back on every way out of it.
    TextsAgainstMirror readableThumbnail(content_, request.thumbnail && picture.mirroredAgainst);
    const wxSize display = GetDisplaySize(forcePlain);
    if (display.x <= 0 || display.y <= 0) return false;
    const Placement placement = PlacePicture(request, display, picture.acrossDisplay);
    const wxSize target = placement.BitmapSize();
    // A thumbnail of an image too narrow for one pixel has no bitmap.
    if (target.x <= 0 || target.y <= 0) return false;

    annotation::Canvas canvas;
    SetUpCanvas(canvas, *this, request, placement.scale);
    if (drawAnnotations) ShowCurrentFrameNode();

    // A picture of the bitmap's size with nothing to draw over it is the bitmap.
    const bool pictureFits =
        picture.bitmap.IsOk() && picture.bitmap.GetSize() == target && annotation::FuzzyEqual(placement.scale, 1.0);
    if (pictureFits && !(drawAnnotations && HasVisibleAnnotations())) {
        out = picture.bitmap;
        return true;
    }
    return DrawBitmap(*this, request, picture, placement, pictureFits, canvas, out);
}

bool ImageModel::FetchProcessedPicture(ScalingSource& out, int frame) const {
    // The picture held so far goes first: the library's next bitmap can then
    // take its memory.
    out.Clear();
    proc2d::ImageProcessor* processor = Loaded();
    if (processor == nullptr) return false;
    if (frame >= 0 && (frame >= processor->GetFrameCount() || processor->GetFrameCount() < 2)) return false;
    if (!processor->IsProcessedImagePlain(false)) {
        out.SetImage(frame >= 0 ? processor->GetFrameImage(frame, false) : processor->GetProcessedImage(false));
        return out.IsOk();
    }
    // The library's bitmap lives as long as the source refers to it, and is
    // released with it, as after any conversion.
    auto bits = std::make_shared<proc2d::BitmapBits>();
    PictureRows rows;
    if (!processor->FetchProcessedBitmap(*bits, frame) || !bits->IsReadable() ||
        !RowLayoutOf(bits->GetBitsPerPixel(), rows.layout)) {
        return false;
    }
    rows.top = bits->TopRowAddress();
    rows.rowStep = bits->GetRowStep();
    rows.width = bits->GetWidth();
    rows.height = bits->GetHeight();
    return out.KeepRows(rows, std::move(bits));
}

bool ImageModel::RenderPicturePart(ShownPicture& out, const ScalingSource& picture, const wxRect& source,
                                   const wxSize& target, const DisplayLike& display) {
    if (root_ == nullptr || source.width <= 0 || source.height <= 0 || target.x <= 0 || target.y <= 0) return false;
    if (!picture.IsOk() || !IsLoaded()) return false;
    const wxSize shownSize = GetDisplaySize(false);
    if (shownSize.x <= 0 || shownSize.y <= 0) return false;

    std::function<void(wxGraphicsContext&)> drawOver;
    if (content_->HasChildren()) {
        drawOver = [&](wxGraphicsContext& graphics) {
            DrawContentOverPart(*this, graphics, source, target);
        };
    }
    return ScalePartIntoPicture(picture, InPicturePixels(source, picture.GetSize(), shownSize), target, out, display,
                                drawOver);
}

bool ImageModel::RenderImage(wxImage& out, bool thumbnail, bool drawAnnotations, bool unused1, bool unused2,
                             bool forcePlain, int orientation, bool wantedMirror) {
    wxBitmap bitmap;
    if (!RenderBitmap(bitmap, thumbnail, drawAnnotations, unused1, unused2, forcePlain, orientation, wantedMirror) ||
        !bitmap.IsOk()) {
        return false;
    }
    out = bitmap.ConvertToImage();
    return true;
}

bool ImageModel::RenderAnnotationBitmap(wxBitmap& out) {
    const wxSize size = GetImageSize();
    if (size.x <= 0 || size.y <= 0) return false;
    annotation::Canvas canvas;
    canvas.SetSize(annotation::Point(size.x, size.y));
    canvas.SetMirrored(IsMirrored());
    wxBitmap bitmap(size.x, size.y);
    if (!bitmap.IsOk()) return false;
    {
        wxMemoryDC memory(bitmap);
        wxGCDC graphics(memory);
        wxGraphicsContext* gc = graphics.GetGraphicsContext();
        gc->SetPen(wxPen(*wxWHITE, 1));
        gc->SetBrush(*wxWHITE_BRUSH);
        gc->DrawRectangle(0, 0, size.x, size.y);
        annotation::DrawingContext context(gc);
        MuteGuard rootMuted(root_);
        MuteGuard contentMuted(content_);
        ContentOnCanvas moved(canvas, content_, root_);
        canvas.Render(context);
    }
    out = bitmap;
    return true;
}

}  // namespace orvane
