/*
 * Pre-walks a DICOM file's element headers to refuse nesting deeper than kMaxDicomNesting and
 * declared lengths past the end of the data, recording a few image-pixel values and pixel-data
 * sizes in a DicomLayout along the way. DicomStructureIsSafe reads the preamble and file meta
 * group to learn the transfer syntax, then hands the dataset to Walk with a matching Encoding.
 * Walk reads only through the Source interface, so the same walk runs over raw file bytes or, for
 * deflated data, over an InflateSource that inflates on demand after a bounded counting pass. Walk
 * calls Note only for top-level elements, so layout fields come from the outermost dataset alone.
 * A header cut short ends the walk as Safe.
 */
#include "dicom_structure.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <fstream>
#include <vector>

#include <zlib.h>

#include "decode_common.h"

namespace wessomar::decode {

namespace {

// A length of all ones is DICOM's undefined length, closed later by a delimitation item rather
// than by a byte count.
constexpr std::uint32_t kUndefined = 0xFFFFFFFFu;
// Inflated deflate data larger than the load budget is refused: DCMTK holds
// all of it.
constexpr std::uint64_t kMaxInflated = kLoadBudgetBytes;

// A forward byte stream for the walk; Remaining is Size minus Position, so it is only meaningful
// while Position has not passed Size.
class Source {
public:
    virtual ~Source() = default;
    virtual bool Read(std::uint8_t* out, std::size_t n) = 0;
    virtual bool Skip(std::uint64_t n) = 0;
    virtual std::uint64_t Position() const = 0;
    virtual std::uint64_t Size() const = 0;
    std::uint64_t Remaining() const { return Size() - Position(); }
    // The default Peek reads and then rewinds to the saved position, so it depends on a working
    // Rewind; InflateSource, whose Rewind does nothing, overrides it.
    virtual bool Peek(std::uint8_t* out, std::size_t n) {
        const std::uint64_t at = Position();
        const bool ok = Read(out, n);
        Rewind(at);
        return ok;
    }

protected:
    virtual void Rewind(std::uint64_t to) = 0;
};

class FileSource : public Source {
public:
    // The size is measured once by seeking to the end; a file that cannot be opened gets size 0
    // and Ok answers false.
    explicit FileSource(const std::string& path) : in_(path, std::ios::binary) {
        in_.seekg(0, std::ios::end);
        size_ = in_ ? static_cast<std::uint64_t>(in_.tellg()) : 0;
        in_.seekg(0);
    }
    bool Ok() const { return static_cast<bool>(in_); }
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint8_t* out, std::size_t n) override {
        // Refusing before reading keeps position_ in step with the stream: with size 100 and
        // position 98, Read(4) answers false and position stays 98.
        if (position_ + n > size_) {
            return false;
        }
        in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        position_ += n;
        return static_cast<bool>(in_);
    }
    bool Skip(std::uint64_t n) override {
        // Written as n > size_ - position_ so that a declared length of 0xFFFFFFFF cannot overflow
        // position_ + n.
        if (n > size_ - position_) {
            return false;
        }
        position_ += n;
        in_.seekg(static_cast<std::streamoff>(position_));
        return static_cast<bool>(in_);
    }
    std::uint64_t Position() const override { return position_; }

protected:
    void Rewind(std::uint64_t to) override {
        // clear() drops a fail bit left by a read that ran short, so the seek and later reads work
        // again.
        in_.clear();
        position_ = to;
        in_.seekg(static_cast<std::streamoff>(to));
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

// The inflated bytes of a deflated dataset, produced as the walk asks for
// them (never all at once). `size` is the inflated length when known (a first
// pass counts it), so that declared lengths can be checked against it.
class InflateSource : public Source {
public:
    InflateSource(const std::string& path, std::uint64_t offset, std::uint64_t size)
        : in_(path, std::ios::binary), size_(size) {
        in_.seekg(static_cast<std::streamoff>(offset));
        // A zeroed z_stream leaves zalloc, zfree and opaque null, which zlib takes as its default
        // allocator.
        std::memset(&z_, 0, sizeof z_);
        // Negative window bits make zlib inflate raw deflate data with no zlib header; offset is
        // where the deflated dataset starts after the meta group.
        ok_ = static_cast<bool>(in_) && inflateInit2(&z_, -MAX_WBITS) == Z_OK;
    }
    ~InflateSource() override { inflateEnd(&z_); }
    // Copying is deleted because z_ holds zlib's internal state, which the destructor frees once
    // with inflateEnd.
    InflateSource(const InflateSource&) = delete;
    InflateSource& operator=(const InflateSource&) = delete;

    bool Ok() const { return ok_; }
    std::uint64_t Size() const override { return size_; }
    std::uint64_t Position() const override { return position_; }
    bool Read(std::uint8_t* out, std::size_t n) override {
        if (!Fill(n)) {
            return false;
        }
        std::memcpy(out, buffer_.data() + start_, n);
        start_ += n;
        position_ += n;
        return true;
    }
    // Unlike Read, this leaves start_ and position_ where they were, so the peeked bytes stay in
    // buffer_ for the next Read and no rewind is needed.
    bool Peek(std::uint8_t* out, std::size_t n) override {
        if (!Fill(n)) {
            return false;
        }
        std::memcpy(out, buffer_.data() + start_, n);
        return true;
    }
    // Skipping in steps of at most kChunk keeps buffer_ from having to hold a whole long value;
    // each Fill may drop consumed bytes first.
    bool Skip(std::uint64_t n) override {
        while (n > 0) {
            const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, kChunk));
            if (!Fill(step)) {
                return false;
            }
            start_ += step;
            position_ += step;
            n -= step;
        }
        return true;
    }
    // Inflates to the end and answers the length, or nothing beyond `limit`
    // or for data that does not inflate.
    bool Count(std::uint64_t limit, std::uint64_t& total) {
        // Each pass counts everything Fill produced as consumed and discards it; the loop stops as
        // soon as position_ passes limit, so an oversized stream is inflated at most one chunk
        // beyond the limit. A false answer with total within the limit means the data failed to
        // inflate.
        while (Fill(1)) {
            position_ += buffer_.size() - start_;
            start_ = buffer_.size();
            if (position_ > limit) {
                total = position_;
                return false;
            }
        }
        total = position_;
        return !failed_;
    }

protected:
    // The inflated stream cannot go back; this does nothing because Peek is overridden and nothing
    // else rewinds.
    void Rewind(std::uint64_t) override {}

private:
    // kChunk sizes both the compressed input block and each inflate output step.
    static constexpr std::size_t kChunk = 64 * 1024;

