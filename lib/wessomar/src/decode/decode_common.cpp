/*
 * These are the shared helpers of the image decoders. They run work on threads, estimate memory to
 * size the thread count, and pull the stored bits of each sample into a cv::Mat, turning signed
 * data into unsigned order. BuildDisplayLut then maps those stored values to 8-bit display greys
 * through a window, a rescale, a plain ramp or a percentile range taken from a reference frame.
 * The rest cleans up text for XML: trimming, ASCII case changes and UTF-8 repair. Numbers are
 * formatted and parsed without locale.
 */
#include "decode/decode_common.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <thread>
#include <vector>

#include <opencv2/core/utility.hpp>

namespace wessomar::decode {

namespace {

template <typename T>
void StoreSamples(const T* in, T* out, std::size_t count, int shift, unsigned mask, unsigned flip) {
    for (std::size_t i = 0; i < count; ++i) {
        // Shift, mask, then flip the top stored bit. For signed 12-bit data (flip 0x800), -1
        // (0xFFF) becomes 2047, 0 becomes 2048 and -2048 (0x800) becomes 0, so stored values sort
        // in unsigned order.
        out[i] = static_cast<T>(((static_cast<unsigned>(in[i]) >> shift) & mask) ^ flip);
    }
}

// Samples stored a chunk at a time on the processing threads: a frame's
// values go into fresh memory, and its pages are faulted in on every core at
// once instead of one after the other.
constexpr std::size_t kStoreChunk = std::size_t{1} << 18;

template <typename T>
void StoreSamplesInParallel(const T* in, T* out, std::size_t count, int shift, unsigned mask, unsigned flip) {
    // Rounds up. 500,000 samples give 2 chunks of 262,144 and 237,856; 262,144 or fewer samples
    // stay on the calling thread.
    const std::size_t chunks = (count + kStoreChunk - 1) / kStoreChunk;
    if (chunks < 2) {
        StoreSamples(in, out, count, shift, mask, flip);
        return;
    }
    cv::parallel_for_(cv::Range(0, static_cast<int>(chunks)), [&](const cv::Range& range) {
        for (int c = range.start; c < range.end; ++c) {
            const std::size_t first = static_cast<std::size_t>(c) * kStoreChunk;
            // The min trims the last chunk, so no chunk reads or writes past count.
            StoreSamples(in + first, out + first, std::min(kStoreChunk, count - first), shift, mask, flip);
        }
    });
}

// Modality value of a lookup index (a stored value in unsigned order).
double ModalityValue(const MonochromeRules& rules, int index) {
    double stored = index;
    if (rules.isSigned) {
        // Undoes the flip applied when storing. For signed 12-bit data, index 2047 gives stored
        // -1, and with slope 1 and intercept -1024 the value is -1025.
        stored -= static_cast<double>(1u << (rules.bitsStored - 1));
    }
    return stored * rules.slope + rules.intercept;
}

unsigned char ToGrey(double value) {
    if (!(value > 0.0)) {
        return 0;  // also NaN
    }
    if (value >= 255.0) {
        return 255;
    }
    // lround rounds halves away from zero, so 127.5 gives 128.
    return static_cast<unsigned char>(std::lround(value));
}

}  // namespace

int DecoderCores() {
    // hardware_concurrency may answer 0, hence the floor of 1. It is computed once and cached.
    static const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return cores;
}

void RunWorkers(int count, const std::function<void(int)>& work) {
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(std::max(count, 1)));  // no allocation once a thread runs
    // Workers 1 to count-1 get threads; index 0 runs on the caller. When thread creation stops
    // early, the later indices never run, so work must not rely on every index running; only 0 is
    // sure to.
    for (int w = 1; w < count; ++w) {
        try {
            workers.emplace_back(work, w);
        } catch (...) {
            break;  // fewer threads then (refused, or no memory for its start)
        }
    }
    work(0);
    for (auto& worker : workers) {
        worker.join();
    }
}

