#pragma once
// The root node of one rendering of an annotation tree onto an image.
//
// The canvas holds the image's size in pixels and the view's offset, scale,
// rotation in quarter turns and horizontal mirroring, and derives from them the
// transform that maps annotation coordinates (image pixels) onto the rendered
// bitmap: the image is mirrored about its vertical centre line, turned in
// quarter turns about its centre (clockwise on screen for 1), moved so that the
// turned image's top-left corner is at the origin (for odd turns the turned
// image is `height` wide and `width` high), then scaled and offset.
//
// A canvas lives for one rendering and never owns what it shows: its content is
// attached for the drawing and unlinked, not deleted, when the canvas goes. The
// content must outlive the canvas; its owner puts it back where it belongs.

#include "annotation/geometry.h"
#include "annotation/node.h"

namespace annotation {

class Canvas : public Node {
public:
    // An empty id, no defaults record; attaches the content (a null content
    // attaches nothing).
    explicit Canvas(Node* content = nullptr);
    // Unlinks the children (one Unlinked (0x40000) list notification) without
    // deleting them.
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Width and height of the image in pixels. The position (the centre of the
    // turns) becomes half the size. Nothing happens for an equal size.
    const Point& GetSize() const { return size_; }
    void SetSize(const Point& size);
    const Point& GetOffset() const { return offset_; }
    void SetOffset(const Point& offset);
    // A scale of (0, 0) stands for (1, 1).
    const Point& GetScale() const { return scale_; }
    void SetScale(const Point& scale);
    // Quarter turns, 0 to 3 (other values are kept but turn nothing).
    int GetRotation() const { return rotation_; }
    void SetRotation(int quarterTurns);
    bool IsMirrored() const { return mirrored_; }
    void SetMirrored(bool mirrored);

    // Unlinks all children when the first child is another node, then attaches
    // the node; false when it is null or already a child.
    [[nodiscard]] bool SetContent(Node* content);
    // The first child, or null.
    Node* GetContent() const;

    // A canvas is not copied: a copied tree leaves it out.
    Node* Clone() const override;
    void Assign(const Node& source) override;
    // VisitCanvas, then the children (the stop flag is not consulted).
    void Accept(Visitor& visitor) override;
    // The image rectangle (0, 0, width, height) mapped by the transform, whatever
    // the content.
    Rect GetBoundingBox(const AffineTransform* transform = nullptr) const override;
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    // The canvas transform, computed from the fields at each call.
    const AffineTransform& GetTransform() const override;
    // The canvas transform comes from its fields only: nothing happens.
    void SetTransform(const AffineTransform& transform) override;

private:
    Point size_;
    Point offset_;
    Point scale_{1.0, 1.0};
    int rotation_ = 0;
    bool mirrored_ = false;
};

// Mutes a node for a scope. When the node's parent was a canvas at the start,
// the node is put back under that canvas at the end (Canvas::SetContent); then
// the node's mute state is restored.
class CanvasContentGuard {
public:
    explicit CanvasContentGuard(Node* node);
    ~CanvasContentGuard();
    CanvasContentGuard(const CanvasContentGuard&) = delete;
    CanvasContentGuard& operator=(const CanvasContentGuard&) = delete;

private:
    Node* node_;
    Canvas* canvas_ = nullptr;
    bool wasMuted_ = false;
};

}  // namespace annotation
