/*
 * Checks the translation of strftime formats into date and time pictures, the reading of those
 * pictures from the user's LC_TIME setting, and the swapping of the picture source for a scope.
 * For each locale case, ScopedEnv clears LC_ALL and sets LC_TIME, then SystemLocalePictureSource
 * is asked for both pictures. FixedPictures answers fixed pictures, or fails on request.
 * ScopedLocalePictureSource puts it in place of the system's source, so GetUserLocalePicture
 * answers from it until the scope ends and from the system's source after.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/locale_pictures.h"

namespace {

// Each case pairs a format with its expected picture, worked through literally: in "%Hh%M" the
// literal h would be read as an hour code, so it is dropped, and HH and mm, which would then
// touch, get a blank between them: "HH mm".
TEST(StrftimeToPicture, MapsConversionsToPictureLetters) {
    const struct {
        const char* format;
        const char* picture;
    } cases[] = {
        {"%m/%d/%y", "MM/dd/yy"},  // the "C" locale's date
        {"%H:%M:%S", "HH:mm:ss"},
        {"%d.%m.%Y", "dd.MM.yyyy"},  // German
        {"%Y-%m-%d", "yyyy-MM-dd"},
        {"%e/%m/%Y", "d/MM/yyyy"},
        {"%a %d %b %Y", "ddd dd MMM yyyy"},
        {"%A, %B %e", "dddd, MMMM d"},
        {"%I:%M:%S %p", "hh:mm:ss tt"},
        {"%l:%M %P", "h:mm tt"},
        {"%k:%M", "H:mm"},
        {"%r", "hh:mm:ss tt"},  // composites spelled out
        {"%T", "HH:mm:ss"},
        {"%D", "MM/dd/yy"},
        {"%F", "yyyy-MM-dd"},
        {"%R", "HH:mm"},
        {"%Ey/%Om/%Od", "yy/MM/dd"},             // modifiers ignored
        {"%-d.%-m.%Y %-H:%M", "d.M.yyyy H:mm"},  // no leading zero: one letter
        {"%H:%M:%S %Z", "HH:mm:ss "},            // no picture for a zone
        // Literal text stays as the translation would copy it: letters that it
        // would read as picture codes are left out, the rest stays, quotes too.
        {"%A, %d ta %b, %Y", "dddd, dd a MMM, yyyy"},
        {"%a, %Y.eko %bren %da", "ddd, yyyy.eko MMMren dda"},
        {"kl. %H.%M", "kl. HH.mm"},
        {"%d %% %m", "dd % MM"},
        {"%H o'clock", "HH o'clock"},
        // Pictures that would touch are kept apart by a blank.
        {"%Hh%M", "HH mm"},
        {"%Y%m%d", "yyyy MM dd"},
        {"%d%d", "dd dd"},
        {"%Y年%m月%d日", "yyyy年MM月dd日"},
        {"", ""},
        {"%", ""},
    };
    // The expected picture is decoded with FromUTF8, so the case with CJK literals compares
    // characters rather than raw bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::StrftimeToPicture(c.format), wxString::FromUTF8(c.picture)) << c.format;
    }
}

// Sets or clears an environment variable for the object's life.
class ScopedEnv {
public:
    // The old value is saved before anything changes so that the destructor can restore it. A null
    // value unsets the variable instead of setting it to an empty string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // The variable is restored only when it had a value; otherwise it is unset again, so a
    // variable that was missing does not come back as an empty one.
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), saved_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, saved_;
    // Tells a variable that was unset from one that was set to empty, which saved_ alone cannot
    // do.
    bool had_ = false;
};

// One LC_TIME value with the short date and time pictures expected for it.
struct UserLocale {
    const char* lcTime;
    const char* shortDate;
    const char* time;
};

TEST(SystemLocalePictureSource, ReadsTheUsersLcTimeNotTheProcessLocale) {
    const UserLocale cases[] = {
        {"de_DE.UTF-8", "dd.MM.yyyy", "HH:mm:ss"},
        {"C", "MM/dd/yy", "HH:mm:ss"},
        {"xx_NOWHERE.UTF-8", "MM/dd/yy", "HH:mm:ss"},  // not installed: the "C" pictures
    };
    for (const UserLocale& c : cases) {
        // By POSIX precedence, LC_ALL overrides LC_TIME, so it is cleared for the case. Both
        // guards end with the iteration and are destroyed in reverse order, leaving the
        // environment as it was.
        ScopedEnv all("LC_ALL", nullptr);
        ScopedEnv time("LC_TIME", c.lcTime);
        // A fresh source per case, made only after the variables are set.
        platform::SystemLocalePictureSource source;
        wxString shortDate, timePicture;
        ASSERT_TRUE(source.Query(platform::LocalePicture::ShortDate, shortDate)) << c.lcTime;
        ASSERT_TRUE(source.Query(platform::LocalePicture::Time, timePicture)) << c.lcTime;
        EXPECT_EQ(shortDate, c.shortDate) << c.lcTime;
        EXPECT_EQ(timePicture, c.time) << c.lcTime;
    }
}

// Answers fixed pictures, or reports failure once fail is set, without writing to the output.
class FixedPictures : public platform::LocalePictureSource {
public:
    bool Query(platform::LocalePicture kind, wxString& picture) override {
        if (fail) return false;
        picture = kind == platform::LocalePicture::ShortDate ? "yyyy/MM/dd" : "h:mm tt";
        return true;
    }
    // Set partway through the test to check that a failing source leaves the caller's string as it
    // was.
    bool fail = false;
};

TEST(LocalePictureSource, ReplacedForAScopeThenTheSystemsAgain) {
    wxString systemPicture;
    // The system's answer is taken first, so that the end of the test can compare against it once
    // the scope is gone.
    ASSERT_TRUE(platform::GetUserLocalePicture(platform::LocalePicture::ShortDate, systemPicture));
    FixedPictures fixed;
    {
        platform::ScopedLocalePictureSource scoped(&fixed);
        wxString picture;
        EXPECT_TRUE(platform::GetUserLocalePicture(platform::LocalePicture::ShortDate, picture));
        EXPECT_EQ(picture, "yyyy/MM/dd");
        EXPECT_TRUE(platform::GetUserLocalePicture(platform::LocalePicture::Time, picture));
        EXPECT_EQ(picture, "h:mm tt");
        fixed.fail = true;
        picture = "unchanged";
        // A failed query returns false and leaves the string untouched, so "unchanged" is still
        // there afterwards.
        EXPECT_FALSE(platform::GetUserLocalePicture(platform::LocalePicture::Time, picture));
        EXPECT_EQ(picture, "unchanged");
    }
    wxString again;
    ASSERT_TRUE(platform::GetUserLocalePicture(platform::LocalePicture::ShortDate, again));
    // The scope's end put the system's source back, so the answer matches the one recorded before.
    EXPECT_EQ(again, systemPicture);
}

}  // namespace
