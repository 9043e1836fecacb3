/*
 * Checks that GetStandardUtcOffsetSeconds gives the standard offset of the zone in TZ, ignoring
 * daylight saving. The first test runs only under two preset TZ values; the second sets TZ itself
 * and then restores it.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/time_zone.h"

namespace {

TEST(StandardUtcOffset, FollowsTzAndIgnoresDaylightSaving) {
    const char* tz = std::getenv("TZ");
    const std::string zone = tz ? tz : "";
    if (zone == "IST-5:30") {
        EXPECT_EQ(platform::GetStandardUtcOffsetSeconds(), 5 * 3600 + 1800);
    } else if (zone == "CET-1CEST,M3.5.0,M10.5.0/3") {
        EXPECT_EQ(platform::GetStandardUtcOffsetSeconds(), 3600);
    } else {
        GTEST_SKIP() << "runs as the zone variants of this binary";
    }
}

TEST(StandardUtcOffsetInProcess, ReadsTheZoneAgainOnEveryCall) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    // A POSIX TZ string gives hours west of UTC, so EST5 means 5 × -3600 = -18000 seconds,
    // whatever EDT's rule says.
    EXPECT_EQ(platform::GetStandardUtcOffsetSeconds(), -5 * 3600);
    setenv("TZ", "NPT-5:45", 1);
    EXPECT_EQ(platform::GetStandardUtcOffsetSeconds(), 5 * 3600 + 45 * 60);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
}

}  // namespace
