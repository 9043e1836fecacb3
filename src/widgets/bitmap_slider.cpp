#include "widgets/bitmap_slider.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/imagpng.h>
#include <wx/utils.h>

#include "art/slider_bitmaps.h"
#include "platform/pointer_confinement.h"
#include "widgets/drawing.h"

namespace kelto {

wxBEGIN_EVENT_TABLE(BitmapSlider, wxControl)
    EVT_PAINT(BitmapSlider::OnPaint)
    EVT_LEFT_DOWN(BitmapSlider::OnLeftDown)
    EVT_MOTION(BitmapSlider::OnMotion)
    EVT_LEFT_UP(BitmapSlider::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(BitmapSlider::OnCaptureLost)
wxEND_EVENT_TABLE()

namespace {
// The track's margins: the thumb's centre stays this far from the edges,
// plus half the thumb.
constexpr int kTrackInsetLeft = 5;
constexpr int kTrackInsetRight = 6;
constexpr int kTrackMargin = 5;
// How often a confining slider looks whether the left button is still down.
constexpr int kReleaseCheckMilliseconds = 100;
// Checks in a row that must find the button up before the press ends: the
// server reports the button up as soon as it is released, while the release
// event itself may still wait in the toolkit's queue; one check later it has
// been handled, with its position.
constexpr int kReleaseChecksToEnd = 2;

}  // namespace

BitmapSlider::~BitmapSlider() {
    // A slider that goes while the button is held must not leave the pointer confined.
    Unconfine();
    if (HasCapture()) ReleaseMouse();
}

bool BitmapSlider::Create(wxWindow* parent, wxWindowID id) {
    if (!wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE,
                           wxDefaultValidator, "control")) {
        return false;
    }
    SetLayoutDirection(wxLayout_LeftToRight);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(parent->GetBackgroundColour());
    releaseCheck_.SetOwner(this);
    Bind(wxEVT_TIMER, &BitmapSlider::OnReleaseCheck, this, releaseCheck_.GetId());
    return true;
}

void BitmapSlider::SetValue(int value) {
    if (value == value_) return;
    value_ = value;
    Refresh();
    Update();
}

void BitmapSlider::SetValueAndNotify(int value) {
    if (value == value_) return;
    SetValue(value);
    SendScrollEvent(wxEVT_SCROLL_CHANGED);
    SendScrollEvent(wxEVT_SCROLL_THUMBRELEASE);
}

void BitmapSlider::SetValueAndRange(int value, int min, int max) {
    value_ = value;
    min_ = min;
    max_ = max;
}

void BitmapSlider::SetBitmap(int index, const wxBitmap& bitmap) {
    if (index >= 0 && index < kPartCount) bitmaps_[index] = bitmap;
}

int BitmapSlider::ThumbWidth() const { return bitmaps_[kThumb].IsOk() ? bitmaps_[kThumb].GetWidth() : 0; }

int BitmapSlider::ThumbHeight() const { return bitmaps_[kThumb].IsOk() ? bitmaps_[kThumb].GetHeight() : 0; }

int BitmapSlider::GetTrackLeft() const { return GetClientAreaOrigin().x + kTrackInsetLeft + ThumbWidth() / 2; }

int BitmapSlider::GetTrackRight() const {
    return GetClientAreaOrigin().x + GetClientSize().x - kTrackInsetRight - ThumbWidth() / 2;
}

int BitmapSlider::ThumbCentre(int left, int span) const {
    const std::int64_t centre = left + (std::int64_t{value_} - min_) * span / RangeOrOne();
    // A value far outside the range lies far off the control; it stays an int.
    return static_cast<int>(std::clamp<std::int64_t>(centre, INT_MIN / 2, INT_MAX / 2));
}

int BitmapSlider::GetThumbDrawX() const {
    const int left = GetTrackLeft();
    return ThumbCentre(left, GetTrackRight() - left + 1) - ThumbWidth() / 2;
}

wxRect BitmapSlider::GetThumbRect() const {
    if (!bitmaps_[kThumb].IsOk()) return wxRect(0, 0, 0, 0);
    const int left = GetTrackLeft();
    const int x = ThumbCentre(left, GetTrackRight() - left) - ThumbWidth() / 2;
    return wxRect(x, 0, ThumbWidth(), ThumbHeight());
}

int BitmapSlider::PositionToValue(int x) const {
    const int left = GetTrackLeft();
    const int right = GetTrackRight();
    if (x <= left) return min_;
    if (x >= right) return max_;
    int span = right - left + 1;
    if (span == 0) span = 1;
    const std::int64_t range = RangeOrOne();
    // Between the ends the value lies between min and max, so it fits an int.
    if (range >= span) return static_cast<int>(min_ + (x - left) * range / span);
    return min_ + static_cast<int>(std::floor(static_cast<double>(x - left) * static_cast<double>(range) / span + 0.5));
}

wxSize BitmapSlider::DoGetBestSize() const {
    if (!bitmaps_[kThumb].IsOk()) return wxSize(wxDefaultCoord, wxDefaultCoord);
    return wxSize(wxDefaultCoord, ThumbHeight());
}

void BitmapSlider::Draw(wxDC& dc) {
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    const wxPoint origin = GetClientAreaOrigin();
    const wxSize size = GetClientSize();
    DrawThreePartBar(dc, wxRect(origin.x + kTrackMargin, origin.y, size.x - 2 * kTrackMargin, size.y),
                     bitmaps_[kTrackLeft], bitmaps_[kTrackMiddle], bitmaps_[kTrackRight]);
    if (bitmaps_[kThumb].IsOk()) dc.DrawBitmap(bitmaps_[kThumb], GetThumbDrawX(), (size.y - ThumbHeight()) / 2, true);
}

void BitmapSlider::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void BitmapSlider::SendScrollEvent(wxEventType type) {
    wxScrollEvent event(type, GetId(), value_, 0);
    event.SetEventObject(this);
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->AddPendingEvent(event);
}

void BitmapSlider::Confine() {
    // The window's rectangle on the screen, in the display's own pixels.
    const wxPoint position = ToPhys(GetScreenPosition());
    const wxSize size = ToPhys(GetSize());
    platform::ConfinePointer({position.x, position.y, position.x + size.x - 1, position.y + size.y - 1});
    confining_ = true;
    releaseChecksUp_ = 0;
    releaseCheck_.Start(kReleaseCheckMilliseconds);
}

void BitmapSlider::Unconfine() {
    if (!confining_) return;
    releaseCheck_.Stop();
    platform::ReleasePointer();
    confining_ = false;
}

void BitmapSlider::OnLeftDown(wxMouseEvent& event) {
    if (!HasCapture()) CaptureMouse();
    event.Skip();
    if (IsEnabled()) dragging_ = GetThumbRect().Contains(event.GetPosition());
    // Also a press beside the thumb or on a disabled slider keeps the pointer
    // on the slider until the release.
    Confine();
}

void BitmapSlider::OnMotion(wxMouseEvent& event) {
    event.Skip();
    if (!dragging_) return;
    const int value = PositionToValue(event.GetX());
    if (value == value_) return;
    SetValue(value);
    SendScrollEvent(wxEVT_SCROLL_CHANGED);
}

void BitmapSlider::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    // A release always frees the pointer, also one whose press lost the capture.
    if (!HasCapture()) {
        Unconfine();
        return;
    }
    ReleaseMouse();
    Unconfine();
    if (dragging_) {
        SetValue(PositionToValue(event.GetX()));
        SendScrollEvent(wxEVT_SCROLL_THUMBRELEASE);
    }
    dragging_ = false;
}

