#pragma once
// The limits of an annotation document: one table that the reader and the
// writer both keep, so that whatever the writer writes reads back as written.
//
// Documents come from packages and are not trusted; the reader takes nothing
// beyond these limits, which no real document reaches. The writer never
// writes past them either: a number is held to the bound, a point list, a
// composite's children and the document's nodes end at their limit (what the
// reader would have taken of a longer list; a shape whose points no longer
// make it is left out, as the reader would make nothing of it; so is an
// implant whose thread lines no longer fit), and nodes nested deeper than a
// document may nest are left out.
//
// | what                                   | limit                          |
// |----------------------------------------|--------------------------------|
// | any coordinate, radius, size, implant  | magnitude kMaxDocumentNumber;  |
// | dimension, extension, transform number | finite                         |
// | points of one shape                    | kMaxShapePoints                |
// | points of one document (all its        | kMaxDocumentPoints             |
// | shapes' together, in document order;   |                                |
// | an implant's thread lines count        |                                |
// | kPointsPerThreadLine points each)      |                                |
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
// The points read for all the shapes of a document together, counted in
// document order; where they run out, the shape being read ends its list
// there (as at kMaxShapePoints) and later shapes get none. Real documents
// hold tens of shapes and outlines or canals of a few hundred to a few
// thousand points; this is two shapes at their own limit, which no real
// document holds (a lower budget would cut a document that the shape limit
// lets through with one long shape).
//
// Every point is drawn again at each repaint, which the backend's
// rasteriser spends: from about a microsecond a point for a traced
// outline's short steps to some 50 for segments across the whole view that
// cross all the others (stroked in runs, see DrawingContext::StrokePolyline),
// and some 150 for such curves filled. So at this limit and the node limit
// together, a hostile document keeps a wheel step or a slider tick to about
// one second stroked and three filled (bench/annotation_view_bench.cpp);
// a tenth of a second would take a budget of a few hundred filled points,
// below one real outline.
inline constexpr std::size_t kMaxDocumentPoints = 20000;
// An implant has no points in the document, but draws its thread lines at
// every repaint, and its dimensions ask for up to Implant::kMaxThreadLines
// of them: each line counts against kMaxDocumentPoints as the two points it
// strokes. An implant whose lines do not fit in what is left of the
// document's points is left out whole (its lines are not a list to cut) and
// spends none; a real one (up to some 75 lines) spends about 150.
inline constexpr std::size_t kPointsPerThreadLine = 2;
// The children a composite takes from a document at most; later ones are
// left out.
inline constexpr std::size_t kMaxCompositeChildren = 1000;
// The nodes a document makes at most, counted in document order (a group
// before what it holds); the elements after the last are left out. Real
// documents hold tens of nodes. Every node is drawn again at each repaint, a
// measured line with its value label in some 25 microseconds, so that at this
// limit a document of measured lines keeps a wheel step or a slider tick well
// within a tenth of a second and the first picture within a second of the
// bare image's. A node can cost far more: a filled shape covering the whole
// view some 0.3 ms, so that 2,000 of them take about half a second a repaint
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
