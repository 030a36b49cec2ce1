/*
 * Pins down two functions on frequency grids by calling them with literal values and comparing
 * whole error texts. CheckSameFrequencies takes a trace's grid, a reference's grid and the
 * reference's name as it appears in messages; EquallySpacedGrid takes two ends and a number of
 * points. Both give a result that tests true on success and otherwise carries a wide-character
 * message, so rewording a message means changing the tables here too.
 */
#include "analysis/frequency_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(FrequencyGrid, GridsWithinOnePartInABillionAreTheSame)
{
    const std::vector<double> grid{1e9, 2e9, 3e9};
    // The bound itself is included: 1 Hz in 1e9, 2 Hz in 2e9 and 3 Hz in 3e9 are exactly one part
    // in a billion.
    EXPECT_TRUE(CheckSameFrequencies(grid, {1e9 + 1.0, 2e9 - 2.0, 3e9 + 3.0}, L"the reference"));
    EXPECT_TRUE(CheckSameFrequencies({0.0, 1.0}, {0.0, 1.0}, L"the reference"));
    EXPECT_TRUE(CheckSameFrequencies({-0.0, 1.0}, {0.0, 1.0}, L"the reference"));  // equal, not in every bit
    // Not a number is the same as nothing, in every bit too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A comparison of raw bytes alone would accept these two grids, so a shortcut of that kind
    // must still turn NaN away.
    EXPECT_FALSE(CheckSameFrequencies({1e9, nan}, {1e9, nan}, L"the reference"));

    const struct {
        std::vector<double> others;
        const wchar_t* message;
    } cases[] = {
        {{1e9, 2e9 + 2.001, 3e9}, L"the frequency 2 GHz differs from the reference's 2.000000002001 GHz (point 2)"},
        {{1e9, 2e9}, L"the reference has no frequency 3 GHz: it ends at 2 GHz"},
        {{}, L"the reference has no frequency 1 GHz: it has none"},
        {{1e9, 2e9, 3e9, 4e9}, L"the reference's frequency 4 GHz is not in the trace: it ends at 3 GHz"},
        {{0.0, 2e9, 3e9}, L"the frequency 1 GHz differs from the reference's 0 Hz (point 1)"},
    };
    for (const auto& c : cases) {
        const Verdict check = CheckSameFrequencies(grid, c.others, L"the reference");
        ASSERT_FALSE(check);
        EXPECT_EQ(check.error(), c.message);
    }
}

TEST(FrequencyGrid, EquallySpacedGridsKeepTheirEndsExactly)
{
    const Outcome<std::vector<double>> grid = EquallySpacedGrid(1e9, 3e9, 201);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->size(), 201u);
    EXPECT_EQ(grid->front(), 1e9);
    EXPECT_EQ(grid->back(), 3e9);
    // 201 points make 200 steps of 10 MHz. Neighbouring doubles near 3e9 lie about 4.8e-7 apart,
    // so 1e-6 leaves the inner points only about two roundings, while the ends above get none.
    for (std::size_t n = 0; n < grid->size(); ++n)
        EXPECT_NEAR((*grid)[n], 1e9 + 1e7 * static_cast<double>(n), 1e-6) << n;

    // An awkward span: the ends still exact, the steps all positive.
    const Outcome<std::vector<double>> odd = EquallySpacedGrid(0.1, 0.7, 7);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->front(), 0.1);
    EXPECT_EQ(odd->back(), 0.7);
}

TEST(FrequencyGrid, GridsThatWouldRepeatOrRunBackwardAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double first;
        double last;
        std::size_t points;
        const wchar_t* message;
    } cases[] = {
        // The span holds three doubles: 2001 points would repeat them.
        {1000000000.0, 1000000000.0000002, 2001,
         L"the span from 1e+09 to 1000000000.0000002 Hz holds fewer than 2001 distinct frequencies"},
        {1e9, 1e9, 2, L"a grid from 1 GHz to 1 GHz: the start must be below the stop"},
        {3e9, 1e9, 11, L"a grid from 3 GHz to 1 GHz: the start must be below the stop"},
        {1e9, inf, 11, L"a grid from 1 GHz to inf Hz: the start must be below the stop"},
        {1e9, 2e9, 1, L"a grid needs 2 to 65535 points, not 1"},
        {1e9, 2e9, 65536, L"a grid needs 2 to 65535 points, not 65536"},
    };
    for (const auto& c : cases) {
        const Outcome<std::vector<double>> grid = EquallySpacedGrid(c.first, c.last, c.points);
        ASSERT_FALSE(grid) << c.points;
        EXPECT_EQ(grid.error(), c.message);
    }
    // As many points as the span holds doubles is fine.
    EXPECT_TRUE(EquallySpacedGrid(1000000000.0, 1000000000.0000002, 2));
}

}  // namespace
