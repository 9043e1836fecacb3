#pragma once
// The limits of an annotation document: one table that the reader and the
// writer both keep, so that whatever the writer writes reads back as written.
//
// Documents come from packages and are not trusted; the reader takes nothing
// beyond these limits, which no real document reaches. The writer never
// writes past them either: a number is held to the bound, a point list, a
// composite's children and the document's nodes end at their limit (what the
// reader would have taken of a longer list), and nodes nested deeper than a
// document may nest are left out.
//
// | what                                   | limit                          |
// |----------------------------------------|--------------------------------|
// | any coordinate, radius, size, implant  | magnitude kMaxDocumentNumber;  |
// | dimension, extension, transform number | finite                         |
// | points of one shape                    | kMaxShapePoints                |
// | children of one composite              | kMaxCompositeChildren          |
// | nodes of one document (groups,         | kMaxDocumentNodes              |
// | composites and shapes below its group) |                                |
// | element nesting of the document text   | kMaxDocumentDepth levels       |
// | a text's font size in points           | kMinFontPointSize to           |
// |                                        | kMaxFontPointSize              |
// | pen width                              | kMinPenWidth to kMaxPenWidth   |

#include <cstddef>

namespace annotation {

// The largest magnitude any coordinate, size, dimension, extension or
// transform number of a document may have; beyond it a number is absent.
inline constexpr double kMaxDocumentNumber = 1.0e6;
// The points read for one shape at most; the list ends there.
inline constexpr int kMaxShapePoints = 10000;
// The children a composite takes from a document at most; later ones are
// left out.
inline constexpr std::size_t kMaxCompositeChildren = 1000;
// The nodes a document makes at most, counted in document order (a group
// before what it holds); the elements after the last are left out. Real
// documents hold tens of nodes. Every node is drawn again at each repaint, a
// measured line with its value label in some 25 microseconds, so that at this
// limit a wheel step or a slider tick stays well within a tenth of a second
// and the first picture within a second of the bare image's
// (bench/annotation_view_bench.cpp).
inline constexpr std::size_t kMaxDocumentNodes = 2000;
// A text whose elements nest deeper than this is read as one without a group:
// the parser descends once per level and would exhaust the stack long before
// the end of a hostile text.
inline constexpr int kMaxDocumentDepth = 256;
// Font sizes a text may take from a document.
inline constexpr int kMinFontPointSize = 1;
inline constexpr int kMaxFontPointSize = 500;
// Pen widths a document may set; others are held to this range.
inline constexpr int kMinPenWidth = 1;
inline constexpr int kMaxPenWidth = 20;

}  // namespace annotation
