// The document's annotation tree (frame and user groups, the annotation
// document) and its rendering: the processed image with the annotations
// drawn over it through a canvas set to the image's mirror and quarter turns.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include <boost/lexical_cast.hpp>
#include <tinyxml.h>
#include <wx/graphics.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

#include "annotation/canvas.h"
#include "annotation/drawing_context.h"
#include "annotation/node.h"
#include "annotation/visitor.h"
#include "annotation/xml/document.h"
#include "image/against_mirror_visitor.h"
#include "image/annotation_io.h"
#include "image/image_model.h"
#include "image/picture_scaling.h"
#include "proc2d/bitmap_bits.h"
#include "proc2d/image_processor.h"

namespace orvane {

namespace {

const std::string kFrameLabel = "frame";
const std::string kUserGroupLabel = "user created annotations";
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
        canvas.SetContent(content_);
    }
    ~ContentOnCanvas() { owner_->AddChild(content_); }
    ContentOnCanvas(const ContentOnCanvas&) = delete;
    ContentOnCanvas& operator=(const ContentOnCanvas&) = delete;

private:
    annotation::Node* content_;
    annotation::Node* owner_;
};

// Texts drawn by a mirroring canvas would read back to front: for the
// length of a rendering each text is flipped about its own box, so that the
// canvas's mirror puts its glyphs the right way round again, and flipped back
// after it. Measurement labels are drawn upright by their shapes anyway.
class TextsReadableOnCanvas {
public:
    TextsReadableOnCanvas(annotation::Node* content, bool canvasMirrored)
        : content_(canvasMirrored ? content : nullptr) {
        Flip();
    }
    ~TextsReadableOnCanvas() { Flip(); }
    TextsReadableOnCanvas(const TextsReadableOnCanvas&) = delete;
    TextsReadableOnCanvas& operator=(const TextsReadableOnCanvas&) = delete;

private:
    void Flip() {
        if (content_ == nullptr) return;
        AgainstMirrorVisitor flip;
        content_->Accept(flip);
    }
    annotation::Node* content_;
};

// A node that draws something of its own: a visible node without children
// whose ancestors up to the content group are visible.
class VisibleLeaf : public annotation::NodePred {
public:
    bool Matches(const annotation::Node& node) const override { return !node.HasChildren() && node.IsVisibleInTree(); }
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
    MuteGuard rootMuted(document.GetRootNode());
    MuteGuard contentMuted(document.GetContentGroup());
    document.ShowCurrentFrameNode();
    TextsReadableOnCanvas readable(document.GetContentGroup(), canvas.IsMirrored());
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

}  // namespace

bool ImageModel::HasAnnotations() const {
    // The loader thread fills the tree; until it is done the tree is not ours to read.
    if (loadRunning_.load(std::memory_order_acquire)) return false;
    return content_->HasChildren();
}

bool ImageModel::HasVisibleAnnotations() const {
    const VisibleLeaf visibleLeaf;
    for (const annotation::Node* child : content_->GetChildren()) {
        if (child->AnyMatch(visibleLeaf)) return true;
    }
    return false;
}

annotation::Node* ImageModel::GetFrameNode(int frameIndex) {
    const std::string id = boost::lexical_cast<std::string>(frameIndex);
    annotation::Node* node = content_->FindById(id);
    if (node == nullptr) {
        node = new annotation::Node(id, nullptr);
        content_->AddChild(node);
    }
    node->SetLabel(kFrameLabel);
    return node;
}

void ImageModel::ShowCurrentFrameNode() {
    const int frames = GetFrameCount();
    if (frames < 2) return;
    for (int i = 0; i < frames; ++i) GetFrameNode(i)->SetVisible(i == currentFrame_, false);
}

annotation::Node* ImageModel::GetUserAnnotationGroup() {
    annotation::Node* parent = GetFrameCount() < 2 ? content_ : GetFrameNode(currentFrame_);
    annotation::Node* group = parent->FindByLabel(kUserGroupLabel);
    if (group == nullptr) {
        group = new annotation::Node(std::string(), nullptr);
        group->SetLabel(kUserGroupLabel);
        parent->AddChild(group);
    }
    return group;
}

std::string ImageModel::SerializeAnnotations(const wxString&) const { return SerializeContent(GetImageSize()); }