    // Makes at least n inflated bytes available after start_.
    bool Fill(std::size_t n) {
        if (!ok_) {
            return false;
        }
        // Each pass drops the consumed front of buffer_, refills input once zlib has used it up,
        // then inflates one more output chunk; Fill answers false only when n bytes cannot be
        // reached.
        while (buffer_.size() - start_ < n) {
            if (ended_) {
                return false;
            }
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
            start_ = 0;
            if (z_.avail_in == 0) {
                in_.read(reinterpret_cast<char*>(input_), sizeof input_);
                z_.next_in = input_;
                z_.avail_in = static_cast<uInt>(in_.gcount());
                // An empty read means the file has no more compressed bytes, so the loop ends at
                // the next check with whatever was inflated.
                if (z_.avail_in == 0) {
                    ended_ = true;
                    continue;
                }
            }
            const std::size_t had = buffer_.size();
            buffer_.resize(had + kChunk);
            z_.next_out = buffer_.data() + had;
            z_.avail_out = static_cast<uInt>(kChunk);
            const int status = inflate(&z_, Z_NO_FLUSH);
            // avail_out tells how much of the chunk inflate left unused, so buffer_ is trimmed to
            // exactly the bytes produced.
            buffer_.resize(had + (kChunk - z_.avail_out));
            if (status == Z_STREAM_END) {
                ended_ = true;
            } else if (status != Z_OK && status != Z_BUF_ERROR) {
                ended_ = true;
                failed_ = true;
            }
        }
        return true;
    }

    std::ifstream in_;
    z_stream z_;
    bool ok_ = false;
    bool ended_ = false;
    bool failed_ = false;
    std::uint8_t input_[kChunk];
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

// Transfer-syntax flags; the defaults, explicit VR little endian, are what the meta group itself
// uses.
struct Encoding {
    bool explicitVr = true;
    bool little = true;
};

// Bytes 28 00 give 0x0028 in little endian and 0x2800 in big endian.
std::uint32_t U16(const std::uint8_t* p, bool little) {
    return little ? (std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8)) : ((std::uint32_t{p[0]} << 8) | p[1]);
}
std::uint32_t U32(const std::uint8_t* p, bool little) {
    return little ? (U16(p, true) | (U16(p + 2, true) << 16)) : ((U16(p, false) << 16) | U16(p + 2, false));
}

// Compares exactly two characters, so every entry must have at least two.
bool Among(const char vr[2], std::initializer_list<const char*> list) {
    for (const char* v : list) {
        if (vr[0] == v[0] && vr[1] == v[1]) {
            return true;
        }
    }
    return false;
}

constexpr std::initializer_list<const char*> kLongVrs = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                                         "SV", "UC", "UN", "UR", "UT", "UV"};
constexpr std::initializer_list<const char*> kShortVrs = {"AE", "AS", "AT", "CS", "DA", "DS", "DT",
                                                          "FD", "FL", "IS", "LO", "LT", "PN", "SH",
                                                          "SL", "SS", "ST", "TM", "UI", "UL", "US"};

