// The floor of an interaction: the least a toolkit program can do for one.
// A window laid out like the viewer's (a title band, a tool row, the view)
// keeps a grey picture of the view's size in a cairo image surface; every
// wheel step, left press, drag motion or key applies a new lookup table to
// the whole picture straight in that surface and repaints it. What is left is
// the toolkit's and the X server's own cost of an event and a full repaint.
//
// Usage: userpath_floor [TOP]   (TOP: the view's top edge, default 92)
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/wx.h>

namespace {

class FloorView : public wxWindow {
public:
    explicit FloorView(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &FloorView::OnPaint, this);
        Bind(wxEVT_SIZE, &FloorView::OnSize, this);
        Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent&) { Step(); });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { Step(); });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (e.LeftIsDown()) Step();
        });
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent&) { Step(); });
    }
    ~FloorView() override {
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
    }

private:
    void OnSize(wxSizeEvent& event) {
        const wxSize size = GetClientSize();
        if (size.x <= 0 || size.y <= 0) return;
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.x, size.y);
        width_ = size.x;
        height_ = size.y;
        grey_.resize(static_cast<std::size_t>(width_) * height_);
        unsigned noise = 7;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int v = 110 + (x * 90) / width_ + (y * 40) / height_ + static_cast<int>(noise >> 28);
                grey_[static_cast<std::size_t>(y) * width_ + x] = static_cast<std::uint8_t>(v);
            }
        }
        Apply();
        event.Skip();
    }

    void Step() {
        offset_ = (offset_ + 7) % 64;
        Apply();
        Refresh(false);
    }

    // One lookup table over the whole picture, written into the surface.
    void Apply() {
        std::uint8_t lut[256];
        for (int i = 0; i < 256; ++i) lut[i] = static_cast<std::uint8_t>(std::min(255, i + offset_));
        cairo_surface_flush(surface_);
        unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        for (int y = 0; y < height_; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
            const std::uint8_t* src = &grey_[static_cast<std::size_t>(y) * width_];
            for (int x = 0; x < width_; ++x) {
                const std::uint32_t g = lut[src[x]];
                row[x] = (g << 16) | (g << 8) | g;
            }
        }
        cairo_surface_mark_dirty(surface_);
    }

    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        if (surface_ == nullptr) return;
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
        cairo_set_source_surface(cr, surface_, 0, 0);
        cairo_paint(cr);
    }

    cairo_surface_t* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int offset_ = 0;
    std::vector<std::uint8_t> grey_;
};

class FloorApp : public wxApp {
public:
    bool OnInit() override {
        const int top = argc > 1 ? std::atoi(argv[1].c_str()) : 92;
        const wxRect area = wxDisplay(0u).GetClientArea();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "floor", area.GetPosition(), area.GetSize());
        auto* panel = new wxPanel(frame);
        panel->SetBackgroundColour(*wxBLACK);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->AddSpacer(top);
        sizer->Add(new FloorView(panel), 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2);
        panel->SetSizer(sizer);
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(FloorApp);
