#pragma once
// An owner-drawn horizontal slider: a track of three small bitmaps and a thumb
// dragged with the left button. While the button is held on the slider the
// pointer is confined to it (from each left press until the release, a lost
// capture, or the slider's end; a release the slider never hears, made over
// another application's window, is noticed by checks of the button's state
// while confined); every value change made by dragging is queued to the
// parent as wxEVT_SCROLL_CHANGED, and the end of a drag as
// wxEVT_SCROLL_THUMBRELEASE. Sliders are made by CreateBitmapSlider, which
// gives them the four built-in bitmaps.

#include <cstdint>

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/timer.h>

namespace kelto {

class BitmapSlider : public wxControl {
public:
    // Indexes of the four bitmaps.
    enum Part { kTrackLeft = 0, kTrackMiddle = 1, kTrackRight = 2, kThumb = 3, kPartCount = 4 };

    BitmapSlider() = default;
    ~BitmapSlider() override;

    // Creates the borderless control, laid out left to right, painting its own
    // background in the parent's colour.
    [[nodiscard]] bool Create(wxWindow* parent, wxWindowID id);

    // Stores the value when it differs and repaints at once; no event. Nothing
    // keeps the value within min and max.
    void SetValue(int value);
    // As SetValue, then queues wxEVT_SCROLL_CHANGED and wxEVT_SCROLL_THUMBRELEASE.
    void SetValueAndNotify(int value);
    // Stores the three without repainting.
    void SetValueAndRange(int value, int min, int max);
    // Replaces one bitmap without repainting.
    void SetBitmap(int index, const wxBitmap& bitmap);

    int GetValue() const { return value_; }
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }
    int GetRange() const { return max_ - min_; }
    int GetValueOffset() const { return value_ - min_; }
    bool IsDragging() const { return dragging_; }
    // Whether this slider's press keeps the pointer confined now.
    bool IsConfining() const { return confining_; }

    // Geometry in client coordinates, from the client area and the thumb.
    // The leftmost and rightmost thumb centres.
    int GetTrackLeft() const;
    int GetTrackRight() const;
    // The left edge the thumb is drawn at.
    int GetThumbDrawX() const;
    // The rectangle a press must hit to drag the thumb.
    wxRect GetThumbRect() const;
    // The value a thumb centred at x stands for.
    int PositionToValue(int x) const;

    // Draws the slider as painting does.
    void Draw(wxDC& dc);

    // Written directly by the panels that set a range before a value.
    int value_ = 0;
    int min_ = 0;
    int max_ = 0;

protected:
    wxSize DoGetBestSize() const override;

private:
    // In 64 bits: a range as wide as an int's (a frame count, or min and max of
    // opposite signs) overflows an int once it is subtracted or multiplied.
    std::int64_t RangeOrOne() const { return max_ != min_ ? std::int64_t{max_} - min_ : 1; }
    // left + (value - min) * span / range, the thumb's centre for a span.
    int ThumbCentre(int left, int span) const;
    int ThumbWidth() const;
    int ThumbHeight() const;
    void SendScrollEvent(wxEventType type);
    void Confine();
    void Unconfine();

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    // While confining: a left button found up on two checks in a row ends
    // the press as a lost capture does (a release still queued is heard first).
    void OnReleaseCheck(wxTimerEvent& event);

    bool dragging_ = false;
    wxBitmap bitmaps_[kPartCount];
    // Whether this slider's press confined the pointer (and must lift it).
    bool confining_ = false;
    wxTimer releaseCheck_;
    // Checks in a row, since the last one that found the button down, that found it up.
    int releaseChecksUp_ = 0;

    wxDECLARE_EVENT_TABLE();
};

// Makes a slider with the built-in bitmaps (decoded on the first call and
// shared by every slider) and the value and range as given, and creates its
// window. The only way sliders are made.
BitmapSlider* CreateBitmapSlider(wxWindow* parent, wxWindowID id, int value, int min, int max);

}  // namespace kelto