int ThreadsWithinBudget(std::uint64_t bytes, std::uint64_t perThread, int wanted) {
    // Each step checks the cost with the current count before adding one. If counts 1 and 2 fit
    // the budget and 3 does not, the answer is 3. The answer is at least 1 and at most wanted.
    int threads = 1;
    while (threads < wanted &&
           WithinLoadBudget(SaturatingSum(bytes, SaturatingProduct(perThread, static_cast<std::uint64_t>(threads))))) {
        ++threads;
    }
    return threads;
}

std::uint64_t LoadBytes(std::uint64_t pixels, std::uint64_t samples, std::uint64_t workingPerSample,
                        std::uint64_t frames, std::uint64_t keptPerPixel, std::uint64_t fixed) {
    // For example, 512×512 pixels, 1 sample and 8 working bytes give 2,097,152 bytes. With 2 kept
    // bytes per pixel over 100 frames, 52,428,800 more are kept, plus fixed.
    const std::uint64_t working = SaturatingProduct(SaturatingProduct(pixels, samples), workingPerSample);
    const std::uint64_t kept = SaturatingProduct(SaturatingProduct(pixels, keptPerPixel), frames);
    return SaturatingSum(SaturatingSum(working, kept), fixed);
}

cv::Mat StoredValues(const std::uint8_t* raw, int rows, int columns, const MonochromeRules& rules) {
    // Stored bits are clamped to 1..bitsAllocated. For 12 stored bits the mask is 0xFFF, and for
    // signed data flip is 0x800.
    const int bits = std::clamp(rules.bitsStored, 1, rules.bitsAllocated);
    const unsigned mask = bits >= 32 ? 0xffffffffu : ((1u << bits) - 1u);
    const unsigned flip = rules.isSigned ? (1u << (bits - 1)) : 0u;
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (rules.bitsAllocated == 8) {
        cv::Mat out(rows, columns, CV_8UC1);
        StoreSamplesInParallel(raw, out.ptr<std::uint8_t>(), count, rules.shift, mask, flip);
        return out;
    }
    // Anything but 8 allocated bits is read as native-order 16-bit samples, so raw must hold
    // rows*columns of them.
    cv::Mat out(rows, columns, CV_16UC1);
    StoreSamplesInParallel(reinterpret_cast<const std::uint16_t*>(raw), out.ptr<std::uint16_t>(), count, rules.shift,
                           mask, flip);
    return out;
}

void StoreValuesInPlace(cv::Mat& frame, const MonochromeRules& rules, int sampleBits) {
    const int bits = std::clamp(rules.bitsStored, 1, rules.bitsAllocated);
    // No shift, no sign and samples no wider than the stored bits mean masking would change
    // nothing. An example is 12-bit data held in a frame with sampleBits 12.
    if (rules.shift == 0 && !rules.isSigned && sampleBits <= bits) {
        return;
    }
    const unsigned mask = bits >= 32 ? 0xffffffffu : ((1u << bits) - 1u);
    const unsigned flip = rules.isSigned ? (1u << (bits - 1)) : 0u;
    const std::size_t count = frame.total();
    if (frame.depth() == CV_8U) {
        StoreSamples(frame.ptr<std::uint8_t>(), frame.ptr<std::uint8_t>(), count, rules.shift, mask, flip);
    } else {
        StoreSamples(frame.ptr<std::uint16_t>(), frame.ptr<std::uint16_t>(), count, rules.shift, mask, flip);
    }
}

double LinearWindow(double x, double centre, double width) {
    // Centre 40 and width 400 give lower -160 and upper 239. So -160 maps to 0, 39.5 to 127.5 and
    // anything above 239 to 255. At width 1, lower equals upper, so every x returns before the
    // division.
    const double lower = centre - 0.5 - (width - 1.0) / 2.0;
    const double upper = centre - 0.5 + (width - 1.0) / 2.0;
    if (x <= lower) {
        return 0.0;
    }
    if (x > upper) {
        return 255.0;
    }
    return ((x - (centre - 0.5)) / (width - 1.0) + 0.5) * 255.0;
}

