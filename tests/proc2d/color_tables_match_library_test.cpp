// The colour tables 1 to 4 are built twice: by the viewer, which draws the
// isodensity marks over them, and by the processing library, which maps grey
// pictures through them. A picture must look the same whichever side coloured
// it, so the two must agree entry by entry.

#include <cstddef>

#include <gtest/gtest.h>

#include "processing/colour_tables.h"
#include "proc2d/color_table.h"

namespace {

TEST(ColorTablesMatchLibrary, TablesOneToFourAgreeEntryByEntry) {
    const proc2d::ColorTable viewer;
    for (int number = 1; number <= 4; ++number) {
        SCOPED_TRACE(testing::Message() << "table " << number);
        proc2d::ColorTableEntries ours;
        ASSERT_TRUE(viewer.GetTable(number, false, ours));
        const wessomar::ColourTable* library = wessomar::SystemColourTable(number);
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(ours.size(), library->size());
        for (std::size_t level = 0; level < ours.size(); ++level) {
            const proc2d::ColorEntry& v = ours[level];
            const wessomar::Rgb& l = (*library)[level];
            if (v.red == l.red && v.green == l.green && v.blue == l.blue) continue;
            ADD_FAILURE() << "level " << level << ": viewer (" << int{v.red} << "," << int{v.green} << ","
                          << int{v.blue} << "), library (" << int{l.red} << "," << int{l.green} << "," << int{l.blue}
                          << ")";
        }
    }
}

}  // namespace
