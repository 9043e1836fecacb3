// The image processor's pictures: processed bitmaps to toolkit images, the
// colour maps it renders itself, isodensity marks, histogram and relief.

#include <algorithm>
#include <array>
#include <cstring>

#include "proc2d/dib.h"
#include "proc2d/image_processor.h"
#include "proc2d/image_processor_internal.h"
#include "proc2d/library_ids.h"

namespace proc2d {

namespace {

using ids::kNegative;
using ids::kStepAdjustments;
// The colour maps in the order they are switched and recorded.
constexpr int kColorMaps[4] = {ids::kColorMap1, ids::kColorMap2, ids::kColorMap3, ids::kColorMap4};
// The adjustment step's window parameters in the order brightness, contrast, gamma; NeutralWindow
// and DrawHistogram index them 0, 1 and 2 in that order.
constexpr int kWindow[3] = {ids::kBrightness, ids::kContrast, ids::kGamma};
// Bits per pixel of the toolkit bitmaps handed out for display.
constexpr int kDisplayDepth = 24;

}  // namespace

// --- bitmaps ----------------------------------------------------------------

BitmapHandle ImageProcessor::GetProcessedBitmap(int handle) {
    // Answers null instead of calling into an unbound library, so callers treat an unbound library
    // like a processor that has no bitmap.
    if (!IsLibraryBound()) return nullptr;
    return GetProcessingDLL()->ImageProcessor2DGetProcessedHBITMAP(handle);
}

// HandleAt is checked before the binding, so an index outside the frames fails even without the
// library; -1 is the main processor. A missing bitmap or a refused Attach also answers false.
bool ImageProcessor::FetchProcessedBitmap(BitmapBits& bits, int index) {
    int handle = 0;
    if (!HandleAt(index, handle) || !IsLibraryBound()) return false;
    BitmapHandle bitmap = GetProcessedBitmap(handle);
    if (bitmap == nullptr) return false;
    return bits.Attach(bitmap);
}

// The library's bitmap converted as it stands, with whatever colour maps the library has on; an
// empty image when there is no bitmap or the conversion fails.
wxImage ImageProcessor::GetPlainImage(int handle) {
    BitmapBits bits;
    BitmapHandle bitmap = GetProcessedBitmap(handle);
    if (bitmap == nullptr || !bits.Attach(bitmap)) return wxImage();
    wxImage image;
    if (!BitmapToImage(bits, image)) return wxImage();
    return image;
}

// Records which of the four maps are on for this processor and switches those off, so the next
// fetched bitmap comes without the library's maps. It always answers true, and the flags keep the
// state from before the switch even where switching off was refused.
bool ImageProcessor::SwitchOffColorMaps(int index, ColorMapFlags& flags) {
    for (int i = 0; i < 4; ++i) {
        flags[i] = IsAlgoEnabled(kStepAdjustments, kColorMaps[i], index);
        // A map the library keeps on stays recorded as on, and is switched on again after.
        if (flags[i]) static_cast<void>(EnableAlgoOn(kStepAdjustments, kColorMaps[i], false, index));
    }
    return true;
}

// Only maps recorded as on are switched on again. A refused one makes the result false, but the
// loop still goes on with the rest.
bool ImageProcessor::SwitchOnColorMaps(const ColorMapFlags& flags, int index) {
    bool result = true;
    for (int i = 0; i < 4; ++i) {
        if (flags[i] && !EnableAlgoOn(kStepAdjustments, kColorMaps[i], true, index)) result = false;
    }
    return result;
}

// Each 8-bit pixel picks an entry of the table chosen by the first recorded map and by extreme
// marking; for example, flags {false, true, true, false} choose table 2. Any other depth or an
// unreadable bitmap answers false.
bool ImageProcessor::MapThroughColorTable(const BitmapBits& bits, const ColorMapFlags& flags, wxImage& image) {
    if (!bits.IsReadable() || bits.GetBitsPerPixel() != 8) return false;
    ColorTableEntries table;
    colorTable_.GetTable(ColorTableForMaps(flags), extremeMarking_, table);
    // Every pixel is written below, so the image is not cleared first.
    if (!image.Create(bits.GetWidth(), bits.GetHeight(), false)) return false;
    unsigned char* out = image.GetData();
    for (int y = 0; y < bits.GetHeight(); ++y) {
        // Rows are read through PixelAddress, so any padding at the end of a source row is
        // skipped; the output is packed RGB, as wxImage data is laid out.
        const unsigned char* in = bits.PixelAddress(0, y);
        for (int x = 0; x < bits.GetWidth(); ++x) {
            const ColorEntry& entry = table[in[x]];
            *out++ = entry.red;
            *out++ = entry.green;
            *out++ = entry.blue;
        }
    }
    return true;
}

// The maps are off only while mapsOff lives; its destructor switches them on again on success and
// on failure. A failed mapping destroys the image, so the caller never gets a half-filled picture.
bool ImageProcessor::GetColorTableImage(wxImage& image, int index) {
    int handle = 0;
    if (!HandleAt(index, handle)) return false;
    detail::ColorMapsOff mapsOff(*this, index);
    BitmapBits bits;
    if (!FetchProcessedBitmap(bits, index)) return false;
    if (!MapThroughColorTable(bits, mapsOff.Flags(), image)) {
        image.Destroy();
        return false;
    }
    return true;
}

// The plain picture when forcePlain is set or when neither extreme marking nor isodensity marks
// need this class's own colour table.
wxImage ImageProcessor::ImageOf(int index, bool forcePlain) {
    int handle = 0;
    if (!HandleAt(index, handle)) return wxImage();
    if (forcePlain || (!extremeMarking_ && !isodensityActive_)) return GetPlainImage(handle);
    wxImage image;
    if (!GetColorTableImage(image, index)) return wxImage();
    return image;
}

wxImage ImageProcessor::GetProcessedImage(bool forcePlain) {
    // Relief mode replaces both the plain and the colour-table picture unless forcePlain asks for
    // the plain one.
    if (reliefMode_ && !forcePlain) {
        wxImage image;
        if (!GetReliefImage(image)) return wxImage();
        return image;
    }
    return ImageOf(-1, forcePlain);
}

wxImage ImageProcessor::GetFrameImage(int frameIndex, bool forcePlain) {
    const int count = GetFrameCount();
    // A single-frame image has no frame pictures; with 3 frames, only indexes 0 to 2 give one.
    if (count == 1 || frameIndex < 0 || frameIndex >= count) return wxImage();
    // The relief picture is always made from the main processor, whichever frame is asked for.
    if (reliefMode_ && !forcePlain) {
        wxImage image;
        if (!GetReliefImage(image)) return wxImage();
        return image;
    }
    return ImageOf(frameIndex, forcePlain);
}

// Mirrors the choices in GetProcessedImage and ImageOf: true only when relief mode does not apply
// and the colour-table path is not taken.
bool ImageProcessor::IsProcessedImagePlain(bool forcePlain) const {
    return !(reliefMode_ && !forcePlain) && (forcePlain || (!extremeMarking_ && !isodensityActive_));
}

wxBitmap ImageProcessor::GetProcessedDisplayBitmap(bool forcePlain) {
    // Relief and colour-table pictures are first built as a wxImage and then turned into a 24-bit
    // bitmap; the plain one skips the wxImage step.
    if (!IsProcessedImagePlain(forcePlain)) {
        const wxImage image = GetProcessedImage(forcePlain);
        return image.IsOk() ? wxBitmap(image, kDisplayDepth) : wxBitmap();
    }
    wxBitmap bitmap;
    BitmapBits bits;
    // A conversion that fails leaves the bitmap invalid: the answer for no picture.
    if (FetchProcessedBitmap(bits, -1)) static_cast<void>(BitmapToDisplayBitmap(bits, bitmap));
    return bitmap;
}

// Refused for colour images, and the flag then stays as it was; it only changes which table
// MapThroughColorTable uses.
bool ImageProcessor::SetExtremeMarking(bool on) {
    if (!monochrome_) return false;
    extremeMarking_ = on;
    return true;
}

// --- isodensity marks -------------------------------------------------------

bool ImageProcessor::PickIsodensityAt(int x, int y, int index, int& grey, int& slot) {
    // This needs a monochrome image and the isodensity marks made by Init.
    if (!monochrome_ || !isodensity_) return false;
    detail::ColorMapsOff mapsOff(*this, index);
    BitmapBits bits;
    if (!FetchProcessedBitmap(bits, index) || !bits.IsReadable() || bits.GetBitsPerPixel() != 8) return false;
    if (x < 0 || y < 0 || x >= bits.GetWidth() || y >= bits.GetHeight()) return false;
    // The value is the library's processed grey level, read with the maps off, not a table colour.
    grey = *bits.PixelAddress(x, y);
    slot = isodensity_->AddValue(grey);
    // Once a value is picked, the later pictures go through the colour table.
    isodensityActive_ = true;
    return true;
}

bool ImageProcessor::PickIsodensity(int x, int y, int& grey, int& slot) {
    return PickIsodensityAt(x, y, -1, grey, slot);
}

bool ImageProcessor::PickIsodensityInFrame(int x, int y, int frameIndex, int& grey, int& slot) {
    // An index outside the frames fails here instead of reaching PickIsodensityAt.
    if (frameHandles_.empty() || frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= frameHandles_.size()) {
        return false;
    }
    return PickIsodensityAt(x, y, frameIndex, grey, slot);
}

bool ImageProcessor::ClearIsodensity() {
    if (!isodensity_) return false;
    isodensity_->Clear();
    // With isodensity off, pictures go back to the plain path unless extreme marking is on.
    isodensityActive_ = false;
    return true;
}

bool ImageProcessor::SetIsodensityColor(int index, int red, int green, int blue) {
    if (!isodensity_) return false;
    // The colour is stored in the colour table's marks; isodensity_ is only checked to exist.
    colorTable_.SetMarkColor(index, red, green, blue);
    return true;
}

bool ImageProcessor::SetIsodensityCount(int count) {
    if (!isodensity_) return false;
    isodensity_->SetCount(count);
    return true;
}

bool ImageProcessor::SetIsodensityWidth(int width) {
    if (!isodensity_) return false;
    isodensity_->SetWidth(width);
    return true;
}

// --- histogram --------------------------------------------------------------

namespace {

// The ends of the grey scale, where over-exposed and empty areas pile up.
constexpr int kEndLevels[6] = {0, 255, 1, 254, 2, 253};

// The counters must hold at least kColorTableSize entries.
unsigned int MaximumOf(const unsigned int* counters) { return *std::max_element(counters, counters + kColorTableSize); }

// Counts the levels of an 8-bit picture. Four counter sets taken in turn let
// neighbouring pixels of one level, the usual case in a radiograph, be
// counted without each increment waiting for the one before.
void CountLevels(const BitmapBits& bits, unsigned int* counters) {
    std::array<std::array<unsigned int, kColorTableSize>, 4> sets{};
    const int width = bits.GetWidth();
    const unsigned char* row = bits.GetBits();
    // The row pointer advances by GetBytesPerRow, so padding bytes at the ends of rows are never
    // counted.
    for (int y = 0; y < bits.GetHeight(); ++y, row += bits.GetBytesPerRow()) {
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            ++sets[0][row[x]];
            ++sets[1][row[x + 1]];
            ++sets[2][row[x + 2]];
            ++sets[3][row[x + 3]];
        }
        // The 0 to 3 pixels left at the end of a row go into the first set.
        for (; x < width; ++x) ++sets[0][row[x]];
    }
    for (int level = 0; level < kColorTableSize; ++level) {
        counters[level] = sets[0][level] + sets[1][level] + sets[2][level] + sets[3][level];
    }
}

// Window parameters set to 0 on the main processor for the object's life.
class NeutralWindow {
public:
    explicit NeutralWindow(ImageProcessor& processor) : processor_(processor) {
        // The current values are saved before they are set to 0, so Restore can put them back.
        for (int i = 0; i < 3; ++i) kept_[i] = processor_.GetAlgoParameter(kStepAdjustments, kWindow[i]);
        // A parameter the library refuses keeps its value: the counts are then
        // those of the picture as windowed, the nearest there is.
        for (int i = 0; i < 3; ++i)
            static_cast<void>(processor_.SetAlgoParameterOn(kStepAdjustments, kWindow[i], 0, -1));
    }
    ~NeutralWindow() { Restore(); }
    // This runs at most once, so the destructor does nothing after an explicit Restore.
    void Restore() {
        if (restored_) return;
        restored_ = true;
        // One that is refused keeps what the library made of it; nobody is left to tell.
        for (int i = 0; i < 3; ++i) {
            static_cast<void>(processor_.SetAlgoParameterOn(kStepAdjustments, kWindow[i], kept_[i], -1));
        }
    }

private:
    ImageProcessor& processor_;
    int kept_[3] = {0, 0, 0};
    bool restored_ = false;
};

}  // namespace