// Whether an explicit-VR element header carries a 4-byte length, as DCMTK
// reads it: the long standard VRs and DCMTK's own long internal names; an
// unknown VR of two capital letters is taken for a future VR (long), any
// other unknown bytes for a broken one with a 2-byte length.
bool LongLength(const char vr[2]) {
    if (Among(vr, kLongVrs) || Among(vr, {"ox", "px", "lt"})) {
        return true;
    }
    if (Among(vr, kShortVrs)) {
        return false;
    }
    // For example "ZZ" counts as long (4-byte length) and "a1" as short (2-byte length).
    return vr[0] >= 'A' && vr[0] <= 'Z' && vr[1] >= 'A' && vr[1] <= 'Z';
}

enum class Verdict { Safe, TooDeep, TooLong };

// Walks element headers, following sequences and items, and answers whether
// the nesting stays within bounds and every declared length within the file
// (DCMTK allocates an element's declared length before it finds the file too
// short). A header cut short ends the walk as safe: DCMTK reports it.
// Notes an element of the dataset's top level that the layout records; the
// source stands at its value.
void Note(Source& s, Encoding e, std::uint32_t group, std::uint32_t element, std::uint32_t length,
          DicomLayout& layout) {
    // Only the image pixel group is recorded; values are read with Peek so the source stays at the
    // value for Walk to skip or enter afterwards.
    if (group != 0x0028) {
        return;
    }
    std::uint8_t value[16];
    // Samples per pixel, rows, columns and bits allocated are 2-byte US values; Number of Frames
    // is excluded here because it is a string.
    if (length == 2 && element != 0x0008 && s.Peek(value, 2)) {
        const std::uint64_t v = U16(value, e.little);
        switch (element) {
            case 0x0002:
                layout.samples = v;
                break;
            case 0x0010:
                layout.rows = v;
                break;
            case 0x0011:
                layout.columns = v;
                break;
            case 0x0100:
                layout.bitsAllocated = v;
                break;
            default:
                break;
        }
    } else if (element == 0x0008 && length <= sizeof value && s.Peek(value, length)) {
        // Number of Frames, an integer string
        std::uint64_t frames = 0;
        bool digits = false;
        // The 2^40 cap stops accumulating before the value can overflow. Spaces, '+' and NUL are
        // skipped anywhere, so "12 " gives 12; any other character leaves layout.frames unchanged.
        for (std::uint32_t i = 0; i < length && frames < (std::uint64_t{1} << 40); ++i) {
            if (value[i] >= '0' && value[i] <= '9') {
                frames = frames * 10 + (value[i] - '0');
                digits = true;
            } else if (value[i] != ' ' && value[i] != '+' && value[i] != 0) {
                return;
            }
        }
        layout.frames = digits ? frames : 0;
    }
}

