#include "annotation/defaults.h"

#include <cmath>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <wx/brush.h>
#include <wx/gdicmn.h>

#include "annotation/drawing_context.h"

namespace annotation {

std::string GenerateId() {
    // Loading threads attach nodes while the interface thread may do the same;
    // a generator of its own per thread needs no lock.
    thread_local boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

namespace {

// The pen colour of a style, black when the pen has no valid colour.
wxColour PenColourOrBlack(const Style& style) {
    const wxColour colour = style.GetPenColour();
    return colour.IsOk() ? colour : wxColour(0, 0, 0);
}

wxColour Inverted(const wxColour& colour) {
    return wxColour(255 - colour.Red(), 255 - colour.Green(), 255 - colour.Blue(), 255);
}

const wxColour kHandleGreen(0, 255, 0);
const wxColour kHandleGrey(125, 125, 125, 255);

// The handle figures are sized in device pixels through the context's scale;
// a scale that is zero or not finite would give infinite coordinates, which the
// graphics backend answers by dropping the rest of the rendering.
bool UsableScale(double sx, double sy) { return std::isfinite(sx) && std::isfinite(sy) && sx > 0.0 && sy > 0.0; }

}  // namespace

Style MakeSelectionStyle(const Style& style) {
    Style result = style;
    result.SetPenColour(Inverted(PenColourOrBlack(style)));
    result.SetPenWidth(1);
    result.brush = *wxTRANSPARENT_BRUSH;
    return result;
}

Style MakeHandleStyle(const Style& style) {
    Style result = style;
    result.SetPenColour(kHandleGreen);
    result.SetPenWidth(1);
    result.brush = wxBrush(kHandleGreen, wxBRUSHSTYLE_SOLID);
    return result;
}

void DrawSquareHandle(DrawingContext& context, const Point& point, const Style& style) {
    const double sx = context.GetScaleX();
    const double sy = context.GetScaleY();
    if (!UsableScale(sx, sy)) {
        return;
    }
    context.SetStyle(MakeSelectionStyle(style));
    context.DrawRectangle(point.x - kHandleHalfSize / sx, point.y - kHandleHalfSize / sy, 2.0 * kHandleHalfSize / sx,
                          2.0 * kHandleHalfSize / sy);
}

void DrawRoundHandle(DrawingContext& context, const Point& point, const Style& style) {
    const double sx = context.GetScaleX();
    const double sy = context.GetScaleY();
    if (!UsableScale(sx, sy)) {
        return;
    }
    context.SetStyle(MakeHandleStyle(style));
    context.DrawEllipse(point.x - 1.0 - kHandleHalfSize / sx, point.y - 1.0 - kHandleHalfSize / sy,
                        2.0 * kHandleHalfSize / sx, 2.0 * kHandleHalfSize / sy);
}

void DrawGreyHandle(DrawingContext& context, const Point& point, const Style& style) {
    const double sx = context.GetScaleX();
    const double sy = context.GetScaleY();
    if (!UsableScale(sx, sy)) {
        return;
    }
    Style grey = style;
    grey.SetPenColour(kHandleGrey);
    grey.SetPenWidth(static_cast<int>(kHandlePenWidth));
    grey.brush = *wxTRANSPARENT_BRUSH;
    context.SetStyle(grey);
    context.DrawRectangle(point.x - 1.0 - kHandleHalfSize / sx, point.y - 1.0 - kHandleHalfSize / sy,
                          2.0 * kHandleHalfSize / sx, 2.0 * kHandleHalfSize / sy);
}

HandleDrawer HandleDrawerForState(int stateValue) {
    switch (stateValue) {
        case 1:
            return &DrawSquareHandle;
        case 2:
            return &DrawRoundHandle;
        default:
            return nullptr;
    }
}

Defaults::Defaults() = default;

void Defaults::SetIdGenerator(IdGenerator generator) {
    if (generator != nullptr) {
        idGenerator_ = generator;
    }
    if (idGenerator_ == nullptr) {
        idGenerator_ = &GenerateId;
    }
}

Defaults& Defaults::Shared() {
    static Defaults shared;
    return shared;
}

}  // namespace annotation
