// compare, measure, check --limits and transform, run as the real program on
// small traces whose answers are known.

#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"
#include "tools/tests/convert_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::Result;

// Each test gets a new folder holding the same small traces, and runs the program inside it, so
// files are named without a path. Nothing written by one test is seen by another.
class AnalysisCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The values 1, j and -1 all have magnitude 1, with phases of 0, 90 and 180 degrees, so
        // differences from them are easy to work out by hand.
        Write("ref.s1p", "# Hz S RI R 50\n1e9 1 0\n2e9 0 1\n3e9 -1 0\n");
        // 6.02 dB up at 2 GHz, a quarter turn at 3 GHz (-j against -1: +90 deg wrapped).
        Write("b.s1p", "# Hz S RI R 50\n1e9 1 0\n2e9 0 2\n3e9 0 -1\n");
        // Has the same number of points and the same ends as ref.s1p, so only the middle frequency
        // can cause a refusal, and interpolation stays within the reference's range.
        Write("other.s1p", "# Hz S RI R 50\n1e9 1 0\n2.5e9 0 1\n3e9 -1 0\n");
        // A notch: 0, 0, -1, -3, -10, -3, -1, 0, 0 dB from 1 to 9 GHz.
        const double decibels[] = {0, 0, -1, -3, -10, -3, -1, 0, 0};
        std::vector<double> stimulus;
        std::vector<complexFloat> response;
        for (int i = 0; i < 9; ++i) {
            stimulus.push_back((i + 1) * 1e9);
            // Decibels become an amplitude as 10^(dB/20), so -10 dB is about 0.316. Rounding that
            // to float is why the exact figures below read -10.00000005838476 and not -10.
            response.push_back({static_cast<float>(std::pow(10.0, decibels[i] / 20.0)), 0.0f});
        }
        test::WriteFile(m_folder.File("notch.mt1"), test::MemTraceFile::Consistent(stimulus, response).Serialize());
        // The values 0.5 and 0.25j are exact in binary and short in decimal, so results can be
        // compared as text with no tolerance.
        test::WriteFile(m_folder.File("a.mt1"),
                        test::MemTraceFile::Consistent({1e9, 2e9}, {{0.5f, 0.0f}, {0.0f, 0.25f}}).Serialize());
    }

    void Write(const std::string& name, const std::string& text) { test::WriteFile(m_folder.File(name), text); }
    Result Run(const std::vector<std::string>& arguments) { return test::Convert(m_folder, arguments); }
    // Gives only the output, not the status, so a failed show appears as a difference in the
    // compared text.
    std::string Show(const std::string& name) { return Run({"show", name}).out; }

    test::TempDir m_folder;
};

