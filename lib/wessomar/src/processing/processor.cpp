/*
 * Keeps the adopted frame, one enabled flag and value for every entry of the algorithm table, and
 * a generation counter that each change of frame or state raises through Changed. Settings folds
 * the enabled states that apply to the frame into one RenderSettings, which the Renderer turns
 * into bitmaps and pictures. ProcessedPicture keeps its result together with the generation it was
 * made at, so calls without a change in between return that same picture, and ProcessedBitmap
 * reuses it while it is current. States are indexed by position in AllAlgorithms(), so every
 * AlgorithmInfo passed in must be an element of that table.
 */
#include "processing/processor.h"

#include "processing/colour_tables.h"
#include "processing/state_xml.h"

namespace wessomar {

// One default state (off, value 0) per table entry, including algorithms that do not apply to the
// loaded image.
Processor::Processor() : states_(AllAlgorithms().size()) {}

bool Processor::Adopt(std::unique_ptr<DecodedImage> image) {
    if (image == nullptr || image->frames.empty()) return false;
    const cv::Mat& frame = image->frames.front();
    if (frame.empty() || frame.dims != 2) return false;
    // Only the first frame is checked: a monochrome one must be 8-bit with a 256-entry display
    // table or 16-bit with 65536 entries (one entry per possible value); a colour one must be
    // 8-bit B, G, R.
    if (image->monochrome) {
        const bool eight = frame.type() == CV_8UC1 && image->displayLut.size() == 256;
        const bool sixteen = frame.type() == CV_16UC1 && image->displayLut.size() == 65536;
        if (!eight && !sixteen) return false;
    } else if (frame.type() != CV_8UC3) {
        return false;
    }
    // The renderer shares the frame through this pointer; Changed afterwards moves the generation
    // on, so a picture kept from the previous frame is never handed out again. The algorithm
    // states are kept across frames.
    image_ = std::shared_ptr<const DecodedImage>(std::move(image));
    renderer_.Reset(image_);
    Changed();
    return true;
}

int Processor::AlgorithmCount(int step) const {
    int count = 0;
    for (const AlgorithmInfo& info : AllAlgorithms()) {
        if (info.step == step && AppliesToImage(info, Monochrome())) ++count;
    }
    return count;
}

const AlgorithmInfo* Processor::AlgorithmAt(int step, int index) const {
    if (index < 0) return nullptr;
    for (const AlgorithmInfo& info : AllAlgorithms()) {
        // index counts down once per matching entry, so index 2 yields the third algorithm of the
        // step that applies, in table order, matching what AlgorithmCount counts.
        if (info.step == step && AppliesToImage(info, Monochrome()) && index-- == 0) return &info;
    }
    return nullptr;
}

const AlgorithmInfo* Processor::FindPresent(int step, int id) const {
    // The lookup covers the whole table; an algorithm that exists but does not apply to the image
    // still yields null.
    const int index = AlgorithmIndex(step, id);
    if (index < 0) return nullptr;
    const AlgorithmInfo& info = AllAlgorithms()[index];
    return AppliesToImage(info, Monochrome()) ? &info : nullptr;
}

// Pointer difference from the table start gives the state's position.
AlgorithmState Processor::State(const AlgorithmInfo& info) const { return states_[&info - AllAlgorithms().data()]; }

bool Processor::SetParameter(const AlgorithmInfo& info, int value) {
    // Inclusive bounds; an on/off algorithm with range (0, 0) accepts only 0.
    if (value < info.minimum || value > info.maximum) return false;
    AlgorithmState& state = states_[&info - AllAlgorithms().data()];
    // Only a real change raises the generation, so setting the same value again keeps the kept
    // picture.
    if (state.value != value) {
        state.value = value;
        Changed();
    }
    return true;
}

void Processor::Enable(const AlgorithmInfo& info, bool on) {
    AlgorithmState& state = states_[&info - AllAlgorithms().data()];
    if (state.enabled != on) {
        state.enabled = on;
        Changed();
    }
}

std::string Processor::StateXml() const {
    std::vector<StateEntry> entries;
    const auto all = AllAlgorithms();
    for (std::size_t i = 0; i < all.size(); ++i) {
        entries.push_back({all[i].step, all[i].id, states_[i].enabled, states_[i].value});
    }
    return WriteStateXml(entries);
}

bool Processor::SetStateXml(const std::string& text) {
    const auto entries = ReadStateXml(text);
    if (!entries) return false;
    // A fresh vector of defaults: algorithms the text does not name end up off, and returning
    // early leaves states_ untouched.
    std::vector<AlgorithmState> states(AllAlgorithms().size());
    for (const StateEntry& entry : *entries) {
        const int index = AlgorithmIndex(entry.step, entry.id);
        // One unknown step and id pair refuses the whole text; applicability to the current image
        // is not checked, so states of absent algorithms can be set too.
        if (index < 0) return false;
        const AlgorithmInfo& info = AllAlgorithms()[index];
        if (entry.value < info.minimum || entry.value > info.maximum) return false;
        // If the text names the same algorithm twice, the later entry wins.
        states[index] = {entry.enabled, entry.value};
    }
    states_ = std::move(states);
    Changed();
    return true;
}

void Processor::ResetState() {
    states_.assign(AllAlgorithms().size(), AlgorithmState{});
    Changed();
}

RenderSettings Processor::Settings() const {
    RenderSettings s;
    const bool monochrome = Monochrome();
    const auto all = AllAlgorithms();
    // Colour maps take precedence in the order of the system's rendering.
    int colourTable = 0;
    // 5 lies above every map number, so the first enabled map always takes it and each later one
    // only if its number is lower: with maps 3 and 2 enabled, table 2 is chosen whatever the table
    // order.
    int colourPriority = 5;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const AlgorithmInfo& info = all[i];
        const AlgorithmState& state = states_[i];
        if (!state.enabled || !AppliesToImage(info, monochrome)) continue;
        switch (info.id) {
            case algo::kMirror:
                s.geometry.mirror = true;
                break;
            case algo::kFlip:
                // Turns add up: flip and rotate both enabled give 3 quarter turns; the sum is not
                // reduced here.
                s.geometry.quarterTurns += 2;
                break;
            case algo::kRotate90:
                s.geometry.quarterTurns += 1;
                break;
            case algo::kAutoLevels:
                s.autoLevels = true;
                break;
            case algo::kBrightness:
                s.brightness = state.value;
                break;
            case algo::kContrast:
                s.contrast = state.value;
                break;
            case algo::kGamma:
                s.gamma = state.value;
                break;
            case algo::kNegative:
                s.negative = true;
                break;
            case algo::kColourMap1:
                if (colourPriority > 1) {
                    colourPriority = 1;
                    colourTable = 1;
                }
                break;
            case algo::kColourMap2:
                if (colourPriority > 2) {
                    colourPriority = 2;
                    colourTable = 2;
                }
                break;
            case algo::kColourMap3:
                if (colourPriority > 3) {
                    colourPriority = 3;
                    colourTable = 3;
                }
                break;
            case algo::kColourMap4:
                if (colourPriority > 4) {
                    colourPriority = 4;
                    colourTable = 4;
                }
                break;
            case algo::kSoftenSharpen:
                s.softenSharpen = state.value;
                break;
            case algo::kEmboss:
                s.emboss = state.value;
                break;
            case algo::kHue:
                s.hue = state.value;
                break;
            case algo::kSaturation:
                s.saturation = state.value;
                break;
            case algo::kMedian:
                s.median = true;
                break;
            default:
                // Every other enabled algorithm of the filter step is passed on by id, in table
                // order.
                if (info.step == kStepFilters) s.filters.push_back(info.id);
                break;
        }
    }
    if (monochrome && colourTable != 0) s.colourMap = SystemColourTable(colourTable);
    return s;
}

// generation_ starts at 1 and pictureGeneration_ at 0, so the first ProcessedPicture always
// renders.
void Processor::Changed() { ++generation_; }

WsmBitmapBlock* Processor::ProcessedBitmap() {
    if (!Loaded()) return nullptr;
    // The bitmap is not kept; without a current picture each call renders again.
    if (pictureGeneration_ == generation_ && !picture_.empty()) return BitmapFromPicture(picture_);
    return renderer_.Bitmap(Settings());
}

WsmBitmapBlock* Processor::OriginalBitmap() {
    if (!Loaded()) return nullptr;
    return renderer_.Bitmap(RenderSettings{});
}

cv::Mat Processor::ProcessedPicture() {
    if (!Loaded()) return {};
    if (pictureGeneration_ != generation_ || picture_.empty()) {
        picture_ = renderer_.Picture(Settings());
        pictureGeneration_ = generation_;
    }
    return picture_;
}

void Processor::PurgeBuffers() {
    renderer_.Purge();
    picture_.release();
    // Together with the released picture this forces the next ProcessedPicture to render anew.
    pictureGeneration_ = 0;
}

}  // namespace wessomar
