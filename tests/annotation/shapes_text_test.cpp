// The text annotation: measuring through the shared measuring context (real
// fonts, under the X display), editing with its caret, flips, the boxes, and
// drawing both into the recorder (exact figures) and through Cairo (pixels).

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/drawing_context.h"
#include "annotation/drawing_pixels.h"
#include "annotation/drawing_recorder.h"
#include "annotation/shapes/circle.h"
#include "annotation/shapes/text.h"
#include "annotation/shapes_support.h"
#include "annotation/state.h"

using namespace annotation;
using drawtest::Op;
using drawtest::RecordingContext;
using shapetest::CodeListener;

namespace {

// The width of a text in the default font, measured the way the viewer draws.
double DefaultWidth(const wxString& text) {
    // The Text tests compare their widths with this helper to within 1e-9, so it must measure
    // through the same shared measuring context and a default Style, which holds the default font.
    // The height pointer is null because only the width is read.
    DrawingContext context(DrawingContext::GetMeasuringContext());
    context.SetStyle(Style());
    double width = 0.0;
    context.GetTextExtent(text, &width, nullptr);
    return width;
}

// A one-pixel black pen and the default font at the given point size. The test that triples the
// size then sees a change in the font alone.
Style FontOfSize(int pointSize) {
    Style style;
    style.pen = wxPen(wxColour(0, 0, 0), 1);
    style.font = Style::MakeDefaultFont();
    style.font.SetPointSize(pointSize);
    return style;
}

}  // namespace

TEST(Text, IsMeasuredOnlyWhenItsTextOrFontChanges) {
    Text text;
    EXPECT_EQ(text.GetTypeWord(), "text");
    EXPECT_EQ(text.AsText(), &text);
    EXPECT_EQ(text.GetWidth(), 0.0);
    EXPECT_EQ(text.GetHeight(), 0.0);
    EXPECT_TRUE(text.HitTest(Point(0, 0)));  // the 0 by 0 box holds only its origin
    EXPECT_FALSE(text.HitTest(Point(0.5, 0)));

    CodeListener heard(text);
    text.SetText("Hello");
    // Setting the text is heard as the HandlesDragging and HandlesDragged pair, not as a content
    // pair. The width then matches the helper's measure of "Hello".
    EXPECT_EQ(heard.codes, (std::vector<int>{Node::HandlesDragging, Node::HandlesDragged}));
    EXPECT_NEAR(text.GetWidth(), DefaultWidth("Hello"), 1e-9);
    EXPECT_GT(text.GetHeight(), 5.0);
    EXPECT_TRUE(text.HitTest(Point(text.GetWidth(), text.GetHeight())));  // edges included
    EXPECT_FALSE(text.HitTest(Point(text.GetWidth() + 0.5, 1)));

    // The same font again: notified once, nothing measured anew.
    const double width = text.GetWidth();
    // The codes are cleared before each step, so every expectation sees only the notifications of
    // the one call that follows.
    heard.codes.clear();
    // An equal style is still announced by the StyleChanging and StyleChanged pair. The width must
    // stay exactly equal, which shows the text was not measured anew.
    text.SetStyle(text.GetStyle());
    EXPECT_EQ(heard.codes, (std::vector<int>{Node::StyleChanging, Node::StyleChanged}));
    EXPECT_EQ(text.GetWidth(), width);

    // A larger font: measured again.
    heard.codes.clear();
    // The point size is tripled, and the check asks only that the width grow past twice the old
    // one.
    text.SetStyle(FontOfSize(text.GetStyle().font.GetPointSize() * 3));
    EXPECT_EQ(heard.codes, (std::vector<int>{Node::StyleChanging, Node::StyleChanged}));
    EXPECT_GT(text.GetWidth(), 2.0 * width);
}

