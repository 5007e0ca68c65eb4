/*
 * Unit tests of the pure zoom and limit-step rules: each call is checked against fixed inputs and
 * expected results, with no window or image involved.
 */
#include <gtest/gtest.h>

#include "core/view/ZoomRules.h"

using namespace nebulka;

// A 40 x 30 image loaded at 100 % is raised to 340, while a 4000 x 3000 one keeps 100. The menu
// zoom doubles 10 to 20 for 800 x 600 and leaves a zero-sized image at 10.
TEST(ZoomRules, LoadAndMenuRaiseSmallImages) {
    EXPECT_EQ(RaiseZoomForSmallImage(100, 40, 30), 340);
    EXPECT_EQ(RaiseZoomForSmallImage(100, 4000, 3000), 100);
    EXPECT_EQ(MenuZoom(10, 4000, 3000), 10);
    EXPECT_EQ(MenuZoom(10, 800, 600), 20);
    EXPECT_EQ(MenuZoom(10, 0, 0), 10);
}

TEST(ZoomRules, Wheel) {
    // Above 100 % the wheel steps through the enlargements, both ways.
    EXPECT_EQ(WheelZoomIn(97), 100);
    EXPECT_EQ(WheelZoomIn(100), 200);
    EXPECT_EQ(WheelZoomIn(340), 400);
    EXPECT_EQ(WheelZoomIn(1600), 1600);
    // 1600 is the top step: zooming in from it, or from anything above it, leaves the value
    // unchanged.
    EXPECT_EQ(WheelZoomIn(10100), 10100);
    EXPECT_EQ(WheelZoomOut(1600, 4000, 3000), 800);
    EXPECT_EQ(WheelZoomOut(200, 4000, 3000), 100);
    EXPECT_EQ(WheelZoomOut(10100, 11, 10), 1600);
    EXPECT_EQ(WheelZoomOut(400, 40, 30), 400);  // 200 % leaves 60 pixels: undone
    EXPECT_EQ(WheelZoomOut(1010, 110, 100), 800);
    // Below 100 % the steps are 5 wide, and a value between steps rounds up to the next one, as 93
    // goes to 95 and 7 to 10.
    EXPECT_EQ(WheelZoomIn(93), 95);
    EXPECT_EQ(WheelZoomIn(95), 100);
    EXPECT_EQ(WheelZoomIn(7), 10);
    EXPECT_EQ(WheelZoomOut(10, 4000, 3000), 5);
    EXPECT_EQ(WheelZoomOut(5, 4000, 3000), 5);   // 0 % would hide the image: back to 5
    EXPECT_EQ(WheelZoomOut(20, 800, 600), 20);   // 15 % leaves 90 pixels: undone
    // 23 % steps down to 20 because 20 % of 800 x 600 still leaves 160 x 120; 3 % has no lower
    // step and stays.
    EXPECT_EQ(WheelZoomOut(23, 800, 600), 20);
    EXPECT_EQ(WheelZoomOut(3, 800, 600), 3);
}

TEST(ZoomRules, FittedZoom) {
    // A 1200 x 800 image in 600 x 400 halves to 50 %; 6000 x 4000 in the same space gives 10.
    EXPECT_EQ(FittedZoom(600, 400, 1200, 800), 50);
    EXPECT_EQ(FittedZoom(600, 400, 6000, 4000), 10);
}

#include "core/view/LimitSteps.h"

TEST(LimitSteps, MenuAndRangeClasses) {
    EXPECT_EQ(StepOfTag(0), 1);
    EXPECT_EQ(StepOfTag(20), 10);
    EXPECT_EQ(StepOfTag(90), 1000000);
    // Tags off the list, such as 15 and 100, fall back to a step of 1.
    EXPECT_EQ(StepOfTag(15), 1);
    EXPECT_EQ(StepOfTag(100), 1);
    // Which items a class offers, and what a kept step becomes at a load.
    struct Case { int rangeClass; double kept, afterLoad; int enabledItems; };
    // Each class enables more of kLimitSteps (4, 7, then 10 items), and a kept step too large for
    // the class is cut at load: 500 becomes 50 in class 0, and 10000 becomes 1000 in class 1.
    const Case cases[] = {{0, 500, 50, 4}, {0, 10, 10, 4}, {1, 10000, 1000, 7}, {1, 500, 500, 7}, {2, 1000000, 1000000, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(StepAfterLoad(c.kept, c.rangeClass), c.afterLoad) << c.rangeClass;
        int enabled = 0;
        for (double s : kLimitSteps) enabled += StepEnabled(s, c.rangeClass);
        EXPECT_EQ(enabled, c.enabledItems) << c.rangeClass;
    }
    EXPECT_EQ(ChosenStep(70, 1), 1000);   // 10000 with a 16-bit image uses 1000
    EXPECT_EQ(ChosenStep(70, 2), 10000);
}

TEST(LimitSteps, KeysAndArrowsClampAtTheEnds) {
    // Moves past either end clamp to 0 or to the given maximum.
    EXPECT_EQ(MovedPosition(250, 10, 255), 255);
    EXPECT_EQ(MovedPosition(5, -10, 255), 0);
    EXPECT_EQ(MovedPosition(100, 50, 65535), 150);
}
