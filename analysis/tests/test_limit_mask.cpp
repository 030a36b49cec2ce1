#include "analysis/limit_check.h"
#include "analysis/limit_mask.h"
#include "analysis/tests/analysis_test_traces.h"

#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// An upper limit of -10 dB from 1 to 2 GHz, stepping down to -20 dB there and
// rising to -14 dB at 4 GHz; a lower limit of -40 dB from 2 GHz on, none
// before. Blank lines and CR LF ends are fine.
constexpr const char* kMask = "frequency_hz,upper_db,lower_db\r\n"
                              "1e9,-10,\r\n"
                              "\r\n"
                              "2e9,-10,\r\n"
                              "2e9, -20 ,-40\r\n"
                              "4e9,-14,-40\r\n";

Complex FromDb(double decibels)
{
    return {std::pow(10.0, decibels / 20.0), 0.0};
}

LimitMask Mask()
{
    Outcome<LimitMask> mask = ReadLimitMaskText(kMask, L"mask.csv");
    EXPECT_TRUE(mask) << std::string(mask.error().begin(), mask.error().end());
    return mask ? std::move(mask).value() : LimitMask{};
}

TEST(LimitMask, LimitsRunLinearInDecibelsBetweenRowsThatGiveThem)
{
    const LimitMask mask = Mask();
    ASSERT_EQ(mask.rows.size(), 4u);
    const std::optional<double> none;
    const struct {
        double frequency;
        std::optional<double> upper;
        std::optional<double> lower;
    } cases[] = {
        {0.5e9, none, none},    // before the mask
        {1e9, -10.0, none},     // the first row
        {1.5e9, -10.0, none},   // a lower limit needs both rows
        {2e9, -20.0, -40.0},    // the step: the stricter upper limit
        {3e9, -17.0, -40.0},    // halfway from -20 to -14
        {4e9, -14.0, -40.0},    // the last row
        {4e9 + 1, none, none},  // after the mask
    };
    for (const auto& c : cases) {
        const LimitsHere limits = LimitsAt(mask, c.frequency);
        EXPECT_EQ(limits.upperDb, c.upper) << c.frequency;
        EXPECT_EQ(limits.lowerDb, c.lower) << c.frequency;
    }
    // A row whose neighbours give no limit holds at its own frequency only.
    const Outcome<LimitMask> isolated =
        ReadLimitMaskText("FREQUENCY_HZ, Upper_dB ,lower_db\n1e9,,\n2e9,-3,\n3e9,,\n", L"m.csv");
    ASSERT_TRUE(isolated);
    EXPECT_EQ(LimitsAt(*isolated, 2e9).upperDb, -3.0);
    EXPECT_EQ(LimitsAt(*isolated, 2.5e9).upperDb, none);
}

TEST(LimitMask, LinesAreDrawnWhereTheLimitsRun)
{
    const auto frequencies = [](const std::vector<LimitPoint>& run) {
        std::vector<double> result;
        for (const LimitPoint& point : run)
            result.push_back(point.frequency);
        return result;
    };
    // The upper limit runs through every row, the step an upright; the lower
    // one from the step on.
    const std::vector<std::vector<LimitPoint>> upper = LimitLineRuns(Mask(), true);
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_EQ(frequencies(upper[0]), (std::vector<double>{1e9, 2e9, 2e9, 4e9}));
    EXPECT_EQ(upper[0][2].decibels, -20.0);
    const std::vector<std::vector<LimitPoint>> lower = LimitLineRuns(Mask(), false);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(frequencies(lower[0]), (std::vector<double>{2e9, 4e9}));
    // A row alone is a run of one point; a gap between rows parts the runs.
    const Outcome<LimitMask> parted =
        ReadLimitMaskText("frequency_hz,upper_db,lower_db\n1e9,-3,\n2e9,,\n3e9,-4,\n4e9,-5,\n", L"m.csv");
    ASSERT_TRUE(parted);
    const std::vector<std::vector<LimitPoint>> runs = LimitLineRuns(*parted, true);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(frequencies(runs[0]), (std::vector<double>{1e9}));
    EXPECT_EQ(frequencies(runs[1]), (std::vector<double>{3e9, 4e9}));
    EXPECT_TRUE(LimitLineRuns(*parted, false).empty());
}

TEST(LimitMask, ErrorsNameTheFileAndLine)
{
    const struct {
        const char* text;
        const wchar_t* message;
    } cases[] = {
        {"frequency,upper,lower\n1e9,-3,\n",
         L"m.csv:1: the first line must be the header frequency_hz,upper_db,lower_db, not 'frequency,upper,lower'"},
        {"\n\nfrequency_hz,upper_db\n",
         L"m.csv:3: the first line must be the header frequency_hz,upper_db,lower_db, not "
         L"'frequency_hz,upper_db'"},
        {"frequency_hz,upper_db,lower_db\n1e9,-3\n",
         L"m.csv:2: expected 3 cells (frequency_hz,upper_db,lower_db), found 2"},
        {"frequency_hz,upper_db,lower_db\n1e9,-3,,\n",
         L"m.csv:2: expected 3 cells (frequency_hz,upper_db,lower_db), found 4"},
        {"frequency_hz,upper_db,lower_db\n1GHz,-3,\n", L"m.csv:2: the frequency '1GHz' is not a finite number of Hz"},
        {"frequency_hz,upper_db,lower_db\n,-3,\n", L"m.csv:2: the frequency '' is not a finite number of Hz"},
        {"frequency_hz,upper_db,lower_db\n1e9,inf,\n",
         L"m.csv:2: the upper limit 'inf' is neither blank nor a finite number of dB"},
        {"frequency_hz,upper_db,lower_db\n1e9,,-3dB\n",
         L"m.csv:2: the lower limit '-3dB' is neither blank nor a finite number of dB"},
        {"frequency_hz,upper_db,lower_db\n2e9,-3,\n1e9,-3,\n",
         L"m.csv:3: the frequencies must not decrease: 1 GHz follows 2 GHz"},
        {"frequency_hz,upper_db,lower_db\n1e9,-10,-5\n",
         L"m.csv:2: the upper limit -10 dB is below the lower limit -5 dB"},
        {"frequency_hz,upper_db,lower_db\n\n", L"m.csv: no rows of limits after the header"},
        {"", L"m.csv: no header frequency_hz,upper_db,lower_db and no rows"},
    };
    for (const auto& c : cases) {
        const Outcome<LimitMask> mask = ReadLimitMaskText(c.text, L"m.csv");
        ASSERT_FALSE(mask) << c.text;
        EXPECT_EQ(mask.error(), c.message);
    }
}