TEST(Text, CopiesKeepTheMeasureButNotTheMirrorAndAssignTakesNothing) {
    // Made from a string, a Text is not measured yet. So its clone has width 0, keeps caret 3 and
    // drops the mirror flag.
    Text text("Copy me");
    text.SetMirrored(true);
    text.SetCaret(3, false);
    std::unique_ptr<Node> clone(text.Clone());
    auto& copy = dynamic_cast<Text&>(*clone);
    EXPECT_EQ(copy.GetText(), "Copy me");
    EXPECT_EQ(copy.GetWidth(), 0.0);  // a text made with a text is not measured yet
    EXPECT_EQ(copy.GetCaret(), 3u);
    EXPECT_FALSE(copy.IsMirrored());

    // Setting the same string measures it. The copy made on the next line then carries the width,
    // and its position is the centre of the box: for width w and height h it is (w/2, h/2).
    text.SetText("Copy me");
    Text measured(text);
    EXPECT_EQ(measured.GetWidth(), text.GetWidth());
    EXPECT_EQ(measured.GetPosition(), Point(text.GetWidth() / 2, text.GetHeight() / 2));

    Text other("other");
    // Assign takes neither the string nor the measure, so "other" keeps its own text and stays at
    // width 0.
    other.Assign(text);
    EXPECT_EQ(other.GetText(), "other");
    EXPECT_EQ(other.GetWidth(), 0.0);
}

