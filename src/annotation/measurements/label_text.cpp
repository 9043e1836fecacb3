#include "annotation/measurements/label_text.h"

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <typeinfo>

#include <wx/graphics.h>

#include "annotation/drawing_context.h"

namespace annotation {

namespace {

// The kind of graphics context (its dynamic type), the linear part of its
// own matrix (labels are drawn and measured under that matrix alone, not
// under the drawing's zoom or turn; its scale or turn changes how the backend
// fits the glyphs to the device's pixels, and so the size, a shift does not),
// the font's description and the text.
using Key = std::tuple<const std::type_info*, double, double, double, double, std::string, std::string>;

struct Store {
    std::mutex mutex;
    std::map<Key, LabelExtent> extents;
    std::size_t measured = 0;
};

Store& GetStore() {
    static Store store;
    return store;
}

bool MakeKey(const DrawingContext& context, const wxFont& font, const wxString& text, Key& key) {
    wxGraphicsContext* gc = context.GetGraphicsContext();
    if (gc == nullptr || !font.IsOk()) return false;
    const AffineTransform m = context.GetGraphicsTransform();
    key = Key(&typeid(*gc), m.m11, m.m12, m.m21, m.m22, font.GetNativeFontInfoDesc().utf8_string(), text.utf8_string());
    return true;
}

bool Find(const Key& key, LabelExtent& extent) {
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    const auto it = store.extents.find(key);
    if (it == store.extents.end()) return false;
    extent = it->second;
    return true;
}

void Remember(const Key& key, const LabelExtent& extent) {
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    ++store.measured;
    if (store.extents.size() >= kMaxRemembered) store.extents.clear();
    store.extents[key] = extent;
}

}  // namespace

std::string FormatOneDecimal(double value, std::string_view suffix) {
    std::string text;
    if (std::isfinite(value)) {
        // to_chars rounds the exact binary value like printf's "%.1f", and
        // never uses the locale's decimal separator.
        char buffer[512];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
        text.assign(buffer, result.ptr);
    } else if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else {
        text = value < 0 ? "-inf" : "inf";
    }
    text.append(suffix);
    return text;
}

wxString FormatOneDecimalText(double value, std::string_view suffix) {
    const std::string text = FormatOneDecimal(value, suffix);
    return wxString::FromUTF8(text.data(), text.size());
}

wxString DescribeValue(const wxString& label, double value, std::string_view suffix) {
    if (label.empty()) return label;
    return label + wxString::FromUTF8(" = ") + FormatOneDecimalText(value, suffix);
}

LabelExtent MeasureLabel(DrawingContext& context, const wxString& text) {
    Key key;
    LabelExtent extent;
    const bool keyed = MakeKey(context, context.GetStyle().font, text, key);
    if (keyed && Find(key, extent)) return extent;
    context.GetDirectTextExtent(text, &extent.width, &extent.height);
    if (keyed && extent.height > 0.0) Remember(key, extent);
    return extent;
}

LabelExtent MeasureLabel(const wxFont& font, const wxString& text) {
    // Only the font is handed to the measuring context: the rest of the
    // style does not change the size of a text.
    auto lock = DrawingContext::LockMeasuringContext();
    wxGraphicsContext* gc = DrawingContext::GetMeasuringContext();
    LabelExtent extent;
    if (gc == nullptr) return extent;
    DrawingContext measuring(gc);
    Key key;
    const bool keyed = MakeKey(measuring, font, text, key);
    if (keyed && Find(key, extent)) return extent;
    Style style;
    style.font = font;
    measuring.SetStyle(style);
    measuring.GetDirectTextExtent(text, &extent.width, &extent.height);
    if (keyed && extent.height > 0.0) Remember(key, extent);
    return extent;
}

void ForgetLabelExtents() {
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.extents.clear();
}

std::size_t CountLabelMeasurements() {
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.measured;
}

}  // namespace annotation
