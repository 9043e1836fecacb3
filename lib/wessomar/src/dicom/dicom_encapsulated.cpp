#include "dicom/dicom_encapsulated.h"

#include <cstring>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include "decode/decode_refusal.h"
#include "dicom/dicom_jpeg2000.h"

namespace wessomar::decode {

namespace {

// Every item of the sequence in one pass: the first is the basic offset
// table, the others the fragments.
bool ReadFragments(DcmPixelSequence& sequence, Fragment& table, std::vector<Fragment>& fragments, std::string* why) {
    bool first = true;
    for (DcmObject* object = sequence.nextInContainer(nullptr); object != nullptr;
         object = sequence.nextInContainer(object)) {
        auto* item = dynamic_cast<DcmPixelItem*>(object);
        if (item == nullptr) {
            return Fail(why, "a pixel data fragment cannot be read");
        }
        Fragment fragment;
        fragment.size = item->getLength();
        Uint8* data = nullptr;
        if (fragment.size > 0 && (item->getUint8Array(data).bad() || data == nullptr)) {
            return Fail(why, "a pixel data fragment cannot be read");
        }
        fragment.data = data;
        if (first) {
            table = fragment;
            first = false;
        } else {
            fragments.push_back(fragment);
        }
    }
    return true;
}

// The first fragment of every frame by the basic offset table: each frame's
// byte offset, counted from the first fragment's item tag, each item adding 8
// bytes of tag and length. Empty when the table does not give every frame, or
// its offsets do not each fall on the start of a fragment in strictly
// increasing order: frames that overlap or run backwards are no guide at all
// (frames spanning most of the fragments each would make every later pass over
// the frames cost time in the square of their number).
std::vector<std::size_t> FrameStartsByTable(const Fragment& table, std::uint32_t frames,
                                            const std::vector<Fragment>& fragments) {
    if (table.size < 4ull * frames || table.size % 4 != 0) {
        return {};
    }
    std::vector<std::size_t> starts;
    starts.reserve(frames);
    std::size_t next = 0;        // the first fragment not yet passed
    std::uint64_t position = 0;  // its offset
    for (std::uint32_t f = 0; f < frames; ++f) {
        const std::uint64_t offset = Le32(table.data + 4ull * f);
        while (next < fragments.size() && position < offset) {
            position += 8 + fragments[next].size;
            ++next;
        }
        const bool increases = starts.empty() || next > starts.back();
        if (next == fragments.size() || position != offset || !increases) {
            return {};
        }
        starts.push_back(next);
    }
    return starts;
}

// The fragments that open a JPEG 2000 codestream.
std::vector<std::size_t> CodestreamStarts(const std::vector<Fragment>& fragments) {
    std::vector<std::size_t> codestreams;
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        if (StartsJpeg2000Codestream(fragments[i])) {
            codestreams.push_back(i);
        }
    }
    return codestreams;
}

// Where each of several frames lies: by the basic offset table when it can be
// trusted, else one fragment per frame, else (JPEG 2000) by the fragments that
// open a codestream.
void LocateFrames(const Fragment& table, std::uint32_t frames, bool jpeg2000, EncapsulatedFrames& out) {
    const std::size_t count = out.fragments.size();
    const std::vector<std::size_t> starts = FrameStartsByTable(table, frames, out.fragments);
    if (!starts.empty()) {
        for (std::uint32_t f = 0; f < frames; ++f) {
            out.frames[f] = {starts[f], f + 1 < frames ? starts[f + 1] : count};
        }
        return;
    }
    if (count == frames) {
        for (std::uint32_t f = 0; f < frames; ++f) {
            out.frames[f] = {f, f + 1};
        }
        return;
    }
    if (!jpeg2000) {
        return;
    }
    const std::vector<std::size_t> codestreams = CodestreamStarts(out.fragments);
    for (std::uint32_t f = 0; f < frames && f < codestreams.size(); ++f) {
        out.frames[f] = {codestreams[f], f + 1 < codestreams.size() ? codestreams[f + 1] : count};
    }
}

}  // namespace

Fragment Joined(const std::vector<Fragment>& fragments, std::vector<std::uint8_t>& joined) {
    if (fragments.size() == 1) {
        return fragments.front();
    }
    std::size_t total = 0;
    for (const auto& f : fragments) {
        total += f.size;
    }
    joined.resize(total);
    std::size_t at = 0;
    for (const auto& f : fragments) {
        if (f.size > 0) {
            std::memcpy(joined.data() + at, f.data, f.size);
        }
        at += f.size;
    }
    return Fragment{joined.data(), joined.size()};
}

bool ReadEncapsulated(DcmPixelSequence& sequence, std::uint32_t frames, bool jpeg2000, EncapsulatedFrames& out,
                      std::string* why) {
    out = EncapsulatedFrames{};
    Fragment table;
    if (!ReadFragments(sequence, table, out.fragments, why)) {
        return false;
    }
    const std::size_t count = out.fragments.size();
    if (count == 0) {
        return Fail(why, "the encapsulated pixel data holds no fragment");
    }
    // Every frame starts a fragment of its own: a larger count is the file's
    // claim, not its content, and must not size anything.
    if (frames > count) {
        return Fail(why, "more frames than pixel data fragments");
    }
    out.frames.assign(frames, {0, 0});
    if (frames == 1) {
        out.frames[0] = {0, count};
        return true;
    }
    LocateFrames(table, frames, jpeg2000, out);
    return true;
}

bool FrameFragments(const EncapsulatedFrames& encapsulated, std::uint32_t frame, std::vector<Fragment>& out,
                    std::string* why) {
    out.clear();
    if (frame >= encapsulated.frames.size()) {
        return Fail(why, "no such frame");
    }
    const auto [begin, end] = encapsulated.frames[frame];
    if (begin >= end) {
        return Fail(why, "the fragments of a frame cannot be found");
    }
    out.assign(encapsulated.fragments.begin() + static_cast<std::ptrdiff_t>(begin),
               encapsulated.fragments.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

}  // namespace wessomar::decode
