// The frame value: its text and the next frame, drop frame included.

#include "remote/ltc/LTCFrame.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

TEST(LTCFrame, DisplaysWithASemicolonBeforeTheFramesOnlyInDropFrame) {
    EXPECT_EQ((LTCFrame{1, 0, 0, 2, true, 30}).display(), "01:00:00;02");
    EXPECT_EQ((LTCFrame{1, 0, 0, 2, false, 30}).display(), "01:00:00:02");
    EXPECT_EQ((LTCFrame{10, 23, 59, 12, false, 25}).display(), "10:23:59:12");
}

TEST(LTCFrame, AdvancesByOneFrameCarryingAndSkippingDroppedLabels) {
    struct Case {
        LTCFrame from;
        LTCFrame to;
    };
    const Case cases[] = {
        {{23, 59, 59, 29, false, 30}, {0, 0, 0, 0, false, 30}},
        {{0, 0, 59, 29, true, 30}, {0, 1, 0, 2, true, 30}},
        {{0, 9, 59, 29, true, 30}, {0, 10, 0, 0, true, 30}},
        {{10, 0, 0, 24, false, 25}, {10, 0, 1, 0, false, 25}},
        {{4, 30, 12, 22, false, 24}, {4, 30, 12, 23, false, 24}},
        {{4, 30, 12, 23, false, 24}, {4, 30, 13, 0, false, 24}},
        // Into a minute not divisible by ten: labels 00 and 01 are skipped.
        {{0, 1, 59, 29, true, 30}, {0, 2, 0, 2, true, 30}},
        {{0, 2, 0, 2, true, 30}, {0, 2, 0, 3, true, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.from.advancedByOneFrame(), c.to) << c.from.display();
}

}  // namespace
}  // namespace orvelo