Verdict Walk(Source& s, Encoding e, DicomLayout& layout) {
    // One entry per open sequence or item: undefined-length entries close at a delimitation tag,
    // defined ones once the position reaches end; pixelItems marks encapsulated pixel data, whose
    // items are fragments skipped rather than walked.
    struct Frame {
        bool undefined;
        std::uint64_t end;
        bool pixelItems;
    };
    std::vector<Frame> stack;
    auto push = [&stack](Frame f) {
        stack.push_back(f);
        return static_cast<int>(stack.size()) <= kMaxDicomNesting;
    };
    std::uint8_t h[12];
    for (;;) {
        // Defined-length sequences and items are closed before the next header is read, including
        // several nested ones ending at the same byte.
        while (!stack.empty() && !stack.back().undefined && s.Position() >= stack.back().end) {
            stack.pop_back();
        }
        if (!s.Read(h, 4)) {
            return Verdict::Safe;
        }
        const std::uint32_t group = U16(h, e.little);
        const std::uint32_t element = U16(h + 2, e.little);
        // Group FFFE holds item, item delimitation and sequence delimitation tags, which carry a
        // 4-byte length and no VR even in explicit VR.
        if (group == 0xFFFE) {
            if (!s.Read(h + 4, 4)) {
                return Verdict::Safe;
            }
            const std::uint32_t length = U32(h + 4, e.little);
            if (element == 0xE000) {
                // Fragments must have a defined length that fits; only those of top-level pixel
                // data (stack depth 1) are summed, e.g. an empty offset table and fragments of
                // 5000 and 6000 bytes give 11000.
                if (!stack.empty() && stack.back().pixelItems) {
                    if (length == kUndefined || !s.Skip(length)) {
                        return Verdict::TooLong;
                    }
                    if (stack.size() == 1) {
                        layout.pixelDataBytes += length;
                    }
                    continue;
                }
                if (length != kUndefined && length > s.Remaining()) {
                    return Verdict::TooLong;
                }
                // The depth is checked after the push, so the 65th open level answers TooDeep.
                if (!push({length == kUndefined, s.Position() + length, false})) {
                    return Verdict::TooDeep;
                }
            } else if (!stack.empty() && stack.back().undefined) {
                // Any FFFE tag other than an item start closes the innermost undefined-length
                // entry.
                stack.pop_back();  // item or sequence delimitation
            }
            continue;
        }
        std::uint32_t length = 0;
        char vr[2] = {0, 0};
        if (e.explicitVr) {
            if (!s.Read(h + 4, 2)) {
                return Verdict::Safe;
            }
            vr[0] = static_cast<char>(h[4]);
            vr[1] = static_cast<char>(h[5]);
            if (LongLength(vr)) {
                if (!s.Read(h + 6, 6)) {
                    return Verdict::Safe;
                }
                length = U32(h + 8, e.little);
            } else {
                if (!s.Read(h + 6, 2)) {
                    return Verdict::Safe;
                }
                length = U16(h + 6, e.little);
            }
        } else {
            if (!s.Read(h + 4, 4)) {
                return Verdict::Safe;
            }
            length = U32(h + 4, e.little);
        }
        const bool sequenceVr = vr[0] == 'S' && vr[1] == 'Q';
        // An undefined-length element opens an entry closed by a delimitation tag; only Pixel Data
        // (7FE0,0010) is marked as holding fragments. Such elements never reach Note.
        if (length == kUndefined) {
            const bool pixel = group == 0x7FE0 && element == 0x0010;
            if (!push({true, 0, pixel})) {
                return Verdict::TooDeep;
            }
            continue;
        }
        bool sequence = sequenceVr;
        // With no VR, or VR UN, a value of at least 8 bytes that starts with an item tag is walked
        // as a sequence instead of skipped.
        if (!sequence && (!e.explicitVr || (vr[0] == 'U' && vr[1] == 'N')) && length >= 8) {
            // Without a VR a sequence shows itself by its first item.
            std::uint8_t first[4];
            if (s.Peek(first, 4) && U16(first, e.little) == 0xFFFE && U16(first + 2, e.little) == 0xE000) {
                sequence = true;
            }
        }
        // Checked before Note and before entering a sequence, so neither sees a value that runs
        // past the data.
        if (length > s.Remaining()) {
            return Verdict::TooLong;
        }
        if (stack.empty()) {
            Note(s, e, group, element, length, layout);
            if (group == 0x7FE0 && element == 0x0010) {
                layout.pixelDataBytes = length;
            }
        }
        if (sequence) {
            if (!push({false, s.Position() + length, false})) {
                return Verdict::TooDeep;
            }
        } else if (!s.Skip(length)) {
            return Verdict::TooLong;
        }
    }
}

}  // namespace

bool IsStandardVr(const char vr[2]) { return Among(vr, kLongVrs) || Among(vr, kShortVrs); }

