/*
 * Serves the structure walk its bytes in two ways: straight from a file, or as raw deflate data
 * inflated on demand into a sliding buffer. Both track a logical position that the walk compares
 * against Size() to bound declared lengths. Peek on a file reads, then rewinds. The inflating
 * source cannot seek back, so it peeks from its buffer instead.
 */
#include "dicom/dicom_structure_source.h"

#include <algorithm>
#include <cstring>

namespace wessomar::decode {

bool ByteSource::Peek(std::uint8_t* out, std::size_t n) {
    const std::uint64_t at = Position();
    const bool ok = Read(out, n);
    Rewind(at);
    return ok;
}

// The size is taken by seeking to the end. A file that failed to open gets size 0, so every read
// answers false.
FileByteSource::FileByteSource(const std::string& path) : in_(path, std::ios::binary) {
    in_.seekg(0, std::ios::end);
    size_ = in_ ? static_cast<std::uint64_t>(in_.tellg()) : 0;
    in_.seekg(0);
}

bool FileByteSource::Read(std::uint8_t* out, std::size_t n) {
    // Refuses a read that would pass the end before touching the stream, so no partial read
    // happens.
    if (position_ + n > size_) {
        return false;
    }
    in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    position_ += n;
    return static_cast<bool>(in_);
}

bool FileByteSource::Skip(std::uint64_t n) {
    // Written as a subtraction, because position_ never exceeds size_; the sum position_ + n could
    // wrap for a huge declared length.
    if (n > size_ - position_) {
        return false;
    }
    position_ += n;
    in_.seekg(static_cast<std::streamoff>(position_));
    return static_cast<bool>(in_);
}

void FileByteSource::Rewind(std::uint64_t to) {
    // The stream is cleared first, so a read that failed during a peek does not block the seek
    // back.
    in_.clear();
    position_ = to;
    in_.seekg(static_cast<std::streamoff>(to));
}

InflateByteSource::InflateByteSource(const std::string& path, std::uint64_t offset, std::uint64_t size)
    : in_(path, std::ios::binary), size_(size) {
    in_.seekg(static_cast<std::streamoff>(offset));
    std::memset(&z_, 0, sizeof z_);
    // A negative window size makes zlib expect raw deflate data with no zlib header.
    ok_ = static_cast<bool>(in_) && inflateInit2(&z_, -MAX_WBITS) == Z_OK;
}

InflateByteSource::~InflateByteSource() { inflateEnd(&z_); }

bool InflateByteSource::Read(std::uint8_t* out, std::size_t n) {
    if (!Fill(n)) {
        return false;
    }
    std::memcpy(out, buffer_.data() + start_, n);
    start_ += n;
    position_ += n;
    return true;
}

bool InflateByteSource::Peek(std::uint8_t* out, std::size_t n) {
    if (!Fill(n)) {
        return false;
    }
    std::memcpy(out, buffer_.data() + start_, n);
    return true;
}

bool InflateByteSource::Skip(std::uint64_t n) {
    while (n > 0) {
        // Skips in steps of at most kChunk, so the buffer never holds the whole skipped length at
        // once.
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

bool InflateByteSource::Count(std::uint64_t limit, std::uint64_t& total) {
    // Each Fill(1) inflates at least one more chunk, and all of it is consumed at once. With a
    // limit of 100 the loop stops as soon as position_ reaches 101 or more, leaving total above
    // the limit.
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

bool InflateByteSource::Fill(std::size_t n) {
    if (!ok_) {
        return false;
    }
    while (buffer_.size() - start_ < n) {
        if (ended_) {
            return false;
        }
        // Drops the bytes already consumed, so the buffer holds only what is still unread plus one
        // new chunk.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
        if (z_.avail_in == 0) {
            in_.read(reinterpret_cast<char*>(input_), sizeof input_);
            z_.next_in = input_;
            z_.avail_in = static_cast<uInt>(in_.gcount());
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

}  // namespace wessomar::decode