std::string ImageModel::SerializeContent(const wxSize& imageSize) const {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", "no"));
    auto* root = new TiXmlElement("quorvel");
    root->SetAttribute("type", "viewer2dannotations");
    root->SetAttribute("version", "1.0");
    document.LinkEndChild(root);
    std::unique_ptr<TiXmlElement> group =
        GetAnnotationIo().WriteGroup(*content_, static_cast<double>(imageSize.x), static_cast<double>(imageSize.y));
    if (group) root->LinkEndChild(group.release());
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\r\n");
    if (!document.Accept(&printer)) return std::string();
    return printer.Str();
}

bool ImageModel::LoadAnnotations(const std::string& text) {
    // The text may come from a package: its nesting is measured before it is parsed.
    TiXmlDocument document;
    const TiXmlElement* group = annotation::ParseAnnotationDocument(text, document);
    if (group == nullptr) return false;

    content_->DeleteChildren();
    content_->MuteNotifications(true);
    GetAnnotationIo().ReadGroup(*group, *content_, calibration_);
    content_->SetVisible(true, true);  // muted: nothing is sent
    content_->MuteNotifications(false);
    for (annotation::Node* child : content_->GetChildren()) child->Notify(annotation::Node::ChildAdded);
    return true;
}

void ImageModel::ApplyCalibration() {
    if (!calibrationValid_ || !calibration_.IsInForce()) {
        float x = 0.0f;
        float y = 0.0f;
        if (GetPixelSpacing(x, y)) calibration_ = annotation::Calibration(x, y);
    }
    annotation::CalibrationSetter setter(calibration_);
    root_->Accept(setter);
}

bool ImageModel::RenderBitmap(wxBitmap& out, bool thumbnail, bool drawAnnotations, bool, bool, bool forcePlain,
                              int orientation, bool wantedMirror) {
    if (root_ == nullptr) return false;
    const bool explicitOrientation = orientation >= 0;
    bool textsFlipped = false;
    bool odd = false;
    wxBitmap picture;
    if (!explicitOrientation) {
        // The library's picture as it is: straight into the toolkit bitmap.
        picture = GetProcessedDisplayBitmap(forcePlain);
        if (!picture.IsOk()) return false;
    } else {
        wxImage image = GetProcessedImage(forcePlain);
        if (!image.IsOk()) return false;
        int t = (IsFlipped() ? 180 : 0) + (IsRotated90() ? 90 : 0);
        odd = ((orientation + t) / 90) % 2 == 1;
        if (IsMirrored() != wantedMirror) {
            image = image.Mirror(true);
            if (t == 90 || t == 270) t -= 180;
            if (thumbnail) {
                AgainstMirrorVisitor flip;
                content_->Accept(flip);
                textsFlipped = true;
            }
        }
        const int q = ((orientation - t + 360) % 360) / 90;
        if (q == 1) image = image.Rotate90(true);
        if (q == 2) image = image.Mirror(true).Mirror(false);
        if (q == 3) image = image.Rotate90(false);
        picture = wxBitmap(image, kBitmapDepth);
    }

    const wxSize display = GetDisplaySize(forcePlain);
    double dw = display.x;
    double dh = display.y;
    if (dw <= 0.0 || dh <= 0.0) return false;

    annotation::Canvas canvas;
    const wxSize size = GetImageSize();
    canvas.SetSize(annotation::Point(size.x, size.y));
    int rotation = 0;
    if (explicitOrientation) {
        canvas.SetMirrored(wantedMirror);
        rotation = orientation / 90;
    } else {
        canvas.SetMirrored(IsMirrored());
        rotation = (IsFlipped() ? 2 : 0) + (IsRotated90() ? 1 : 0);
    }
    canvas.SetRotation(((rotation % 4) + 4) % 4);

    const double tw = thumbnail ? kThumbnailSize : dw;
    const double th = thumbnail ? kThumbnailSize : dh;
    const double s = annotation::FuzzyLess(tw / dw, th / dh) ? tw / dw : th / dh;
    dw *= s;
    dh *= s;
    if (explicitOrientation && odd) {
        std::swap(dw, dh);
        dw = std::trunc(dw);
    }

    const wxSize target(static_cast<int>(dw), static_cast<int>(dh));
    canvas.SetScale(annotation::Point(s, s));
    canvas.SetOffset(annotation::Point(0.0, 0.0));

    // Nothing that the rendering does to the tree is announced.
    MuteGuard rootMuted(root_);
    MuteGuard contentMuted(content_);
    if (drawAnnotations) ShowCurrentFrameNode();

    // The picture already has the bitmap's size: it becomes the bitmap, and the
    // annotations are drawn straight onto it (the viewer's case); otherwise it
    // is drawn, scaled, into a new bitmap first.
    const bool pictureFits = picture.IsOk() && picture.GetSize() == target && annotation::FuzzyEqual(s, 1.0);
    if (pictureFits && !(drawAnnotations && HasVisibleAnnotations())) {
        if (textsFlipped) {
            AgainstMirrorVisitor flip;
            content_->Accept(flip);
        }
        out = picture;
        return true;
    }
    wxBitmap bitmap = pictureFits ? picture : wxBitmap(target.x, target.y, kBitmapDepth);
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
        if (!pictureFits) context.DrawBitmap(picture, 0.0, 0.0, dw, dh);
        if (drawAnnotations) {
            // An explicit orientation keeps its own rule for texts (a
            // thumbnail mirrored against the document flips them above and
            // back below); the document's own geometry makes them readable
            // on the mirroring canvas here.
            TextsReadableOnCanvas readable(content_, !explicitOrientation && canvas.IsMirrored());
            ContentOnCanvas moved(canvas, content_, root_);
            canvas.Render(context);
        }
        if (textsFlipped) {
            AgainstMirrorVisitor flip;
            content_->Accept(flip);
        }
    }
    out = bitmap;
    return true;
}

