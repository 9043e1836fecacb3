// Reading a DICOM attribute's value the way the decoder wants it: as trimmed
// text, or as a number read through that text, so that US, SS, IS and DS
// values all work. An absent attribute or value reads as empty text or no
// number.
#pragma once

#include <optional>
#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcitem.h>

#include "decode/decode_common.h"

namespace wessomar::decode {

// The value at `position` (0: the first) as text, trimmed.
inline std::string AttributeText(DcmItem& item, const DcmTagKey& tag, unsigned long position = 0) {
    OFString value;
    if (item.findAndGetOFString(tag, value, position).bad()) {
        return {};
    }
    return Trim(std::string(value.c_str(), value.length()));
}

// The value at `position` as a number; none when it is absent or not one.
inline std::optional<double> AttributeNumber(DcmItem& item, const DcmTagKey& tag, unsigned long position = 0) {
    return ParseNumber(AttributeText(item, tag, position));
}

}  // namespace wessomar::decode
