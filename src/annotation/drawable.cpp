/*
 * Gives every drawn shape its box from its handle points, a drawn box widened for handles and pen,
 * and a Render that draws shape, handles and optional centre cross between Save and Restore.
 * Handle queries answer nothing while handles are disabled, and the handle drawer follows the
 * node's state value.
 */
#include "annotation/drawable.h"

#include "annotation/defaults.h"
#include "annotation/drawing_context.h"

namespace annotation {

Drawable::Drawable(const std::string& id) : Node(id, nullptr) {
    SetAtomic(true);
    SetHandlesEnabled(true);
}

void Drawable::Accept(Visitor& visitor) {
    if (IsSuppressed()) return;
    visitor.VisitDrawable(*this);
}

Rect Drawable::GetBoundingBox(const AffineTransform* transform) const {
    return BoundingRect(GetHandlePoints(), transform);
}

Rect Drawable::GetDrawnBoundingBox(const AffineTransform* transform) const {
    return Grown(GetBoundingBox(transform), GetDrawingMargin());
}

int Drawable::HitTestHandle(const Point& local) const { return HasHandlesEnabled() ? Node::HitTestHandle(local) : -1; }

std::vector<int> Drawable::GetHandlesInRect(const Rect& globalRect) const {
    return HasHandlesEnabled() ? Node::GetHandlesInRect(globalRect) : std::vector<int>();
}

void Drawable::Render(DrawingContext& context) {
    if (!IsShown()) return;
    // Saving first lets Restore bring back the caller's transform, so the next sibling does not
    // inherit this shape's transform.
    context.Save();
    context.Concat(GetTransform());
    context.SetStyle(GetStyle());
    Draw(context);
    if (!context.GetHideHandles()) DrawHandles(context, GetHandleDrawer());
    if (Has(FlagCentreMarker)) context.DrawCross(GetPosition(), 5, 5);
    context.Restore();
}

Text* Drawable::AsText() { return nullptr; }

const Text* Drawable::AsText() const { return nullptr; }

// For a pen of width 2: 5 + 1 + 2 + 1 = 9 on every side.
double Drawable::GetDrawingMargin() const { return kHandleHalfSize + kHandlePenWidth + GetStyle().GetPenWidth() + 1.0; }

HandleDrawer Drawable::GetHandleDrawer() const {
    const int value = GetState()->GetValue();
    // Other states draw no handles at all, so the grey square appears only for states 1 and 2.
    if (value != 1 && value != 2) return nullptr;
    return HasHandlesEnabled() ? HandleDrawerForState(value) : &DrawGreyHandle;
}

bool IsText(const Node* node) {
    const Drawable* drawable = node ? node->AsDrawable() : nullptr;
    return drawable && drawable->AsText();
}

}  // namespace annotation
