#pragma once
// Scaling a part of a large picture to the size it is shown at, reading only
// the source pixels that the target needs (so the cost follows the target's
// size, not the picture's).
//
// Every scaling here samples alike. Shrinking gives each target pixel the
// average of the source area it covers (per colour, rounded), so that no
// source pixel is left out and a thin line keeps its share of the contrast
// at any reduction: the picture is first halved as often as the reduction
// allows on both sides (each halving the average of two-by-two blocks, made
// once per picture and kept with it), and the last step, a reduction of
// less than two, weighs the pixels of that halving by the part of each that
// a target pixel covers. Enlarging takes the nearest pixel. A grey picture
// therefore gives the very pixels that its conversion to red-green-blue,
// scaled, gives.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

#include "image/shown_picture.h"

class wxGraphicsContext;

namespace orvane {

// Rows of pixels as their producer holds them.
struct PictureRows {
    enum class Layout {
        kGrey,  // one byte a pixel
        kRgb,   // red, green, blue
        kBgr,   // blue, green, red
        kBgrx,  // blue, green, red and a byte that is not read
    };
    // The first byte of the picture's top row.
    const unsigned char* top = nullptr;
    // Bytes from one row to the next one down (negative for rows stored bottom-up).
    std::ptrdiff_t rowStep = 0;
    int width = 0;
    int height = 0;
    Layout layout = Layout::kGrey;
};

// A picture kept for scaling parts of it: a toolkit image (shared, not
// copied) or rows held alive by their owner (not copied). It also keeps the
// halvings of the picture that shrinking has needed so far. Not to be copied
// while it holds halvings (they would refer to the other's buffers); one
// thread at a time, also for the const scalings, which make halvings on
// demand.
class ScalingSource {
public:
    // Keeps the image; an invalid image empties the source.
    void SetImage(const wxImage& image);
    // Keeps the rows and, as long as it refers to them, their owner (which
    // holds the memory they lie in); false (and empty) for rows without pixels.
    [[nodiscard]] bool KeepRows(const PictureRows& rows, std::shared_ptr<const void> owner);
    void Clear();

    bool IsOk() const { return rows_.top != nullptr; }
    wxSize GetSize() const { return wxSize(rows_.width, rows_.height); }
    // Valid while the source is neither changed nor destroyed.
    const PictureRows& GetRows() const { return rows_; }
    // The picture halved `times` times (0: the picture itself; each halving
    // half as wide and high, rounded up, each pixel the rounded average of a
    // two-by-two block, the last odd row or column its own neighbour), made
    // now when it is not made yet; rows without pixels when memory is short.
    // Valid until the source changes.
    PictureRows GetHalving(int times) const;

private:
    struct Halving {
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
    };

    wxImage image_;
    std::shared_ptr<const void> owner_;
    PictureRows rows_;
    // Their buffers keep their memory for the next picture; only the first
    // halvingsMade_ belong to this one.
    mutable std::vector<Halving> halvings_;
    mutable std::size_t halvingsMade_ = 0;
};

// The source rectangle of the picture (clipped to it) scaled into `shown`
// at the target size, which is reused when it already has that size, lies
// where `display` asks for and nothing else holds it, and made anew
// otherwise (see ShownPicture::Prepare). Then drawOver, when given, draws
// over the picture through a graphics context on it. False (the picture
// invalid) when the picture, the clipped source or the target is empty, or
// when no memory is had. Interface thread only.
[[nodiscard]] bool ScalePartIntoPicture(const ScalingSource& picture, const wxRect& source, const wxSize& target,
                                        ShownPicture& shown, const DisplayLike& display = nullptr,
                                        const std::function<void(wxGraphicsContext&)>& drawOver = {});

}  // namespace orvane