// The status is 0 when every file is within the limits, 1 when one is beyond them and 2 when a
// file could not be compared. An error does not stop the files after it.
TEST_F(AnalysisCommandsTest, CompareGivesTheLargestDifferencesAndExitsByTheLimits)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    // With all differences 0, the first frequency is the one named.
    const std::string same = "ref.s1p: max 0.000 dB at 1.000 GHz, max 0.00 deg at 1.000 GHz, max |diff| 0\n";
    // Doubling gives 20 log10(2) = 6.021 dB. The largest complex difference is at 3 GHz, where -j
    // and -1 lie sqrt(2) = 1.41 apart, against a distance of only 1 at 2 GHz.
    const std::string differs = "b.s1p: max 6.021 dB at 2.000 GHz, max 90.00 deg at 3.000 GHz, max |diff| 1.41\n";
    // The limits lie close around the known differences: 6 dB is exceeded by 6.021 and 6.1 is not.
    // A limit of exactly 90 degrees passes, so a limit may be reached, while 89.9 fails.
    const Case cases[] = {
        {{"compare", "ref.s1p", "ref.s1p", "b.s1p"}, 0, same + differs, ""},
        {{"compare", "--max-db", "6", "ref.s1p", "b.s1p"}, 1, differs, ""},
        {{"compare", "--max-db", "6.1", "--max-deg", "90", "ref.s1p", "b.s1p"}, 0, differs, ""},
        {{"compare", "--max-deg", "89.9", "ref.s1p", "ref.s1p", "b.s1p"}, 1, same + differs, ""},
        // Frequencies that differ are an error, unless the reference is interpolated.
        {{"compare", "ref.s1p", "other.s1p", "ref.s1p"}, 2, same,
         "other.s1p: the frequency 2.5 GHz differs from the reference's 2 GHz (point 2)\n"},
        {{"compare", "missing.s1p", "ref.s1p"}, 2, "", "missing.s1p: File open failed: missing.s1p !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    const Result interpolated = Run({"compare", "--interpolate", "ref.s1p", "other.s1p"});
    EXPECT_EQ(interpolated.status, 0) << interpolated.err;

    // The JSON form gives the numbers unrounded, and pass is false because 6.02 dB exceeds the
    // limit of 1.
    const Result json = Run({"compare", "--json", "--max-db", "1", "ref.s1p", "b.s1p"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.out, "[\n  {\n    \"file\": \"b.s1p\",\n    \"max_db\": 6.020599913279624,\n"
                        "    \"max_db_hz\": 2e+09,\n    \"max_deg\": 90,\n    \"max_deg_hz\": 3e+09,\n"
                        "    \"max_abs\": 1.4142135623730951,\n    \"pass\": false\n  }\n]\n");
}

TEST_F(AnalysisCommandsTest, MeasureFindsTheNotchAndItsBandwidth)
{
    // -10 dB at 5 GHz; -7 dB is crossed 4/7 of the way from 4 to 5 GHz, and as far above.
    const Result text = Run({"measure", "notch.mt1", "a.mt1"});
    EXPECT_EQ(text.status, 0) << text.err;
    // Only the first file's block is compared, up to the blank line that separates it from the
    // next. The band lies 3 dB above the minimum, at -7 dB: its edges are 4.571 and 5.429 GHz, its
    // width is 6/7 GHz, and Q is 5 / 0.857 = 5.833.
    EXPECT_EQ(text.out.substr(0, text.out.find("\n\n") + 1),
              "notch.mt1:\n"
              "  minimum -10.000 dB at 5.000 GHz\n"
              "  maximum 0.000 dB at 1.000 GHz\n"
              "  notch at 5.000 GHz: 3 dB bandwidth 857.143 MHz from 4.571 GHz to 5.429 GHz, Q 5.833\n");

    // A level 20 dB above the minimum would be +10 dB, which this trace never reaches. The edges,
    // the width and Q are then null, while the kind and the centre are still given.
    const Result json = Run({"measure", "--json", "--bandwidth", "20", "notch.mt1"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "[\n  {\n    \"file\": \"notch.mt1\",\n    \"min_db\": -10.00000005838476,\n"
                        "    \"min_hz\": 5e+09,\n    \"max_db\": 0,\n    \"max_hz\": 1e+09,\n"
                        "    \"kind\": \"notch\",\n    \"centre_hz\": 5e+09,\n    \"lower_hz\": null,\n"
                        "    \"upper_hz\": null,\n    \"bandwidth_hz\": null,\n    \"q\": null\n  }\n]\n");
}

TEST_F(AnalysisCommandsTest, CheckAgainstALimitMask)
{
    // The upper limit leaves 1 - 0 = 1 dB and the lower one -10 + 20 = 10 dB, so the upper limit
    // decides. Several points have 0 dB, and the first of them is named.
    Write("loose.csv", "frequency_hz,upper_db,lower_db\n1e9,1,-20\n9e9,1,-20\n");
    // An empty field sets no limit on that side. The 0 dB at 1 GHz is 5 dB above the limit of -5.
    Write("tight.csv", "frequency_hz,upper_db,lower_db\n1e9,-5,\n9e9,-5,\n");
    // A mask with only a lower limit, from 4 to 6 GHz. The -3 dB at its ends is within the limit,
    // but the -10 dB at 5 GHz is 5 dB below it, hence the negative margin.
    Write("deep.csv", "frequency_hz,upper_db,lower_db\n4e9,,-5\n6e9,,-5\n");
    const Result pass = Run({"check", "--limits", "loose.csv", "notch.mt1"});
    EXPECT_EQ(pass.status, 0);
    EXPECT_EQ(pass.out, "notch.mt1: limits: pass, worst margin 1.00 dB at 1.000 GHz\n");
    const Result over = Run({"check", "--limits", "tight.csv", "notch.mt1"});
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.out, "notch.mt1: limits: fail, 5.00 dB over the upper limit at 1.000 GHz\n");
    const Result under = Run({"check", "--json", "--limits", "deep.csv", "notch.mt1"});
    EXPECT_EQ(under.status, 1);
    EXPECT_NE(under.out.find("\"limits_pass\": false,\n    \"worst_margin_db\": -5.00000005838476,\n"
                             "    \"worst_margin_hz\": 5e+09\n"),
              std::string::npos)
        << under.out;
    // The column names are not the expected ones. Only the file name and the row number at the
    // start of the message are checked, which leaves its wording free.
    Write("bad.csv", "frequency,upper\n1e9,1\n");
    const Result bad = Run({"check", "--limits", "bad.csv", "notch.mt1"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.starts_with("bad.csv:1: ")) << bad.err;
}

TEST_F(AnalysisCommandsTest, TransformAppliesItsOperationsInTheirOrder)
{
    // (x / a) + a = 1 + a; (x + a) / a = 2.
    ASSERT_EQ(Run({"transform", "--divide", "a.mt1", "--add", "a.mt1", "-o", "one.txt", "a.mt1"}).status, 0);
    // Dividing the trace by itself gives 1, and adding a gives 1.5 at 1 GHz and 1 + 0.25j at 2
    // GHz.
    EXPECT_EQ(Show("one.txt"), "# DataVersStimFactor = 1\n# frequency;      real-part;      imag_part\n"
                               "1.000000000e+009; +1.500000e+000; +0.000000e+000\n"
                               "2.000000000e+009; +1.000000e+000; +2.500000e-001\n");
    // The same two steps the other way round: doubled and then divided by itself, the trace is 2
    // at both frequencies. Were the order ignored, both outputs would be alike.
    ASSERT_EQ(Run({"transform", "--add", "a.mt1", "--divide", "a.mt1", "-o", "two.txt", "a.mt1"}).status, 0);
    EXPECT_EQ(Show("two.txt"), "# DataVersStimFactor = 1\n# frequency;      real-part;      imag_part\n"
                               "1.000000000e+009; +2.000000e+000; +0.000000e+000\n"
                               "2.000000000e+009; +2.000000e+000; +0.000000e+000\n");
    // A quarter turn is exact; the memory-trace output keeps the input's header.
    const Result turned = Run({"transform", "--phase", "90", "-o", "turned.mt2", "a.mt1"});
    EXPECT_EQ(turned.status, 0) << turned.err;
    EXPECT_EQ(turned.out, "a.mt1 -> turned.mt2\n");
    // Turning by 90 degrees multiplies by j, so 0.5 becomes 0.5j and 0.25j becomes -0.25.
    EXPECT_EQ(Show("turned.mt2"), "# DataVersStimFactor = 1\n# frequency;      real-part;      imag_part\n"
                                  "1.000000000e+009; +0.000000e+000; +5.000000e-001\n"
                                  "2.000000000e+009; -2.500000e-001; +0.000000e+000\n");
}

TEST_F(AnalysisCommandsTest, TransformWritesEachKindAndNamesOutputsAsImportDoes)
{
    // A fixture that lets everything through and reflects nothing, so removing it must leave the
    // trace as it was.
    Write("thru.s2p", "# Hz S RI R 50\n1e9 0 0 1 0 1 0 0 0\n2e9 0 0 1 0 1 0 0 0\n");
    // Each extension is written and then read back by compare. A difference of exactly 0 shows
    // that neither direction loses anything for these values.
    for (const char* output : {"x.s1p", "x.ts", "x.cti", "x.csv", "x.txt", "x.mt3"}) {
        SCOPED_TRACE(output);
        const Result result = Run({"transform", "--deembed", "thru.s2p", "-o", output, "a.mt1"});
        ASSERT_EQ(result.status, 0) << result.err;
        const Result compared = Run({"compare", "a.mt1", output});
        EXPECT_EQ(compared.status, 0) << compared.err;
        EXPECT_NE(compared.out.find("max |diff| 0\n"), std::string::npos) << compared.out;
    }
    std::filesystem::create_directory(m_folder.File("out"));
    // A gain of 0 dB multiplies by 1, as the point here is the names: -n 4 replaces the extension
    // of both inputs, whatever their format, and the folder is put in front.
    const Result batch = Run({"transform", "--gain", "0", "--output-dir", "out", "-n", "4", "a.mt1", "ref.s1p"});
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(batch.out, "a.mt1 -> out/a.mt4\nref.s1p -> out/ref.mt4\n");

    // The second delay is fitted to what the first one left, and the delay found is reported as a
    // note. Notes go to standard output ahead of the line naming the output.
    const Result delay = Run({"transform", "--delay", "-85.2ps", "--delay", "auto", "-o", "d.mt1", "a.mt1"});
    EXPECT_EQ(delay.status, 0) << delay.err;
    EXPECT_TRUE(delay.out.starts_with("a.mt1: note: removed a fitted delay of ")) << delay.out;
}

TEST_F(AnalysisCommandsTest, ATransformBatchReadsWhatItsEarlierFilesWroteAndReportsInOrder)
{
    // Files are read ahead of the saves; a file that an earlier one of the
    // batch writes (here through a link made before it existed) is read as
    // one file after the other would read it: doubled twice.
    std::filesystem::create_directory(m_folder.File("out"));
    // The target is relative to the folder of the link. It does not exist until the first file of
    // the batch has been saved, so a read made before that finds nothing.
    std::filesystem::create_symlink("out/a.mt1", m_folder.File("later.mt1"));
    std::vector<std::string> arguments = {"transform", "--gain",    "6.020599913279624", "--output-dir",
                                          "out",       "a.mt1",     "later.mt1"};
    std::string expected = "a.mt1 -> out/a.mt1\nlater.mt1 -> out/later.mt1\n";
    // Many files between, some of which fail, keep their order.
    for (int i = 0; i < 30; ++i) {
        const std::string name = "n" + std::to_string(i) + (i % 7 == 3 ? ".s1p" : ".mt1");
        // True for i = 3, 10, 17 and 24, which makes four unreadable files. Their data row lacks
        // the imaginary part.
        if (i % 7 == 3) {
            Write(name, "# Hz S RI R 50\n1e9 1\n");
        } else {
            test::WriteFile(m_folder.File(name), test::MemTraceFile::Consistent({1e9}, {{1.0f, 0.0f}}).Serialize());
            // Only files that can be read are expected in the output, in the order of the
            // arguments.
            expected += name + " -> out/" + name + "\n";
        }
        arguments.push_back(name);
    }
    const Result result = Run(arguments);
    // Four failed files make the status 1, although all the others were saved.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, expected);
    // One line for each of the four unreadable files; had later.mt1 failed as well, there would be
    // a fifth.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 4) << result.err;
    EXPECT_TRUE(result.err.starts_with("n3.s1p:")) << result.err;
    // Doubled twice, 0.5 becomes 2 and 0.25j becomes 1j. The values therefore come from the saved
    // output of the first file.
    EXPECT_EQ(Show("out/later.mt1"), "# DataVersStimFactor = 1\n# frequency;      real-part;      imag_part\n"
                                     "1.000000000e+009; +2.000000e+000; +0.000000e+000\n"
                                     "2.000000000e+009; +0.000000e+000; +1.000000e+000\n");
}

TEST_F(AnalysisCommandsTest, TransformRefusesWhatItCannotDo)
{
    // Zero only at the second point, so the message has to name the frequency at which the
    // division fails.
    Write("zero.s1p", "# Hz S RI R 50\n1e9 1 0\n2e9 0 0\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // These commands are well formed and fail on their data or their file names. A gain of 800 dB
    // is a factor of 10^40, so 0.5 becomes 5e39, beyond the float maximum of about 3.4e38. The
    // 2002 points are one more than a memory-trace file holds.
    const Case failures[] = {
        {{"transform", "--divide", "zero.s1p", "-o", "x.mt1", "a.mt1"},
         "a.mt1: the reference is 0 at 2 GHz: nothing can be divided by it\n"},
        {{"transform", "--subtract", "ref.s1p", "-o", "x.mt1", "a.mt1"},
         "a.mt1: the reference's frequency 3 GHz is not in the trace: it ends at 2 GHz\n"},
        {{"transform", "--resample", "2002", "-o", "x.mt1", "a.mt1"},
         "a.mt1: 2002 points: a memory-trace file holds at most 2001 (resample with --resample)\n"},
        {{"transform", "--gain", "800", "-o", "x.mt1", "a.mt1"},
         "a.mt1: the value (5e+39, 0) at 1e+09 Hz is beyond the float range a memory trace holds\n"},
        {{"transform", "--divide", "none.s1p", "-o", "x.mt1", "a.mt1"}, "none.s1p: File open failed: none.s1p !\n"},
        // Neither the file read nor a reference is written over.
        {{"transform", "--gain", "1", "--header", "a.mt1", "-o", "a.mt1", "notch.mt1"},
         "notch.mt1: the output a.mt1 is an input file; choose another name\n"},
        {{"transform", "--gain", "1", "-o", "./notch.mt1", "notch.mt1"},
         "notch.mt1: the output ./notch.mt1 is an input file; choose another name\n"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.arguments[1]);
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        // All cases share one folder, so an output left behind by any of them would also fail the
        // cases after it.
        EXPECT_FALSE(test::Exists(m_folder.File("x.mt1")));
    }
    // These are refused for the command line itself, with status 2 and not 1. Among them are a
    // command without an operation, a delay without a unit, a grid that runs downwards, one output
    // for two inputs, and -n together with -o.
    const std::vector<std::vector<std::string>> usage = {
        {"transform", "-o", "x.mt1", "a.mt1"},
        {"transform", "--smooth", "30", "-o", "x.mt1", "a.mt1"},
        {"transform", "--delay", "5", "-o", "x.mt1", "a.mt1"},
        {"transform", "--grid", "3GHz", "1GHz", "11", "-o", "x.mt1", "a.mt1"},
        {"transform", "--gain", "1", "a.mt1"},
        {"transform", "--gain", "1", "-o", "x.mt1", "a.mt1", "ref.s1p"},
        {"transform", "--gain", "1", "-o", "x.doc", "a.mt1"},
        {"transform", "--gain", "1", "-n", "2", "-o", "x.mt1", "a.mt1"},
    };
    for (const std::vector<std::string>& arguments : usage) {
        SCOPED_TRACE(arguments[1]);
        const Result result = Run(arguments);
        EXPECT_EQ(result.status, 2);
        // Usage errors start with the program's name, while the failures above start with the name
        // of the file concerned.
        EXPECT_TRUE(result.err.starts_with("qelcorvane-convert: ")) << result.err;
    }
}

} // namespace
