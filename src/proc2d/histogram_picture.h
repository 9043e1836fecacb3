#pragma once
// The 256 grey-level counts of a monochrome image and their bar chart,
// coloured through a brightness/contrast/gamma window and a colour table.

#include <memory>

#include <wx/bitmap.h>

#include "proc2d/color_table.h"

namespace proc2d {

class HistogramPicture {
public:
    // Copies 256 counts and the (tamed) maximum; false for a null source.
    [[nodiscard]] bool SetCounts(const unsigned int* counts, unsigned int maximum);
    void Free();

    // A 256 by 256 bar chart: column i is grey level i, its bar as high as
    // counts[i] / maximum x 230.4 rows, in the colour the window, inversion
    // and table (null: grey) give level i; (190, 190, 190) above the bar.
    // False without counts.
    [[nodiscard]] bool Draw(wxBitmap& out, int brightness, int contrast, int gamma, bool invert,
                            const ColorEntry* table) const;
    // The same chart as a toolkit image (no display needed).
    [[nodiscard]] bool DrawImage(wxImage& out, int brightness, int contrast, int gamma, bool invert,
                                 const ColorEntry* table) const;

    bool IsValid() const { return valid_ != 0; }
    const unsigned int* GetCounts() const { return counts_.get(); }
    unsigned int GetMaximum() const { return maximum_; }

private:
    std::unique_ptr<unsigned int[]> counts_;
    unsigned int maximum_ = 0;
    int valid_ = 0;
};

// The display level of grey level i under the window (brightness, contrast,
// gamma, each clamped to -128..127) and inversion; shared by the chart and its tests.
int WindowLevel(int level, int brightness, int contrast, int gamma, bool invert);

}  // namespace proc2d