void BitmapSlider::OnCaptureLost(wxMouseCaptureLostEvent&) {
    dragging_ = false;
    // Whoever took the mouse (a dialog, another application) must not find
    // the pointer still confined to this slider.
    Unconfine();
}

void BitmapSlider::OnReleaseCheck(wxTimerEvent&) {
    if (!confining_) return;
    if (wxGetMouseState().LeftIsDown()) {
        releaseChecksUp_ = 0;
        return;
    }
    if (++releaseChecksUp_ < kReleaseChecksToEnd) return;
    // The release went elsewhere (over another application's window inside
    // the rectangle): the press ends without an event, like a lost capture.
    dragging_ = false;
    Unconfine();
    if (HasCapture()) ReleaseMouse();
}

namespace {

// The built-in bitmaps, decoded on the first factory call and shared by every
// slider until the process ends.
struct SharedSliderBitmaps {
    SharedSliderBitmaps() {
        // The images are the slider's own: it does not wait for the application
        // to register the PNG decoder.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        parts[BitmapSlider::kTrackLeft] = Decode(art::kSliderTrackLeft, sizeof art::kSliderTrackLeft);
        parts[BitmapSlider::kTrackMiddle] = Decode(art::kSliderTrackMiddle, sizeof art::kSliderTrackMiddle);
        parts[BitmapSlider::kTrackRight] = Decode(art::kSliderTrackRight, sizeof art::kSliderTrackRight);
        parts[BitmapSlider::kThumb] = Decode(art::kSliderThumb, sizeof art::kSliderThumb);
    }
    static wxBitmap Decode(const unsigned char* data, std::size_t length) {
        const wxImage image = LoadImageFromMemory(data, length, wxBITMAP_TYPE_PNG);
        return image.IsOk() ? wxBitmap(image) : wxBitmap();
    }
    wxBitmap parts[BitmapSlider::kPartCount];
};

const SharedSliderBitmaps& BuiltInBitmaps() {
    static const SharedSliderBitmaps bitmaps;
    return bitmaps;
}

}  // namespace

BitmapSlider* CreateBitmapSlider(wxWindow* parent, wxWindowID id, int value, int min, int max) {
    const SharedSliderBitmaps& bitmaps = BuiltInBitmaps();
    auto* slider = new BitmapSlider;
    for (int i = 0; i < BitmapSlider::kPartCount; ++i) slider->SetBitmap(i, bitmaps.parts[i]);
    slider->SetValueAndRange(value, min, max);
    // As with the toolkit's own windows, a slider that could not be made is
    // handed back uncreated.
    static_cast<void>(slider->Create(parent, id));
    return slider;
}

}  // namespace kelto
