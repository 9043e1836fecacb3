// A bounded reader over bytes in memory, for the image-file readers of our
// own: every read is checked against the end, and a failed read leaves the
// cursor failed for good (so a reader checks once, after a run of reads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wessomar::decode {

class ByteCursor {
public:
    ByteCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Ok() const { return ok_; }
    std::size_t Position() const { return position_; }
    std::size_t Size() const { return size_; }
    std::size_t Remaining() const { return ok_ ? size_ - position_ : 0; }
    const std::uint8_t* Here() const { return data_ + position_; }

    // Moves to `offset`; fails beyond the end.
    bool Seek(std::uint64_t offset) {
        if (!ok_ || offset > size_) {
            ok_ = false;
            return false;
        }
        position_ = static_cast<std::size_t>(offset);
        return true;
    }
    bool Skip(std::uint64_t count) { return Seek(SaturatingAdd(position_, count)); }

    // Gives `count` bytes and moves past them; null (and failed) when fewer remain.
    const std::uint8_t* Take(std::uint64_t count) {
        if (!ok_ || count > size_ - position_) {
            ok_ = false;
            return nullptr;
        }
        const std::uint8_t* at = data_ + position_;
        position_ += static_cast<std::size_t>(count);
        return at;
    }
    // A byte, or -1 (and failed) at the end.
    int Byte() {
        const std::uint8_t* p = Take(1);
        return p != nullptr ? *p : -1;
    }
    std::uint32_t Le16() {
        const std::uint8_t* p = Take(2);
        return p != nullptr ? (std::uint32_t{p[1]} << 8) | p[0] : 0;
    }
    std::uint32_t Le32() {
        const std::uint8_t* p = Take(4);
        return p != nullptr
                   ? (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]
                   : 0;
    }
    std::uint32_t Be32() {
        const std::uint8_t* p = Take(4);
        return p != nullptr
                   ? (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3]
                   : 0;
    }

private:
    static std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
        return b > UINT64_MAX - a ? UINT64_MAX : a + b;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

}  // namespace wessomar::decode
