/*
 * Zip member names decode through the primary converter and are retried as Latin-1 when it fails;
 * encoding goes through the primary converter alone.
 */
#include "utility/zip_names.h"

namespace utility {

size_t ZipNameConverter::ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const {
    const size_t decoded = primary_.ToWChar(dst, dstLen, src, srcLen);
    // On failure the same bytes are decoded again as Latin-1, each byte becoming one character.
    return decoded != wxCONV_FAILED ? decoded : wxConvISO8859_1.ToWChar(dst, dstLen, src, srcLen);
}

size_t ZipNameConverter::FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const {
    return primary_.FromWChar(dst, dstLen, src, srcLen);
}

}  // namespace utility
