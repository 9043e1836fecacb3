#pragma once
// The raw bytes of one theme member, as read from the archive (the busy
// animation is handed to the toolkit's animation decoder this way).

#include <cstdint>

namespace theme {

class ImageRawData {
public:
    ImageRawData() = default;
    // Copies length bytes from data (empty when either is zero).
    ImageRawData(const unsigned char* bytes, std::uint32_t size);
    ImageRawData(const ImageRawData& other);
    ImageRawData& operator=(const ImageRawData& other);
    ~ImageRawData();

    // Frees the present buffer; then, when both are non-zero, copies size bytes.
    void Assign(const unsigned char* bytes, std::uint32_t size);
    // Frees the buffer and leaves the object empty.
    void Clear();
    // True when the object holds a buffer (which may be of length 0).
    bool IsValid() const { return data != nullptr; }

    unsigned char* data = nullptr;  // owned; null when empty
    std::uint32_t length = 0;       // bytes in data; 0 when empty
};

}  // namespace theme
