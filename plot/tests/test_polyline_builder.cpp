/*
 * Checks how BuildPolylines turns chart samples into runs of pixels: crowded pixel columns are
 * thinned without losing their extremes, gaps split the line, and infinite values are drawn on the
 * edges of the plot. The tests share one mapping of a unit to a pixel, so the expected pixels can
 * be read off the data. The flag before the output turns the thinning on, and the output vector is
 * filled anew by each call.
 */
#include "plot/polyline_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

using Polylines = std::vector<std::vector<PixelPoint>>;

// 100 x 100 pixels for x 0..100 and y 0..100: one unit a pixel, y upside down.
const PlotMapping kMapping({0, 0, 100, 100}, {0, 100}, {0, 100});

ChartSeries SeriesOf(const std::vector<ChartSample>& samples)
{
    ChartSeries series;
    series.samples = samples;
    return series;
}

/// A noisy series of many samples per pixel column.
ChartSeries Dense(std::size_t count)
{
    ChartSeries series;
    for (std::size_t i = 0; i < count; ++i) {
        // x stays below 100 even for the last sample, so the samples fall into columns 0 to 99 and
        // none opens a column 100.
        const double x = 100.0 * static_cast<double>(i) / static_cast<double>(count);
        // The product of the two waves stays within ±1, which keeps y in 10..90, clear of the
        // edges.
        const double y = 50.0 + 40.0 * std::sin(static_cast<double>(i) * 0.37) * std::cos(static_cast<double>(i) * 0.011);
        series.samples.push_back({x, y, i});
    }
    return series;
}

TEST(PolylineBuilder, ColumnsKeepTheirExtremesAndAtMostFourPoints)
{
    const ChartSeries series = Dense(65535);
    Polylines out;
    BuildPolylines(series, kMapping, true, out);
    ASSERT_EQ(out.size(), 1u);
    // Every column's lowest and highest pixel of the full series.
    std::map<int, std::pair<double, double>> expected;
    for (const ChartSample& sample : series.samples) {
        const int column = static_cast<int>(std::floor(kMapping.X(sample.x)));
        const double y = kMapping.Y(sample.y);
        // try_emplace starts a new column with this y as both lowest and highest; for a known
        // column it changes nothing, and the next two lines widen the pair.
        auto [it, added] = expected.try_emplace(column, y, y);
        it->second.first = std::min(it->second.first, y);
        it->second.second = std::max(it->second.second, y);
    }
    std::map<int, std::pair<double, double>> drawn;
    std::map<int, int> counts;
    for (const PixelPoint& point : out[0]) {
        const int column = static_cast<int>(std::floor(point.x));
        auto [it, added] = drawn.try_emplace(column, point.y, point.y);
        it->second.first = std::min(it->second.first, point.y);
        it->second.second = std::max(it->second.second, point.y);
        ++counts[column];
    }
    // The maps are compared exactly, so the drawn extremes must be pixels of real samples, not
    // averaged or rounded ones, and no column may be missing.
    EXPECT_EQ(drawn, expected);
    for (const auto& [column, count] : counts)
        EXPECT_LE(count, 4) << column;
    // The ends stay where they are.
    EXPECT_EQ(out[0].front().x, kMapping.X(series.samples.front().x));
    EXPECT_EQ(out[0].back().y, kMapping.Y(series.samples.back().y));
}

TEST(PolylineBuilder, SparseSeriesAndTheSmithChartKeepEveryPoint)
{
    const ChartSeries sparse = Dense(50);
    Polylines out;
    // 50 samples over 100 columns are two pixels apart, so even with thinning on there is nothing
    // to leave out.
    BuildPolylines(sparse, kMapping, true, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 50u);
    const ChartSeries dense = Dense(5000);
    // Without thinning all 50 samples of each column stay. A Smith curve can cross the same column
    // several times, so grouping by column would not suit it.
    BuildPolylines(dense, kMapping, false, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 5000u);
}

TEST(PolylineBuilder, GapsSplitRunsAndClippedSamplesSitOnTheEdges)
{
    // The fourth member marks a gap and the fifth a clipped sample. The gaps leave the runs
    // 10..20, 40..60 and 90 alone; the two gaps in a row must not add an empty run between them.
    const ChartSeries series = SeriesOf({
        {10, 20, 1},
        {20, -INFINITY, 2, false, true},
        {30, NAN, 3, true},
        {40, 50, 4},
        {50, INFINITY, 5, false, true},
        {60, 1e300, 6},
        {70, NAN, 7, true},
        {80, NAN, 8, true},
        {90, 10, 9},
    });
    Polylines out;
    // Each sample has a column to itself, so both ways of building must give the same runs.
    for (const bool decimate : {true, false}) {
        BuildPolylines(series, kMapping, decimate, out);
        ASSERT_EQ(out.size(), 3u);
        ASSERT_EQ(out[0].size(), 2u);
        EXPECT_EQ(out[0][1].y, 100);  // the bottom edge
        ASSERT_EQ(out[1].size(), 3u);
        EXPECT_EQ(out[1][1].y, 0);    // the top edge
        // 1e300 is finite and not marked as clipped, so it is not put on the edge, only limited to
        // a coordinate that can be drawn.
        EXPECT_LT(out[1][2].y, -1000);  // far above, but within what a rasteriser takes
        EXPECT_GT(out[1][2].y, -1e7);
        ASSERT_EQ(out[2].size(), 1u);  // a lone point
        EXPECT_EQ(out[2][0].x, 90);
        EXPECT_EQ(out[2][0].y, 90);
    }
}

TEST(PolylineBuilder, TheOutputIsReused)
{
    Polylines out;
    BuildPolylines(Dense(5000), kMapping, false, out);
    // The same address after the second call shows that the inner vector kept its storage. This
    // needs the second series to be no longer than the first.
    const PixelPoint* storage = out[0].data();
    BuildPolylines(Dense(4000), kMapping, false, out);
    EXPECT_EQ(out[0].data(), storage);
    EXPECT_EQ(out[0].size(), 4000u);
    // A series of nothing but a gap must also remove the run left from the call before.
    BuildPolylines(SeriesOf({{1, 1, 1, true}}), kMapping, true, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