TEST(Text, EditingMovesTheCaretAndNotifies) {
    // Each step runs on "abc" with the caret at 1 and the text mark set.
    using Step = std::function<void(Text&)>;
    struct Case {
        const char* name;
        Step step;
        std::string text;
        std::size_t caret;
        std::vector<int> codes;
    };
    // Short names for the expected codes. The drag pair brackets a change of text, and
    // ShapeChanged is what a caret move sends.
    const int drag = Node::HandlesDragging, dragged = Node::HandlesDragged, caret = Node::ShapeChanged;
    // Traced from "abc" with caret 1. Backspace removes 'a' and its caret code falls inside the
    // drag pair. SetCaret(99) stops at 3. With false as the second argument the caret moves
    // silently. In the chained cases only the first move is heard, since deleting at the end or
    // backspacing at the start changes nothing. A shorter or empty text brings the caret back
    // within the new length.
    const Case cases[] = {
        {"insert", [](Text& t) { t.InsertChar('X'); }, "aXbc", 2, {drag, dragged}},
        {"delete", [](Text& t) { t.DeleteChar(); }, "ac", 1, {drag, dragged}},
        {"backspace", [](Text& t) { t.Backspace(); }, "bc", 0, {drag, caret, dragged}},
        {"left", [](Text& t) { t.MoveCaretLeft(); }, "abc", 0, {caret}},
        {"right", [](Text& t) { t.MoveCaretRight(); }, "abc", 2, {caret}},
        {"home", [](Text& t) { t.MoveCaretHome(); }, "abc", 0, {caret}},
        {"end", [](Text& t) { t.MoveCaretEnd(); }, "abc", 3, {caret}},
        {"same place", [](Text& t) { t.SetCaret(1, true); }, "abc", 1, {}},
        {"quiet caret", [](Text& t) { t.SetCaret(2, false); }, "abc", 2, {}},
        {"beyond the end", [](Text& t) { t.SetCaret(99, true); }, "abc", 3, {caret}},
        {"end, then delete", [](Text& t) { t.MoveCaretEnd(), t.DeleteChar(), t.MoveCaretRight(); }, "abc", 3, {caret}},
        {"home, then backspace",
         [](Text& t) { t.MoveCaretHome(), t.Backspace(), t.MoveCaretLeft(); },
         "abc",
         0,
         {caret}},
        {"shorter text", [](Text& t) { t.SetText("a"); }, "a", 1, {drag, dragged}},
        {"empty text", [](Text& t) { t.SetText(""); }, "", 0, {drag, dragged}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh text. The caret is placed silently and the listener is
        // attached only afterwards, so the set-up codes are never recorded.
        Text text;
        text.SetText("abc");
        text.SetCaret(1, false);
        // FlagText is turned on here. The block after the loop shows that without it caret moves
        // are not announced.
        text.Set(Node::FlagText, true);
        CodeListener heard(text);
        c.step(text);
        EXPECT_EQ(text.GetText().utf8_string(), c.text) << c.name;
        EXPECT_EQ(text.GetCaret(), c.caret) << c.name;
        EXPECT_EQ(heard.codes, c.codes) << c.name;
        // After every step the caret x equals the measured width of the text left of the caret,
        // and the full width matches the new text, so each edit measures again.
        EXPECT_NEAR(text.GetCaretX(), DefaultWidth(text.GetText().Left(text.GetCaret())), 1e-9) << c.name;
        EXPECT_NEAR(text.GetWidth(), DefaultWidth(text.GetText()), 1e-9) << c.name;
    }
    // Without the text mark the caret moves silently.
    Text quiet;
    quiet.SetText("abc");
    CodeListener heard(quiet);
    quiet.MoveCaretEnd();
    EXPECT_EQ(quiet.GetCaret(), 3u);
    EXPECT_TRUE(heard.codes.empty());
}

TEST(Text, IndexAtAndBlank) {
    Text text;
    text.SetText("WWW");
    const double one = DefaultWidth("W");
    // Worked cases on "WWW". A negative x gives index 0. Half the width of one W gives 0. Just
    // past two W's gives 2. Anything beyond the width stops at the length, 3.
    EXPECT_EQ(text.GetIndexAt(-5), 0u);
    EXPECT_EQ(text.GetIndexAt(one * 0.5), 0u);
    EXPECT_EQ(text.GetIndexAt(DefaultWidth("WW") + 0.1), 2u);
    EXPECT_EQ(text.GetIndexAt(text.GetWidth() + 10), 3u);

    // Only an empty string or spaces and tabs count as blank. A lone newline does not.
    const std::pair<const char*, bool> blanks[] = {{"", true}, {" \t ", true}, {" x ", false}, {"\n", false}};
    for (const auto& [value, blank] : blanks) {
        Text t;
        t.SetText(value);
        EXPECT_EQ(t.IsBlank(), blank) << "'" << value << "'";
    }
}

TEST(Text, FlipsAboutTheCentreLineAndStandsUpright) {
    Text text;
    text.SetText("Mirror");
    // The start transform rotates, scales and shifts the text. The flip must therefore be applied
    // in the text's own axes, before this transform.
    const AffineTransform start(0.5, 0.5, -0.5, 0.5, 30, 40);
    text.SetTransform(start);
    text.FlipHorizontally();
    // x becomes width - x before the old transform.
    const Point mapped = text.GetTransform().MapPoint(Point(1, 2));
    // The flipped transform maps (1, 2) where the start transform maps (w - 1, 2). A second flip
    // gives back the start transform exactly.
    const Point expected = start.MapPoint(Point(text.GetWidth() - 1, 2));
    EXPECT_EQ(mapped, expected);
    text.FlipHorizontally();
    EXPECT_EQ(text.GetTransform(), start);

    // Upright under a turned and mirrored parent: the global transform keeps the
    // origin and the scale, and loses rotation and mirror.
    Node parent;
    // This matrix has determinant 0*0 - (-2)(-2) = -4, so it mirrors as well as turns, with a
    // scale of 2. MakeUpright must leave the child's global transform at (2, 0, 0, 2) about the
    // same origin.
    parent.SetTransform(AffineTransform(0, -2, -2, 0, 100, 100));
    auto* child = new Text("Upright");
    child->SetTransform(AffineTransform(1, 0, 0, 1, 5, 5));
    ASSERT_TRUE(parent.AddChild(child));
    // The global origin is taken before MakeUpright, so the check can show the origin is kept.
    const Point origin = child->GetGlobalTransform().MapPoint(Point());
    EXPECT_TRUE(child->MakeUpright());
    EXPECT_EQ(child->GetGlobalTransform(), AffineTransform(2, 0, 0, 2, origin.x, origin.y));

    Node flat;
    // This parent's linear part is all zeros (determinant 0). MakeUpright is expected to fail and
    // leave the child's transform at identity.
    flat.SetTransform(AffineTransform(0, 0, 0, 0, 1, 1));
    auto* stuck = new Text("x");
    ASSERT_TRUE(flat.AddChild(stuck));
    EXPECT_FALSE(stuck->MakeUpright());
    EXPECT_TRUE(stuck->GetTransform().IsIdentity());
}

TEST(Text, DrawnBoxCoversTheBackingBoxAndItsUprightForm) {
    Text text;
    text.SetText("Box");
    const double w = text.GetWidth(), h = text.GetHeight(), m = text.GetDrawingMargin();
    // The backing box is the text box grown by 2 on the left and right and by 1 on the top and
    // bottom: (-2, -1, w + 4, h + 2). The drawn box adds the drawing margin m on every side.
    EXPECT_EQ(text.GetDrawnBoundingBox(), Rect(-2 - m, -1 - m, w + 4 + 2 * m, h + 2 + 2 * m));
    const AffineTransform shift(1, 0, 0, 1, 10, 20);
    // The plain bounding box ignores the backing box, so under the shift it is only the w by h box
    // moved by (10, 20).
    EXPECT_EQ(text.GetBoundingBox(&shift), Rect(10, 20, w, h));
    // A quarter turn: the box of the turned backing box joined with the upright one.
    const AffineTransform turn(0, 1, -1, 0, 0, 0);
    // Under a quarter turn the drawn box is the union of the turned backing box and the upright
    // one, then grown by m.
    Rect expected = TransformRect(Rect(-2, -1, w + 4, h + 2), turn);
    expected.Union(Rect(-2, -1, w + 4, h + 2));
    expected = Rect(expected.x - m, expected.y - m, expected.width + 2 * m, expected.height + 2 * m);
    EXPECT_EQ(text.GetDrawnBoundingBox(&turn), expected);
}

TEST(Text, DrawsBackingBoxWhenSelectedAndCaretWhenMarked) {
    Text text;
    text.SetText("Sel");
    text.SetCaret(2, false);
    Style style;
    style.pen = wxPen(wxColour(0, 0, 255), 1);
    text.SetStyle(style);
    struct Case {
        bool selected, marked, mirrored;
        // The count leaves out the text itself: one figure for the backing box when selected and
        // one for the caret when marked.
        int figures;  // backing box and caret
    };
    const Case cases[] = {
        {false, false, false, 0},
        {true, false, false, 1},
        {false, true, false, 1},
        {true, true, true, 2},
    };
    for (const Case& c : cases) {
        Text shape(text);
        shape.SetText("Sel");
        shape.SetState(new StateNS);
        if (c.selected) shape.Select(true);
        shape.Set(Node::FlagText, c.marked);
        shape.SetMirrored(c.mirrored);
        RecordingContext gc;
        DrawingContext dc(&gc);
        dc.SetHideHandles(true);
        shape.Render(dc);
        const auto texts = gc.OfKind(Op::kText);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "Sel");
        EXPECT_EQ(texts[0].font.colour, wxColour(0, 0, 255));
        const auto figures = gc.Figures();
        ASSERT_EQ(static_cast<int>(figures.size()), c.figures) << c.selected << c.marked;
        const double w = shape.GetWidth(), h = shape.GetHeight();
        const double flip = c.mirrored ? -1.0 : 1.0;
        if (c.selected) {
            const Rect box = BoundingRect(figures[0].Points());
            // In the mirrored case the left edge is w - (w + 2) = -2, the same as without the
            // mirror. For example, with w = 30 it is 30 - 32 = -2, because the backing box is
            // symmetric about the text's centre line.
            const double left = c.mirrored ? w - (w + 2) : -2;
            EXPECT_EQ(box, Rect(left, -1, w + 4, h + 2));
            EXPECT_FALSE(figures[0].pen.set);
            // The backing box has no pen and a black brush at alpha kDefaultBackingAlpha. Its m11
            // of 1 shows it is not mirrored along with the text.
            EXPECT_EQ(figures[0].brush.colour, wxColour(0, 0, 0, Text::kDefaultBackingAlpha));
            EXPECT_EQ(figures[0].transform.m11, 1.0);
        }
        if (c.marked) {
            const Op& caret = figures.back();
            // Mirrored, the caret sits at w minus its x. In both cases it is a vertical segment
            // from 0 to h in the pen's colour.
            const double x = c.mirrored ? w - shape.GetCaretX() : shape.GetCaretX();
            EXPECT_EQ(caret.Points(), (std::vector<Point>{{x, 0}, {x, h}}));
            EXPECT_EQ(caret.pen.colour, wxColour(0, 0, 255));
        }
        EXPECT_EQ(texts[0].transform.m11, flip);  // the text itself is drawn mirrored
    }
}

