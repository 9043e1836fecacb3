#pragma once
// A segment from a free point (the start) to the foot of the perpendicular on
// a reference line (type word "ortholine"), with a small right-angle marker at
// the foot. The line listens to its reference and follows it: its moves and
// drags move the foot, its visibility and suppression are the line's, and
// when the reference is unlinked the line unlinks itself, when it is deleted
// the line deletes itself (through its parent; a line outside any tree is
// someone else's to delete and only loses its reference).
//
// The reference is not owned. The line only ever uses it while it is
// registered with it as a listener, so a reference that goes away in any
// manner (deleted, destroyed, unlinked) is never touched afterwards. Copies
// (clones and assignments) register with the reference too.
//
// The foot is computed in the space of the lowest node that holds both the
// reference and the line (the global space when they are in different trees),
// so reference and line may sit in groups with different transforms.

#include <string>

#include "annotation/drawable.h"
#include "annotation/listener.h"

namespace annotation {

class OrthoLine : public Drawable, public Listener {
public:
    // The marker's leg length in device pixels (before the pen width is added).
    static constexpr double kMarkerSize = 5.0;
    // The reference's changes the line follows (0xE820A).
    static constexpr int kReferenceChanges = TransformChanged | VisibilityChanged | HandlesDragged | ContentChanged |
                                             SuppressionChanged | Unlinked | Deleting;

    // All points at (0, 0).
    OrthoLine();
    // Start, foot and marker points at the point.
    explicit OrthoLine(const Point& point);
    // The start, and the foot (with the marker points) at the second point.
    OrthoLine(const Point& start, const Point& foot);
    // Start, foot, marker and reference (registered); the reference id stays empty.
    OrthoLine(const OrthoLine& other);
    OrthoLine& operator=(const OrthoLine&) = delete;
    ~OrthoLine() override;

    // Unregisters from the old reference; registers with the node (null: no
    // reference), which then sends TransformChanged (0x2) so that its
    // listeners, this one included, update at once.
    void SetReference(Node* node);
    // The reference while the line is registered with it; null otherwise.
    Node* GetReference() const;
    // The id of the document's "reference" attribute, kept while references
    // are resolved.
    const std::string& GetReferenceId() const { return referenceId_; }
    void SetReferenceId(const std::string& id) { referenceId_ = id; }

    // ContentChanging (0x4000), the start stored, the foot updated, handles
    // refreshed, ContentChanged (0x8000).
    void SetStart(const Point& start);
    const Point& GetStart() const { return start_; }
    const Point& GetFoot() const { return foot_; }
    // Recomputes the foot from the reference (nothing without one).
    void UpdateFoot();
    // Recomputes the marker; false (the marker points kept) without a
    // reference or when the line is not longer than the marker.
    [[nodiscard]] bool UpdateMarker();
    // kMarkerSize in local units plus the pen width.
    double GetMarkerSize() const;
    double GetMarkerSizeValue() const { return markerSize_; }
    // The marker's end on the line, its corner and its end on the reference.
    const Point& GetMarkerPoint0() const { return marker0_; }
    const Point& GetMarkerCorner() const { return markerCorner_; }
    const Point& GetMarkerPoint2() const { return marker2_; }

    int GetPointCount() const override { return 2; }
    bool HasFixedPointCount() const override { return true; }
    // The start for 0, the foot for any other index.
    Point GetPoint(int index) const override;
    // Index 0: SetStart; the foot cannot be set.
    void SetPoint(int index, const Point& point) override;

    Node* Clone() const override;
    // Only from another perpendicular line: the node's values, start, foot,
    // marker and reference (registered, after leaving this line's old one).
    void Assign(const Node& source) override;
    void Accept(Visitor& visitor) override;
    // 0 when the start is within the hit tolerance, else -1.
    int HitTestHandle(const Point& local) const override;
    bool HitTest(const Point& local) const override;
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    // The node's move, keeping the foot on the reference: TransformChanging
    // (0x1) and ContentChanging (0x4000), transform, foot, handles,
    // TransformChanged (0x2) and ContentChanged (0x8000).
    void Translate(const Point& vector) override;
    void SetTransform(const AffineTransform& transform) override;
    // ContentChanging (0x4000); index 0 moves the start; ContentChanged
    // (0x8000); the index is answered.
    int DragHandle(int index, const Point& vector) override;
    // Visible, not suppressed, with a reference that is visible in its tree.
    bool IsShown() const override;
    void Draw(DrawingContext& context) override;
    // Only the start has a handle.
    void DrawHandles(DrawingContext& context, HandleDrawer drawer) override;

    // Only the reference is heard (any other node is ignored), once per list.
    void OnNodesChanged(int code, const NodeList& nodes) override;
    void OnNodeChanged(int code, Node* changed) override;

private:
    void UpdateHandles();
    // Leaves the reference: unregisters and forgets it.
    void DropReference();
    // The reference's first two points mapped into this line's own space.
    [[nodiscard]] bool ReferenceEndsInLocal(Point& start, Point& end) const;

    Point start_;
    Point foot_;
    Node* reference_ = nullptr;
    std::string referenceId_;
    double markerSize_ = kMarkerSize;
    Point marker0_;
    Point markerCorner_;
    Point marker2_;
    // The line is suppressed because its reference is.
    bool suppressedWithReference_ = false;
    // Inside the update that follows a change of the reference.
    bool following_ = false;
};

}  // namespace annotation
