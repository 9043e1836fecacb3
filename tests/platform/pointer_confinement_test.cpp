// The system's confiner keeps the rectangle in force; a confiner put in place
// receives the requests instead, and the system's comes back after it. (On
// the display server, the system's confiner holds the pointer:
// pointer_confinement_gui_test.cpp.)

#include <gtest/gtest.h>

#include "platform/pointer_confinement.h"

namespace {

class CountingConfiner : public platform::PointerConfiner {
public:
    void Confine(const platform::ScreenRect& rect) override {
        ++confines;
        last = rect;
    }
    void Release() override { ++releases; }
    int confines = 0;
    int releases = 0;
    platform::ScreenRect last;
};

TEST(PointerConfinement, SystemConfinerKeepsTheRequestAndTestsCanTakeItsPlace) {
    platform::ReleasePointer();
    EXPECT_FALSE(platform::SystemPointerConfinement());
    const platform::ScreenRect rect{10, 20, 109, 32};
    platform::ConfinePointer(rect);
    ASSERT_TRUE(platform::SystemPointerConfinement());
    EXPECT_EQ(*platform::SystemPointerConfinement(), rect);
    // Without a GUI there is no display to hold the pointer: only the record.
    EXPECT_FALSE(platform::IsSystemPointerConfinementEnforced());
    {
        CountingConfiner counting;
        platform::ScopedPointerConfiner scope(&counting);
        platform::ConfinePointer({1, 2, 3, 4});
        platform::ReleasePointer();
        EXPECT_EQ(counting.confines, 1);
        EXPECT_EQ(counting.releases, 1);
        EXPECT_EQ(counting.last, (platform::ScreenRect{1, 2, 3, 4}));
        // The system's record is untouched meanwhile.
        EXPECT_EQ(*platform::SystemPointerConfinement(), rect);
    }
    platform::ReleasePointer();
    EXPECT_FALSE(platform::SystemPointerConfinement());
}

}  // namespace