namespace {

// How many of the frame's samples hold each stored value (`size` of them).
std::vector<std::uint64_t> Histogram(const cv::Mat& frame, int size, std::uint64_t& total) {
    std::vector<std::uint64_t> histogram(static_cast<std::size_t>(size), 0);
    total = 0;
    // Every stored value indexes the table directly, so size must exceed the largest one: 256 for
    // 8-bit frames and 65536 for 16-bit frames cover every value.
    for (int r = 0; r < frame.rows; ++r) {
        if (frame.depth() == CV_8U) {
            const auto* row = frame.ptr<std::uint8_t>(r);
            for (int c = 0; c < frame.cols; ++c) {
                ++histogram[row[c]];
            }
        } else {
            const auto* row = frame.ptr<std::uint16_t>(r);
            for (int c = 0; c < frame.cols; ++c) {
                ++histogram[row[c]];
            }
        }
        total += static_cast<std::uint64_t>(frame.cols);
    }
    return histogram;
}

// The stored values at the 0.5th and 99.5th percentile of `histogram`.
void PercentileRange(const std::vector<std::uint64_t>& histogram, std::uint64_t total, int& low, int& high) {
    const double lowCount = static_cast<double>(total) * 0.005;
    const double highCount = static_cast<double>(total) * 0.995;
    const int size = static_cast<int>(histogram.size());
    low = -1;
    high = 0;
    std::uint64_t cumulative = 0;
    for (int i = 0; i < size; ++i) {
        cumulative += histogram[i];
        // low is the first non-empty value whose running count passes 0.5%. With 1000 samples that
        // means passing 5.
        if (low < 0 && histogram[i] != 0 && static_cast<double>(cumulative) > lowCount) {
            low = i;
        }
        if (histogram[i] != 0) {
            high = i;
        }
        // high is the first value where the running count reaches 99.5% (995 of 1000), or else the
        // last non-empty value. An empty histogram ends with low and high both 0.
        if (low >= 0 && static_cast<double>(cumulative) >= highCount) {
            high = i;
            break;
        }
    }
    low = std::max(low, 0);
}

// Robust window: the stored values between the 0.5th and 99.5th percentile
// of the reference frame span the grey range.
void FillRobustWindow(const MonochromeRules& rules, const cv::Mat& referenceFrame, int size, int used,
                      std::vector<unsigned char>& lut) {
    std::uint64_t total = 0;
    const std::vector<std::uint64_t> histogram = Histogram(referenceFrame, size, total);
    int low = 0;
    int high = 0;
    PercentileRange(histogram, total, low, high);
    double lowValue = ModalityValue(rules, low);
    double highValue = ModalityValue(rules, high);
    // A negative slope turns the order of modality values around, so the ends are swapped back.
    if (lowValue > highValue) {
        std::swap(lowValue, highValue);
    }
    for (int i = 0; i < used; ++i) {
        const double value = ModalityValue(rules, i);
        if (highValue > lowValue) {
            // Values outside the percentile range fall below 0 or above 255 and are clipped by
            // ToGrey.
            lut[i] = ToGrey((value - lowValue) * 255.0 / (highValue - lowValue));
        } else if (value < lowValue) {
            lut[i] = 0;
        } else if (value > lowValue) {
            lut[i] = 255;
        } else {
            // A flat image: its grey is where its value lies in the stored range.
            lut[i] = ToGrey(i * 255.0 / (used - 1));
        }
    }
}

}  // namespace

