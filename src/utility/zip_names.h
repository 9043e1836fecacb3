#pragma once
// Decoding the member names of zip archives made elsewhere. Writers store
// names in their own code page, and only some mark UTF-8 names as such: a
// name that does not decode in the expected encoding is read byte for byte
// as Latin-1 instead, so that its member is still extracted (under a
// readable name) rather than lost.

#include <wx/strconv.h>

namespace utility {

// Decodes with the primary converter, falling back to Latin-1 for a name it
// refuses; encodes with the primary converter. The primary converter must
// outlive this one (the toolkit's global converters do).
class ZipNameConverter : public wxMBConv {
public:
    explicit ZipNameConverter(const wxMBConv& primary) : primary_(primary) {}

    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override;
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override;
    wxMBConv* Clone() const override { return new ZipNameConverter(primary_); }

private:
    const wxMBConv& primary_;
};

}  // namespace utility