TEST(LimitMask, MasksAreReadFromFilesWithinABound)
{
    test::TempDir folder;
    test::WriteFile(folder.File("mask.csv"), kMask);
    const Outcome<LimitMask> read = ReadLimitMaskFile(folder.File("mask.csv"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rows.size(), 4u);

    const Outcome<LimitMask> missing = ReadLimitMaskFile(folder.File("none.csv"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), L"File open failed: " + folder.WFile("none.csv") + L" !");

    std::string rows = "frequency_hz,upper_db,lower_db\n";
    for (std::size_t i = 0; i <= MaxLimitRows(); ++i)
        rows += std::to_string(i) + ",,\n";
    test::WriteFile(folder.File("long.csv"), rows);
    const Outcome<LimitMask> tooLong = ReadLimitMaskFile(folder.File("long.csv"));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error(), L"long.csv:65537: more than 65535 rows of limits");
}

TEST(LimitCheck, WorstMarginAndTheStretchesBeyondALimit)
{
    const LimitMask mask = Mask();
    // 0.5 GHz (outside the mask) far above any limit; 1 and 1.5 GHz over the
    // upper limit by 2 and 1 dB; 2 GHz within; 3 GHz under the lower limit by
    // 0.5 dB; 4 GHz 1 dB within.
    const ExchangeTrace trace = TraceOf({0.5e9, 1e9, 1.5e9, 2e9, 3e9, 4e9},
                                        {FromDb(10), FromDb(-8), FromDb(-9), FromDb(-30), FromDb(-40.5), FromDb(-15)});
    const Outcome<LimitCheck> check = CheckLimits(trace, mask);
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->pass);
    ASSERT_TRUE(check->worstMarginDb);
    EXPECT_NEAR(*check->worstMarginDb, -2.0, 1e-12);
    EXPECT_EQ(check->worstMarginFrequency, 1e9);
    EXPECT_EQ(check->worstSide, LimitSide::Upper);
    ASSERT_EQ(check->failing.size(), 2u);
    EXPECT_EQ(check->failing[0].first, 1u);
    EXPECT_EQ(check->failing[0].last, 2u);
    EXPECT_EQ(check->failing[1].first, 4u);
    EXPECT_EQ(check->failing[1].last, 4u);
}

TEST(LimitCheck, PassingTracesReportTheirSmallestMargin)
{
    const Outcome<LimitMask> mask =
        ReadLimitMaskText("frequency_hz,upper_db,lower_db\n1e9,0,-40\n3e9,0,-40\n", L"m.csv");
    ASSERT_TRUE(mask);
    // Exactly on the upper limit at 2 GHz (|x| = 1 is 0 dB): a margin of 0 is within.
    const ExchangeTrace within = TraceOf({1e9, 2e9, 3e9}, {FromDb(-11), Complex(0, 1), FromDb(-38)});
    const Outcome<LimitCheck> check = CheckLimits(within, *mask);
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->pass);
    EXPECT_EQ(*check->worstMarginDb, 0.0);
    EXPECT_EQ(check->worstMarginFrequency, 2e9);
    EXPECT_EQ(check->worstSide, LimitSide::Upper);
    EXPECT_TRUE(check->failing.empty());

    // A trace wholly outside the mask's range meets no limit.
    const Outcome<LimitCheck> outside = CheckLimits(TraceOf({5e9, 6e9}, {FromDb(50), FromDb(50)}), *mask);
    ASSERT_TRUE(outside);
    EXPECT_TRUE(outside->pass);
    EXPECT_FALSE(outside->worstMarginDb);
}

TEST(LimitCheck, EveryValueIsCheckedAndAZeroIsFarBelowALowerLimit)
{
    const LimitMask mask = Mask();
    const ExchangeTrace trace = TraceOf(
        {2e9, 3e9, 4e9}, [](double) { return FromDb(-30); },
        [](double f) { return f == 3e9 ? Complex(0, 0) : FromDb(-30); });
    const Outcome<LimitCheck> check = CheckLimits(trace, mask);
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->pass);
    EXPECT_EQ(*check->worstMarginDb, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(check->worstSide, LimitSide::Lower);
    EXPECT_EQ(check->worstValue, 1);
    ASSERT_EQ(check->failing.size(), 1u);
    EXPECT_EQ(check->failing[0].value, 1);
    EXPECT_EQ(check->failing[0].first, 1u);
    EXPECT_EQ(check->failing[0].last, 1u);
}

}  // namespace
