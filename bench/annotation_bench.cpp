// Drawing a canvas of annotations as the image document draws its display
// bitmap, against drawing the same figures straight on the graphics context,
// in the same run:
// - BM_CanvasOfMixedShapes: 200 shapes (measured lines, perpendicular lines,
//   angles and polylines with calibrated value labels, reference lines,
//   ellipses, arrows, landmarks and texts) rendered through a canvas and the
//   annotation drawing context into a 1500 x 750 memory bitmap over Cairo;
// - BM_SameFiguresOnTheGraphicsContext: the same lines, ellipses, paths and
//   texts, at the same places and with the same pens and font, handed
//   directly to the graphics context of the same kind of bitmap.
// Aim: the canvas within 1.5 times the direct drawing. The counter
// "labels_measured" counts the label sizes measured during all the paints: 0,
// since value labels are measured once per text, font and matrix of the
// graphics context they are drawn with (here when the scene is made), not at
// every paint.
//
// Needs an X display (the toolkit's GUI start-up).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "annotation/canvas.h"
#include "annotation/drawing_context.h"
#include "annotation/measurements/label_text.h"
#include "annotation/measurements/measurement.h"
#include "annotation/measurements/measurement_angle.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/measurements/measurement_ortho_line.h"
#include "annotation/measurements/measurement_poly_line.h"
#include "annotation/shapes/arrow_line.h"
#include "annotation/shapes/ellipse.h"
#include "annotation/shapes/landmark.h"
#include "annotation/shapes/straight_line.h"
#include "annotation/shapes/text.h"
#include "annotation/visitor.h"
#include "bench_main.h"

namespace {

using namespace annotation;

constexpr int kWidth = 1500;
constexpr int kHeight = 750;
constexpr double kPi = 3.141592653589793;

// One figure for the graphics context.
struct Figure {
    enum Kind { kLines, kEllipse, kPath, kText } kind = kLines;
    std::vector<Point> points;  // kLines: pairs; kPath: the polyline; kEllipse: corner and size
    wxString text;              // kText
    Point at;                   // kText
    wxPen pen;
};

// The annotation tree of the benchmark: a content group of 200 shapes.
struct Scene {
    Node content;
    std::vector<Figure> figures;
    wxFont font;

    Scene() {
        font = Style::MakeDefaultFont();
        int n = 0;
        auto place = [&n](double spread) {
            ++n;
            const double x = 40 + std::fmod(n * 137.0, kWidth - 80 - spread);
            const double y = 40 + std::fmod(n * 89.0, kHeight - 80 - spread);
            return Point(x, y);
        };
        auto style = [this](Node& node, int width, const wxColour& colour) {
            Style s;
            s.pen = wxPen(colour, width);
            s.font = font;
            node.SetStyle(s);
        };
        for (int i = 0; i < 40; ++i) {
            const Point p = place(120);
            auto* line = new MeasurementLine("", p, Point(p.x + 40 + i, p.y + 70 - i));
            style(*line, 2, *wxRED);
            if (!content.AddChild(line)) std::abort();
        }
        for (int i = 0; i < 20; ++i) {
            const Point p = place(150);
            auto* reference = new StraightLine("", p, Point(p.x + 140, p.y + 20 + i));
            style(*reference, 1, *wxBLUE);
            if (!content.AddChild(reference)) std::abort();
            auto* ortho = new MeasurementOrthoLine(Point(p.x + 60, p.y + 90), Point(p.x + 60, p.y + 90));
            style(*ortho, 1, *wxGREEN);
            if (!content.AddChild(ortho)) std::abort();
            reference->AttachPerpendicular(ortho);
        }
        for (int i = 0; i < 25; ++i) {
            const Point v = place(120);
            const double turn = 0.3 + 0.1 * i;
            auto* angle = new MeasurementAngle(v, Point(v.x + 100, v.y),
                                               Point(v.x + 100 * std::cos(turn), v.y + 100 * std::sin(turn)));
            style(*angle, 2, *wxCYAN);
            if (!content.AddChild(angle)) std::abort();
        }
        for (int i = 0; i < 25; ++i) {
            const Point p = place(200);
            auto* poly = new MeasurementPolyLine;
            for (int k = 0; k < 5; ++k) poly->AppendPoint(Point(p.x + 45 * k, p.y + ((k + i) % 2) * 35));
            style(*poly, 1, wxColour(255, 128, 0));
            if (!content.AddChild(poly)) std::abort();
        }
        for (int i = 0; i < 25; ++i) {
            const Point p = place(100);
            auto* ellipse = new Ellipse("", p, 60.0 + i, 30.0 + i);
            style(*ellipse, 1, *wxYELLOW);
            if (!content.AddChild(ellipse)) std::abort();
        }
        for (int i = 0; i < 15; ++i) {
            const Point p = place(100);
            auto* arrow = new ArrowLine("", p, Point(p.x + 80, p.y + 30));
            style(*arrow, 2, *wxWHITE);
            arrow->UpdateHead();
            if (!content.AddChild(arrow)) std::abort();
        }
        for (int i = 0; i < 15; ++i) {
            auto* landmark = new Landmark(place(30));
            style(*landmark, 1, *wxRED);
            if (!content.AddChild(landmark)) std::abort();
        }
        for (int i = 0; i < 15; ++i) {
            auto* text = new Text(wxString::Format("Note %d", i));
            style(*text, 1, *wxBLACK);
            text->Translate(place(100));
            if (!content.AddChild(text)) std::abort();
        }
        CalibrationSetter setter(Calibration(0.1, 0.1));
        content.Accept(setter);
        BuildFigures();
    }

