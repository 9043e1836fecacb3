#include "dicom/dicom_structure.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "decode/decode_common.h"
#include "decode/decode_refusal.h"
#include "dicom/dicom_structure_source.h"

namespace wessomar::decode {

namespace {

constexpr std::uint32_t kUndefined = 0xFFFFFFFFu;
// Inflated deflate data larger than the load budget is refused: DCMTK holds
// all of it.
constexpr std::uint64_t kMaxInflated = kLoadBudgetBytes;

// How element headers are written: with or without VRs, in which byte order.
struct ElementEncoding {
    bool explicitVr = true;
    bool little = true;
};

std::uint32_t U16(const std::uint8_t* p, bool little) {
    return little ? (std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8)) : ((std::uint32_t{p[0]} << 8) | p[1]);
}
std::uint32_t U32(const std::uint8_t* p, bool little) {
    return little ? (U16(p, true) | (U16(p + 2, true) << 16)) : ((U16(p, false) << 16) | U16(p + 2, false));
}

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
    return vr[0] >= 'A' && vr[0] <= 'Z' && vr[1] >= 'A' && vr[1] <= 'Z';
}

enum class Verdict { Safe, TooDeep, TooLong };

// Records a 2-byte value of the pixel module that the layout keeps.
void NoteWord(std::uint32_t element, std::uint64_t v, DicomLayout& layout) {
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
}

