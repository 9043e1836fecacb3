/*
 * A text node holding its string, its measured width and height, and a caret. Its own measuring
 * context, using the node's font, is measured again whenever the text or the font changes. Editing
 * calls are wrapped in HandlesDragging and HandlesDragged and keep the caret inside the text, with
 * caretX_ the width of the text left of the caret. FlipTransform mirrors about the text's vertical
 * centre line, MakeUpright strips rotation from the global transform, and Notify drops muted codes
 * and most codes while suppressed.
 */
#include "annotation/shapes/text.h"

#include <cmath>

#include "annotation/drawing_context.h"

namespace annotation {

namespace {

// The same font, told without the toolkit's comparison, which measures text
// on a screen context for fonts that do not share their data.
bool SameFont(const wxFont& a, const wxFont& b) {
    // A font that is not valid equals only another font that is not valid; two valid fonts compare
    // by their native descriptions.
    if (a.IsSameAs(b)) return true;
    if (!a.IsOk() || !b.IsOk()) return a.IsOk() == b.IsOk();
    return a.GetNativeFontInfoDesc() == b.GetNativeFontInfoDesc();
}

// The style of the measuring context: a pen of its own rather than one made
// from the toolkit's stock red, since texts are made on the loader thread too
// and a stock object's reference count is shared with the interface thread.
Style MeasuringStyle(const wxFont& font) { return Style(wxPen(wxColour(255, 0, 0)), wxBrush(), font); }

}  // namespace

Text::Text(const wxString& text) : text_(text) {
    SetTypeWord("text");
    MakeMeasuringContext();
    // The position is the centre of the measured box.
    SetPosition(Point(width_ / 2.0, height_ / 2.0));
}

Text::Text(const Text& other)
    : Drawable_CRTP(other),
      text_(other.text_),
      caretEnabled_(other.caretEnabled_),
      backingAlpha_(other.backingAlpha_),
      width_(other.width_),
      height_(other.height_),
      caretIndex_(other.caretIndex_),
      caretX_(other.caretX_),
      mirrored_(false) {
    MakeMeasuringContext();
    SetPosition(Point(width_ / 2.0, height_ / 2.0));
}

Text::~Text() = default;

void Text::MakeMeasuringContext() {
    measuring_ = std::make_unique<DrawingContext>(DrawingContext::GetMeasuringContext());
    measuring_->SetStyle(MeasuringStyle(GetStyle().font));
}

double Text::MeasureWidth(const wxString& text) {
    double width = 0.0;
    // Passing a null height asks for the width alone.
    measuring_->GetTextExtent(text, &width, nullptr);
    return width;
}

void Text::Measure() { measuring_->GetTextExtent(text_, &width_, &height_); }

void Text::SetText(const wxString& text) {
    Notify(HandlesDragging);
    text_ = text;
    Measure();
    // The caret must stay a place inside the text: editing at a caret beyond the
    // end would address characters that are not there.
    if (caretIndex_ > text_.length()) caretIndex_ = text_.length();
    caretX_ = MeasureWidth(text_.Left(caretIndex_));
    Notify(HandlesDragged);
}

// ---------------------------------------------------------------------------
// Orientation

void Text::FlipTransform(AffineTransform& transform) const {
    // This reflects x about width/2: with width 10, x=2 maps to 8 and y is unchanged.
    transform.Translate(width_ / 2.0, 0.0);
    transform.Scale(-1.0, 1.0);
    transform.Translate(-width_ / 2.0, 0.0);
}

void Text::FlipHorizontally() {
    AffineTransform transform = GetTransform();
    FlipTransform(transform);
    SetTransform(transform);
}

AffineTransform Text::UprightForm(const AffineTransform& transform) {
    // The scale is the length that 1.0 maps to and the offset is where the origin lands; any
    // rotation or shear is dropped.
    const double s = transform.TransformLength(1.0);
    const Point origin = transform.MapPoint(Point());
    return AffineTransform(s, 0.0, 0.0, s, origin.x, origin.y);
}

bool Text::MakeUpright() {
    const AffineTransform upright = UprightForm(GetGlobalTransform());
    Node* parent = GetParent();
    // Without a parent, the upright global form becomes the local transform directly.
    if (parent == nullptr) {
        SetTransform(upright);
        return true;
    }
    AffineTransform inverse = parent->GetGlobalTransform();
    // When the parent's global transform cannot be inverted, nothing changes and false is
    // answered.
    if (!inverse.Invert()) return false;
    // Combining with the parent's inverse makes the global transform come out upright; a mirrored
    // text then gets its flip back.
    AffineTransform transform = AffineTransform::Multiply(upright, inverse);
    if (mirrored_) FlipTransform(transform);
    SetTransform(transform);
    return true;
}

// ---------------------------------------------------------------------------
// Editing

void Text::InsertChar(wxUniChar character) {
    Notify(HandlesDragging);
    // SetCaret runs unnotified here because the HandlesDragged that follows already reports the
    // change.
    text_.insert(caretIndex_, 1, character);
    Measure();
    SetCaret(caretIndex_ + 1, false);
    Notify(HandlesDragged);
}

void Text::DeleteChar() {
    // At or past the end there is nothing to delete: no notification, and the caret stays where it
    // is.
    if (caretIndex_ >= text_.length()) return;
    Notify(HandlesDragging);
    text_.erase(caretIndex_, 1);
    Measure();
    Notify(HandlesDragged);
}

void Text::Backspace() {
    if (caretIndex_ == 0) return;
    Notify(HandlesDragging);
    text_.erase(caretIndex_ - 1, 1);
    Measure();
    SetCaret(caretIndex_ - 1, true);
    Notify(HandlesDragged);
}

void Text::SetCaret(std::size_t index, bool notify) {
    if (index > text_.length()) index = text_.length();
    // An unchanged index skips the measuring and the notification.
    if (index == caretIndex_) return;
    caretIndex_ = index;
    caretX_ = MeasureWidth(text_.Left(index));
    if (notify && Has(FlagText)) Notify(ShapeChanged);
}

void Text::MoveCaretLeft() {
    if (caretIndex_ > 0) SetCaret(caretIndex_ - 1, true);
}

void Text::MoveCaretRight() {
    if (caretIndex_ < text_.length()) SetCaret(caretIndex_ + 1, true);
}

void Text::MoveCaretHome() {
    if (caretIndex_ != 0) SetCaret(0, true);
}

void Text::MoveCaretEnd() {
    if (caretIndex_ < text_.length()) SetCaret(text_.length(), true);
}

std::size_t Text::GetIndexAt(double x) {
    const std::size_t length = text_.length();
    for (std::size_t n = 1; n <= length; ++n) {
        // This answers how many leading characters fit within x. With prefix widths 5, 11 and 18,
        // x=12 gives 2, x=4 gives 0, and x=20 gives the full length 3.
        if (MeasureWidth(text_.Left(n)) > x) return n - 1;
    }
    return length;
}

bool Text::IsBlank() const {
    // Only spaces and tabs count, so an empty text is blank.
    for (wxUniChar c : text_) {
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Node operations

void Text::Assign(const Node&) {}

bool Text::HitTest(const Point& local) const {
    if (!IsShown()) return false;
    // The hit area is the measured box from (0,0) to (width, height), edges included.
    return FuzzyGreaterOrEqual(local.x, 0.0) && FuzzyLessOrEqual(local.x, width_) &&
           FuzzyGreaterOrEqual(local.y, 0.0) && FuzzyLessOrEqual(local.y, height_);
}

Rect Text::GetBoundingBox(const AffineTransform* transform) const {
    const Rect box(0.0, 0.0, width_, height_);
    return transform != nullptr ? TransformRect(box, *transform) : box;
}

// The backing box is 2 units wider on each side and 1 unit taller above and below.
Rect Text::GetBackingBox() const { return Rect(-2.0, -1.0, width_ + 4.0, height_ + 2.0); }

Rect Text::GetDrawnBoundingBox(const AffineTransform* transform) const {
    Rect box = GetBackingBox();
    if (transform != nullptr) {
        // The box joins the plainly transformed box with the upright one, so it covers the text
        // however it is finally drawn.
        const Rect plain = TransformRect(box, *transform);
        box = TransformRect(box, UprightForm(*transform));
        box.Union(plain);
    }
    return Grown(box, GetDrawingMargin());
}

void Text::SetStyle(const Style& style) {
    Notify(StyleChanging);
    const wxFont previous = GetStyle().font;
    {
        // The base SetStyle runs muted, so listeners see only this method's StyleChanging and
        // StyleChanged; the earlier mute state is then restored.
        const bool wasMuted = MuteNotifications(true);
        Drawable_CRTP::SetStyle(style);
        MuteNotifications(wasMuted);
    }
    // Only a change of font needs new measurements.
    if (!SameFont(GetStyle().font, previous)) {
        measuring_->SetStyle(MeasuringStyle(GetStyle().font));
        Measure();
    }
    Notify(StyleChanged);
}

void Text::Notify(int code) {
    if (IsMuted()) return;
    // A suppressed text sends only codes made entirely of kStructuralChanges bits.
    if (IsSuppressed() && (code & ~kStructuralChanges) != 0) return;
    DeliverChange(code, this);
}

void Text::Draw(DrawingContext& context) {
    // A marked text on a mirroring picture is mirrored twice: not at all.
    if ((mirrored_ && context.GetFlipMarkedTexts()) != context.GetMirrorTexts()) {
        AffineTransform mirror;
        FlipTransform(mirror);
        context.Concat(mirror);
    }
    // A non-zero state draws the backing box first, with an empty pen and a black brush of
    // backingAlpha_ opacity, then restores the node's style for the text.
    if (GetState()->GetValue() != 0) {
        const Style style = GetStyle();
        context.SetStyle(Style(wxPen(), wxBrush(wxColour(0, 0, 0, backingAlpha_)), style.font));
        context.DrawRectangle(GetBackingBox());
        context.SetStyle(style);
    }
    context.DrawText(text_, 0.0, 0.0);
    // The caret is a vertical line at caretX_ spanning the text's height.
    if (caretEnabled_ && Has(FlagText) && caretIndex_ <= text_.length()) {
        context.DrawLine(caretX_, 0.0, caretX_, height_);
    }
}

}  // namespace annotation
