/*
 * Checks the import and export of the exchange formats Touchstone 1 and 2, CITIfile and CSV.
 * WriteExchange turns traces into text and ReadExchangeText turns text back into traces, and
 * tables of hand-written texts pin down which variants are read and with which message the others
 * are refused. A failed read is told by a non-empty error and comes with an empty trace, so the
 * tests look at the error before the values. Further tests cover the steps around the readers:
 * names and extensions, resampling, renormalising to 50 ohms, and building the data set of a
 * memory trace. Messages and written texts are compared whole, so a changed wording in the core
 * has to be changed here too.
 */
#include "core/exchange_format.h"
#include "core/exchange_reader.h"
#include "core/exchange_text.h"
#include "core/exchange_trace.h"
#include "core/exchange_writer.h"

#include "core/file_kind.h"
#include "core/number_format.h"
#include "core/trace_reader.h"
#include "core/trace_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

/// A trace as a memory-trace file holds it: float values.
ExchangeTrace SampleTrace(int valuesPerFrequency)
{
    ExchangeTrace trace;
    trace.valuesPerFrequency = valuesPerFrequency;
    trace.frequencies = {1e6, 1.5e9, 2.25e9, 3e9};
    // The third point is exactly 0, which has no finite decibel value and no angle of its own, yet
    // it has to come back from every pair format. The last point puts a tiny imaginary part beside
    // a large real one.
    const float parts[4][2] = {{0.5f, -0.25f}, {-0.125f, 0.1f}, {0.0f, 0.0f}, {-0.99f, 1e-7f}};
    // The lists differ in their real parts only: the first point is 0.5 * 1 * 0.5 = 0.25 in the
    // first list and 0.5 * 2 * 0.5 = 0.5 in the second, so a reader that mixed them up would be
    // noticed.
    for (int k = 0; k < valuesPerFrequency; ++k)
        for (const auto& part : parts)
            trace.values[k].emplace_back(part[0] * static_cast<float>(k + 1) * 0.5f, part[1]);
    return trace;
}

// Compares the first list of values only, because an import with default options takes one
// parameter, S11, and in a file with two values per frequency that is the first. The two size
// checks come first because the loop indexes both traces by the written length.
void ExpectSameTrace(const ExchangeTrace& read, const ExchangeTrace& written, const std::string& context)
{
    ASSERT_EQ(read.frequencies.size(), written.frequencies.size()) << context;
    ASSERT_EQ(read.values[0].size(), written.frequencies.size()) << context;
    for (std::size_t i = 0; i < written.frequencies.size(); ++i) {
        // The tolerance is relative, as dividing by a unit and multiplying again may cost a
        // rounding step. At 1.5e9 it allows 1.5e-6 Hz, about six steps of a double.
        EXPECT_NEAR(read.frequencies[i], written.frequencies[i], written.frequencies[i] * 1e-15) << context;
        // Float precision: what the memory-trace file keeps.
        EXPECT_NEAR(read.values[0][i].real(), written.values[0][i].real(), 1e-7) << context << " point " << i;
        EXPECT_NEAR(read.values[0][i].imag(), written.values[0][i].imag(), 1e-7) << context << " point " << i;
    }
}

// Every writer with every option, read back by its reader.
TEST(ExchangeRoundTrip, EveryWriterAndOptionReadsBack)
{
    std::vector<ExportOptions> cases;
    for (const ExchangeFormat format : {ExchangeFormat::Touchstone1, ExchangeFormat::Touchstone2})
        for (const FrequencyUnit unit : {FrequencyUnit::Hz, FrequencyUnit::kHz, FrequencyUnit::MHz, FrequencyUnit::GHz})
            for (const auto dataFormat : {PairFormat::RealImaginary, PairFormat::MagnitudeAngle, PairFormat::DecibelAngle}) {
                ExportOptions options;
                options.format = format;
                options.unit = unit;
                options.dataFormat = dataFormat;
                cases.push_back(options);
            }
    ExportOptions citi;
    citi.format = ExchangeFormat::Citi;
    cases.push_back(citi);
    // The VSWR columns are left out: they hold no phase, so no complex value can be read back from
    // them. Their output is checked in WholeTexts.
    for (const auto columns : {CsvColumns::Standard, CsvColumns::RealImaginary, CsvColumns::DbPhase,
                               CsvColumns::MagnitudePhase, CsvColumns::Impedance})
        for (const auto separator : {CsvSeparator::Comma, CsvSeparator::Semicolon, CsvSeparator::Tab})
            for (const FrequencyUnit unit : {FrequencyUnit::Hz, FrequencyUnit::GHz}) {
                ExportOptions options;
                options.format = ExchangeFormat::Csv;
                options.columns = columns;
                options.separator = separator;
                options.unit = unit;
                cases.push_back(options);
            }

    for (const ExportOptions& options : cases) {
        // Only these two formats can hold two values per frequency. Touchstone refuses them, which
        // a test of its own checks, so factor 2 is skipped for it below.
        const bool holdsTwo = options.format == ExchangeFormat::Citi || options.format == ExchangeFormat::Csv;
        for (const int factor : {1, 2}) {
            if (factor == 2 && !holdsTwo)
                continue;
            const ExchangeTrace written = SampleTrace(factor);
            const ExportText text = WriteExchange(written, options);
            // The start of the text holds the option line or the headings, which is enough to tell
            // in a failure message which of the many cases it was.
            const std::string context = text.text.substr(0, 200);
            ASSERT_TRUE(text.refusal.empty()) << context;
            // Once as the extension says, once detected from the content.
            for (const auto format : {std::optional(options.format), std::optional<ExchangeFormat>()}) {
                // An empty format makes the reader find the format from the content. The file name
                // "x" has no extension and the port count 0 means "not known", so neither can help
                // it.
                const ImportResult read = ReadExchangeText(text.text, format, L"x", 0, ImportOptions{});
                ASSERT_EQ(read.error, L"") << context;
                ExpectSameTrace(read.trace, written, context);
            }
        }
    }
}

TEST(ExchangeWriter, TouchstoneRefusesTwoValuesPerFrequency)
{
    for (const auto format : {ExchangeFormat::Touchstone1, ExchangeFormat::Touchstone2}) {
        ExportOptions options;
        options.format = format;
        const ExportText text = WriteExchange(SampleTrace(2), options);
        // A refused export gives no text at all, so a caller cannot write half a file by
        // overlooking the refusal.
        EXPECT_EQ(text.text, "");
        // The core says what is wrong; each front end adds its own hint.
        EXPECT_EQ(text.refusal, L"Touchstone one-port data needs one value per frequency, this trace has 2 "
                                L"(DataVersStimFactor = 2)");
    }
}

