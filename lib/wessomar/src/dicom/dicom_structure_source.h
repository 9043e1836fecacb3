// The bytes the structure walk reads, forward only, with peeks: a file, or
// the inflated bytes of a deflated dataset, produced as the walk asks for
// them (never all at once). Reading past the end answers false; nothing
// throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace wessomar::decode {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    [[nodiscard]] virtual bool Read(std::uint8_t* out, std::size_t n) = 0;
    [[nodiscard]] virtual bool Skip(std::uint64_t n) = 0;
    virtual std::uint64_t Position() const = 0;
    virtual std::uint64_t Size() const = 0;
    std::uint64_t Remaining() const { return Size() - Position(); }
    // Reads without moving on.
    [[nodiscard]] virtual bool Peek(std::uint8_t* out, std::size_t n);

protected:
    virtual void Rewind(std::uint64_t to) = 0;
};

class FileByteSource : public ByteSource {
public:
    explicit FileByteSource(const std::string& path);
    bool Ok() const { return static_cast<bool>(in_); }
    std::uint64_t Size() const override { return size_; }
    [[nodiscard]] bool Read(std::uint8_t* out, std::size_t n) override;
    [[nodiscard]] bool Skip(std::uint64_t n) override;
    std::uint64_t Position() const override { return position_; }

protected:
    void Rewind(std::uint64_t to) override;

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

// The inflated bytes of the raw deflate data from `offset` of a file. `size`
// is the inflated length when known (a first pass counts it), so that
// declared lengths can be checked against it.
class InflateByteSource : public ByteSource {
public:
    InflateByteSource(const std::string& path, std::uint64_t offset, std::uint64_t size);
    ~InflateByteSource() override;
    InflateByteSource(const InflateByteSource&) = delete;
    InflateByteSource& operator=(const InflateByteSource&) = delete;

    bool Ok() const { return ok_; }
    std::uint64_t Size() const override { return size_; }
    std::uint64_t Position() const override { return position_; }
    [[nodiscard]] bool Read(std::uint8_t* out, std::size_t n) override;
    [[nodiscard]] bool Peek(std::uint8_t* out, std::size_t n) override;
    [[nodiscard]] bool Skip(std::uint64_t n) override;
    // Inflates to the end and answers the length, or nothing beyond `limit`
    // or for data that does not inflate.
    [[nodiscard]] bool Count(std::uint64_t limit, std::uint64_t& total);

protected:
    void Rewind(std::uint64_t) override {}

private:
    static constexpr std::size_t kChunk = 64 * 1024;

    // Makes at least n inflated bytes available after start_.
    [[nodiscard]] bool Fill(std::size_t n);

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

}  // namespace wessomar::decode