// Records Number of Frames, an integer string; anything but digits, blanks,
// a plus sign and padding leaves the layout as it was.
void NoteFrames(const std::uint8_t* value, std::uint32_t length, DicomLayout& layout) {
    std::uint64_t frames = 0;
    bool digits = false;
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

// Notes an element of the dataset's top level that the layout records; the
// source stands at its value.
void Note(ByteSource& s, ElementEncoding e, std::uint32_t group, std::uint32_t element, std::uint32_t length,
          DicomLayout& layout) {
    if (group != 0x0028) {
        return;
    }
    std::uint8_t value[16];
    if (length == 2 && element != 0x0008 && s.Peek(value, 2)) {
        NoteWord(element, U16(value, e.little), layout);
    } else if (element == 0x0008 && length <= sizeof value && s.Peek(value, length)) {
        NoteFrames(value, length, layout);
    }
}

// Walks element headers, following sequences and items, and answers whether
// the nesting stays within bounds and every declared length within the file
// (DCMTK allocates an element's declared length before it finds the file too
// short). A header cut short ends the walk as safe: DCMTK reports it. Each
// step answers a verdict that ends the walk, or nothing to go on.
class Walker {
public:
    Walker(ByteSource& s, ElementEncoding e, DicomLayout& layout) : s_(s), e_(e), layout_(layout) {}

    Verdict Run() {
        for (;;) {
            LeaveEnded();
            if (!s_.Read(h_, 4)) {
                return Verdict::Safe;
            }
            const std::uint32_t group = U16(h_, e_.little);
            const std::uint32_t element = U16(h_ + 2, e_.little);
            const std::optional<Verdict> verdict = group == 0xFFFE ? ItemTag(element) : Element(group, element);
            if (verdict) {
                return *verdict;
            }
        }
    }

private:
    // A sequence or item the walk is inside.
    struct Nesting {
        bool undefined;     // ends at its delimitation item
        std::uint64_t end;  // else where it ends
        bool pixelItems;    // the fragments of encapsulated pixel data
    };

    bool Push(Nesting n) {
        stack_.push_back(n);
        return static_cast<int>(stack_.size()) <= kMaxDicomNesting;
    }

    // Leaves the sequences and items of defined length that end here.
    void LeaveEnded() {
        while (!stack_.empty() && !stack_.back().undefined && s_.Position() >= stack_.back().end) {
            stack_.pop_back();
        }
    }

    // An item, or the delimitation of an item or sequence of undefined length.
    std::optional<Verdict> ItemTag(std::uint32_t element) {
        if (!s_.Read(h_ + 4, 4)) {
            return Verdict::Safe;
        }
        const std::uint32_t length = U32(h_ + 4, e_.little);
        if (element == 0xE000) {
            return Item(length);
        }
        if (!stack_.empty() && stack_.back().undefined) {
            stack_.pop_back();  // item or sequence delimitation
        }
        return std::nullopt;
    }

    // A fragment of pixel data is skipped (and counted at the top level);
    // any other item is entered.
    std::optional<Verdict> Item(std::uint32_t length) {
        if (!stack_.empty() && stack_.back().pixelItems) {
            if (length == kUndefined || !s_.Skip(length)) {
                return Verdict::TooLong;
            }
            if (stack_.size() == 1) {
                layout_.pixelDataBytes += length;
            }
            return std::nullopt;
        }
        if (length != kUndefined && length > s_.Remaining()) {
            return Verdict::TooLong;
        }
        if (!Push({length == kUndefined, s_.Position() + length, false})) {
            return Verdict::TooDeep;
        }
        return std::nullopt;
    }

    // A data element: entered when it is a sequence, else skipped.
    std::optional<Verdict> Element(std::uint32_t group, std::uint32_t element) {
        std::uint32_t length = 0;
        char vr[2] = {0, 0};
        if (!ReadLength(vr, length)) {
            return Verdict::Safe;
        }
        if (length == kUndefined) {
            const bool pixel = group == 0x7FE0 && element == 0x0010;
            if (!Push({true, 0, pixel})) {
                return Verdict::TooDeep;
            }
            return std::nullopt;
        }
        const bool sequence = StartsSequence(vr, length);
        if (length > s_.Remaining()) {
            return Verdict::TooLong;
        }
        if (stack_.empty()) {
            Note(s_, e_, group, element, length, layout_);
            if (group == 0x7FE0 && element == 0x0010) {
                layout_.pixelDataBytes = length;
            }
        }
        if (sequence) {
            if (!Push({false, s_.Position() + length, false})) {
                return Verdict::TooDeep;
            }
        } else if (!s_.Skip(length)) {
            return Verdict::TooLong;
        }
        return std::nullopt;
    }

    // The rest of an element's header after its tag: its VR (explicit VR
    // only) and length. False when the header is cut short.
    bool ReadLength(char vr[2], std::uint32_t& length) {
        if (!e_.explicitVr) {
            if (!s_.Read(h_ + 4, 4)) {
                return false;
            }
            length = U32(h_ + 4, e_.little);
            return true;
        }
        if (!s_.Read(h_ + 4, 2)) {
            return false;
        }
        vr[0] = static_cast<char>(h_[4]);
        vr[1] = static_cast<char>(h_[5]);
        if (LongLength(vr)) {
            if (!s_.Read(h_ + 6, 6)) {
                return false;
            }
            length = U32(h_ + 8, e_.little);
        } else {
            if (!s_.Read(h_ + 6, 2)) {
                return false;
            }
            length = U16(h_ + 6, e_.little);
        }
        return true;
    }

    // An SQ, or, without a VR (or with UN), a value that opens with an item.
    bool StartsSequence(const char vr[2], std::uint32_t length) {
        if (vr[0] == 'S' && vr[1] == 'Q') {
            return true;
        }
        if ((!e_.explicitVr || (vr[0] == 'U' && vr[1] == 'N')) && length >= 8) {
            std::uint8_t first[4];
            return s_.Peek(first, 4) && U16(first, e_.little) == 0xFFFE && U16(first + 2, e_.little) == 0xE000;
        }
        return false;
    }

    ByteSource& s_;
    const ElementEncoding e_;
    DicomLayout& layout_;
    std::vector<Nesting> stack_;
    std::uint8_t h_[12] = {};
};

Verdict Walk(ByteSource& s, ElementEncoding e, DicomLayout& layout) { return Walker(s, e, layout).Run(); }

bool Judge(Verdict verdict, std::string* why) {
    if (verdict == Verdict::Safe) {
        return true;
    }
    return Fail(why, verdict == Verdict::TooDeep ? "sequences nested too deeply"
                                                 : "an element is longer than the rest of the file");
}

// The transfer syntax UID of the file meta group (explicit VR little endian),
// read up to its end, where `file` then stands. False when the group is cut
// short or holds an element of undefined length.
bool ReadMetaSyntax(FileByteSource& file, std::string& syntax) {
    std::uint8_t h[12];
    while (file.Peek(h, 2) && U16(h, true) == 0x0002) {
        if (!file.Read(h, 6)) {
            return false;
        }
        std::uint32_t length = 0;
        const char vr[2] = {static_cast<char>(h[4]), static_cast<char>(h[5])};
        if (LongLength(vr)) {
            if (!file.Read(h + 6, 6)) {
                return false;
            }
            length = U32(h + 8, true);
        } else {
            if (!file.Read(h + 6, 2)) {
                return false;
            }
            length = U16(h + 6, true);
        }
        if (U16(h + 2, true) == 0x0010 && length < 128) {
            std::uint8_t value[128];
            if (!file.Read(value, length)) {
                return false;
            }
            syntax.assign(reinterpret_cast<const char*>(value), length);
            while (!syntax.empty() && (syntax.back() == '\0' || syntax.back() == ' ')) {
                syntax.pop_back();
            }
        } else if (length == kUndefined || !file.Skip(length)) {
            return false;
        }
    }
    return true;
}

// How the dataset after the meta group is written. A dataset in implicit VR
// little endian behind a meta header that says explicit VR shows itself by
// its first element's VR bytes, which are no VR.
void DatasetEncoding(FileByteSource& file, const std::string& syntax, ElementEncoding& encoding, bool& deflated,
                     DicomLayout& layout) {
    if (syntax == "1.2.840.10008.1.2") {
        encoding.explicitVr = false;
    } else if (syntax == "1.2.840.10008.1.2.2") {
        encoding.little = false;
    } else if (syntax == "1.2.840.10008.1.2.1.99") {
        deflated = true;
    }
    layout.datasetOffset = file.Position();
    std::uint8_t first[6];
    if (encoding.explicitVr && encoding.little && !deflated && file.Peek(first, 6)) {
        const char vr[2] = {static_cast<char>(first[4]), static_cast<char>(first[5])};
        if (!IsStandardVr(vr)) {
            encoding.explicitVr = false;
            layout.implicitDespiteMeta = true;
        }
    }
}

// A bare dataset: the first element shows VR and byte order.
bool BareDatasetIsSafe(const std::string& path, DicomLayout& layout, std::string* why) {
    FileByteSource bare(path);
    std::uint8_t h[6];
    if (!bare.Peek(h, 6)) {
        return true;
    }
    ElementEncoding encoding;
    encoding.explicitVr = h[4] >= 'A' && h[4] <= 'Z' && h[5] >= 'A' && h[5] <= 'Z';
    encoding.little = U16(h, true) <= U16(h, false);
    return Judge(Walk(bare, encoding, layout), why);
}

// Two passes over the inflating data from `offset`: its length first
// (bounded), then the walk, with lengths checked against what is really there.
bool DeflatedDatasetIsSafe(const std::string& path, std::uint64_t offset, ElementEncoding encoding, DicomLayout& layout,
                           std::string* why) {
    layout.deflated = true;
    std::uint64_t total = 0;
    {
        InflateByteSource counter(path, offset, 0);
        if (!counter.Ok()) {
            return true;
        }
        if (!counter.Count(kMaxInflated, total)) {
            if (total > kMaxInflated) {
                return Fail(why, "deflated data inflates beyond what a load may hold");
            }
            // Damaged deflate data: DCMTK reports it.
        }
    }
    layout.inflatedBytes = total;
    InflateByteSource inflating(path, offset, total);
    return Judge(Walk(inflating, encoding, layout), why);
}

}  // namespace

bool IsStandardVr(const char vr[2]) { return Among(vr, kLongVrs) || Among(vr, kShortVrs); }

bool DicomStructureIsSafe(const std::string& path, std::string* why, DicomLayout* layoutOut) {
    DicomLayout scratch;
    DicomLayout& layout = layoutOut != nullptr ? *layoutOut : scratch;
    layout = DicomLayout{};
    FileByteSource file(path);
    if (!file.Ok()) {
        return true;
    }
    std::uint8_t head[132];
    if (!file.Read(head, sizeof head) || std::memcmp(head + 128, "DICM", 4) != 0) {
        return BareDatasetIsSafe(path, layout, why);
    }
    std::string syntax;
    if (!ReadMetaSyntax(file, syntax)) {
        return true;
    }
    ElementEncoding encoding;
    bool deflated = false;
    DatasetEncoding(file, syntax, encoding, deflated, layout);
    if (deflated) {
        return DeflatedDatasetIsSafe(path, file.Position(), encoding, layout, why);
    }
    return Judge(Walk(file, encoding, layout), why);
}

}  // namespace wessomar::decode
