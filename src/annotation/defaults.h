#pragma once
// The settings record shared by an annotation tree, the handle drawers and the
// generator of node ids.
//
// The node heading a tree may carry a Defaults record; every node attached
// below it gets the same pointer, and a node without one uses a record shared
// by the whole process (Node::GetDefaults). The record's id generator gives a
// node attached without an id a random UUID.

#include <string>

#include "annotation/geometry.h"
#include "annotation/node.h"
#include "annotation/style.h"

namespace annotation {

class DrawingContext;

// Handles are 2 * kHandleHalfSize device pixels wide whatever the zoom, drawn
// with a pen of kHandlePenWidth; the drawable's drawing margin is built from both.
inline constexpr double kHandleHalfSize = 5.0;
inline constexpr double kHandlePenWidth = 1.0;

using IdGenerator = std::string (*)();
using StyleMaker = Style (*)(const Style&);

// A new random UUID (version 4) as 36 lower-case characters in groups of
// 8-4-4-4-12. Each thread has its own random generator.
std::string GenerateId();

// A copy of the style with the pen's colour inverted (alpha 255), width 1, and
// the stock transparent brush.
Style MakeSelectionStyle(const Style& style);
// A copy of the style with a green (0, 255, 0) pen of width 1 and a solid green brush.
Style MakeHandleStyle(const Style& style);

// Handle drawers: each sets its modified copy of the style on the context (the
// context keeps it) and draws a 10 by 10 device-pixel figure. Nothing is drawn
// when the context's scale is not a finite positive number.
// State value 1: an inverted-pen square centred on the point.
void DrawSquareHandle(DrawingContext& context, const Point& point, const Style& style);
// State value 2: a green disc centred one unit up and left of the point.
void DrawRoundHandle(DrawingContext& context, const Point& point, const Style& style);
// Handles disabled: a grey square centred one unit up and left of the point.
void DrawGreyHandle(DrawingContext& context, const Point& point, const Style& style);

// The handle table indexed by the state value: 0 none, 1 DrawSquareHandle,
// 2 DrawRoundHandle; null for any other value.
HandleDrawer HandleDrawerForState(int stateValue);

class Defaults {
public:
    Defaults();

    double GetFirstNumber() const { return firstNumber_; }
    double GetSecondNumber() const { return secondNumber_; }
    double GetThirdNumber() const { return thirdNumber_; }
    void SetThirdNumber(double value) { thirdNumber_ = value; }
    double GetFourthNumber() const { return fourthNumber_; }
    void SetFourthNumber(double value) { fourthNumber_ = value; }

    IdGenerator GetIdGenerator() const { return idGenerator_; }
    // A given function replaces the generator; null keeps (or restores) GenerateId.
    void SetIdGenerator(IdGenerator generator);
    // A new id from the generator.
    std::string NewId() const { return idGenerator_(); }

    StyleMaker GetSelectionStyleMaker() const { return selectionStyleMaker_; }
    StyleMaker GetHandleStyleMaker() const { return handleStyleMaker_; }

    // Millimetres per pixel assumed when nothing is calibrated.
    double GetDefaultPixelSize() const { return defaultPixelSize_; }
    // Pixels: 18 mm at the default pixel size.
    double GetDefaultLength() const { return defaultLength_; }
    // Pixels: 6.4 mm at the default pixel size.
    double GetDefaultDiameter() const { return defaultDiameter_; }

    const Style& GetFirstStyle() const { return firstStyle_; }
    const Style& GetSecondStyle() const { return secondStyle_; }

    // The record shared by every node without one of its own; made on first use.
    static Defaults& Shared();

private:
    double firstNumber_ = 12.0;
    double secondNumber_ = 4.0;
    double thirdNumber_ = 0.0;
    IdGenerator idGenerator_ = &GenerateId;
    double fourthNumber_ = 2.0;
    StyleMaker selectionStyleMaker_ = &MakeSelectionStyle;
    StyleMaker handleStyleMaker_ = &MakeHandleStyle;
    double defaultPixelSize_ = 0.08189;
    double defaultLength_ = 219.80705824887042;
    double defaultDiameter_ = 78.15362071070949;
    Style firstStyle_;
    Style secondStyle_;
};

}  // namespace annotation