// The window is set to 0 and the maps are switched off before the fetch. An early return still
// restores both through the destructors.
bool ImageProcessor::BuildHistogram() {
    NeutralWindow window(*this);
    detail::ColorMapsOff mapsOff(*this, -1);
    unsigned int counters[kColorTableSize] = {};
    BitmapBits bits;
    if (!FetchProcessedBitmap(bits, -1)) return false;
    bool result = true;
    if (bits.IsReadable() && bits.GetBitsPerPixel() == 8) {
        CountLevels(bits, counters);
        unsigned int maximum = MaximumOf(counters);
        // The limit is one pixel in 128; a 512 x 512 picture gives 2048.
        const unsigned long long limit =
            static_cast<unsigned long long>(bits.GetWidth()) * static_cast<unsigned long long>(bits.GetHeight()) / 128;
        // Tame the ends: a flood of black or white must not flatten the rest.
        while (maximum > limit) {
            const unsigned int old = maximum;
            for (int level : kEndLevels) {
                if (counters[level] == old) counters[level] >>= 1;
            }
            maximum = MaximumOf(counters);
            bool endHoldsMaximum = false;
            for (int level : kEndLevels) endHoldsMaximum = endHoldsMaximum || counters[level] == maximum;
            if (!endHoldsMaximum) break;
        }
        // The tamed maximum is passed on for scaling.
        result = histogram_.SetCounts(counters, maximum);
    }
    // Teardown runs in the reverse order of setup: the bitmap is released, then the window is
    // restored, then the maps.
    bits.Release();
    window.Restore();
    // The answer is the counting's; maps the library will not switch on again
    // are beyond what the histogram can mend.
    static_cast<void>(mapsOff.Restore());
    return result;
}

