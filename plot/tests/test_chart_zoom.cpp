/*
 * Checks how a drag or a wheel turn over a plot becomes new axis ranges. ChartZoom reads pixels
 * through the PlotMapping on display and keeps the resulting ranges until they are reset. Its
 * calls return whether they changed anything, and a refused call leaves the zoom as it was.
 */
#include "plot/chart_zoom.h"

#include <gtest/gtest.h>

namespace {

// 200 x 100 pixels for 1..3 GHz and -40..10 dB.
const PlotMapping kMapping({50, 20, 200, 100}, {1e9, 3e9}, {-40, 10});

TEST(ChartZoom, ARectangleBecomesTheRangesAndResetGoesBack)
{
    ChartZoom zoom;
    EXPECT_FALSE(zoom.IsZoomed());
    // With nothing zoomed there is nothing to go back to, and Reset says so by returning false.
    EXPECT_FALSE(zoom.Reset());
    // Dragged from bottom right to top left: the same rectangle.
    ASSERT_TRUE(zoom.ZoomToRectangle(kMapping, {150, 70}, {100, 40}, false));
    ASSERT_TRUE(zoom.IsZoomed());
    // One pixel is 10 MHz across and 0.5 dB down. Pixel 100 is 50 from the left edge, so 1.5 GHz;
    // pixel 70 is 50 from the top, so 10 - 25 = -15 dB.
    EXPECT_DOUBLE_EQ(zoom.Ranges()->x.low, 1.5e9);
    EXPECT_DOUBLE_EQ(zoom.Ranges()->x.high, 2e9);
    EXPECT_DOUBLE_EQ(zoom.Ranges()->y.low, -15);
    EXPECT_DOUBLE_EQ(zoom.Ranges()->y.high, 0);
    EXPECT_TRUE(zoom.Reset());
    EXPECT_FALSE(zoom.IsZoomed());
}

TEST(ChartZoom, RectanglesTooSmallOrPastADoublesResolutionAreRefused)
{
    struct Case {
        const char* name;
        PlotMapping mapping;
        PixelPoint from, to;
    };
    // The first two are too small in pixels, where one short side is enough to refuse. The last
    // would leave 1e-4 Hz at 1 GHz, one part in 1e13.
    const Case cases[] = {
        {"a click, not a drag", kMapping, {100, 40}, {102, 43}},
        {"a line across", kMapping, {60, 40}, {240, 42}},
        {"not a number", PlotMapping({0, 0, 100, 100}, {0, NAN}, {0, 1}), {10, 10}, {50, 50}},
        {"below what a double resolves", PlotMapping({0, 0, 100, 100}, {1e9, 1e9 + 1e-3}, {0, 1}), {10, 10}, {20, 50}},
    };
    for (const Case& c : cases) {
        ChartZoom zoom;
        EXPECT_FALSE(zoom.ZoomToRectangle(c.mapping, c.from, c.to, false)) << c.name;
        EXPECT_FALSE(zoom.IsZoomed()) << c.name;
    }
}

TEST(ChartZoom, TheWheelKeepsThePointUnderTheMouse)
{
    ChartZoom zoom;
    const PixelPoint at{100, 40};
    const double x = kMapping.DataX(at.x);
    const double y = kMapping.DataY(at.y);
    ASSERT_TRUE(zoom.ZoomByWheel(kMapping, at, 2, false));
    const PlotMapping in(kMapping.Area(), zoom.Ranges()->x, zoom.Ranges()->y);
    EXPECT_NEAR(in.X(x), at.x, 1e-9);
    EXPECT_NEAR(in.Y(y), at.y, 1e-9);
    EXPECT_NEAR(in.XRange().high - in.XRange().low, 2e9 * ChartZoom::kWheelStep * ChartZoom::kWheelStep, 1);
    // Out again by the same notches: the whole range back.
    ASSERT_TRUE(zoom.ZoomByWheel(in, at, -2, false));
    EXPECT_NEAR(zoom.Ranges()->x.low, 1e9, 1);
    EXPECT_NEAR(zoom.Ranges()->y.high, 10, 1e-9);
    EXPECT_FALSE(zoom.ZoomByWheel(in, at, 0, false));
}

TEST(ChartZoom, TheSmithChartStaysSquare)
{
    const PlotMapping smith({0, 0, 100, 100}, {-1, 1}, {-1, 1});
    ChartZoom zoom;
    ASSERT_TRUE(zoom.ZoomToRectangle(smith, {50, 25}, {100, 50}, true));  // 1 wide, 0.5 high
    const ChartRanges& ranges = *zoom.Ranges();
    EXPECT_DOUBLE_EQ(ranges.x.high - ranges.x.low, 1.0);
    EXPECT_DOUBLE_EQ(ranges.y.high - ranges.y.low, 1.0);
    // The height grows from 0.5 to 1 about its own middle, so y runs from -0.25 to 0.75.
    EXPECT_DOUBLE_EQ((ranges.y.low + ranges.y.high) / 2, 0.25);
}

} // namespace
