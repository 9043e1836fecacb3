#pragma once
// The picture a view paints, in a drawing surface of the toolkit's drawing
// library: pixel rows of 32-bit words 0x00RRGGBB in the machine's byte order.
//
// Painted onto an X display, a picture in ordinary memory is first copied
// into memory shared with the display server, a whole picture on every
// paint (about a millisecond for a full-screen view). A picture made like
// the display's own surfaces lies in that shared memory already where the
// display offers it: the scaling writes there, and the paint only tells the
// server where to read. Elsewhere (no display, no shared memory) it is in
// ordinary memory and works the same way.
//
// Copies share the pixels, as the toolkit's bitmaps do; a writer reuses a
// picture only where nothing else holds it.
//
// Thread rules: interface thread only (the display's memory belongs to the
// toolkit's connection to the display).

#include <functional>
#include <memory>

#include <wx/gdicmn.h>
#include <wx/image.h>

class wxDC;
class wxGraphicsContext;
typedef struct _cairo_surface cairo_surface_t;

namespace orvane {

// A surface of the display that painted pictures are made like; null where
// the painting does not go through the drawing library.
using DisplayLike = std::shared_ptr<cairo_surface_t>;

// What `dc` paints onto, for pictures made like it: null when it is not
// backed by the drawing library.
DisplayLike DisplayLikeOf(wxDC& dc);

class ShownPicture {
public:
    ShownPicture() = default;
    ShownPicture(const ShownPicture& other);
    ShownPicture& operator=(const ShownPicture& other);
    ShownPicture(ShownPicture&& other) noexcept;
    ShownPicture& operator=(ShownPicture&& other) noexcept;
    ~ShownPicture();

    // Ready for `size` with every pixel about to be written: kept as it is
    // when it has that size, lies where `display` asks for (its memory when
    // given, else ordinary memory) and nothing else holds it; made anew (the
    // pixels undefined) otherwise. False (invalid) when no memory is had.
    [[nodiscard]] bool Prepare(const wxSize& size, const DisplayLike& display = nullptr);
    void Reset();

    bool IsOk() const { return surface_ != nullptr; }
    wxSize GetSize() const;
    // Whether it lies in memory the display reads where it is.
    bool IsInDisplayMemory() const;

    // Calls write(top, stride) with the pixel rows (32-bit words, the top row
    // first), after the display has finished reading them, marks them changed
    // and answers what write answered; false (nothing called) without pixels.
    [[nodiscard]] bool WriteRows(const std::function<bool(unsigned char* top, std::ptrdiff_t stride)>& write);
    // Reads the pixel rows, as WriteRows, without changing them.
    [[nodiscard]] bool ReadRows(const std::function<bool(const unsigned char* top, std::ptrdiff_t stride)>& read) const;
    // Draws over the picture through a graphics context on it; false without one.
    bool DrawOver(const std::function<void(wxGraphicsContext&)>& draw);
    // Paints the picture at `at` (its whole size); nothing without one.
    void Paint(wxDC& dc, const wxPoint& at) const;

    // A copy of the pixels in ordinary memory; invalid without a picture or
    // when the copy cannot be made.
    ShownPicture CopyInOrdinaryMemory() const;
    // The pixels as an image (a copy); invalid without a picture.
    wxImage ToImage() const;

private:
    cairo_surface_t* surface_ = nullptr;
    // The display it was made like (null: ordinary memory); only compared.
    const void* madeFor_ = nullptr;
};

}  // namespace orvane