TEST(Text, MutedTextHoldsBackItsDeletion) {
    Node root;
    // The listener hears only Deleting, so each deletion adds exactly one code.
    CodeListener heard(root, Node::Deleting);
    auto* text = new Text("t");
    auto* circle = new Circle("c", 2.0);
    ASSERT_TRUE(root.AddChild(text));
    ASSERT_TRUE(root.AddChild(circle));
    text->MuteNotifications(true);
    circle->MuteNotifications(true);
    // The muted text is deleted with no Deleting heard. The muted circle's deletion is still
    // heard, so the holding back is the text's own.
    ASSERT_TRUE(root.DeleteChild(text));
    EXPECT_TRUE(heard.codes.empty());
    ASSERT_TRUE(root.DeleteChild(circle));
    EXPECT_EQ(heard.codes, std::vector<int>{Node::Deleting});
}

TEST(TextPixels, DrawnTextFillsItsMeasuredBoxOnTheViewersPath) {
    Text text;
    Style style = FontOfSize(16);
    style.pen = wxPen(wxColour(0, 0, 0), 1);
    text.SetStyle(style);
    text.SetText("HHHH");
    text.SetTransform(AffineTransform(1, 0, 0, 1, 20, 20));
    text.SetState(new StateNS);
    // The width and height are truncated to whole pixels, and the canvas leaves 60 pixels of room
    // around the drawing.
    const int w = static_cast<int>(text.GetWidth());
    const int h = static_cast<int>(text.GetHeight());
    ASSERT_GT(w, 20);
    drawtest::PixelCanvas canvas(w + 60, h + 60);
    text.Render(canvas.Context());
    const wxImage& image = canvas.Image();
    // The measured box at (20, 20) must carry more inked pixels than its width in pixels.
    EXPECT_GT(drawtest::InkCount(image, 20, 20, w, h), w);
    // Nothing to the right of or below the measured box (a pixel of slack).
    EXPECT_EQ(drawtest::InkCount(image, 20 + w + 2, 0, 30, h + 60), 0);
    EXPECT_EQ(drawtest::InkCount(image, 0, 20 + h + 2, w + 60, 30), 0);

    // Selected: the translucent backing box darkens the margin left of the text.
    text.Select(true);
    drawtest::PixelCanvas selected(w + 60, h + 60);
    text.Render(selected.Context());
    const wxImage& backed = selected.Image();
    // Column 19 is one pixel left of the text's origin and lies within the 2-pixel backing margin,
    // so it is inked. Column 16 lies outside that margin and stays clear.
    EXPECT_TRUE(drawtest::Inked(backed, 19, 20 + h / 2)) << drawtest::Describe(backed, 19, 20 + h / 2);
    EXPECT_FALSE(drawtest::Inked(backed, 16, 20 + h / 2)) << drawtest::Describe(backed, 16, 20 + h / 2);
}
