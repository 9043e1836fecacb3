#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "utility/datetime.h"

namespace {

// Sets TZ for the object's life; only for code that reads the zone afresh
// (the toolkit keeps the first zone it sees).
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone() {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

struct Zone {
    const char* tz;
    const char* offsetText;
    long offsetSeconds;  // the zone's real standard offset, east positive
};

const Zone kZones[] = {
    {"CET-1", "+01:00", 3600},
    {"CET-1CEST,M3.5.0,M10.5.0/3", "+01:00", 3600},  // daylight saving is not counted
    {"EST5", "-05:00", -5 * 3600},
    {"UTC0", "+00:00", 0},
    {"IST-5:30", "+05:00", 5 * 3600 + 1800},  // the half hour is lost
    {"NZST-12", "+12:00", 12 * 3600},
    {"XYZ3:30", "-03:00", -(3 * 3600 + 1800)},
};

TEST(UtcOffsetText, SignTwoHourDigitsAndZeroMinutes) {
    for (const Zone& zone : kZones) {
        ScopedZone scoped(zone.tz);
        EXPECT_EQ(utility::GetUtcOffsetText(), zone.offsetText) << zone.tz;
    }
}

const Zone* ZoneOfThisRun() {
    const char* tz = std::getenv("TZ");
    if (!tz) return nullptr;
    for (const Zone& zone : kZones) {
        if (std::string(zone.tz) == tz) return &zone;
    }
    return nullptr;
}

// 2018-01-05T10:00:00 and 2018-07-05T10:00:00 in UTC, as seconds since 1970.
constexpr time_t kJanuaryTenUtc = 1515146400;
constexpr time_t kJulyTenUtc = 1530784800;

// These run as ctest entries of their own, one per TZ value.
TEST(UtcOffsetUnderZone, OffsetTextAndOffsetParsingAgreeWithTheZone) {
    const Zone* zone = ZoneOfThisRun();
    if (!zone) GTEST_SKIP() << "runs as the zone variants of this binary (TZ=CET-1, EST5, ...)";

    EXPECT_EQ(utility::GetUtcOffsetText(), zone->offsetText);
    EXPECT_EQ(utility::DicomToIsoDateTime("20180105", "100000"), std::string("2018-01-05T10:00:00") + zone->offsetText);

    // The offset moves the date to the local zone: the same instant, whatever the zone.
    EXPECT_EQ(utility::ParseIsoDateTimeWithOffset("2018-01-05T10:00:00+00:00").GetTicks(), kJanuaryTenUtc);
    EXPECT_EQ(utility::ParseIsoDateTimeWithOffset("2018-01-05T10:00:00+03:00").GetTicks(), kJanuaryTenUtc - 3 * 3600);
    EXPECT_EQ(utility::ParseIsoDateTimeWithOffset("2018-01-05T10:00:00-05:00").GetTicks(), kJanuaryTenUtc + 5 * 3600);
    EXPECT_EQ(utility::ParseIsoDateTimeWithOffset("2018-07-05T10:00:00+02:00").GetTicks(), kJulyTenUtc - 2 * 3600);
    // Only the hours of an offset count.
    EXPECT_EQ(utility::ParseIsoDateTimeWithOffset("2018-01-05T10:00:00+05:30").GetTicks(), kJanuaryTenUtc - 5 * 3600);

    // A text the system wrote itself comes back as the local time it was written from,
    // less the minutes a half-hour zone loses.
    const wxDateTime back = utility::ParseIsoDateTimeWithOffset(utility::DicomToIsoDateTime("20180105", "100000"));
    ASSERT_TRUE(back.IsValid());
    const long lostSeconds = zone->offsetSeconds % 3600;
    EXPECT_EQ(back.Format("%Y-%m-%d %H:%M:%S", wxDateTime::Local),
              (wxDateTime(5, wxDateTime::Jan, 2018, 10, 0, 0) + wxTimeSpan::Seconds(lostSeconds))
                  .Format("%Y-%m-%d %H:%M:%S", wxDateTime::Local));
}

}  // namespace
