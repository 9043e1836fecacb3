#include "dicom_structure.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include <zlib.h>

namespace wessomar::decode {

namespace {

constexpr std::uint32_t kUndefined = 0xFFFFFFFFu;
// Inflated deflate data larger than this is refused (DCMTK would hold it all).
constexpr std::uint64_t kMaxInflated = std::uint64_t{1} << 30;

class Source {
public:
    virtual ~Source() = default;
    virtual bool Read(std::uint8_t* out, std::size_t n) = 0;
    virtual bool Skip(std::uint64_t n) = 0;
    virtual std::uint64_t Position() const = 0;
    virtual std::uint64_t Size() const = 0;
    std::uint64_t Remaining() const { return Size() - Position(); }
    bool Peek(std::uint8_t* out, std::size_t n) {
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
    explicit FileSource(const std::string& path) : in_(path, std::ios::binary) {
        in_.seekg(0, std::ios::end);
        size_ = in_ ? static_cast<std::uint64_t>(in_.tellg()) : 0;
        in_.seekg(0);
    }
    bool Ok() const { return static_cast<bool>(in_); }
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint8_t* out, std::size_t n) override {
        if (position_ + n > size_) {
            return false;
        }
        in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        position_ += n;
        return static_cast<bool>(in_);
    }
    bool Skip(std::uint64_t n) override {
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
        in_.clear();
        position_ = to;
        in_.seekg(static_cast<std::streamoff>(to));
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

class MemorySource : public Source {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool Read(std::uint8_t* out, std::size_t n) override {
        if (position_ + n > bytes_.size()) {
            return false;
        }
        std::memcpy(out, bytes_.data() + position_, n);
        position_ += n;
        return true;
    }
    bool Skip(std::uint64_t n) override {
        if (n > bytes_.size() - position_) {
            return false;
        }
        position_ += n;
        return true;
    }
    std::uint64_t Position() const override { return position_; }
    std::uint64_t Size() const override { return bytes_.size(); }

protected:
    void Rewind(std::uint64_t to) override { position_ = to; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

struct Encoding {
    bool explicitVr = true;
    bool little = true;
};

std::uint32_t U16(const std::uint8_t* p, bool little) {
    return little ? (std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8)) : ((std::uint32_t{p[0]} << 8) | p[1]);
}
std::uint32_t U32(const std::uint8_t* p, bool little) {
    return little ? (U16(p, true) | (U16(p + 2, true) << 16)) : ((U16(p, false) << 16) | U16(p + 2, false));
}

bool LongLength(const char vr[2]) {
    static const char* const kLong[] = {"OB", "OW", "OF", "OD", "OL", "OV", "SQ", "UN", "UT", "UC", "UR", "SV", "UV"};
    for (const char* v : kLong) {
        if (vr[0] == v[0] && vr[1] == v[1]) {
            return true;
        }
    }
    return false;
}

enum class Verdict { Safe, TooDeep, TooLong };

// Walks element headers, following sequences and items, and answers whether
// the nesting stays within bounds and every declared length within the file
// (DCMTK allocates an element's declared length before it finds the file too
// short). A header cut short ends the walk as safe: DCMTK reports it.
Verdict Walk(Source& s, Encoding e) {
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
        while (!stack.empty() && !stack.back().undefined && s.Position() >= stack.back().end) {
            stack.pop_back();
        }
        if (!s.Read(h, 4)) {
            return Verdict::Safe;
        }
        const std::uint32_t group = U16(h, e.little);
        const std::uint32_t element = U16(h + 2, e.little);
        if (group == 0xFFFE) {
            if (!s.Read(h + 4, 4)) {
                return Verdict::Safe;
            }
            const std::uint32_t length = U32(h + 4, e.little);
            if (element == 0xE000) {
                if (!stack.empty() && stack.back().pixelItems) {
                    if (length == kUndefined || !s.Skip(length)) {
                        return Verdict::TooLong;
                    }
                    continue;
                }
                if (length != kUndefined && length > s.Remaining()) {
                    return Verdict::TooLong;
                }
                if (!push({length == kUndefined, s.Position() + length, false})) {
                    return Verdict::TooDeep;
                }
            } else if (!stack.empty() && stack.back().undefined) {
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
        if (length == kUndefined) {
            const bool pixel = group == 0x7FE0 && element == 0x0010;
            if (!push({true, 0, pixel})) {
                return Verdict::TooDeep;
            }
            continue;
        }
        bool sequence = sequenceVr;
        if (!sequence && (!e.explicitVr || (vr[0] == 'U' && vr[1] == 'N')) && length >= 8) {
            // Without a VR a sequence shows itself by its first item.
            std::uint8_t first[4];
            if (s.Peek(first, 4) && U16(first, e.little) == 0xFFFE && U16(first + 2, e.little) == 0xE000) {
                sequence = true;
            }
        }
        if (length > s.Remaining()) {
            return Verdict::TooLong;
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

bool Inflate(Source& s, std::uint64_t remaining, std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> input(static_cast<std::size_t>(remaining));
    if (!s.Read(input.data(), input.size())) {
        return false;
    }
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return false;
    }
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(input.size());
    std::uint8_t chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (out.size() > kMaxInflated) {
            inflateEnd(&z);
            return false;
        }
        if (status == Z_BUF_ERROR && z.avail_in == 0) {
            break;
        }
    }
    inflateEnd(&z);
    return true;
}

}  // namespace

bool DicomStructureIsSafe(const std::string& path, std::string* why) {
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
    if (file.Read(head, sizeof head) && std::memcmp(head + 128, "DICM", 4) == 0) {
        // File meta group: explicit VR little endian.
        std::uint8_t h[12];
        std::string syntax;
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
        if (syntax == "1.2.840.10008.1.2") {
            encoding.explicitVr = false;
        } else if (syntax == "1.2.840.10008.1.2.2") {
            encoding.little = false;
        } else if (syntax == "1.2.840.10008.1.2.1.99") {
            deflated = true;
        }
    } else {
        // A bare dataset: the first element shows VR and byte order.
        FileSource bare(path);
        std::uint8_t h[6];
        if (!bare.Peek(h, 6)) {
            return true;
        }
        encoding.explicitVr = h[4] >= 'A' && h[4] <= 'Z' && h[5] >= 'A' && h[5] <= 'Z';
        encoding.little = U16(h, true) <= U16(h, false);
        return judge(Walk(bare, encoding));
    }
    if (deflated) {
        std::vector<std::uint8_t> inflated;
        if (!Inflate(file, file.Size() - file.Position(), inflated)) {
            if (inflated.size() > kMaxInflated) {
                if (why != nullptr) {
                    *why = "deflated data inflates beyond 1 GiB";
                }
                return false;
            }
            return true;
        }
        MemorySource memory(std::move(inflated));
        return judge(Walk(memory, encoding));
    }
    return judge(Walk(file, encoding));
}

}  // namespace wessomar::decode