std::vector<unsigned char> BuildDisplayLut(const MonochromeRules& rules, const cv::Mat& referenceFrame) {
    const int size = rules.bitsAllocated == 8 ? 256 : 65536;
    const int bits = std::clamp(rules.bitsStored, 1, rules.bitsAllocated);
    const int used = 1 << bits;  // indices a stored value can take
    std::vector<unsigned char> lut(static_cast<std::size_t>(size));

    // Unsigned 8-bit data: its (rescaled) values are the display greys.
    const bool plain8 = rules.bitsAllocated == 8 && bits == 8 && !rules.isSigned;
    // Precedence: a usable window (width at least 1) first, then unsigned 8-bit data as is, then a
    // ramp when there is no reference frame, and last the percentile window.
    if (rules.hasWindow && rules.width >= 1.0) {
        for (int i = 0; i < used; ++i) {
            lut[i] = ToGrey(LinearWindow(ModalityValue(rules, i), rules.centre, rules.width));
        }
    } else if (plain8) {
        for (int i = 0; i < used; ++i) {
            lut[i] = ToGrey(ModalityValue(rules, i));
        }
    } else if (referenceFrame.empty()) {
        for (int i = 0; i < used; ++i) {
            // A straight ramp over the stored range. With 4096 used values, index 4095 gives 255
            // and index 1 gives 0.06, which rounds to 0.
            lut[i] = ToGrey(i * 255.0 / (used - 1));
        }
    } else {
        FillRobustWindow(rules, referenceFrame, size, used, lut);
    }
    for (int i = used; i < size; ++i) {
        lut[i] = lut[used - 1];  // not reachable by a stored value
    }
    // Inversion comes after every other case, including the padding above, so it flips the whole
    // table.
    if (rules.invert) {
        for (auto& grey : lut) {
            grey = static_cast<unsigned char>(255 - grey);
        }
    }
    return lut;
}

std::string Trim(const std::string& text) {
    auto padding = [](unsigned char c) {
        // Every byte up to and including space counts as padding, so control characters and NUL
        // are trimmed too. Bytes from 0x80 up are kept.
        return c <= ' ';
    };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && padding(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && padding(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string ToUpperAscii(std::string text) {
    for (auto& c : text) {
        // Only ASCII letters change; the bytes of multi-byte UTF-8 characters pass untouched.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string ToLowerAscii(std::string text) {
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

namespace {

void AppendCodePoint(std::string& out, std::uint32_t cp) {
    // C0 controls other than tab, LF and CR are dropped, as are U+FFFE and U+FFFF. Everything else
    // is encoded in 1 to 4 bytes; for example, U+00E9 becomes C3 A9.
    if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') {
        return;  // not allowed in XML
    }
    if (cp == 0xFFFE || cp == 0xFFFF) {
        return;
    }
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string SanitiseUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        int length = 0;
        std::uint32_t cp = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
            minimum = 0x10000;
        }
        // A truncated sequence at the end, a stray continuation byte or a lead byte from F8 up all
        // fail here.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= n;
        for (int k = 1; valid && k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (s[i + k] & 0x3F);
            }
        }
        // This rejects overlong forms, code points above U+10FFFF and surrogates. C0 80 decodes to
        // 0, below its minimum of 0x80, and so falls back byte by byte.
        if (valid && length > 1 && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
            valid = false;
        }
        if (valid) {
            AppendCodePoint(out, cp);
            i += static_cast<std::size_t>(length);
        } else {
            // A lone byte E9 becomes U+00E9 (C3 A9), so the output is valid UTF-8 whatever the
            // input.
            AppendCodePoint(out, lead);  // read as Latin-1
            ++i;
        }
    }
    return out;
}

std::string FormatNumber(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    char buffer[64];
    // Shortest round-trip form without locale, so 0.5 gives "0.5". 64 bytes hold any double in
    // this form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<double> ParseNumber(const std::string& text) {
    std::string t = Trim(text);
    // from_chars rejects a leading '+', so one is removed here. "++1" and "+ 3" still fail.
    if (!t.empty() && t[0] == '+') {
        t.erase(0, 1);
    }
    if (t.empty()) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole trimmed text must be a number: "12abc" fails. Out-of-range input such as "1e999"
    // fails, and "inf" and "nan" are refused as non-finite.
    if (result.ec != std::errc() || result.ptr != t.data() + t.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace wessomar::decode
