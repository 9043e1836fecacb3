#pragma once
// The local time zone as the C run-time sees it.

namespace platform {

// The standard-time offset of the local zone from UTC in seconds east
// (positive east of Greenwich), daylight saving not counted. The zone is read
// again on every call (TZ may have changed), unlike the toolkit's cached one.
long GetStandardUtcOffsetSeconds();

}  // namespace platform
