#include <gtest/gtest.h>

#include "view/ZoomRules.h"

using namespace nebulka;

TEST(ZoomRules, LoadAndMenuRaiseSmallImages) {
    EXPECT_EQ(RaiseZoomForSmallImage(100, 40, 30), 340);
    EXPECT_EQ(RaiseZoomForSmallImage(100, 4000, 3000), 100);
    EXPECT_EQ(MenuZoom(10, 4000, 3000), 10);
    EXPECT_EQ(MenuZoom(10, 800, 600), 20);
    EXPECT_EQ(MenuZoom(10, 0, 0), 10);
}

TEST(ZoomRules, Wheel) {
    EXPECT_EQ(WheelZoomIn(97), 97);
    EXPECT_EQ(WheelZoomIn(93), 95);
    EXPECT_EQ(WheelZoomIn(95), 100);
    EXPECT_EQ(WheelZoomIn(7), 10);
    EXPECT_EQ(WheelZoomOut(10, 4000, 3000), 5);
    EXPECT_EQ(WheelZoomOut(5, 4000, 3000), 5);   // 0 % would hide the image: back to 5
    EXPECT_EQ(WheelZoomOut(20, 800, 600), 20);   // 15 % leaves 90 pixels: undone
    EXPECT_EQ(WheelZoomOut(23, 800, 600), 20);
    EXPECT_EQ(WheelZoomOut(3, 800, 600), 3);
}

TEST(ZoomRules, FittedZoom) {
    EXPECT_EQ(FittedZoom(600, 400, 1200, 800), 50);
    EXPECT_EQ(FittedZoom(600, 400, 6000, 4000), 10);
}