bool ImageProcessor::DrawHistogram(wxBitmap& out, bool rebuild) {
    // An exception from building, from the table or from drawing becomes false.
    try {
        if (rebuild && !BuildHistogram()) return false;
        ColorMapFlags flags{};
        // The maps as the library holds them now choose the table, so the histogram shows the
        // colours the current picture uses.
        for (int i = 0; i < 4; ++i) flags[i] = IsAlgoEnabled(kStepAdjustments, kColorMaps[i], -1);
        ColorTableEntries table;
        colorTable_.GetTable(ColorTableForMaps(flags), extremeMarking_, table);
        return histogram_.Draw(out, GetAlgoParameter(kStepAdjustments, kWindow[0]),
                               GetAlgoParameter(kStepAdjustments, kWindow[1]),
                               GetAlgoParameter(kStepAdjustments, kWindow[2]),
                               IsAlgoEnabled(kStepAdjustments, kNegative, -1), table.data());
    } catch (...) {
        return false;
    }
}

// --- relief display mode ----------------------------------------------------

bool ImageProcessor::CanUseDisplayMode() {
    if (!monochrome_) return false;
    // Matching against these kind codes is exact and case-sensitive.
    static const char* const kKinds[] = {"PANO", "CRPANO", "KESTRUM", "CRIO", "SC", "IO", "DX", "CR"};
    const std::string kind = GetKindCode();
    return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return kind == k; });
}

