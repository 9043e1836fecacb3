// How a decoder refuses: it says why where the caller asked for a reason.
#pragma once

#include <string>

namespace wessomar::decode {

// Puts the reason into *why when given; answers false.
inline bool Fail(std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

}  // namespace wessomar::decode
