/*
 * Owns a heap copy of a byte buffer. The constructors and Assign copy the caller's bytes, and
 * Clear frees them. Assignment builds a full copy before it releases the old buffer.
 */
#include "theme/image_raw_data.h"

#include <cstring>

namespace theme {

ImageRawData::ImageRawData(const unsigned char* bytes, std::uint32_t size) { Assign(bytes, size); }

ImageRawData::ImageRawData(const ImageRawData& other) {
    // A valid empty buffer stays valid in the copy.
    if (other.data) {
        data = new unsigned char[other.length];
        length = other.length;
        if (length) std::memcpy(data, other.data, length);
    }
}

ImageRawData& ImageRawData::operator=(const ImageRawData& other) {
    if (this != &other) {
        // The copy is made first, so an allocation that throws does so before Clear and leaves
        // this object unchanged.
        ImageRawData copy(other);
        Clear();
        data = copy.data;
        length = copy.length;
        copy.data = nullptr;
        copy.length = 0;
    }
    return *this;
}

ImageRawData::~ImageRawData() { Clear(); }

void ImageRawData::Assign(const unsigned char* bytes, std::uint32_t size) {
    Clear();
    // A null pointer or a zero size leaves the object empty and not valid. A copy of a valid empty
    // buffer, by contrast, stays valid.
    if (bytes && size) {
        data = new unsigned char[size];
        length = size;
        std::memcpy(data, bytes, size);
    }
}

void ImageRawData::Clear() {
    delete[] data;
    data = nullptr;
    length = 0;
}

}  // namespace theme