// layoutOut is optional; the layout is reset first, so fields a walk does not reach stay at their
// defaults. A file that cannot be opened is answered true, not refused here.
bool DicomStructureIsSafe(const std::string& path, std::string* why, DicomLayout* layoutOut) {
    DicomLayout scratch;
    DicomLayout& layout = layoutOut != nullptr ? *layoutOut : scratch;
    layout = DicomLayout{};
    FileSource file(path);
    if (!file.Ok()) {
        return true;
    }
    auto judge = [why](Verdict verdict) {
        if (verdict == Verdict::Safe) {
            return true;
        }
        if (why != nullptr) {
            *why = verdict == Verdict::TooDeep ? "sequences nested too deeply"
                                               : "an element is longer than the rest of the file";
        }
        return false;
    };
    std::uint8_t head[132];
    Encoding encoding;
    bool deflated = false;
    // The 128-byte preamble and the "DICM" marker mark a file with a meta group; anything else is
    // walked as a bare dataset.
    if (file.Read(head, sizeof head) && std::memcmp(head + 128, "DICM", 4) == 0) {
        // File meta group: explicit VR little endian.
        std::uint8_t h[12];
        std::string syntax;
        // Peek on a FileSource rewinds, so the loop stops on the first tag outside group 0002
        // without consuming it.
        while (file.Peek(h, 2) && U16(h, true) == 0x0002) {
            if (!file.Read(h, 6)) {
                return true;
            }
            std::uint32_t length = 0;
            const char vr[2] = {static_cast<char>(h[4]), static_cast<char>(h[5])};
            if (LongLength(vr)) {
                if (!file.Read(h + 6, 6)) {
                    return true;
                }
                length = U32(h + 8, true);
            } else {
                if (!file.Read(h + 6, 2)) {
                    return true;
                }
                length = U16(h + 6, true);
            }
            // Only a Transfer Syntax UID shorter than 128 bytes is read; trailing NUL and space
            // padding are trimmed before comparing.
            if (U16(h + 2, true) == 0x0010 && length < 128) {
                std::uint8_t value[128];
                if (!file.Read(value, length)) {
                    return true;
                }
                syntax.assign(reinterpret_cast<const char*>(value), length);
                while (!syntax.empty() && (syntax.back() == '\0' || syntax.back() == ' ')) {
                    syntax.pop_back();
                }
            } else if (length == kUndefined || !file.Skip(length)) {
                return true;
            }
        }
        // The standard UIDs of implicit VR little endian, explicit VR big endian and deflated
        // explicit VR little endian; any other syntax keeps the explicit VR little endian
        // defaults.
        if (syntax == "1.2.840.10008.1.2") {
            encoding.explicitVr = false;
        } else if (syntax == "1.2.840.10008.1.2.2") {
            encoding.little = false;
        } else if (syntax == "1.2.840.10008.1.2.1.99") {
            deflated = true;
        }
        layout.datasetOffset = file.Position();
        // A dataset in implicit VR little endian behind a meta header that
        // says explicit VR: the first element's VR bytes are no VR.
        std::uint8_t first[6];
        // Six bytes cover the first tag and its would-be VR; bytes that are no standard VR switch
        // the walk to implicit VR and flag the layout.
        if (encoding.explicitVr && encoding.little && !deflated && file.Peek(first, 6)) {
            const char vr[2] = {static_cast<char>(first[4]), static_cast<char>(first[5])};
            if (!IsStandardVr(vr)) {
                encoding.explicitVr = false;
                layout.implicitDespiteMeta = true;
            }
        }
    } else {
        // A bare dataset: the first element shows VR and byte order.
        FileSource bare(path);
        std::uint8_t h[6];
        if (!bare.Peek(h, 6)) {
            return true;
        }
        encoding.explicitVr = h[4] >= 'A' && h[4] <= 'Z' && h[5] >= 'A' && h[5] <= 'Z';
        // Bytes 08 00 read 0x0008 little and 0x0800 big, so little endian is chosen; a tie such as
        // 00 00 also counts as little.
        encoding.little = U16(h, true) <= U16(h, false);
        return judge(Walk(bare, encoding, layout));
    }
    if (deflated) {
        // Two passes over the inflating data: its length first (bounded), then
        // the walk, with lengths checked against what is really there.
        layout.deflated = true;
        std::uint64_t total = 0;
        {
            // The counting pass does not know the size yet, so it is given 0; Count never uses
            // Remaining.
            InflateSource counter(path, file.Position(), 0);
            if (!counter.Ok()) {
                return true;
            }
            if (!counter.Count(kMaxInflated, total)) {
                // Only a length beyond kMaxInflated is refused; damaged data is walked over what
                // did inflate.
                if (total > kMaxInflated) {
                    if (why != nullptr) {
                        *why = "deflated data inflates beyond what a load may hold";
                    }
                    return false;
                }
                // Damaged deflate data: DCMTK reports it.
            }
        }
        layout.inflatedBytes = total;
        // A second inflater starts again at the dataset, now with the counted length as its size,
        // so Remaining checks declared lengths against the inflated bytes.
        InflateSource inflating(path, file.Position(), total);
        return judge(Walk(inflating, encoding, layout));
    }
    return judge(Walk(file, encoding, layout));
}

}  // namespace wessomar::decode