    // The figures the shapes draw, in global (bitmap) coordinates.
    void BuildFigures() {
        for (Node* node : content.GetChildren()) {
            const wxPen pen = node->GetStyle().pen;
            auto lines = [&](std::vector<Point> pairs) {
                for (Point& p : pairs) p = node->ToGlobal(p);
                figures.push_back({Figure::kLines, std::move(pairs), wxString(), Point(), pen});
            };
            auto label = [&](const wxString& text, const Point& at) {
                figures.push_back({Figure::kText, {}, text, at, pen});
            };
            auto labelOf = [&](const Point& p, const Point& q, double value) {
                const wxString text = FormatOneDecimalText(value);
                const LabelExtent extent = MeasureLabel(font, text);
                label(text, GetLabelPosition(node->ToGlobal(p), node->ToGlobal(q), pen.GetWidth(), extent.height));
            };
            if (auto* m = dynamic_cast<MeasurementLine*>(node)) {
                lines({m->GetStart(), m->GetEnd()});
                labelOf(m->GetStart(), m->GetEnd(), m->GetValue(true));
            } else if (auto* s = dynamic_cast<StraightLine*>(node)) {
                lines({s->GetStart(), s->GetEnd()});
            } else if (auto* o = dynamic_cast<MeasurementOrthoLine*>(node)) {
                // A line no longer than its marker keeps the one it had, as when drawn.
                static_cast<void>(o->UpdateMarker());
                lines({o->GetStart(), o->GetFoot(), o->GetMarkerCorner(), o->GetMarkerPoint0(), o->GetMarkerCorner(),
                       o->GetMarkerPoint2()});
                labelOf(o->GetStart(), o->GetFoot(), o->GetValue(true));
            } else if (auto* a = dynamic_cast<MeasurementAngle*>(node)) {
                lines({a->GetVertex(), a->GetFirstEnd(), a->GetVertex(), a->GetSecondEnd()});
                const wxString text = FormatOneDecimalText(a->GetValue(true), kDegreeSuffix);
                const LabelExtent extent = MeasureLabel(font, text);
                label(text, GetAngleLabelPosition(node->ToGlobal(a->GetVertex()), node->ToGlobal(a->GetFirstEnd()),
                                                  node->ToGlobal(a->GetSecondEnd()), pen.GetWidth(), extent.width,
                                                  extent.height));
            } else if (auto* poly = dynamic_cast<MeasurementPolyLine*>(node)) {
                std::vector<Point> points;
                for (const Point& p : poly->GetPoints()) points.push_back(node->ToGlobal(p));
                figures.push_back({Figure::kPath, points, wxString(), Point(), pen});
                for (int k = 0; k + 1 < poly->GetPointCount(); ++k) {
                    labelOf(poly->GetPoint(k), poly->GetPoint(k + 1), poly->GetValue(true, k));
                }
            } else if (auto* e = dynamic_cast<Ellipse*>(node)) {
                const Rect box = e->GetNormalizedBox();
                figures.push_back({Figure::kEllipse,
                                   {node->ToGlobal(box.TopLeft()), Point(box.width, box.height)},
                                   wxString(),
                                   Point(),
                                   pen});
            } else if (auto* arrow = dynamic_cast<ArrowLine*>(node)) {
                lines({arrow->GetStart(), arrow->GetEnd(), arrow->GetEnd(), arrow->GetHeadPoint1(), arrow->GetEnd(),
                       arrow->GetHeadPoint2()});
            } else if (auto* landmark = dynamic_cast<Landmark*>(node)) {
                const Point c = landmark->GetLocation();
                const double s = Landmark::kMarkerSize;
                lines({Point(c.x - s, c.y), Point(c.x + s, c.y), Point(c.x, c.y - s), Point(c.x, c.y + s)});
            } else if (auto* text = dynamic_cast<Text*>(node)) {
                label(text->GetText(), node->ToGlobal(Point(0, 0)));
            }
        }
    }
};

// Made at first use and destroyed before the toolkit shuts down.
std::unique_ptr<Scene> g_scene;

Scene& GetScene() {
    if (!g_scene) g_scene = std::make_unique<Scene>();
    return *g_scene;
}

// A 1500 x 750 bitmap with a memory DC and a graphics DC over it, as the image
// document draws on.
struct Target {
    wxBitmap bitmap{kWidth, kHeight, 24};
    wxMemoryDC memory{bitmap};
    wxGCDC gcdc{memory};
    wxGraphicsContext* Graphics() { return gcdc.GetGraphicsContext(); }
};

void BM_CanvasOfMixedShapes(benchmark::State& state) {
    Scene& scene = GetScene();
    Target target;
    Canvas canvas;
    canvas.SetSize(Point(kWidth, kHeight));
    if (!canvas.SetContent(&scene.content)) std::abort();
    const std::size_t measuredBefore = CountLabelMeasurements();
    for (auto _ : state) {
        DrawingContext context(target.Graphics());
        context.SetHideHandles(true);
        canvas.Render(context);
    }
    canvas.RemoveChildren();
    state.counters["shapes"] = static_cast<double>(scene.content.GetChildCount());
    state.counters["labels_measured"] = static_cast<double>(CountLabelMeasurements() - measuredBefore);
}
BENCHMARK(BM_CanvasOfMixedShapes)->Unit(benchmark::kMillisecond);

void BM_SameFiguresOnTheGraphicsContext(benchmark::State& state) {
    Scene& scene = GetScene();
    Target target;
    wxGraphicsContext* gc = target.Graphics();
    for (auto _ : state) {
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        gc->SetFont(scene.font, *wxWHITE);
        for (const Figure& figure : scene.figures) {
            switch (figure.kind) {
                case Figure::kLines:
                    gc->SetPen(figure.pen);
                    for (std::size_t i = 0; i + 1 < figure.points.size(); i += 2) {
                        gc->StrokeLine(figure.points[i].x, figure.points[i].y, figure.points[i + 1].x,
                                       figure.points[i + 1].y);
                    }
                    break;
                case Figure::kEllipse:
                    gc->SetPen(figure.pen);
                    gc->DrawEllipse(figure.points[0].x, figure.points[0].y, figure.points[1].x, figure.points[1].y);
                    break;
                case Figure::kPath: {
                    gc->SetPen(figure.pen);
                    wxGraphicsPath path = gc->CreatePath();
                    path.MoveToPoint(figure.points[0].x, figure.points[0].y);
                    for (std::size_t i = 1; i < figure.points.size(); ++i) {
                        path.AddLineToPoint(figure.points[i].x, figure.points[i].y);
                    }
                    gc->StrokePath(path);
                    break;
                }
                case Figure::kText:
                    gc->DrawText(figure.text, figure.at.x, figure.at.y);
                    break;
            }
        }
    }
    state.counters["figures"] = static_cast<double>(scene.figures.size());
}
BENCHMARK(BM_SameFiguresOnTheGraphicsContext)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::StartOptions options;
    options.cleanUp = [] {
        g_scene.reset();
    };
    return bench::RunBenchmarks(argc, argv, "bench_annotation", options);
}
