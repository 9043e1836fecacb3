#include "platform/time_zone.h"

#include <time.h>

namespace platform {

long GetStandardUtcOffsetSeconds() {
    ::tzset();
    // POSIX keeps the standard zone's offset west of UTC in `timezone`.
    return -::timezone;
}

}  // namespace platform
