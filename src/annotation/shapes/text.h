#pragma once
// A text annotation: one line of text drawn from its top-left corner at the
// origin of its own coordinate system and placed by its transform. The text is
// measured with the node's font whenever the text or the font changes (never
// while drawing), through a drawing context of its own over the shared
// measuring context. It can show a caret and, while selected, a translucent
// backing box, and offers the editing operations of a one-line text field.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "annotation/drawable.h"

namespace annotation {

class Text : public Drawable_CRTP<Text> {
public:
    static constexpr std::uint8_t kDefaultBackingAlpha = 64;

    explicit Text(const wxString& text = wxString());
    // Copies the text, caret and measured size; the copy is not mirrored and
    // measures with a context of its own.
    Text(const Text& other);
    ~Text() override;

    // ---- the text
    const wxString& GetText() const { return text_; }
    // HandlesDragging (0x100), replaced, measured, HandlesDragged (0x200). The
    // caret is kept inside the new text.
    void SetText(const wxString& text);
    // Width and height become the extent of the whole text.
    void Measure();
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }

    bool IsCaretEnabled() const { return caretEnabled_; }
    void SetCaretEnabled(bool enabled) { caretEnabled_ = enabled; }
    std::uint8_t GetBackingAlpha() const { return backingAlpha_; }
    void SetBackingAlpha(std::uint8_t alpha) { backingAlpha_ = alpha; }
    bool IsMirrored() const { return mirrored_; }
    void SetMirrored(bool mirrored) { mirrored_ = mirrored; }

    // ---- orientation
    // The transform mirrored about the vertical centre line of the box (applied
    // first).
    void FlipHorizontally();
    // The same mirror applied before the given transform.
    void FlipTransform(AffineTransform& transform) const;
    // The same origin and scale without rotation, shear or mirror.
    static AffineTransform UprightForm(const AffineTransform& transform);
    // Turns the text so that it is drawn upright on the canvas; false (nothing
    // changed) when the parent's global transform cannot be inverted.
    [[nodiscard]] bool MakeUpright();

    // ---- editing (HandlesDragging (0x100) before and HandlesDragged (0x200)
    // after every change)
    void InsertChar(wxUniChar character);
    void DeleteChar();
    void Backspace();
    // Moves the caret to the index, clamped to the text; with notify and the
    // text mark set (FlagText 0x2000), sends ShapeChanged (0x100000).
    void SetCaret(std::size_t index, bool notify);
    std::size_t GetCaret() const { return caretIndex_; }
    double GetCaretX() const { return caretX_; }
    void MoveCaretLeft();
    void MoveCaretRight();
    void MoveCaretHome();
    void MoveCaretEnd();
    // The caret index nearest before the x coordinate.
    std::size_t GetIndexAt(double x);
    // Empty, or blanks and tabs only.
    bool IsBlank() const;

    // ---- node operations
    // A text takes nothing from another node.
    void Assign(const Node& source) override;
    // Inside the measured box (0, 0, width, height), edges included.
    bool HitTest(const Point& local) const override;
    Rect GetBoundingBox(const AffineTransform* transform = nullptr) const override;
    // The backing box (and, with a transform, its upright form too), grown by the
    // drawing margin.
    Rect GetDrawnBoundingBox(const AffineTransform* transform = nullptr) const override;
    // Measures again when the font changes; StyleChanging (0x40) and
    // StyleChanged (0x80) once each.
    void SetStyle(const Style& style) override;
    // Unlike other nodes, a muted text holds back the deletion code too.
    void Notify(int code) override;
    void Draw(DrawingContext& context) override;
    Text* AsText() override { return this; }
    const Text* AsText() const override { return this; }

    // One fixed point, the origin, which SetPoint does not move.
    int GetPointCount() const override { return 1; }
    bool HasFixedPointCount() const override { return true; }
    Point GetPoint(int) const override { return Point(); }
    void SetPoint(int, const Point&) override {}

private:
    // The measuring context over the shared measuring graphics context, with the
    // node's font selected.
    void MakeMeasuringContext();
    double MeasureWidth(const wxString& text);
    // The backing box: two units wider on the left and right, one on top and
    // bottom.
    Rect GetBackingBox() const;

    wxString text_;
    bool caretEnabled_ = true;
    std::uint8_t backingAlpha_ = kDefaultBackingAlpha;
    double width_ = 0.0;
    double height_ = 0.0;
    std::size_t caretIndex_ = 0;
    double caretX_ = 0.0;
    bool mirrored_ = false;
    std::unique_ptr<DrawingContext> measuring_;
};

}  // namespace annotation