bool ImageProcessor::SetDisplayMode(bool on) {
    // Switching off is always allowed; switching on needs CanUseDisplayMode.
    if (on && !CanUseDisplayMode()) return false;
    reliefMode_ = on;
    return true;
}

bool ImageProcessor::GetReliefImage(wxImage& image) {
    if (!monochrome_) return false;
    try {
        detail::ColorMapsOff mapsOff(*this, -1);
        BitmapBits bits;
        if (!FetchProcessedBitmap(bits, -1)) return false;
        if (!bits.IsReadable() || bits.GetBitsPerPixel() != 8) return false;
        ColorTableEntries table;
        colorTable_.GetTable(ColorTableForMaps(mapsOff.Flags()), extremeMarking_, table);

        // MakeReliefDib works on a Dib, so the bitmap is copied row by row into a new 8-bit one.
        // Each row copies the smaller of the two row widths.
        Dib* copy = CreateDib(bits.GetWidth(), bits.GetHeight(), 8);
        if (copy == nullptr) return false;
        const int stride = DibStride(copy);
        const int rowBytes = std::min(stride, bits.GetBytesPerRow());
        for (int row = 0; row < bits.GetHeight(); ++row) {
            std::memcpy(copy->pixels + static_cast<std::ptrdiff_t>(row) * stride,
                        bits.GetBits() + static_cast<std::ptrdiff_t>(row) * bits.GetBytesPerRow(),
                        static_cast<std::size_t>(rowBytes));
        }
        // The library's bitmap is released as soon as it is copied, and the copy is freed once the
        // relief exists.
        bits.Release();
        Dib* relief = MakeReliefDib(copy, copy->width, copy->height);
        FreeDib(copy);
        if (relief == nullptr) return false;

        const bool created = image.Create(relief->width, relief->height, false);
        if (created) {
            const int reliefStride = DibStride(relief);
            unsigned char* out = image.GetData();
            // The relief's last memory row is its top row.
            for (int row = relief->height - 1; row >= 0; --row) {
                const unsigned char* in = relief->pixels + static_cast<std::ptrdiff_t>(row) * reliefStride;
                for (int x = 0; x < relief->width; ++x) {
                    const ColorEntry& entry = table[in[x]];
                    *out++ = entry.red;
                    *out++ = entry.green;
                    *out++ = entry.blue;
                }
            }
            // The relief's size is kept only when the image was created.
            reliefWidth_ = relief->width;
            reliefHeight_ = relief->height;
        }
        FreeDib(relief);
        if (!created) return false;
        // Unlike BuildHistogram, the answer here is whether the maps went back on.
        return mapsOff.Restore();
    } catch (...) {
        // Any exception becomes false. The maps are still switched on again as mapsOff is
        // destroyed during unwinding.
        return false;
    }
}

}  // namespace proc2d