TEST(ExchangeWriter, WholeTexts)
{
    ExchangeTrace trace;
    trace.frequencies = {1.5e9, 2e9};
    // As a double, 0.1f is about 0.10000000149. Real and imaginary parts are written with the
    // shortest digits that give the same float, hence "0.1" in the texts below. A magnitude is
    // computed in double from the exact value and written with all its digits, hence
    // 0.5099019516515143 and not the 0.50990195135... that a true 0.1 would give.
    trace.values[0] = {Complex(0.1f, -0.5f), Complex(0.0, 1.0)};
    ExportOptions options;
    // The line break has to be replaced, here by "?". Otherwise "b.mt1" would start a line of its
    // own outside the comment and be read as data.
    options.sourceName = L"a\nb.mt1";
    options.firmwareVersion = L"3.52";
    options.unit = FrequencyUnit::GHz;
    options.dataFormat = PairFormat::MagnitudeAngle;
    options.referenceImpedance = 75;
    EXPECT_EQ(WriteExchange(trace, options).text, "! Touchstone 1.1 one-port data written by qelcorvane-convert\n"
                                                  "! Source: a?b.mt1\n"
                                                  "! Firmware Version: 3.52\n"
                                                  "# GHz S MA R 75\n"
                                                  "1.5 0.5099019516515143 -78.69006736179254\n"
                                                  "2 1 90\n");
    // Back to the defaults, which the expected text then shows: empty source and firmware, Hz,
    // real and imaginary parts, and 50 ohms.
    options = {};
    options.format = ExchangeFormat::Touchstone2;
    EXPECT_EQ(WriteExchange(trace, options).text, "! Touchstone 2.0 one-port data written by qelcorvane-convert\n"
                                                  "! Source: \n"
                                                  "! Firmware Version: \n"
                                                  "[Version] 2.0\n"
                                                  "# Hz S RI R 50\n"
                                                  "[Number of Ports] 1\n"
                                                  "[Number of Frequencies] 2\n"
                                                  "[Network Data]\n"
                                                  "1.5e+09 0.1 -0.5\n"
                                                  "2e+09 0 1\n"
                                                  "[End]\n");
    // From here on the trace has two values per frequency. CITIfile writes them as two DATA
    // entries, each with its own BEGIN and END block in the same order, while the CSV below puts
    // them side by side in one row.
    options.format = ExchangeFormat::Citi;
    trace.valuesPerFrequency = 2;
    trace.values[1] = {Complex(1, 0), Complex(-1, 0)};
    EXPECT_EQ(WriteExchange(trace, options).text,
              "CITIFILE A.01.00\nNAME MEMORY\nCOMMENT written by qelcorvane-convert\nCOMMENT Source: \n"
              "COMMENT Firmware Version: \n"
              "COMMENT two values per frequency: S[1,1] holds the first, VALUE_2 the second\n"
              "VAR FREQ MAG 2\nDATA S[1,1] RI\nDATA VALUE_2 RI\nVAR_LIST_BEGIN\n1.5e+09\n2e+09\nVAR_LIST_END\n"
              "BEGIN\n0.1,-0.5\n0,1\nEND\nBEGIN\n1,0\n-1,0\nEND\n");
    options.format = ExchangeFormat::Csv;
    options.columns = CsvColumns::RealImaginary;
    options.separator = CsvSeparator::Semicolon;
    // Numbers take the shorter of the plain and the exponent form: in MHz the first frequency is
    // "1500", in Hz it is "1.5e+09".
    options.unit = FrequencyUnit::MHz;
    EXPECT_EQ(WriteExchange(trace, options).text, "Frequency (MHz);S11_Real;S11_Imaginary;S11_2_Real;S11_2_Imaginary\n"
                                                  "1500;0.1;-0.5;1;0\n2000;0;1;-1;0\n");
    options.columns = CsvColumns::Vswr;
    options.separator = CsvSeparator::Tab;
    options.unit = FrequencyUnit::Hz;
    trace.valuesPerFrequency = 1;
    // VSWR is (1 + |S|) / (1 - |S|). For 0.5 that is 1.5 / 0.5 = 3; for full reflection the
    // divisor is 0 and the column shows "inf". It needs one value per frequency here, so the count
    // was set back to 1.
    trace.values[0] = {Complex(0.5, 0), Complex(1, 0)};
    EXPECT_EQ(WriteExchange(trace, options).text, "Frequency\tS11_VSWR\n1.5e+09\t3\n2e+09\tinf\n");
}

// One text and what has to come out of it. The file name is never opened: its extension chooses
// the format, and a name without a known extension leaves the choice to the content. A port count
// of 0 means that the name does not tell it, so the reader has to find it in the text.
struct ReadCase {
    const char* name;
    std::wstring fileName;
    int ports;
    std::string text;
    std::string parameter;
    std::vector<double> frequencies;
    std::vector<Complex> values;
};

class ExchangeReaderReads : public testing::TestWithParam<ReadCase> {};

TEST_P(ExchangeReaderReads, Variant)
{
    const ReadCase& c = GetParam();
    ImportOptions options;
    options.parameter = c.parameter;
    // The name is narrowed character by character, which is enough because the names in these
    // tables are plain ASCII. ImportFormatForPath gives no format for "a" or "a.txt", and the
    // reader then goes by the content.
    const ImportResult read =
        ReadExchangeText(c.text, ImportFormatForPath(std::string(c.fileName.begin(), c.fileName.end())), c.fileName,
                         c.ports, options);
    ASSERT_EQ(read.error, L"");
    ASSERT_EQ(read.trace.frequencies.size(), c.frequencies.size());
    ASSERT_EQ(read.trace.values[0].size(), c.values.size());
    for (std::size_t i = 0; i < c.frequencies.size(); ++i) {
        EXPECT_DOUBLE_EQ(read.trace.frequencies[i], c.frequencies[i]) << i;
        // An absolute tolerance, because values given by magnitude and angle pass through sine and
        // cosine: the real part at 90 degrees comes out as a tiny number near 1e-17 and not as 0.
        EXPECT_NEAR(read.trace.values[0][i].real(), c.values[i].real(), 1e-12) << i;
        EXPECT_NEAR(read.trace.values[0][i].imag(), c.values[i].imag(), 1e-12) << i;
    }
}

const Complex kI(0, 1);