bool ImageModel::RenderBitmapPart(wxBitmap& out, const wxImage& image, const wxRect& source, const wxSize& target) {
    if (root_ == nullptr || source.width <= 0 || source.height <= 0 || target.x <= 0 || target.y <= 0) return false;
    if (!image.IsOk() || !IsLoaded()) return false;
    const wxSize display = GetDisplaySize(false);
    if (display.x <= 0 || display.y <= 0) return false;

    const wxImage part = ScaleImagePart(image, InPicturePixels(source, image.GetSize(), display), target);
    if (!part.IsOk()) return false;
    wxBitmap bitmap(part, kBitmapDepth);
    if (!bitmap.IsOk()) return false;

    if (content_->HasChildren()) {
        wxMemoryDC memory(bitmap);
        wxGCDC graphics(memory);
        if (graphics.GetGraphicsContext() == nullptr) return false;
        DrawContentOverPart(*this, *graphics.GetGraphicsContext(), source, target);
    }
    out = bitmap;
    return true;
}

bool ImageModel::FetchProcessedPicture(ScalingSource& out) const {
    out.Clear();
    proc2d::ImageProcessor* processor = Loaded();
    if (processor == nullptr) return false;
    if (!processor->IsProcessedImagePlain(false)) {
        out.SetImage(processor->GetProcessedImage(false));
        return out.IsOk();
    }
    // The library's bitmap is released at the end of this scope, as after any conversion.
    proc2d::BitmapBits bits;
    PictureRows rows;
    if (!processor->FetchProcessedBitmap(bits, -1) || !bits.IsReadable() ||
        !RowLayoutOf(bits.GetBitsPerPixel(), rows.layout)) {
        return false;
    }
    rows.top = bits.TopRowAddress();
    rows.rowStep = bits.GetRowStep();
    rows.width = bits.GetWidth();
    rows.height = bits.GetHeight();
    return out.CopyRows(rows);
}

bool ImageModel::RenderBitmapPart(wxBitmap& out, const ScalingSource& picture, const wxRect& source,
                                  const wxSize& target) {
    if (root_ == nullptr || source.width <= 0 || source.height <= 0 || target.x <= 0 || target.y <= 0) return false;
    if (!picture.IsOk() || !IsLoaded()) return false;
    const wxSize display = GetDisplaySize(false);
    if (display.x <= 0 || display.y <= 0) return false;

    std::function<void(wxGraphicsContext&)> drawOver;
    if (content_->HasChildren()) {
        drawOver = [&](wxGraphicsContext& graphics) {
            DrawContentOverPart(*this, graphics, source, target);
        };
    }
    return ScalePartIntoBitmap(picture, InPicturePixels(source, picture.GetSize(), display), target, out, drawOver);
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
