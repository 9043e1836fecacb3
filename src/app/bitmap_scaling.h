#pragma once
// Scaling a part of a large picture to the size it is shown at, once per
// change of the visible part (never on every paint).

#include <memory>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <wx/graphics.h>

namespace orvane {

// Scales parts of one picture. The picture is handed to the graphics layer
// once, on construction; each Scale then reads only what the target needs.
class PartScaler {
public:
    PartScaler() = default;
    explicit PartScaler(const wxBitmap& picture);
    ~PartScaler();
    PartScaler(PartScaler&&) noexcept;
    PartScaler& operator=(PartScaler&&) noexcept;

    bool IsOk() const { return picture_.IsOk(); }
    // The source rectangle of the picture scaled to the target size; a null
    // bitmap when the picture, the source or the target is empty.
    wxBitmap Scale(const wxRect& source, const wxSize& target) const;

private:
    wxBitmap picture_;
    std::unique_ptr<wxGraphicsBitmap> prepared_;
};

}  // namespace orvane
