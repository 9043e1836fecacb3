// The drawable's class queries and its shape-class template, which need the
// shape classes by name: IsText needs the text annotation, and the clone and
// visit of Drawable_CRTP are told apart by the visit of the named class.

#include <memory>

#include <gtest/gtest.h>

#include "annotation/drawable.h"
#include "annotation/visitor.h"
#include "annotation/visitor_shapes.h"

using namespace annotation;

TEST(Drawable, IsTextAnswersOnlyForATextAnnotation) {
    Circle circle;
    Text text;
    Node group;
    EXPECT_EQ(circle.AsText(), nullptr);
    EXPECT_EQ(text.AsText(), &text);
    EXPECT_TRUE(IsText(&text));
    EXPECT_FALSE(IsText(&circle));
    EXPECT_FALSE(IsText(&group));
    EXPECT_FALSE(IsText(nullptr));
}

TEST(Drawable, CloneAndVisitComeFromTheShapeClass) {
    Circle circle;
    circle.SetLabel("c");
    std::unique_ptr<Node> copy(circle.Clone());
    ASSERT_NE(dynamic_cast<Circle*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetLabel(), "c");

    struct Counts : Visitor {
        int circles = 0, drawables = 0;
        void VisitCircle(Circle&) override { ++circles; }
        void VisitDrawable(Drawable&) override { ++drawables; }
    } counts;
    circle.Accept(counts);
    drawtest::Blob plain;
    plain.Accept(counts);
    EXPECT_EQ(counts.circles, 1);
    EXPECT_EQ(counts.drawables, 1);
}