// In many cases the numbers name their own place, so a wrong pick shows. In the three-port text
// the value 32 stands in row 3, column 2. Version 1 two-port records run S11, S21, S12, S22, so
// S12 is the third pair, 3, while the version 2 case with order 12_21 takes the second pair, 2.
// One-port data at 75 ohms is converted: a reflection of 0 means 75 ohms, and (75 - 50) / (75 +
// 50) = 0.2.
INSTANTIATE_TEST_SUITE_P(
    HandWritten, ExchangeReaderReads,
    testing::Values(
        // Touchstone 1
        ReadCase{"MissingOptionFieldsDefaultToGHzMA", L"a.s1p", 1, "# \n1 2 90\n2.5 1 180\n", "S11",
                 {1e9, 2.5e9}, {2.0 * kI, Complex(-1, 0)}},
        ReadCase{"CommentsEverywhereAndOptionLineAfterThem", L"a.s1p", 1,
                 "! first\n\n!second\n# mhz s ri r 50 ! trailing\n1 0.5 0.25 ! at a line end\n! between\n2 0 1\n",
                 "S11", {1e6, 2e6}, {Complex(0.5, 0.25), Complex(0, 1)}},
        ReadCase{"OnlyTheFirstOptionLineCounts", L"a.s1p", 1, "# Hz S DB R 50\n1 0 0\n# GHz S RI R 75\n2 -20 90\n",
                 "S11", {1, 2}, {Complex(1, 0), 0.1 * kI}},
        ReadCase{"TwoPortOrderS11S21S12S22", L"a.s2p", 2, "# Hz S RI R 50\n1 1 0 2 0 3 0 4 0\n2 5 0 6 0 7 0 8 0\n",
                 "S12", {1, 2}, {Complex(3, 0), Complex(7, 0)}},
        ReadCase{"TwoPortNoiseDataIgnored", L"a.s2p", 2,
                 "# Hz S RI R 50\n1 1 0 2 0 3 0 4 0\n2 5 0 6 0 7 0 8 0\n1 0.5 0.3 20 0.2\n2 0.6 0.3 30 0.2\n", "S21",
                 {1, 2}, {Complex(2, 0), Complex(6, 0)}},
        ReadCase{"ThreePortsRowByRow", L"a.s3p", 3,
                 "# Hz S RI R 50\n1 11 0 12 0 13 0\n 21 0 22 0 23 0\n 31 0 32 0 33 0\n"
                 "2 11 1 12 1 13 1\n 21 1 22 1 23 1\n 31 1 32 1 33 1\n",
                 "S32", {1, 2}, {Complex(32, 0), Complex(32, 1)}},
        ReadCase{"FourPortsFromTheRecordLength", L"a.txt", 0,
                 "# Hz S RI R 50\n1 1 0 2 0 3 0 4 0\n5 0 6 0 7 0 8 0\n9 0 10 0 11 0 12 0\n13 0 14 0 15 0 16 0\n",
                 "S23", {1}, {Complex(7, 0)}},
        ReadCase{"OnePortAt75OhmsRenormalised", L"a.s1p", 1, "# Hz S RI R 75\n1 0 0\n2 1 0\n", "S11", {1, 2},
                 {Complex(0.2, 0), Complex(1, 0)}},
        // Touchstone 2.0
        ReadCase{"Version2TwoPort12_21", L"a.ts", 0,
                 "! c\n[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n"
                 "[Number of Frequencies] 2\n[Begin Information]\nanything 1 2 3\n[End Information]\n[Network Data]\n"
                 "1 1 0 2 0\n 3 0 4 0\n2 5 0 6 0 7 0 8 0\n[Noise Data]\n1 2 3 4 5\n[End]\n",
                 "S12", {1, 2}, {Complex(2, 0), Complex(6, 0)}},
        ReadCase{"Version2InAnSnpFileWithWrappedReferenceAndLowerMatrix", L"a.s3p", 3,
                 "[version] 2.0\n# Hz S RI\n[Number of Ports] 3\n[Reference] 50 50\n50\n[Matrix Format] Lower\n"
                 "[Number of Frequencies] 1\n[Network Data]\n1 11 0\n21 0 22 0\n31 0 32 0 33 0\n[End]\n",
                 "S23", {1}, {Complex(32, 0)}},
        ReadCase{"Version2UpperMatrix", L"a.ts", 0,
                 "[Version] 2.0\n# Hz S RI\n[Number of Ports] 3\n[Matrix Format] Upper\n[Number of Frequencies] 1\n"
                 "[Network Data]\n1 11 0 12 0 13 0\n22 0 23 0\n33 0\n",
                 "S31", {1}, {Complex(13, 0)}},
        ReadCase{"Version2OnePortReferenceRenormalised", L"a.ts", 0,
                 "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 1\n[Reference] 75\n[Number of Frequencies] 1\n"
                 "[Network Data]\n1 0 0\n[End]\n",
                 "S11", {1}, {Complex(0.2, 0)}},
        // CITIfile
        ReadCase{"CitiSegListLowerCaseCrLfSecondParameter", L"a.cti", 0,
                 "citifile A.01.01\r\nname DATA\r\n#NA VERSION HP8510B.05.00\r\nvar FREQ MAG 3\r\n"
                 "data S[1,1] RI\r\ndata S[2,1] MAGANGLE\r\nseg_list_begin\r\nseg 1000 3000 3\r\nseg_list_end\r\n"
                 "begin\r\n0,0\r\n0,0\r\n0,0\r\nend\r\nbegin\r\n1,90\r\n2,0\r\n0.5,180\r\nend\r\n",
                 "s21", {1000, 2000, 3000}, {kI, Complex(2, 0), Complex(-0.5, 0)}},
        ReadCase{"CitiCommentLinesAboveCitifile", L"a.cti", 0,
                 "# Created Tue Dec 15 2026\n# by a simulator\nCITIFILE A.01.00\nNAME DATA\nVAR FREQ MAG 1\n"
                 "DATA S[1,1] RI\nVAR_LIST_BEGIN\n5\nVAR_LIST_END\nBEGIN\n0,1\nEND\n",
                 "S11", {5}, {kI}},
        ReadCase{"CitiCommentLinesAboveCitifileToldByContent", L"a", 0,
                 "# Created Tue Dec 15 2026\nCITIFILE A.01.00\nNAME DATA\nVAR FREQ MAG 1\n"
                 "DATA S[1,1] RI\nVAR_LIST_BEGIN\n5\nVAR_LIST_END\nBEGIN\n0,1\nEND\n",
                 "S11", {5}, {kI}},
        ReadCase{"TouchstoneToldByContent", L"a", 0, "! c\n# Hz S RI R 50\n1 0.5 0\n", "S11", {1}, {Complex(0.5, 0)}},
        ReadCase{"TwelvePortsParameterAboveNine", L"a.s12p", 12,
                 test::TouchstoneOfPorts(12),
                 "S10_10", {1}, {Complex(1010, 0)}},
        ReadCase{"CitiOnePointSegmentsThatIncrease", L"a.cti", 0,
                 "CITIFILE A.01.00\nVAR FREQ MAG 2\nDATA S RI\nSEG_LIST_BEGIN\nSEG 1e9 2e9 1\nSEG 1.5e9 3e9 1\n"
                 "SEG_LIST_END\nBEGIN\n1,0\n0,1\nEND\n",
                 "S11", {1e9, 1.5e9}, {Complex(1, 0), kI}},
        ReadCase{"CitiDbAngleVarList", L"a.citi", 0,
                 "CITIFILE A.01.00\nNAME MEMORY\nVAR FREQ MAG 2\nDATA S DBANGLE\nVAR_LIST_BEGIN\n10\n20\nVAR_LIST_END\n"
                 "BEGIN\n0,0\n-20,-90\nEND\n",
                 "S11", {10, 20}, {Complex(1, 0), Complex(0, -0.1)}},
        // CSV
        ReadCase{"CsvSemicolonQuotedHeadersDecimalComma", L"a.csv", 0,
                 "\"Frequency (GHz)\";\"S11_Real\";\"S11_Imaginary\"\n1,5;0,5;-0,25\n2;1;0\n", "S11", {1.5e9, 2e9},
                 {Complex(0.5, -0.25), Complex(1, 0)}},
        ReadCase{"CsvSpreadsheetLayoutDbPhase", L"a.csv", 0,
                 "Freq(MHz),S21 Log Mag(dB),S21 Phase(deg),S11 Log Mag(dB),S11 Phase(deg)\n1,0,0,-20,90\n", "S11",
                 {1e6}, {0.1 * kI}},
        ReadCase{"CsvThreePlainColumnsAfterHeaderRows", L"a.csv", 0, "some tool\nversion 3\n\n1e3,0.5,0.5\n2e3,1,1\n",
                 "S11", {1e3, 2e3}, {Complex(0.5, 0.5), Complex(1, 1)}},
        ReadCase{"CsvReAndImOfAParameter", L"a.csv", 0, "Freq(Hz),Re(S11),Im(S11)\n1,0.5,0.25\n", "S11", {1},
                 {Complex(0.5, 0.25)}},
        ReadCase{"CsvSimulatorColumnsOfAnSParameter", L"a.csv", 0,
                 "Frequency,\"dB(S(2,1)) []\",\"ang_deg(S(2,1)) [deg]\",\"dB(S(1,1)) []\",\"ang_deg(S(1,1)) [deg]\"\n"
                 "1,0,0,-20,90\n",
                 "S11", {1}, {0.1 * kI}},
        ReadCase{"CsvOwnStandardLayoutIsS11", L"a.csv", 0,
                 "frequency_ghz,value,real,imag,magnitude_db,phase_deg\n1,1,0.5,0,-6,0\n1,2,0,0,0,0\n", "S11",
                 {1e9}, {Complex(0.5, 0)}},
        ReadCase{"CsvTabsAndMagnitudePhase", L"a.csv", 0,
                 "! exported\nFrequency\tS11_Magnitude\tS11_Phase\tS11_VSWR\n1\t2\t-90\t3\n", "S11", {1},
                 {Complex(0, -2)}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A text that must be refused, with the whole message expected. The message starts with the file
// name, then the line where one line is to blame; a fault of the request or of the file as a
// whole, such as a parameter that is not there, has no line.
struct ErrorCase {
    const char* name;
    std::wstring fileName;
    int ports;
    std::string text;
    std::string parameter;
    std::wstring error;
    // Last and with a default, so that only the case that asks for a CITIfile package has to give
    // it.
    std::string package = {};
};

class ExchangeReaderRefuses : public testing::TestWithParam<ErrorCase> {};

// Some texts announce huge counts, such as 999999999999 frequencies or a segment of
// 900000000000000 points. Such a count may only be compared with the data that is really there. A
// reader that reserved memory or made a loop for it would fail or hang here instead of giving the
// message.
TEST_P(ExchangeReaderRefuses, WithFileAndLine)
{
    const ErrorCase& c = GetParam();
    ImportOptions options;
    options.parameter = c.parameter;
    options.package = c.package;
    const ImportResult read =
        ReadExchangeText(c.text, ImportFormatForPath(std::string(c.fileName.begin(), c.fileName.end())), c.fileName,
                         c.ports, options);
    EXPECT_EQ(read.error, c.error);
    // Points read before the fault must not be handed out: a refused read gives no partial trace.
    EXPECT_TRUE(read.trace.frequencies.empty());
}

INSTANTIATE_TEST_SUITE_P(
    HandWritten, ExchangeReaderRefuses,
    testing::Values(
        ErrorCase{"ShortTwoPortRecord", L"a.s2p", 2, "# Hz S RI R 50\n1 1 0 2 0 3 0 4 0\n\n!\n2 1 0 2 0 3 0 4\n",
                  "S11", L"a.s2p:5: expected 9 numbers, found 8"},
        ErrorCase{"NotANumber", L"a.s1p", 1, "# Hz S RI R 50\n1 0 x\n", "S11", L"a.s1p:2: 'x' is not a number"},
        ErrorCase{"FrequencyNotIncreasing", L"a.s1p", 1, "# MHz S RI R 50\n2 0 0\n1 0 0\n", "S11",
                  L"a.s1p:3: frequencies must increase: 1 follows 2"},
        ErrorCase{"YParameters", L"a.s1p", 1, "# Hz Y RI R 50\n1 0 0\n", "S11",
                  L"a.s1p:1: Y parameters cannot be imported: a memory trace holds S parameters only"},
        ErrorCase{"AskedForZ", L"a.s1p", 1, "# Hz S RI R 50\n1 0 0\n", "Z11",
                  L"a.s1p: Z parameters cannot be imported: a memory trace holds S parameters only"},
        ErrorCase{"AskedForAParameterOfTooManyDigits", L"a.s1p", 1, "# Hz S RI R 50\n1 0 0\n", "S1234567890123,1",
                  L"a.s1p: the parameter 'S1234567890123,1' is not an S parameter such as S11 or S21"},
        ErrorCase{"TeraHertz", L"a.s1p", 1, "# THz S RI R 50\n1 0 0\n", "S11",
                  L"a.s1p:1: unknown option 'THz' (units Hz, kHz, MHz, GHz; parameter S; formats RI, MA, DB; R "
                  L"<ohms>)"},
        ErrorCase{"MultiPortAt75Ohms", L"a.s2p", 2, "# Hz S RI R 75\n1 1 0 2 0 3 0 4 0\n", "S11",
                  L"a.s2p: S11 of 2-port data at a reference impedance other than 50 ohms: only one-port data can be "
                  L"renormalised to 50 ohms"},
        ErrorCase{"ParameterBeyondThePorts", L"a.s2p", 2, "# Hz S RI R 50\n1 1 0 2 0 3 0 4 0\n", "S31",
                  L"a.s2p: S31 is not in 2-port data"},
        ErrorCase{"RecordCutShortAtTheEnd", L"a.s3p", 3, "# Hz S RI R 50\n1 1 0 2 0 3 0\n4 0 5 0 6 0\n", "S11",
                  L"a.s3p:2: expected 19 numbers, found 13"},
        ErrorCase{"NoData", L"a.s1p", 1, "! nothing\n# Hz S RI R 50\n", "S11", L"a.s1p: no data"},
        ErrorCase{"Version2CountWrong", L"a.ts", 0,
                  "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 3\n[Network Data]\n"
                  "1 0 0\n2 0 0\n[End]\n",
                  "S11", L"a.ts:4: [Number of Frequencies] is 3, but the data holds 2"},
        ErrorCase{"Version2HugeCountIsOnlyCompared", L"a.ts", 0,
                  "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 999999999999\n"
                  "[Network Data]\n1 0 0\n",
                  "S11", L"a.ts:4: [Number of Frequencies] is 999999999999, but the data holds 1"},
        ErrorCase{"Version2TwoPortOrderMissing", L"a.ts", 0,
                  "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 2\n[Number of Frequencies] 1\n[Network Data]\n"
                  "1 1 0 2 0 3 0 4 0\n",
                  "S21", L"a.ts:6: [Two-Port Data Order] is missing, so S21 cannot be told apart"},
        ErrorCase{"Version2DataBeforeNetworkData", L"a.ts", 0, "[Version] 2.0\n# Hz S RI R 50\n1 0 0\n", "S11",
                  L"a.ts:3: data before [Network Data]"},
        ErrorCase{"CitiCountsDisagree", L"a.cti", 0,
                  "CITIFILE A.01.00\nNAME X\nVAR FREQ MAG 3\nDATA S[1,1] RI\nVAR_LIST_BEGIN\n1\n2\nVAR_LIST_END\n"
                  "BEGIN\n0,0\n0,0\nEND\n",
                  "S11", L"a.cti:3: VAR names 3 points, the data holds 2"},
        ErrorCase{"CitiHugeSegmentIsOnlyCompared", L"a.cti", 0,
                  "CITIFILE A.01.00\nVAR FREQ MAG 1\nDATA S RI\nSEG_LIST_BEGIN\nSEG 1 2 900000000000000\n"
                  "SEG_LIST_END\nBEGIN\n0,0\nEND\n",
                  "S11", L"a.cti:4: the segments hold 2 points, the data 1"},
        ErrorCase{"CitiBadPair", L"a.cti", 0,
                  "CITIFILE A.01.00\nVAR FREQ MAG 1\nDATA S RI\nVAR_LIST_BEGIN\n1\nVAR_LIST_END\nBEGIN\n0;0\nEND\n",
                  "S11", L"a.cti:8: expected two numbers, as in \"0.5,-0.25\", found '0;0'"},
        ErrorCase{"CitiPackageMissing", L"a.cti", 0, "CITIFILE A.01.00\nNAME RAW\nCITIFILE A.01.00\nNAME CAL\n", "S11",
                  L"a.cti: no package named 'MEMORY' (the file holds RAW, CAL)", "MEMORY"},
        ErrorCase{"CitiParameterMissing", L"a.cti", 0,
                  "CITIFILE A.01.00\nNAME RAW\nVAR FREQ MAG 1\nDATA S[1,1] RI\n", "S22",
                  L"a.cti: no DATA S22 (the package holds S[1,1])"},
        ErrorCase{"CsvBadField", L"a.csv", 0, "Frequency,S11_Real,S11_Imaginary\n1,0,0\n2,0,abc\n", "S11",
                  L"a.csv:3: 'abc' in column 3 is not a number"},
        ErrorCase{"CsvVswrOnly", L"a.csv", 0, "Frequency,S11_VSWR\n1,1.5\n", "S11",
                  L"a.csv:1: no columns of S11"},
        ErrorCase{"CsvSimulatorColumnsOfNoSParameter", L"a.csv", 0,
                  "Frequency,mag(V(V1)) [V],ang_deg(V(V1)) [deg]\n1,1,0\n2,1,0\n", "S11",
                  L"a.csv:1: no columns of S11: the headings 'Frequency', 'mag(V(V1)) [V]', 'ang_deg(V(V1)) [deg]' "
                  L"name no S parameter"},
        ErrorCase{"CsvThreeColumnsOfOtherQuantities", L"a.csv", 0, "Frequency,Voltage,Current\n1,1,0\n", "S11",
                  L"a.csv:1: no columns of S11: the headings 'Frequency', 'Voltage', 'Current' name no S parameter"},
        ErrorCase{"FourPortRecordsInATwoPortFile", L"a.s2p", 2,
                  "# GHz S RI R 50\n1 0.11 0 0.12 0 0.13 0 0.14 0\n0.21 0 0.22 0 0.23 0 0.24 0\n"
                  "0.31 0 0.32 0 0.33 0 0.34 0\n0.41 0 0.42 0 0.43 0 0.44 0\n",
                  "S11", L"a.s2p:3: expected 9 numbers, found 8"},
        // Segments are checked by the frequencies they make, one-point segments too.
        ErrorCase{"CitiOnePointSegmentAboveTheNext", L"a.cti", 0,
                  "CITIFILE A.01.00\nVAR FREQ MAG 3\nDATA S RI\nSEG_LIST_BEGIN\nSEG 5e9 1e9 1\nSEG 2e9 3e9 2\n"
                  "SEG_LIST_END\nBEGIN\n0,0\n0,0\n0,0\nEND\n",
                  "S11", L"a.cti:6: frequencies must increase: 2e+09 follows 5e+09"},
        ErrorCase{"CitiSegmentTooNarrowForItsPoints", L"a.cti", 0,
                  "CITIFILE A.01.00\nVAR FREQ MAG 2001\nDATA S RI\nSEG_LIST_BEGIN\n"
                  "SEG 1000000000 1000000000.0000002 2001\nSEG_LIST_END\n",
                  "S11", L"a.cti:5: the span from 1e+09 to 1000000000.0000002 Hz holds fewer than 2001 distinct frequencies"},
        ErrorCase{"CitiValuesBeforeTheirFrequencies", L"a.cti", 0,
                  "CITIFILE A.01.00\nVAR FREQ MAG 1\nDATA S RI\nBEGIN\n0,0\nEND\nVAR_LIST_BEGIN\n1\nVAR_LIST_END\n",
                  "S11", L"a.cti:4: the values of DATA S11 come before the frequencies (VAR_LIST or SEG_LIST)"},
        // A memory trace holds finite floats only.
        ErrorCase{"TouchstoneNotANumber", L"a.s1p", 1, "# Hz S RI R 50\n1 0 0\n2 nan 0\n", "S11",
                  L"a.s1p:3: the value (nan, 0) is not a finite number"},
        ErrorCase{"CsvInfinity", L"a.csv", 0, "Frequency,S11_Real,S11_Imaginary\n1,0,-inf\n", "S11",
                  L"a.csv:2: the value (0, -inf) is not a finite number"},
        ErrorCase{"CitiDecibelsBeyondAFloat", L"a.cti", 0,
                  "CITIFILE A.01.00\nVAR FREQ MAG 1\nDATA S DBANGLE\nVAR_LIST_BEGIN\n1\nVAR_LIST_END\n"
                  "BEGIN\n800,0\nEND\n",
                  "S11", L"a.cti:8: the value (1e+40, 0) is beyond the float range a memory trace holds"},
        ErrorCase{"CsvNotIncreasing", L"a.csv", 0, "f,re,im\n1,0,0\n1,0,0\n", "S11",
                  L"a.csv:3: frequencies must increase: 1 follows 1"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(ExchangeReader, CitiPackageByName)
{
    const std::string text = "CITIFILE A.01.00\nNAME RAW\nVAR FREQ MAG 1\nDATA S RI\nVAR_LIST_BEGIN\n1\nVAR_LIST_END\n"
                             "BEGIN\n1,0\nEND\nCITIFILE A.01.00\nNAME MEMORY\nVAR FREQ MAG 1\nDATA S RI\n"
                             "VAR_LIST_BEGIN\n5\nVAR_LIST_END\nBEGIN\n0,1\nEND\n";
    ImportOptions options;
    // Without a package name the first package is taken, here RAW with its single frequency 1.
    EXPECT_EQ(ReadExchangeText(text, ExchangeFormat::Citi, L"a.cti", 0, options).trace.frequencies,
              std::vector<double>{1});
    // Package names are matched without regard to case. The value is checked along with the
    // frequency, so that both have to come from the same package.
    options.package = "memory";
    const ImportResult read = ReadExchangeText(text, ExchangeFormat::Citi, L"a.cti", 0, options);
    EXPECT_EQ(read.trace.frequencies, std::vector<double>{5});
    EXPECT_EQ(read.trace.values[0], std::vector<Complex>{kI});
}

TEST(ExchangeReader, RenormalisationLeavesANote)
{
    const ImportResult read =
        ReadExchangeText("# Hz S RI R 75\n1 0.2 0\n", std::nullopt, L"a.s1p", 1, ImportOptions{});
    ASSERT_EQ(read.error, L"");
    // z = 75 * 1.2 / 0.8 = 112.5 ohms; (112.5 - 50) / (112.5 + 50) = 62.5 / 162.5
    EXPECT_NEAR(read.trace.values[0][0].real(), 62.5 / 162.5, 1e-15);
    // The trace has to say 50 ohms once its values are converted. If it still said 75, the next
    // renormalising would convert them a second time.
    EXPECT_EQ(read.trace.referenceImpedance, 50.0);
    EXPECT_EQ(read.trace.notes, std::vector<std::wstring>{L"renormalised from 75 ohms to 50 ohms"});
}

TEST(ExchangeReader, FileWithItsPortsFromTheName)
{
    test::TempDir folder;
    test::WriteFile(folder.File("Net.S2P"), "# Hz S RI R 50\n1 1 0 2 0 3 0 4 0\n");
    ImportOptions options;
    options.parameter = "S22";
    // The two ports come from the extension ".S2P", whatever its case. S22 is the fourth pair of
    // the record, so the value is 4.
    const ImportResult read = ReadExchangeFile(folder.File("Net.S2P"), options);
    ASSERT_EQ(read.error, L"");
    EXPECT_EQ(read.trace.values[0], std::vector<Complex>{Complex(4, 0)});
    // A file that cannot be opened is named with its whole path, while faults in the content are
    // reported with the bare file name, as below.
    EXPECT_EQ(ReadExchangeFile(folder.File("none.s1p"), options).error,
              L"File open failed: " + folder.WFile("none.s1p") + L" !");
    // A file beyond the budget is refused before it is read.
    std::filesystem::resize_file(folder.File("Net.S2P"), kMaxTextFileBytes + 1);
    EXPECT_EQ(ReadExchangeFile(folder.File("Net.S2P"), options).error,
              L"Net.S2P: larger than 16 MiB, too large to import");
}

TEST(ExchangeReader, RefusesThePointPastTheLimitOnItsLine)
{
    ImportOptions options;
    // The limit is lowered so that short texts can pass it. Each text has four points, and the
    // third has to be refused where it stands.
    options.pointLimit = 2;
    const std::string texts[] = {
        "# Hz S RI R 50\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n",
        "CITIFILE A.01.00\nVAR FREQ MAG 4\nDATA S RI\nSEG_LIST_BEGIN\nSEG 1 4 4\nSEG_LIST_END\n"
        "BEGIN\n0,0\n0,0\n0,0\n0,0\nEND\n",
        "f,re,im\n1,0,0\n2,0,0\n3,0,0\n4,0,0\n",
    };
    const std::wstring errors[] = {
        L"a:4: more than 2 points: a memory-trace file holds at most 2",
        L"a:10: more than 2 points: a memory-trace file holds at most 2",
        L"a:4: more than 2 points: a memory-trace file holds at most 2",
    };
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(ReadExchangeText(texts[i], std::nullopt, L"a", 1, options).error, errors[i]);
}

// A resampled read holds only the points next to the new frequencies and
// comes out exactly as resampling every point would.
TEST(ExchangeReader, ResampledReadHoldsOnlyTheNeighboursOfTheGrid)
{
    std::string text = "# Hz S RI R 50\n";
    ExchangeTrace all;
    for (int i = 0; i < 5000; ++i) {
        // The spacing runs 1007, 1007, 986 Hz, so the frequencies always increase but do not fall
        // on an even grid. They are whole numbers, so the six decimals of std::to_string lose
        // nothing.
        const double f = 1e6 + i * 1000.0 + (i % 3) * 7.0;  // not evenly spaced
        const Complex value(std::cos(i * 0.01), std::sin(i * 0.013));
        all.frequencies.push_back(f);
        all.values[0].push_back(value);
        text += std::to_string(f) + " ";
        char buffer[64];
        // std::to_chars without a precision writes the shortest digits that read back as the same
        // double. The trace in memory and the text therefore hold identical values, and the
        // comparisons below can ask for exact equality.
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.real()).ptr);
        text += ' ';
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.imag()).ptr);
        text += '\n';
    }
    std::wstring error;
    // 2 points need only the ends, 17 and 2001 are fewer than the 5000 in the text, and 9999 are
    // more, so that several new frequencies fall between the same two points.
    for (const std::size_t points : {2u, 17u, 2001u, 9999u}) {
        SCOPED_TRACE(points);
        ImportOptions options;
        options.resampledPoints = points;
        const ImportResult read = ReadExchangeText(text, ExchangeFormat::Touchstone1, L"a.s1p", 1, options);
        ASSERT_EQ(read.error, L"");
        const ExchangeTrace expected = ResampleLinear(all, points, error);
        EXPECT_EQ(read.trace.frequencies, expected.frequencies);
        EXPECT_EQ(read.trace.values[0], expected.values[0]);
        // Counts the points seen in the text, not those kept for the grid.
        EXPECT_EQ(read.pointsRead, 5000u);

        // Builds the selection for the same grid from the ends that the first read found, and
        // reads once more without resampling. This shows the points a resampled read holds, which
        // its result alone does not tell.
        const PointSelection neighbours{PointSelection::Mode::GridNeighbours, 0, read.firstFrequency,
                                        read.lastFrequency, points};
        const ImportResult held = ReadTouchstone(text, L"a.s1p", 1, ImportOptions{}, neighbours);
        // Each new frequency needs at most the point below and the point above it, which makes
        // twice the grid, with two more allowed. For a grid of 2 that is at most 6 of the 5000
        // points. For 9999 the bound is larger than the text and holds in any case.
        EXPECT_LE(held.trace.frequencies.size(), 2 * points + 2);
    }
}

// Every file the program reads, as one trace.
TEST(ReadTrace, ReadsEveryKindAndNamesTheFileInItsErrors)
{
    test::TempDir folder;
    test::WriteFile(folder.File("pair.mt2"),
                    test::MemTraceFile::Consistent({1e9, 2e9}, {{1, 0}, {0, 1}, {0.5f, 0}, {0, -0.5f}}).Serialize());
    test::WriteFile(folder.File("t.txt"), "# DataVersStimFactor = 1\r\n1e9; 0.25; 0\r\n2e9; 0; 0.25\r\n");
    test::WriteFile(folder.File("t.mtrhdr"), test::HeaderBytes(907));
    test::WriteFile(folder.File("sim.s1p"), "# GHz S RI R 50\n1 0.5 0\n");
    test::WriteFile(folder.File("lonely.txt"), "# DataVersStimFactor = 1\r\n1e9; 0.25; 0\r\n2e9; 0; 0.25\r\n");

    const ImportResult pair = ReadTrace(folder.WFile("pair.mt2"), ImportOptions{});
    ASSERT_EQ(pair.error, L"");
    EXPECT_EQ(pair.trace.valuesPerFrequency, 2);
    EXPECT_EQ(pair.trace.frequencies, (std::vector<double>{1e9, 2e9}));
    // The file stores both values of a frequency next to each other: (1, 0), (0, 1) for 1e9 and
    // (0.5, 0), (0, -0.5) for 2e9. The second list therefore takes the second and the fourth
    // value.
    EXPECT_EQ(pair.trace.values[1], (std::vector<Complex>{Complex(0, 1), Complex(0, -0.5)}));

    const ImportResult text = ReadTrace(folder.WFile("t.txt"), ImportOptions{});
    ASSERT_EQ(text.error, L"");
    EXPECT_EQ(text.trace.values[0], (std::vector<Complex>{Complex(0.25, 0), Complex(0, 0.25)}));

    const ImportResult touchstone = ReadTrace(folder.WFile("sim.s1p"), ImportOptions{});
    ASSERT_EQ(touchstone.error, L"");
    EXPECT_EQ(touchstone.trace.frequencies, std::vector<double>{1e9});

    // The text is the same as in t.txt, only the side file is missing. The message of the open is
    // kept whole and gets the file name in front, so that a caller reading many files can tell
    // which one failed.
    EXPECT_EQ(ReadTrace(folder.WFile("lonely.txt"), ImportOptions{}).error,
              L"lonely.txt: File open failed: " + folder.WFile("lonely.mtrhdr") + L" !");
}

TEST(ExchangeFormatNames, TwoPortNoiseDataStillEndsTheNetworkData)
{
    // The last line has five numbers and its frequency 1 does not follow 2, so it starts the noise
    // data. Taken as network data it would be refused, either for its length or for its order.
    const ImportResult read = ReadExchangeText("# Hz S RI R 50\n1 1 0 2 0 3 0 4 0\n2 1 0 2 0 3 0 4 0\n"
                                               "1 2.5 0.5 45 0.3\n",
                                               ExchangeFormat::Touchstone1, L"a.s2p", 2, ImportOptions{});
    ASSERT_EQ(read.error, L"");
    EXPECT_EQ(read.trace.frequencies, (std::vector<double>{1, 2}));
}

TEST(ExchangeFormatNames, SParameterNames)
{
    struct Case {
        const char* text;
        int row;  // 0: refused
        int column;
        const wchar_t* name;
    };
    // Two digits without a separator are one digit each. With more digits a separator is needed,
    // as "S1012" could be split in more than one way and is refused. Indices start at 1, and text
    // after the name, as in "S21x", is not skipped.
    const Case cases[] = {
        {"S21", 2, 1, L"S21"},     {" s12 ", 1, 2, L"S12"},  {"S10,10", 10, 10, L"S10,10"},
        {"S10_2", 10, 2, L"S10,2"}, {"S[2,1]", 2, 1, L"S21"}, {"S(12, 3)", 12, 3, L"S12,3"},
        {"S1012", 0, 0, nullptr},  {"S0,1", 0, 0, nullptr},  {"S21x", 0, 0, nullptr},
        {"S2", 0, 0, nullptr},     {"S123456,1", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SParameter parameter;
        std::wstring error;
        ASSERT_EQ(ParseSParameter(c.text, parameter, error), c.row != 0) << error;
        if (c.row == 0) {
            EXPECT_EQ(error, L"the parameter '" + std::wstring(c.text, c.text + std::strlen(c.text)) +
                                 L"' is not an S parameter such as S11 or S21");
            continue;
        }
        EXPECT_EQ(parameter.row, c.row);
        EXPECT_EQ(parameter.column, c.column);
        EXPECT_EQ(parameter.name, c.name);
    }
    SParameter parameter;
    std::wstring error;
    EXPECT_FALSE(ParseSParameter("Z21", parameter, error));
    EXPECT_EQ(error, L"Z parameters cannot be imported: a memory trace holds S parameters only");

    // Inside a longer name only the forms without "," or "_" are read.
    std::size_t length = 0;
    // This is the heading the CSV writer gives to the second value of S11. Only "S11" may be taken
    // from it, 3 characters; reading "_" as a separator would make it row 11, column 2.
    ASSERT_TRUE(ReadSParameterAt("S11_2_Real", parameter, length));
    EXPECT_EQ(length, 3u);
    ASSERT_TRUE(ReadSParameterAt("s(2,1)) []", parameter, length));
    // The length covers "s(2,1)" with its brackets, so the caller can go on with the rest of the
    // heading. The comma is accepted here because the brackets enclose it.
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(parameter.name, L"S21");
    // Three digits in a row cannot be told apart without a separator, and "_" does not count as
    // one inside a longer name.
    EXPECT_FALSE(ReadSParameterAt("S123_Real", parameter, length));
}

TEST(ExchangeFormatNames, OneTablePerVocabulary)
{
    EXPECT_EQ(FrequencyUnitNamed("ghz"), FrequencyUnit::GHz);
    EXPECT_EQ(FrequencyUnitNamed("THz"), std::nullopt);
    EXPECT_EQ(FrequencyUnitFor(2.5e6).name, "MHz");
    // Below 1 kHz there is no smaller unit to choose, so even 0.5 stays in Hz.
    EXPECT_EQ(FrequencyUnitFor(0.5).name, "Hz");
    EXPECT_EQ(TouchstonePairFormatNamed("ma"), PairFormat::MagnitudeAngle);
    EXPECT_EQ(CitiPairFormatNamed("DBANGLE"), PairFormat::DecibelAngle);
    // Each format has its own words for the same pair format: "DB" belongs to Touchstone and
    // "DBANGLE" to CITIfile. A word of the one is unknown in the other.
    EXPECT_EQ(CitiPairFormatNamed("DB"), std::nullopt);
    EXPECT_EQ(CsvColumnsNamed("db-phase"), CsvColumns::DbPhase);
    EXPECT_EQ(CsvSeparatorOf(CsvSeparator::Tab).character, '\t');
    EXPECT_EQ(ExportExtensionsText(), ".s1p, .ts, .cti or .csv");

    // The dialogs' entries come from the same table as the readers' extensions.
    const std::vector<FileDialogFilter> imports = ImportDialogFilters();
    ASSERT_EQ(imports.size(), 4u);
    EXPECT_EQ(imports[0].label, "Exchange files");
    // "?" stands for one character, so the first two patterns cover port counts of one and of two
    // digits.
    EXPECT_EQ(imports[0].patterns,
              (std::vector<std::string>{"*.s?p", "*.s??p", "*.ts", "*.cti", "*.citi", "*.csv"}));
    const std::vector<FileDialogFilter> exports = ExportDialogFilters();
    ASSERT_EQ(exports.size(), 4u);
    EXPECT_EQ(exports[2].label, "CITIfiles");
    EXPECT_EQ(exports[2].patterns, (std::vector<std::string>{"*.cti", "*.citi"}));
}

TEST(ExchangeFormatNames, NamesAndExtensions)
{
    EXPECT_EQ(ExchangeFormatNamed("CITI"), ExchangeFormat::Citi);
    EXPECT_EQ(ExchangeFormatNamed("touchstone3"), std::nullopt);
    EXPECT_EQ(ExportFormatForPath("a/b.TS"), ExchangeFormat::Touchstone2);
    EXPECT_EQ(ExportFormatForPath("b.citi"), ExchangeFormat::Citi);
    // The Touchstone writers make one-port data only, so ".s2p" is no export format, although the
    // reader takes port counts up to ".s12p" and beyond one digit.
    EXPECT_EQ(ExportFormatForPath("b.s2p"), std::nullopt);
    EXPECT_EQ(ImportFormatForPath("b.S12P"), ExchangeFormat::Touchstone1);
    EXPECT_EQ(PortsFromExtension("b.S12P"), 12);
    // 0 says that the extension gives no port count. A written 0 and a letter in its place are
    // treated alike.
    EXPECT_EQ(PortsFromExtension("b.s0p"), 0);
    EXPECT_EQ(PortsFromExtension("b.sxp"), 0);
    EXPECT_EQ(ImportFormatForPath("b.txt"), std::nullopt);
    EXPECT_EQ(ExportExtension(ExchangeFormat::Citi), L".cti");
    // The program's one extension rule: the text after the last "." of the file name.
    EXPECT_EQ(ExportFormatForPath("dir/.csv"), ExchangeFormat::Csv);
    EXPECT_EQ(FileKindOf(L"dir/.txt"), FileKind::Text);
    // The last "." belongs to the folder, so the file "b" has no extension.
    EXPECT_EQ(ExportFormatForPath("a.csv/b"), std::nullopt);
    EXPECT_EQ(PortsFromExtension("dir/.s2p"), 2);
}

TEST(ExchangeTraceOps, ResampleInterpolatesLinearly)
{
    ExchangeTrace trace;
    trace.frequencies = {0, 10, 30};
    trace.values[0] = {Complex(0, 0), Complex(10, 10), Complex(30, 0)};
    std::wstring error;
    // Four points from 0 to 30 lie 10 apart. 20 is halfway between the points at 10 and 30, so its
    // value is halfway between (10, 10) and (30, 0): (20, 5). A new frequency that meets an old
    // one takes its value unchanged.
    const ExchangeTrace resampled = ResampleLinear(trace, 4, error);
    EXPECT_EQ(error, L"");
    EXPECT_EQ(resampled.frequencies, (std::vector<double>{0, 10, 20, 30}));
    EXPECT_EQ(resampled.values[0], (std::vector<Complex>{{0, 0}, {10, 10}, {20, 5}, {30, 0}}));
    // The ends stay exact where a step would not reach them.
    trace.frequencies = {0.1, 0.2, 0.7};
    const ExchangeTrace three = ResampleLinear(trace, 7, error);
    EXPECT_EQ(three.frequencies.front(), 0.1);
    EXPECT_EQ(three.frequencies.back(), 0.7);
    EXPECT_EQ(three.values[0].back(), Complex(30, 0));

    // A span of fewer distinct numbers than points would repeat frequencies.
    trace.frequencies = {1e9, 1000000000.0000001, 1000000000.0000002};
    // Near 1e9 neighbouring doubles are about 1.2e-7 apart, so this span holds just three of them.
    // A grid of 2001 points would repeat frequencies, and a trace needs increasing ones, so the
    // result is empty and the error is set.
    EXPECT_TRUE(ResampleLinear(trace, 2001, error).frequencies.empty());
    EXPECT_EQ(error, L"the span from 1e+09 to 1000000000.0000002 Hz holds fewer than 2001 distinct frequencies");
}

TEST(ExchangeTraceOps, RenormaliseTo50)
{
    ExchangeTrace trace;
    trace.referenceImpedance = 75;
    trace.frequencies = {1, 2, 3, 4};
    trace.values[0] = {Complex(0, 0), Complex(1, 0), Complex(-1, 0), Complex(0, 1)};
    // With z = 75 (1 + S) / (1 - S) the new value is (z - 50) / (z + 50). For an open, S = 1, the
    // divisor 1 - S is 0 and z has no finite value, yet the result has to be exactly 1. A change
    // of the formula must keep this case.
    RenormaliseTo50(trace);
    EXPECT_EQ(trace.values[0][0], Complex(0.2, 0));   // 75 ohms on a 50-ohm line
    EXPECT_EQ(trace.values[0][1], Complex(1, 0));     // an open stays an open
    EXPECT_EQ(trace.values[0][2], Complex(-1, 0));    // a short stays a short
    // z = 75 j; (75j - 50) / (75j + 50) = (-50 + 75j)(50 - 75j) / (50^2 + 75^2)
    EXPECT_NEAR(trace.values[0][3].real(), 3125.0 / 8125.0, 1e-15);
    EXPECT_NEAR(trace.values[0][3].imag(), 7500.0 / 8125.0, 1e-15);
    EXPECT_EQ(trace.referenceImpedance, 50.0);
}

TEST(ExchangeTraceOps, TraceDataAsAnOpenBuildsIt)
{
    ExchangeTrace trace;
    trace.frequencies = {1e9, 2e9};
    trace.values[0] = {Complex(0.123456789, -1), Complex(0, 0)};
    CTraceData data;
    std::wstring error;
    ASSERT_TRUE(TraceDataFromExchange(trace, nullptr, data, error)) << error;
    // Without a source for the header, one of 907 bytes is made. With a source its bytes are taken
    // over whatever their number, as the 1000 bytes below show.
    EXPECT_EQ(data.m_aHeaderBytes.size(), 907u);
    EXPECT_EQ(data.m_astrLines, (std::vector<std::wstring>{FactorLine(1), std::wstring(kColumnLine),
                                                            L"1.000000000e+009; +1.234568e-001; -1.000000e+000\r\n",
                                                            L"2.000000000e+009; +0.000000e+000; +0.000000e+000\r\n"}));
    // The values as the text stores them.
    EXPECT_EQ(data.m_aResponse[0].re, 0.1234568f);
    // A copy: the packed record's field cannot bind to a reference.
    const int stimulusPoints = data.m_traceHeader.m_uNofStimPoints;
    EXPECT_EQ(stimulusPoints, 2);

    CTraceData source = data;
    source.m_aHeaderBytes.assign(1000, 7);
    ASSERT_TRUE(TraceDataFromExchange(trace, &source, data, error));
    EXPECT_EQ(data.m_aHeaderBytes, source.m_aHeaderBytes);
    // A data set may give its own header to the next trace.
    ASSERT_TRUE(TraceDataFromExchange(trace, &data, data, error));
    EXPECT_EQ(data.m_aHeaderBytes, source.m_aHeaderBytes);

    // A value a float cannot hold is refused, naming its frequency.
    ExchangeTrace beyond = trace;
    // 1e39 is a normal double but more than the largest float, about 3.4e38.
    beyond.values[0][1] = Complex(0, 1e39);
    EXPECT_FALSE(TraceDataFromExchange(beyond, nullptr, data, error));
    EXPECT_EQ(error, L"the value (0, 1e+39) at " + FormatShortest(trace.frequencies[1]) +
                         L" Hz is beyond the float range a memory trace holds");
    EXPECT_EQ(data.m_aStimulus.size(), 2u);  // untouched
    // The edge is where a double stops rounding to a finite float: the
    // midpoint between the largest float and 2^128 rounds up.
    const double midpoint = double(std::numeric_limits<float>::max()) + 0x1p+103;
    // The largest float is 2^128 - 2^104, so the midpoint is 2^128 - 2^103. The double just below
    // it still rounds down to the largest float and fits, although it is larger than any float.
    // The midpoint itself rounds to infinity, so a plain comparison with the largest float would
    // draw the line in the wrong place.
    for (const double part : {double(std::numeric_limits<float>::max()), std::nextafter(midpoint, 0.0), midpoint,
                              std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(part);
        const bool fits = std::isfinite(static_cast<float>(part));
        // Each part is tried as a real part and, with its sign turned, as an imaginary part, so
        // both parts and both ends of the range are checked.
        for (const Complex value : {Complex(part, 0), Complex(0, -part)}) {
            beyond.values[0][1] = value;
            EXPECT_EQ(fits, FloatRangeProblem(beyond).empty());
        }
    }
    EXPECT_TRUE(FloatRangeProblem(trace).empty());

    // One point more than the 2001 a file can hold. The added frequencies are all 0 and do not
    // increase, so the expected message also shows that the count is reported before any complaint
    // about the order.
    trace.frequencies.resize(2002, 0);
    trace.values[0].resize(2002);
    EXPECT_FALSE(TraceDataFromExchange(trace, nullptr, data, error));
    // The core says what is wrong; each front end adds its own hint.
    EXPECT_EQ(error, L"2002 points: a memory-trace file holds at most 2001");
    EXPECT_EQ(data.m_aStimulus.size(), 2u);  // untouched
}

} // namespace
