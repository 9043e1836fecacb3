// Counts a window's paints while a benchmark runs, to show that each step
// paints as often as its name says (once for one step and its repaint).
// Construct it right before the timed loop; the counter "paints" is the
// paints per iteration. The window must outlive it.
#pragma once

#include <benchmark/benchmark.h>

#include <wx/event.h>
#include <wx/window.h>

namespace bench {

class PaintCount {
public:
    explicit PaintCount(wxWindow* window) : window_(window) { window_->Bind(wxEVT_PAINT, &PaintCount::OnPaint, this); }
    ~PaintCount() { window_->Unbind(wxEVT_PAINT, &PaintCount::OnPaint, this); }
    PaintCount(const PaintCount&) = delete;
    PaintCount& operator=(const PaintCount&) = delete;

    void Report(benchmark::State& state) const {
        state.counters["paints"] = benchmark::Counter(static_cast<double>(paints_), benchmark::Counter::kAvgIterations);
    }

private:
    // Counted, then painted by the window's own handler.
    void OnPaint(wxPaintEvent& event) {
        ++paints_;
        event.Skip();
    }

    wxWindow* window_;
    long paints_ = 0;
};

}  // namespace bench
