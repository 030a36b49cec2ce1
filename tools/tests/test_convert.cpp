// Runs the real qelcorvane-convert on small fixture files in a temporary
// folder (its working folder, so that messages name files as given), and its
// subcommands in this process where a system call has to fail.

#include "tools/convert/commands.h"
#include "tools/tests/convert_runner.h"
#include "tests/support/failing_calls.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/program_output.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

// Checks a command-line converter by what a user can observe: exit status, stdout, stderr and the
// files left in the folder. Fixture classes fill a folder with known inputs, a test runs one or
// more commands there through Run, and shared constants hold the exact text that several tests
// expect. Most cases sit in tables whose rows reuse one body, so a new case is usually a new row.
// Two tests call a subcommand function directly with a system call made to fail, and catch its
// messages by pointing descriptor 2 at a file. The last test hands exported files to a separate
// Python library and compares the numbers it reads.
extern char** environ;

namespace {

using test::Bytes;
using test::Convert;
using test::Result;
using test::TempDir;

// Copies by range, so NUL bytes inside the data survive; the text files compared below end in one,
// and headers are binary.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

/// What this process writes to stderr while body runs.
std::string StderrOf(const std::function<void()>& body)
{
    // The capture has a folder of its own, so it cannot show up in a listing of the fixture
    // folder. A file also takes any amount of output, where a pipe without a reader would block
    // once it is full.
    TempDir capture;
    // Close-on-exec holds for this descriptor, but the copy that dup2 makes does not inherit the
    // flag, so descriptor 2 still reaches any child process, as a normal stderr does.
    const int file = ::open(capture.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Anything still buffered has to leave through the old descriptor before the swap, or it would
    // count as output of body.
    std::fflush(stderr);
    // Keeps a second descriptor on the real stderr; dup2 closes what descriptor 2 pointed at, and
    // without this copy nothing could be restored.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    body();
    // Has to run while descriptor 2 still points at the capture file, or text that body left in
    // the buffer would go to the real stderr and be missing from the result.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // Reopens the capture by name, since the restoring dup2 has closed the last descriptor on it.
    return Text(test::ReadFile(capture.File("stderr")));
}

/// Header bytes of 907 (uHdrSize 16) or more, with the given firmware text.
Bytes HeaderWithFirmware(const std::string& firmware, std::uint32_t length = 907)
{
    // The copy below is not bounds-checked: the firmware text and its NUL must fit between
    // kFirmwareVersionOffset and the end of these length bytes.
    Bytes header = test::HeaderBytes(length);
    // The extra byte is the NUL that c_str guarantees. It ends the new text, so nothing left of
    // the default one can show behind a shorter replacement.
    std::memcpy(header.data() + kFirmwareVersionOffset, firmware.c_str(), firmware.size() + 1);
    return header;
}

// The fixture files every test finds in its folder.
//   three.mt1  factor 1, three points, default header (firmware "3.52")
//   pair.mt3   factor 2, two frequencies
//   short.txt  a factor line and one data line, with short.mtrhdr
//   lonely.txt no side file
//   bad.mt1    100 bytes, too short for an instrument header
class ConvertTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, and for each row of a parameterised
    // one, so tests may add, overwrite and remove files here without affecting each other.
    void SetUp() override
    {
        // As many values as frequencies gives factor 1, which one-port Touchstone export needs.
        m_three = test::MemTraceFile::Consistent({1e9, 1.5e9, 2.25e9}, {{0.5f, -0.25f}, {0.1f, -1.0f}, {0.0f, 0.0f}});
        test::WriteFile(m_folder.File("three.mt1"), m_three.Serialize());
        // Four values over two frequencies give factor 2. The values of one frequency stand
        // together: 1e9 has (1, 0) and (0, -1), 2e9 has (-10, 0) and (0.1, 0), the order in which
        // kPairCsv lists them.
        test::WriteFile(m_folder.File("pair.mt3"),
                        test::MemTraceFile::Consistent({1e9, 2e9}, {{1, 0}, {0, -1}, {-10, 0}, {0.1f, 0}}).Serialize());
        // The two lines end differently and the second starts with blanks, so that showing the
        // file proves the trimming. With two lines in total the text is short enough to bring a
        // warning, yet it still parses.
        test::WriteFile(m_folder.File("short.txt"), "# DataVersStimFactor = 1\r\n  1e9; 0.5; -0.25\n");
        // The quotes, backslash, tab and byte 0xB5 exercise the escaping. In Windows-1252 that
        // byte is the micro sign, which has to come out as the UTF-8 pair C2 B5.
        test::WriteFile(m_folder.File("short.mtrhdr"), HeaderWithFirmware("4.1 \"beta\"\\\t\xB5"));
        // Well formed and with three lines long enough to bring no warning, so the missing side
        // file is the one thing that can fail.
        test::WriteFile(m_folder.File("lonely.txt"), "# DataVersStimFactor = 1\r\n1e9; 0.5; -0.25\r\n2e9; 1; 2\r\n");
        test::WriteFile(m_folder.File("bad.mt1"), Bytes(100, 0));
    }

    Result Run(const std::vector<std::string>& arguments) { return Convert(m_folder, arguments); }
    std::string Read(const std::string& name) { return Text(test::ReadFile(m_folder.File(name))); }
    bool Exists(const std::string& name) { return test::Exists(m_folder.File(name)); }

    TempDir m_folder;
    // The content of three.mt1, kept so that tests can save it under other names as further valid
    // inputs and can compare files with it byte by byte.
    test::MemTraceFile m_three;
};

// Lines end in LF alone, as the show command prints them. The saved text file differs in its line
// ends and has a byte more, so the to-text test derives its expected image from this constant.
// Frequencies carry no plus sign, the parts do.
const std::string kThreeLines = "# DataVersStimFactor = 1\n"
                                "# frequency;      real-part;      imag_part\n"
                                "1.000000000e+009; +5.000000e-001; -2.500000e-001\n"
                                "1.500000000e+009; +1.000000e-001; -1.000000e+000\n"
                                "2.250000000e+009; +0.000000e+000; +0.000000e+000\n";

// The stimulus line gives the first and last frequency. The JSON form of the same file repeats
// these values under its own keys, so a change of number format touches both expectations.
const std::string kThreeInfo = "three.mt1\n"
                               "  Firmware Version:           3.52\n"
                               "  Number of stimulus values:  3\n"
                               "  Number of response values:  3\n"
                               "  Stimulus:                   1.000000000e+009 .. 2.250000000e+009\n"
                               "  DataVersStimFactor:         1\n"
                               "  Header length:              907 bytes\n";

// Numbers are in the shortest form that reads back as the same value: the float 0.1f appears as
// 0.1, not as 0.100000001. The comment lines name the source, so this constant fits exports of
// three.mt1 alone. The 50 is what an export without --impedance writes.
const std::string kThreeTouchstone = "! Touchstone 1.1 one-port data written by qelcorvane-convert\n"
                                     "! Source: three.mt1\n"
                                     "! Firmware Version: 3.52\n"
                                     "# Hz S RI R 50\n"
                                     "1e+09 0.5 -0.25\n"
                                     "1.5e+09 0.1 -1\n"
                                     "2.25e+09 0 0\n";

// One row per value, with the value column counting from 1 to the factor at each frequency. A
// magnitude of 10 gives 20*log10(10) = 20 dB, and a negative real part with no imaginary part
// gives 180 degrees. The last row is not exactly -20 dB because the float 0.1f is slightly larger
// than 0.1.
const std::string kPairCsv = "frequency_hz,value,real,imag,magnitude_db,phase_deg\n"
                             "1e+09,1,1,0,0,0\n"
                             "1e+09,2,0,-1,0,-90\n"
                             "2e+09,1,-10,0,20,180\n"
                             "2e+09,2,0.1,0,-19.99999987057016,0\n";

// Conversions send this line to stderr and still succeed; --quiet drops it. The check command
// prints the same words on stdout, as part of its report.
const std::string kShortWarning = "short.txt: warning: Invalid data file to short !\n";

// ------------------------------------------------ one command, whole outputs

struct CommandCase {
    // Becomes part of the test's name, so it must be unique in the suite and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> arguments;
    // 0 when each file went through, 1 when at least one failed, even if others succeeded. Usage
    // errors give 2 and have their own suite.
    int status;
    std::string out;
    std::string err;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

// Derives from the fixture as well as from the parameter interface, so each row starts with a
// folder freshly filled by SetUp.
class CommandTest : public ConvertTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, PrintsExactlyThis)
{
    const CommandCase& c = GetParam();
    Result result = Run(c.arguments);
    // EXPECT rather than ASSERT, so that a wrong status still shows both output texts, which
    // usually tell why.
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
}

// The function at the end names each test after its row. In the batch rows stderr follows the
// order of the arguments, and a good file after a bad one is still handled. The JSON rows show
// that failed files are left out of the array, which is printed as [] when nothing opened. The
// firmware text of short.txt is treated by output: JSON writes its tab as \t, while a Touchstone
// comment line replaces it with a question mark.
INSTANTIATE_TEST_SUITE_P(
    Convert, CommandTest,
    ::testing::Values(
        CommandCase{"ShowMemTrace", {"show", "three.mt1"}, 0, kThreeLines, ""},
        // The lines as read and trimmed; the short file parses, with a warning.
        CommandCase{"ShowShortText", {"show", "short.txt"}, 0, "# DataVersStimFactor = 1\n1e9; 0.5; -0.25\n",
                    kShortWarning},
        CommandCase{"QuietAfterSubcommand", {"show", "short.txt", "--quiet"}, 0,
                    "# DataVersStimFactor = 1\n1e9; 0.5; -0.25\n", ""},
        CommandCase{"ShowWithoutSideFile", {"show", "lonely.txt"}, 1, "",
                    "lonely.txt: File open failed: lonely.mtrhdr !\n"},
        CommandCase{"ShowRefusedExtension", {"show", "three.mt9"}, 1, "", "three.mt9: No appropriate file type!\n"},
        CommandCase{"Info", {"info", "three.mt1"}, 0, kThreeInfo, ""},
        CommandCase{"InfoGoesOnAfterFailure", {"info", "bad.mt1", "three.mt1", "nothing.mt2"}, 1, kThreeInfo,
                    "bad.mt1: Error while reading versionIndependentQelHdr !\n"
                    "nothing.mt2: File open failed: nothing.mt2 !\n"},
        // A text file's firmware comes from its side file, read as Windows-1252.
        CommandCase{"InfoJson", {"info", "--json", "three.mt1", "short.txt", "bad.mt1"}, 1,
                    "[\n"
                    "  {\n"
                    "    \"path\": \"three.mt1\",\n"
                    "    \"firmware_version\": \"3.52\",\n"
                    "    \"stimulus_count\": 3,\n"
                    "    \"response_count\": 3,\n"
                    "    \"stimulus_first\": \"1.000000000e+009\",\n"
                    "    \"stimulus_last\": \"2.250000000e+009\",\n"
                    "    \"factor\": 1,\n"
                    "    \"header_length\": 907\n"
                    "  },\n"
                    "  {\n"
                    "    \"path\": \"short.txt\",\n"
                    "    \"firmware_version\": \"4.1 \\\"beta\\\"\\\\\\t\xC2\xB5\",\n"
                    "    \"stimulus_count\": 1,\n"
                    "    \"response_count\": 1,\n"
                    "    \"stimulus_first\": \"1.000000000e+009\",\n"
                    "    \"stimulus_last\": \"1.000000000e+009\",\n"
                    "    \"factor\": 1,\n"
                    "    \"header_length\": 907\n"
                    "  }\n"
                    "]\n",
                    kShortWarning + "bad.mt1: Error while reading versionIndependentQelHdr !\n"},
        CommandCase{"InfoJsonNothingOpened", {"info", "--json", "bad.mt1"}, 1, "[]\n",
                    "bad.mt1: Error while reading versionIndependentQelHdr !\n"},
        CommandCase{"Touchstone", {"export", "--format", "touchstone", "three.mt1"}, 0, kThreeTouchstone, ""},
        CommandCase{"TouchstoneImpedance", {"export", "-f", "touchstone", "--impedance", "75.5", "short.txt"}, 0,
                    "! Touchstone 1.1 one-port data written by qelcorvane-convert\n"
                    "! Source: short.txt\n"
                    "! Firmware Version: 4.1 \"beta\"\\?\xC2\xB5\n"
                    "# Hz S RI R 75.5\n"
                    "1e+09 0.5 -0.25\n",
                    kShortWarning},
        CommandCase{"TouchstoneRefusesFactorTwo", {"export", "-f", "touchstone", "pair.mt3"}, 1, "",
                    "pair.mt3: Touchstone one-port data needs one value per frequency, this trace has 2 "
                    "(DataVersStimFactor = 2); use --format csv\n"},
        CommandCase{"Csv", {"export", "-f", "csv", "pair.mt3"}, 0, kPairCsv, ""},
        CommandCase{"Version", {"--version"}, 0, "qelcorvane-convert 1.0\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ usage errors

class UsageTest : public ConvertTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(UsageTest, ExitsWithTwoAndWritesNothing)
{
    // Taken before the run and compared after it: a refused command line must not leave even an
    // empty output behind. The listing holds names, not contents.
    const std::vector<std::string> before = m_folder.Names();
    Result result = Run(GetParam());
    // A file that cannot be opened gives status 1. Several import rows name sim.csv, which is not
    // in the folder, so a 2 also shows that the options were judged before any input was opened.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // The message between this prefix and the closing hint is left open, so its wording can change
    // without touching the rows.
    EXPECT_TRUE(result.err.starts_with("qelcorvane-convert: ")) << result.err;
    EXPECT_TRUE(result.err.ends_with("\nRun 'qelcorvane-convert --help' for more information.\n")) << result.err;
    EXPECT_EQ(m_folder.Names(), before);
}

// Where a row of this first list names a fixture file, that file exists and opens, so the refusal
// comes from the command line itself. Trace numbers 0 and 9 lie just outside the range 1 to 8 that
// the file extensions allow, -50 is an impedance that is not positive, and 50ohm is a number
// followed by text.
INSTANTIATE_TEST_SUITE_P(
    Convert, UsageTest,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"frobnicate", "three.mt1"},
                      std::vector<std::string>{"to-text"}, std::vector<std::string>{"--frobnicate", "to-text", "three.mt1"},
                      std::vector<std::string>{"to-trace", "--trace-number", "9", "short.txt"},
                      std::vector<std::string>{"to-trace", "-n", "0", "short.txt"},
                      std::vector<std::string>{"show", "three.mt1", "pair.mt3"},
                      std::vector<std::string>{"export", "three.mt1"},
                      std::vector<std::string>{"export", "-f", "xml", "three.mt1"},
                      std::vector<std::string>{"export", "-f", "touchstone", "--impedance", "-50", "three.mt1"},
                      std::vector<std::string>{"export", "-f", "touchstone", "--impedance", "50ohm", "three.mt1"}));

// The exchange formats' options: a format from neither --format nor the
// output's name, outputs that do not fit the files, options of another format.
INSTANTIATE_TEST_SUITE_P(
    Exchange, UsageTest,
    ::testing::Values(std::vector<std::string>{"export", "-o", "three.dat", "three.mt1"},
                      std::vector<std::string>{"export", "three.mt1", "pair.mt3"},
                      std::vector<std::string>{"export", "-o", "both.csv", "three.mt1", "pair.mt3"},
                      std::vector<std::string>{"export", "-o", "three.csv", "--output-dir", ".", "three.mt1"},
                      std::vector<std::string>{"export", "-f", "csv", "--output-dir", "nowhere", "three.mt1"},
                      std::vector<std::string>{"export", "-f", "csv", "--data-format", "MA", "three.mt1"},
                      std::vector<std::string>{"export", "-o", "three.s1p", "--separator", "tab", "three.mt1"},
                      std::vector<std::string>{"export", "-f", "citi", "--unit", "GHz", "three.mt1"},
                      std::vector<std::string>{"export", "-f", "touchstone", "--unit", "THz", "three.mt1"},
                      std::vector<std::string>{"export", "-f", "csv", "--columns", "smith", "three.mt1"},
                      std::vector<std::string>{"export", "-f", "csv", "--separator", "pipe", "three.mt1"},
                      std::vector<std::string>{"import"},
                      std::vector<std::string>{"import", "-o", "sim.s1p", "sim.csv"},
                      std::vector<std::string>{"import", "-o", "a.mt1", "sim.csv", "other.csv"},
                      std::vector<std::string>{"import", "-n", "2", "-o", "a.mt1", "sim.csv"},
                      std::vector<std::string>{"import", "--points", "2002", "sim.csv"},
                      std::vector<std::string>{"import", "--points", "1", "sim.csv"},
                      std::vector<std::string>{"import", "--param", "Z11", "sim.csv"},
                      std::vector<std::string>{"import", "--param", "S1", "sim.csv"},
                      std::vector<std::string>{"import", "--header", "three.txt", "sim.csv"},
                      std::vector<std::string>{"import", "-n", "9", "sim.csv"}));

TEST_F(ConvertTest, HelpShowsExamples)
{
    Result result = Run({"--help"});
    EXPECT_EQ(result.status, 0);
    // Pins the heading and the start of the first example, so the rest of the help text is free to
    // change.
    EXPECT_NE(result.out.find("Examples:\n  qelcorvane-convert to-text trace.mt1"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

// ------------------------------------------------------- the two converters

TEST_F(ConvertTest, ToTextConvertsEveryGoodFileOfABatch)
{
    // The upper-case extension is accepted, and the names of the outputs come out in lower case:
    // Second.MT2 gives second.txt and second.mtrhdr.
    test::WriteFile(m_folder.File("Second.MT2"), m_three.Serialize());
    // Valid trace bytes under an extension that is not taken: the refusal depends on the name, not
    // on the content.
    test::WriteFile(m_folder.File("notes.doc"), m_three.Serialize());

    Result result = Run({"to-text", "three.mt1", "bad.mt1", "notes.doc", "short.txt", "Second.MT2"});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "bad.mt1: Error while reading versionIndependentQelHdr !\n"
                          "notes.doc: No appropriate file type!\n"
                          "short.txt: to-text reads memory-trace files (.mt1 to .mt8)\n");
    // Successes are reported on stdout and failures on stderr, each in the order of the arguments,
    // so a script can read the list of written files without the errors in between.
    EXPECT_EQ(result.out, "three.mt1 -> three.txt, three.mtrhdr\n"
                          "Second.MT2 -> second.txt, second.mtrhdr\n");
    // The text file as Save As text writes it: CR LF lines and one NUL byte.
    std::string image;
    // Puts a CR before each LF of the shown text, so "= 1\n" becomes "= 1\r\n"; the lines are
    // otherwise the same in both forms.
    for (const char c : std::string_view(kThreeLines)) {
        if (c == '\n')
            image += '\r';
        image += c;
    }
    // Added as a character, not as part of a string literal, where a NUL would end the text and be
    // lost.
    image += '\0';
    EXPECT_EQ(Read("three.txt"), image);
    EXPECT_EQ(Read("second.txt"), image);
    // The side file is the instrument header byte for byte, which is what lets to-trace rebuild
    // the whole file later.
    EXPECT_EQ(Read("three.mtrhdr"), Text(m_three.header));
    // An input that fails leaves neither of its two outputs behind, not even the side file.
    EXPECT_FALSE(Exists("bad.txt"));
    EXPECT_FALSE(Exists("bad.mtrhdr"));
}

TEST_F(ConvertTest, ToTextThenToTraceGivesBackTheFile)
{
    // A longer header with bytes behind the fixed record; values that keep
    // every bit through the text form, so the whole file comes back.
    test::MemTraceFile original = test::MemTraceFile::Consistent({1e9, 2e9}, {{0.5f, -0.25f}, {1, 2}, {-3, 0.125f}, {0, 0}});
    // Replaced before Serialize, so the file carries it. At 1000 bytes it is 93 longer than the
    // usual 907, and those extra bytes must travel through the side file too.
    original.header = HeaderWithFirmware("5.07", 1000);
    test::WriteFile(m_folder.File("run.mt1"), original.Serialize());

    Result toText = Run({"to-text", "run.mt1"});
    // The next command reads the files written here, so there is no point in going on without
    // them.
    ASSERT_EQ(toText.status, 0) << toText.err;
    // Names the text file alone; run.mtrhdr is found by its name beside it. The factor of 2 comes
    // back from the first line of the text, and the trace number picks the digit of the extension.
    Result toTrace = Run({"to-trace", "--trace-number", "4", "run.txt"});

    EXPECT_EQ(toTrace.status, 0);
    EXPECT_EQ(toTrace.out, "run.txt -> run.mt4\n");
    EXPECT_EQ(toTrace.err, "");
    EXPECT_EQ(Read("run.mtrhdr"), Text(original.header));
    EXPECT_EQ(Read("run.mt4"), Text(original.Serialize()));
}

TEST_F(ConvertTest, ToTraceReportsEachFailureAndWarning)
{
    Result result = Run({"to-trace", "lonely.txt", "short.txt", "three.mt1"});

    EXPECT_EQ(result.status, 1);
    // Each command takes one direction: a trace file given to to-trace is refused by its
    // extension, although it is a valid file.
    EXPECT_EQ(result.err, "lonely.txt: File open failed: lonely.mtrhdr !\n" + kShortWarning +
                              "three.mt1: to-trace reads text files (.txt)\n");
    EXPECT_EQ(result.out, "short.txt -> short.mt1\n");
    EXPECT_FALSE(Exists("lonely.mt1"));
    // The trace file starts with the side file's 907 bytes unchanged.
    EXPECT_EQ(Read("short.mt1").substr(0, 907), Read("short.mtrhdr"));

    // Here -q stands before the subcommand, while the table above passes --quiet after it; both
    // places work. The run replaces short.mt1 from the command before, and neither the warning nor
    // the arrow line appears.
    Result quiet = Run({"-q", "to-trace", "short.txt"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");
}

TEST_F(ConvertTest, AConversionWhoseFinalSyncFailsIsAFailure)
{
    // New files are synced once at the end of a batch; when that sync fails,
    // the files may not be on disk, and the command must not report success.
    const std::string folder = std::filesystem::canonical(m_folder.path()).string();
    // Both directions are covered because each has its own batch function. The 2 passed to
    // RunToTrace is the trace number, hence short.mt2 in the last check.
    const std::function<int(CConsole&)> commands[] = {
        [&](CConsole& console) { return RunToText(console, {m_folder.WFile("three.mt1"), m_folder.WFile("pair.mt3")}); },
        [&](CConsole& console) { return RunToTrace(console, {m_folder.WFile("short.txt")}, 2); },
    };
    for (const auto& command : commands) {
        // Made anew for each command, so the call counts start from zero, and kept alive until
        // they have been read. The first syncfs call fails with EIO.
        test::FailingCalls failing(test::Failure::At(test::Call::Syncfs, 1, EIO));
        // A value that no command here is expected to return, so a command that never ran cannot
        // pass for one that did.
        int status = -1;
        const std::string err = StderrOf([&] {
            CConsole console(true);
            status = command(console);
        });
        EXPECT_EQ(status, 1);
        // The message names the folder by its canonical path, which differs from the plain one
        // where the temporary folder lies behind a symbolic link. The sync line must stand alone:
        // the warning that short.txt brings elsewhere must not appear.
        EXPECT_EQ(err, folder + ": sync failed, the files written here may not be on disk: Input/output error\n");
        // The first command writes four files and still syncs once. No fsync at all shows that the
        // cost of syncing does not grow with the number of files.
        EXPECT_EQ(failing.count(test::Call::Syncfs), 1);
        EXPECT_EQ(failing.count(test::Call::Fsync), 0);
    }
    // A failed sync does not undo the work: the files stay in place, and the status alone tells
    // that they may not last.
    EXPECT_TRUE(Exists("three.txt") && Exists("pair.mtrhdr") && Exists("short.mt2"));
}

// ------------------------------------------------------------ export files

TEST_F(ConvertTest, ExportToFileWritesWhatStdoutShows)
{
    Result result = Run({"export", "-f", "csv", "-o", "pair.csv", "pair.mt3"});

    EXPECT_EQ(result.status, 0);
    // With -o stdout carries the arrow line instead of the data; the data itself must equal what
    // the same export prints without -o.
    EXPECT_EQ(result.out, "pair.mt3 -> pair.csv\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Read("pair.csv"), kPairCsv);
}

TEST_F(ConvertTest, FailedExportLeavesNoFile)
{
    const std::vector<std::string> before = m_folder.Names();

    // The folder out does not exist, and the export does not create it. The message starts with
    // the input's name, although the path that failed is the output's.
    Result missingFolder = Run({"export", "-f", "csv", "-o", "out/pair.csv", "pair.mt3"});
    EXPECT_EQ(missingFolder.status, 1);
    EXPECT_EQ(missingFolder.err, "pair.mt3: File open failed: out/pair.csv !\n");

    // Refused because the trace has factor 2; the output name is valid, so this shows that no
    // empty pair.s1p is left behind.
    Result refused = Run({"export", "-f", "touchstone", "-o", "pair.s1p", "pair.mt3"});
    EXPECT_EQ(refused.status, 1);

    // Never over its own source or the source's side file.
    Result overSource = Run({"export", "-f", "csv", "-o", "./pair.mt3", "pair.mt3"});
    // The output is spelled ./pair.mt3 and the input pair.mt3, so a plain comparison of the two
    // strings would miss that they are one file.
    EXPECT_EQ(overSource.status, 1);
    EXPECT_EQ(overSource.err, "pair.mt3: the output ./pair.mt3 is an input file; choose another name\n");
    // The side file is an input as well, although the command line names only short.txt.
    Result overSideFile = Run({"export", "-f", "csv", "-o", "short.mtrhdr", "short.txt"});
    EXPECT_EQ(overSideFile.status, 1);

    EXPECT_EQ(m_folder.Names(), before);
    // 907 header bytes, 12 more, four values of 8 bytes and two frequencies of 8 bytes: 967 in
    // all. A source that had been cut or overwritten would differ.
    EXPECT_EQ(Read("pair.mt3").size(), 907u + 12u + 4 * 8 + 2 * 8);
    EXPECT_EQ(Read("short.mtrhdr"), Text(HeaderWithFirmware("4.1 \"beta\"\\\t\xB5")));
}

TEST_F(ConvertTest, AFileSizeLimitFailsTheFileNotTheBatch)
{
    // The side file (907 bytes) fits under the limit, the long trace's text does not.
    std::vector<double> stimulus;
    std::vector<complexFloat> response;
    // Each point takes 50 bytes as text, line end included, so 100 points need 5000 bytes and pass
    // the limit of 2048 used below. The text of three.mt1 is about 220 bytes and fits.
    for (int i = 0; i < 100; ++i) {
        stimulus.push_back(1e9 + i * 1e6);
        response.push_back({0.5f, -0.25f});
    }
    // This input is 2519 bytes long and so over the limit itself, but the test writes it, and a
    // file-size limit restrains writing, not reading.
    test::WriteFile(m_folder.File("long.mt1"), test::MemTraceFile::Consistent(stimulus, response).Serialize());

    Result result = Convert(m_folder, {"to-text", "long.mt1", "three.mt1"}, 2048);

    // A process that grows a file past its limit is by default ended by SIGXFSZ. An ordinary
    // status of 1, and the second file converted after it, show that the program lives on and
    // treats the error as that of one file.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "long.mt1: File too large: long.txt\n");
    EXPECT_EQ(result.out, "three.mt1 -> three.txt, three.mtrhdr\n");
    EXPECT_FALSE(Exists("long.txt"));
    // Looks for names holding qctmp, the mark of a temporary file: a write that fails halfway must
    // remove its own.
    for (const std::string& name : m_folder.Names())
        EXPECT_EQ(name.find("qctmp"), std::string::npos) << name;
}

TEST_F(ConvertTest, AnOutputThatIsTheInputIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* link;    // made a symbolic link to target
        const char* target;
        std::vector<std::string> arguments;
        const char* err;
    };
    // The rows cover each output that can hit an input: the side file and the text of to-text over
    // the trace, then the trace of to-trace over the text and over the text's side file.
    const Case cases[] = {
        {"three.mtrhdr", "three.mt1", {"to-text", "three.mt1"},
         "three.mt1: the output three.mtrhdr is an input file; choose another name\n"},
        {"three.txt", "three.mt1", {"to-text", "three.mt1"},
         "three.mt1: the output three.txt is an input file; choose another name\n"},
        {"short.mt1", "short.txt", {"to-trace", "short.txt"},
         "short.txt: the output short.mt1 is an input file; choose another name\n"},
        {"short.mt2", "short.mtrhdr", {"to-trace", "-n", "2", "short.txt"},
         "short.txt: the output short.mt2 is an input file; choose another name\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The target is a bare name, which resolves against the folder of the link, so both stay
        // inside the fixture folder.
        std::filesystem::create_symlink(c.target, m_folder.File(c.link));
        const std::string input = Read(c.target);
        const std::vector<std::string> before = m_folder.Names();

        Result result = Run(c.arguments);

        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        // Reads through the real name, not the link, so a write that followed the link would show
        // here.
        EXPECT_EQ(Read(c.target), input);
        // Catches a refusal that comes too late. When three.txt is the link, for example,
        // three.mtrhdr must not have been written before the clash was noticed.
        EXPECT_EQ(m_folder.Names(), before);
        // Later rows rely on the folder as SetUp left it; the link to three.mt1 under one name
        // would otherwise still be there for the next row.
        std::filesystem::remove(m_folder.File(c.link));
    }
}

TEST_F(ConvertTest, ControlCharactersInNamesArePrintedEscaped)
{
    // Printed raw, the CR and the escape sequence would move the cursor and clear the terminal.
    // They appear as \r and \033, and a backslash is doubled, so that an escape cannot be mistaken
    // for characters that were in the name.
    const std::string name = "x\r\x1b[2Jy\\.mt1";
    Result result = Run({"info", name, "three.mt1"});
    EXPECT_EQ(result.status, 1);
    // The name occurs twice, as the prefix and inside the message, and has to be escaped in both
    // places.
    EXPECT_EQ(result.err, "x\\r\\033[2Jy\\\\.mt1: File open failed: x\\r\\033[2Jy\\\\.mt1 !\n");
    // A name without them prints as it is.
    EXPECT_EQ(result.out.substr(0, 10), "three.mt1\n");
}

// ------------------------------------------------------------ check

// Texts with problems beside the fixture files: the file's own line numbers,
// blank lines counted; the parser's messages count data lines.
class CheckTest : public ConvertTest {
protected:
    void SetUp() override
    {
        // Comes first, as the rows below also use three.mt1, short.txt, pair.mt3 and the other
        // base fixtures.
        ConvertTest::SetUp();
        test::WriteFile(m_folder.File("bad.txt"), "# DataVersStimFactor = 1\r\n"
                                                  "\r\n"
                                                  "1e9; 0.5; -0.83540432\r\n"
                                                  "2e9; 0.5\n"
                                                  "  \n"
                                                  "0.5e9; 1; 2\r\n");
        test::WriteFile(m_folder.File("bad.mtrhdr"), test::HeaderBytes(907));
        // 1e39 is above the largest float, about 3.4e38, so the value is stored as infinity. That
        // is a warning and not an error.
        test::WriteFile(m_folder.File("warned.txt"), "# DataVersStimFactor = 1\n1e9; 1e39; 0\n");
        test::WriteFile(m_folder.File("warned.mtrhdr"), test::HeaderBytes(907));
        // Long enough by its count of lines, but with no data line among them, so here the message
        // about a short file is an error and not a warning.
        test::WriteFile(m_folder.File("nodata.txt"), "# DataVersStimFactor = 1\r\n# frequency; real; imag\r\n\r\n");
        test::WriteFile(m_folder.File("nodata.mtrhdr"), test::HeaderBytes(907));
        // A memory-trace file whose frequencies go down; its parts are floats as the file holds them.
        test::WriteFile(m_folder.File("down.mt1"),
                        test::MemTraceFile::Consistent({2e9, 1e9}, {{0.123456789f, 0}, {1e-40f, 3.4e38f}}).Serialize());
    }
};

const std::string kBadTextProblems =
    "bad.txt:3: warning: imagPart has more digits than a float keeps: stored as -8.354043e-001\n"
    "bad.txt:4: error: Invalid data imagPart at line 2 !\n"
    "bad.txt:6: warning: frequency 5.000000000e+008 does not increase: the one before is 1.000000000e+009\n";

TEST_F(CheckTest, PrintsEachProblemAsCompilersDoAndExitsByErrors)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    };
    const Case cases[] = {
        // What reading a file reports, check reports: a text of fewer than three lines is short.
        {{"check", "three.mt1", "short.txt", "pair.mt3"}, 0, "short.txt: warning: Invalid data file to short !\n"},
        {{"check", "bad.txt"}, 1, kBadTextProblems},
        {{"check", "warned.txt"}, 0,
         "warned.txt:2: warning: realPart is beyond the float range: stored as +inf\n"
         "warned.txt: warning: Invalid data file to short !\n"},
        {{"check", "--strict", "warned.txt"}, 1,
         "warned.txt:2: warning: realPart is beyond the float range: stored as +inf\n"
         "warned.txt: warning: Invalid data file to short !\n"},
        {{"check", "nodata.txt"}, 1, "nodata.txt: error: Invalid data file to short !\n"},
        {{"check", "--strict", "three.mt1"}, 0, ""},
        {{"check", "down.mt1"}, 0,
         "down.mt1:4: warning: frequency 1.000000000e+009 does not increase: the one before is 2.000000000e+009\n"},
        // Files that do not open are errors of the file as a whole; the others are still checked.
        {{"check", "lonely.txt", "bad.mt1", "nothing.mt2", "three.mt9", "bad.txt"}, 1,
         "lonely.txt: error: File open failed: lonely.mtrhdr !\n"
         "bad.mt1: error: Error while reading versionIndependentQelHdr !\n"
         "nothing.mt2: error: File open failed: nothing.mt2 !\n"
         "three.mt9: error: No appropriate file type!\n" +
             kBadTextProblems},
    };
    for (const Case& c : cases) {
        // Only the last argument labels a row, so rows that share a file are told apart by the
        // expected output.
        SCOPED_TRACE(c.arguments.back());
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        // The problems are this command's result and go to stdout, even for files that do not
        // open; elsewhere those lines go to stderr.
        EXPECT_EQ(result.err, "");
    }
}

// A text full of problems lists the first thousand and counts the rest, as
// compilers stop, so that a report stays small whatever the file.
TEST_F(CheckTest, ListsAThousandProblemsAndCountsTheRest)
{
    std::string text = "# DataVersStimFactor = 1\n";
    for (int i = 0; i < 3000; ++i)
        text += "1e9; 1.23456789; 0\n";  // a part a float does not keep, and no increase after the first
    test::WriteFile(m_folder.File("many.txt"), text);
    test::WriteFile(m_folder.File("many.mtrhdr"), test::HeaderBytes(907));

    const Result listed = Run({"check", "many.txt"});
    EXPECT_EQ(listed.status, 0);
    // A thousand listed problems and the closing note, one line each.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 1001);
    EXPECT_TRUE(listed.out.starts_with("many.txt:2: warning: realPart has more digits than a float keeps"));
    // The note counts what was left out, not the total: 1000 listed and 5000 more make the 6000
    // warnings that the JSON form gives below.
    EXPECT_TRUE(listed.out.ends_with("\nmany.txt: note: 5000 more problems not listed\n")) << listed.out.substr(0, 200);

    const Result json = Run({"check", "--json", "many.txt", "three.mt1"});
    // The counters go on after the list is full, so they cover the unlisted problems too.
    EXPECT_NE(json.out.find("\"errors\": 0,\n    \"warnings\": 6000,\n"), std::string::npos);
    EXPECT_NE(json.out.find("\n    ],\n    \"unlisted\": 5000\n  },\n  {\n    \"path\": \"three.mt1\""), std::string::npos);
    // Line by line: the opening bracket; six lines for the first object's brace, path, two
    // counters and the start and end of its list; the 1000 problems; the unlisted count and the
    // closing brace; six lines for three.mt1, whose empty list takes one; the closing bracket.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1 + 6 + 1000 + 2 + 6 + 1);
}

TEST_F(CheckTest, JsonHasAnObjectPerFile)
{
    const Result result = Run({"check", "--json", "three.mt1", "lonely.txt", "bad.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    // A problem of the file as a whole has null for its line, so readers of the JSON must not
    // expect a number. An empty list stays on one line, and the unlisted member is absent where
    // nothing was left out.
    EXPECT_EQ(result.out,
              "[\n"
              "  {\n"
              "    \"path\": \"three.mt1\",\n"
              "    \"errors\": 0,\n"
              "    \"warnings\": 0,\n"
              "    \"problems\": []\n"
              "  },\n"
              "  {\n"
              "    \"path\": \"lonely.txt\",\n"
              "    \"errors\": 1,\n"
              "    \"warnings\": 0,\n"
              "    \"problems\": [\n"
              "      {\"line\": null, \"severity\": \"error\", \"message\": \"File open failed: lonely.mtrhdr !\"}\n"
              "    ]\n"
              "  },\n"
              "  {\n"
              "    \"path\": \"bad.txt\",\n"
              "    \"errors\": 1,\n"
              "    \"warnings\": 2,\n"
              "    \"problems\": [\n"
              "      {\"line\": 3, \"severity\": \"warning\", \"message\": \"imagPart has more digits than a float "
              "keeps: stored as -8.354043e-001\"},\n"
              "      {\"line\": 4, \"severity\": \"error\", \"message\": \"Invalid data imagPart at line 2 !\"},\n"
              "      {\"line\": 6, \"severity\": \"warning\", \"message\": \"frequency 5.000000000e+008 does not "
              "increase: the one before is 1.000000000e+009\"}\n"
              "    ]\n"
              "  }\n"
              "]\n");
}

TEST_F(CheckTest, AReadThatFailsIsTheFilesErrorLine)
{
    // Call 1 is the first read of bad.txt, since it is the first file checked; later reads go
    // through, which lets three.mt1 be checked normally.
    test::FailingCalls failing(test::Failure::At(test::Call::Read, 1, EIO));
    int status = -1;
    // The full path is needed because this process does not run in the fixture folder, as the
    // program started by Run does.
    const std::string path = m_folder.File("bad.txt");
    const std::string err = StderrOf([&] {
        CConsole console(true);
        status = RunCheck(console, {test::Wide(path), m_folder.WFile("three.mt1")}, false, false);
    });
    EXPECT_EQ(status, kExitFailure);
    // A read that breaks off is reported on stderr, unlike the problems that check lists on
    // stdout. Just the name and colon are pinned, since the words after them come from the
    // failure.
    EXPECT_EQ(err.substr(0, path.size() + 2), path + ": ");
    // The failure of one file must not be blamed on the next.
    EXPECT_EQ(err.find("three.mt1"), std::string::npos);
}

// ------------------------------------------------------------ export formats

TEST_F(ConvertTest, ExportFormatComesFromTheOptionOrTheOutputsName)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* output;
        std::string content;  // what the written file holds
    };
    // Three.TS shows that the extension is matched without regard to case while the output keeps
    // its spelling. The last row would fail as Touchstone, because pair.mt3 has factor 2, so
    // getting the CSV text proves that --format decided.
    const Case cases[] = {
        {{"export", "-o", "three.s1p", "three.mt1"}, "three.s1p", kThreeTouchstone},
        {{"export", "-o", "Three.TS", "three.mt1"}, "Three.TS", "[Version] 2.0\n"},
        {{"export", "-o", "three.cti", "three.mt1"}, "three.cti", "CITIFILE A.01.00\n"},
        {{"export", "-o", "three.citi", "three.mt1"}, "three.citi", "CITIFILE A.01.00\n"},
        {{"export", "-o", "pair.csv", "pair.mt3"}, "pair.csv", kPairCsv},
        // --format wins over the name, as it always did.
        {{"export", "-f", "csv", "-o", "pair.s1p", "pair.mt3"}, "pair.s1p", kPairCsv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const std::string written = Read(c.output);
        // Looks for a part of the file, since some rows give only a typical line; for Touchstone
        // and CSV the whole expected text is searched.
        EXPECT_NE(written.find(c.content), std::string::npos) << written;
    }
}

TEST_F(ConvertTest, ExportOptionsReachTheFile)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string line;  // a line the output holds
    };
    // The same point, 1.5e9 Hz, has to read 1500000 in kHz and 1.5 in GHz. Expected texts that
    // begin with a line end are tied to the start of a line, so they cannot match the tail of a
    // longer number.
    const Case cases[] = {
        {{"export", "-f", "touchstone", "--unit", "GHz", "--data-format", "MA", "three.mt1"}, "# GHz S MA R 50\n"},
        {{"export", "-f", "touchstone2", "--data-format", "DB", "--impedance", "75", "three.mt1"}, "# Hz S DB R 75\n"},
        {{"export", "-f", "touchstone", "--unit", "kHz", "three.mt1"}, "\n1500000 0.1 -1\n"},
        {{"export", "-f", "csv", "--columns", "ri", "--separator", "semicolon", "three.mt1"},
         "Frequency;S11_Real;S11_Imaginary\n1e+09;0.5;-0.25\n"},
        {{"export", "-f", "csv", "--columns", "ri", "--separator", "tab", "--unit", "GHz", "three.mt1"},
         "\n1.5\t0.1\t-1\n"},
        {{"export", "-f", "citi", "pair.mt3"}, "DATA S[1,1] RI\n"},
    };
    for (const Case& c : cases) {
        // Several rows end in the same file name, so the whole argument list serves as the label.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
    }
}

TEST_F(ConvertTest, ExportBatchWritesEachFileNamedAfterItsInput)
{
    test::WriteFile(m_folder.File("Second.MT2"), m_three.Serialize());
    // The command does not create its output folder: an --output-dir that is missing is a usage
    // error.
    std::filesystem::create_directory(m_folder.File("out"));

    // Beside the inputs: a failed file does not stop the others.
    Result beside = Run({"export", "-f", "touchstone", "three.mt1", "pair.mt3", "bad.mt1", "Second.MT2"});
    EXPECT_EQ(beside.status, 1);
    // Inputs that succeed come from both ends of the list, with the two failures between them. As
    // with to-text, the output's name is in lower case.
    EXPECT_EQ(beside.out, "three.mt1 -> three.s1p\nSecond.MT2 -> second.s1p\n");
    EXPECT_EQ(beside.err, "pair.mt3: Touchstone one-port data needs one value per frequency, this trace has 2 "
                          "(DataVersStimFactor = 2); use --format csv\n"
                          "bad.mt1: Error while reading versionIndependentQelHdr !\n");
    EXPECT_EQ(Read("three.s1p"), kThreeTouchstone);
    EXPECT_FALSE(Exists("pair.s1p"));

    // Into a folder, with the extension of the format.
    Result into = Run({"export", "-f", "csv", "--output-dir", "out/", "pair.mt3", "short.txt"});
    // The warning about short.txt does not make the batch fail. The slash at the end of out/ must
    // not be doubled in the paths reported on stdout.
    EXPECT_EQ(into.status, 0) << into.err;
    EXPECT_EQ(into.out, "pair.mt3 -> out/pair.csv\nshort.txt -> out/short.csv\n");
    EXPECT_EQ(Read("out/pair.csv"), kPairCsv);
    EXPECT_TRUE(Exists("out/short.csv"));

    // Two inputs of one name: the second would write over the first's output.
    test::WriteFile(m_folder.File("three.mt2"), m_three.Serialize());
    // The names differ only in the digit of the extension, which the output drops, so both would
    // become out/three.cti. The first is written and the second refused.
    const Result clash = Run({"-q", "export", "-f", "citi", "--output-dir", "out", "three.mt1", "three.mt2"});
    EXPECT_EQ(clash.status, 1);
    EXPECT_EQ(clash.err, "three.mt2: the output out/three.cti is written from three.mt1 in this batch already; "
                         "convert it on its own\n");

    // An output that is an input is refused.
    std::filesystem::create_symlink("three.mt1", m_folder.File("three.csv"));
    // three.csv is now a link to three.mt1, so the default output name would write over the
    // source.
    Result overInput = Run({"export", "-f", "csv", "three.mt1", "pair.mt3"});
    EXPECT_EQ(overInput.status, 1);
    EXPECT_EQ(overInput.err, "three.mt1: the output three.csv is an input file; choose another name\n");
    EXPECT_EQ(Read("three.mt1"), Text(m_three.Serialize()));
}

// A batch compares its outputs by the files they name, not by their
// spelling: the second input naming a file the first writes fails on its own.
TEST_F(ConvertTest, BatchesNeverWriteOneFileTwice)
{
    // With y a link to x, the paths x/a.mt1 and y/a.mt1 name one file although their text differs.
    std::filesystem::create_directory(m_folder.File("x"));
    std::filesystem::create_directory_symlink("x", m_folder.File("y"));
    // The inputs that clash hold different values, 0.5 here and 0.125 in the CSV, and 1 against 2
    // in the two texts below. The final checks can therefore tell which input's data the output
    // holds.
    test::WriteFile(m_folder.File("x/a.s1p"), "# Hz S RI R 50\n1 0.5 0\n2 0.25 0\n");
    test::WriteFile(m_folder.File("x/a.csv"), "f,re,im\n1,0.125,0\n2,1,0\n");
    test::WriteFile(m_folder.File("x/a.mt1"), m_three.Serialize());
    test::WriteFile(m_folder.File("x/b.mt1"), m_three.Serialize());
    test::WriteFile(m_folder.File("x/b.csv"), "old");
    // A hard link gives one existing file two names with no link to follow, so comparing resolved
    // paths would not find the clash. b.csv has to exist beforehand for the link to be made.
    std::filesystem::create_hard_link(m_folder.File("x/b.csv"), m_folder.File("x/c.csv"));
    test::WriteFile(m_folder.File("x/c.mt1"), m_three.Serialize());
    test::WriteFile(m_folder.File("z.mt1"), m_three.Serialize());
    test::WriteFile(m_folder.File("z.mt2"), m_three.Serialize());
    test::WriteFile(m_folder.File("t.txt"), "# DataVersStimFactor = 1\n1e9; 1; 0\n2e9; 1; 0\n");
    // On a file system that tells case apart these are two inputs, yet both lead to t.mt1 because
    // output names are put in lower case.
    test::WriteFile(m_folder.File("T.TXT"), "# DataVersStimFactor = 1\n1e9; 2; 0\n2e9; 2; 0\n");
    test::WriteFile(m_folder.File("t.mtrhdr"), test::HeaderBytes(907));
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {{"import", "x/a.s1p", "./x/a.csv"},
         "./x/a.csv: the output ./x/a.mt1 is written from x/a.s1p in this batch already; convert it on its own\n"},
        {{"import", "x/a.s1p", "y/a.csv"},
         "y/a.csv: the output y/a.mt1 is written from x/a.s1p in this batch already; convert it on its own\n"},
        {{"export", "-f", "csv", "x/a.mt1", "x//a.mt2"},
         "x//a.mt2: the output x//a.csv is written from x/a.mt1 in this batch already; convert it on its own\n"},
        {{"export", "-f", "csv", "x/b.mt1", "x/c.mt1"},
         "x/c.mt1: the output x/c.csv is written from x/b.mt1 in this batch already; convert it on its own\n"},
        {{"to-text", "z.mt1", "z.mt2"},
         "z.mt2: the output z.txt is written from z.mt1 in this batch already; convert it on its own\n"},
        {{"to-trace", "t.txt", "T.TXT"},
         "T.TXT: the output t.mt1 is written from t.txt in this batch already; convert it on its own\n"},
    };
    // Needed by the third row. The rows share one folder and build on each other: the imports
    // replace x/a.mt1, and the third row then exports that file over x/a.csv, the input of the
    // rows before it.
    test::WriteFile(m_folder.File("x/a.mt2"), m_three.Serialize());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
    }
    // The first input's output stands.
    EXPECT_NE(Run({"show", "x/a.mt1"}).out.find("\n1.000000000e+000; +5.000000e-001; +0.000000e+000\n"),
              std::string::npos);
    // A real part of 1 comes from t.txt; the refused T.TXT would have left a 2.
    EXPECT_NE(Run({"show", "t.mt1"}).out.find("\n1.000000000e+009; +1.000000e+000; +0.000000e+000\n"),
              std::string::npos);
}

// An atomic save needs a file it can replace: a pipe or a device takes an
// export's text as a stream, and refuses what is saved whole.
TEST_F(ConvertTest, OutputsThatAreNoFiles)
{
    const Result toStdout = Run({"export", "-f", "csv", "-o", "/dev/stdout", "three.mt1"});
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    // No arrow line may be added when the output is stdout under another name, as it would end up
    // in the data. The plain export is the reference.
    EXPECT_EQ(toStdout.out, Run({"export", "-f", "csv", "three.mt1"}).out);

    const Result toNull = Run({"export", "-f", "csv", "-o", "/dev/null", "three.mt1"});
    EXPECT_EQ(toNull.status, 0) << toNull.err;
    EXPECT_EQ(toNull.out, "three.mt1 -> /dev/null\n");

    // Nobody reads from this pipe, so a program that opened it for writing would wait for ever;
    // the test ends because the import refuses it instead.
    ASSERT_EQ(::mkfifo(m_folder.File("pipe.mt1").c_str(), 0600), 0);
    test::WriteFile(m_folder.File("sim.s1p"), "# Hz S RI R 50\n1 0.5 0\n");
    const Result import = Run({"import", "-o", "pipe.mt1", "sim.s1p"});
    EXPECT_EQ(import.status, 1);
    EXPECT_EQ(import.err, "sim.s1p: pipe.mt1 is a pipe or a device, not a file: a save writes a new file beside its "
                          "name and renames it over it\n");
}

// ------------------------------------------------------------ import

// The same three points in each format the importer reads; their values are
// exact in a float, so the memory-trace file holds them as written.
const std::vector<double> kSimStimulus{1e9, 1.5e9, 2e9};
const std::vector<complexFloat> kSimResponse{{0.5f, -0.25f}, {0.125f, 0.75f}, {-1.0f, 0.0f}};

// The units differ on purpose: 1000 MHz, 1 GHz and 1e9 Hz have to give the same frequency. In the
// two-port file the other parameters are filled with 9, 8 and 7, so taking the wrong column would
// show at once.
const std::pair<const char*, const char*> kSimFiles[] = {
    {"sim.s1p", "! a simulator's one-port\n# MHz S RI R 50\n1000 0.5 -0.25\n1500 0.125 0.75 ! a comment\n2000 -1 0\n"},
    {"sim.s2p", "# GHz S RI R 50\n"
                "1 0.5 -0.25 9 9 8 8 7 7\n1.5 0.125 0.75 9 9 8 8 7 7\n2 -1 0 9 9 8 8 7 7\n"},
    {"sim.ts", "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 3\n[Network Data]\n"
               "1e9 0.5 -0.25\n1.5e9 0.125 0.75\n2e9 -1 0\n[End]\n"},
    {"sim.cti", "CITIFILE A.01.00\nNAME MEMORY\nVAR FREQ MAG 3\nDATA S[1,1] RI\n"
                "VAR_LIST_BEGIN\n1e9\n1.5e9\n2e9\nVAR_LIST_END\nBEGIN\n0.5,-0.25\n0.125,0.75\n-1,0\nEND\n"},
    {"sim.csv", "Frequency;S11_Real;S11_Imaginary\n1e9;0.5;-0.25\n1.5e9;0.125;0.75\n2e9;-1;0\n"},
};

TEST_F(ConvertTest, ImportReadsEachFormatIntoAMemoryTraceFile)
{
    // One expected image serves for the five formats. Comparing whole files also pins the header
    // that an import writes when it is given none.
    const std::string expected = Text(test::MemTraceFile::Consistent(kSimStimulus, kSimResponse).Serialize());
    for (const auto& [name, content] : kSimFiles) {
        SCOPED_TRACE(name);
        // The end is found with strlen, which leaves the literal's closing NUL out of the file.
        test::WriteFile(m_folder.File(name), Bytes(content, content + std::strlen(content)));
        const std::string stem = std::string(name).substr(0, std::string(name).find('.'));
        // Position 3 is the dot after sim, so sim.s1p gives sim_s1p.mt1. The inputs share one
        // stem, and without this each would write over the result of the one before.
        const std::string output = std::string(name).replace(3, 1, "_") + ".mt1";

        const Result result = Run({"import", "-o", output, name});

        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, std::string(name) + " -> " + output + "\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(Read(output), expected);
    }
    // Beside the inputs, by default; -n picks the digit. Two inputs of one
    // name would write one output: the second fails on its own.
    const Result batch = Run({"-q", "import", "-n", "4", "sim.s1p", "sim.cti"});
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.err, "sim.cti: the output sim.mt4 is written from sim.s1p in this batch already; "
                         "convert it on its own\n");
    EXPECT_EQ(Read("sim.mt4"), expected);
}

TEST_F(ConvertTest, ImportWritesTheTextFormAndTheHeaderItIsGiven)
{
    // Takes the first entry, sim.s1p, so that entry must stay at the head of the list.
    const char* content = std::get<1>(kSimFiles[0]);
    test::WriteFile(m_folder.File("sim.s1p"), Bytes(content, content + std::strlen(content)));

    // The text form and its side file, the header from a memory-trace file.
    const Result text = Run({"import", "--header", "pair.mt3", "-o", "Sim.txt", "sim.s1p"});
    // Any trace file can lend its header: pair.mt3 has two frequencies and factor 2, yet just its
    // header bytes are used here.
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "sim.s1p -> Sim.txt, sim.mtrhdr\n");
    // The text file keeps the spelling Sim.txt that was asked for, while its side file is put in
    // lower case.
    EXPECT_EQ(Read("sim.mtrhdr"), Text(test::HeaderBytes()));
    EXPECT_EQ(Run({"show", "Sim.txt"}).out, "# DataVersStimFactor = 1\n"
                                             "# frequency;      real-part;      imag_part\n"
                                             "1.000000000e+009; +5.000000e-001; -2.500000e-001\n"
                                             "1.500000000e+009; +1.250000e-001; +7.500000e-001\n"
                                             "2.000000000e+009; -1.000000e+000; +0.000000e+000\n");

    // A side file's bytes, as they are.
    const Bytes header = HeaderWithFirmware("6.02", 1000);
    test::WriteFile(m_folder.File("bench.mtrhdr"), header);
    const Result withSideFile = Run({"import", "--header", "bench.mtrhdr", "--output-dir", ".", "sim.s1p"});
    EXPECT_EQ(withSideFile.status, 0) << withSideFile.err;
    // The header is 1000 bytes long, so the comparison covers the part beyond the usual 907 as
    // well.
    EXPECT_EQ(Read("sim.mt1").substr(0, 1000), Text(header));
    EXPECT_EQ(Run({"info", "sim.mt1"}).out.find("Firmware Version:           6.02\n") != std::string::npos, true);

    // A header that is not one fails the command before any file is written.
    test::WriteFile(m_folder.File("cut.mtrhdr"), Bytes(header.begin(), header.begin() + 950));
    // The import above wrote this file; it has to go, or its presence later would say nothing
    // about the failed command. The cut header keeps 950 of 1000 bytes, so it is longer than a
    // usual header and yet incomplete.
    std::filesystem::remove(m_folder.File("sim.mt1"));
    const Result cut = Run({"import", "--header", "cut.mtrhdr", "sim.s1p"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(cut.err.starts_with("cut.mtrhdr: ")) << cut.err;
    EXPECT_FALSE(Exists("sim.mt1"));
    const Result missing = Run({"import", "--header", "none.mt1", "sim.s1p"});
    // The message names the header file and not sim.s1p, since the header is read for the command
    // as a whole.
    EXPECT_EQ(missing.err, "none.mt1: File open failed: none.mt1 !\n");
}

TEST_F(ConvertTest, ImportTakesParametersOfPortsAboveNine)
{
    const std::string text = test::TouchstoneOfPorts(10);  // S(r,c) holds r*100+c
    test::WriteFile(m_folder.File("ten.s10p"), Bytes(text.begin(), text.end()));

    // Three spellings of one parameter: with a comma, with an underscore in lower case, and with
    // brackets. The value for row 10, column 10 is 10*100 + 10 = 1010, shown as +1.010000e+003.
    for (const char* parameter : {"S10,10", "s10_10", "S[10,10]"}) {
        SCOPED_TRACE(parameter);
        const Result result = Run({"import", "--param", parameter, "-o", "ten.txt", "ten.s10p"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(Run({"show", "ten.txt"}).out.find("1.000000000e+000; +1.010000e+003; +0.000000e+000"),
                  std::string::npos);
    }

    // A name no reader takes is refused before any file is read, with the forms that are taken.
    const Result refused = Run({"import", "--param", "S1012", "ten.s10p"});
    // Without a separator S1012 could be split in more than one way, such as 10 and 12 or 101 and
    // 2, so it is a usage error rather than a guess.
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("not an S parameter: S1012 (S11, S21, or S10,12 or S10_12 for ports above 9)"),
              std::string::npos)
        << refused.err;
}

TEST_F(ConvertTest, ImportRefusesMoreThan2001PointsUnlessResampled)
{
    std::string many = "# Hz S RI R 50\n";
    for (int i = 0; i < 3001; ++i)
        many += std::to_string(1000000 + i * 1000) + " " + std::to_string(i % 7) + " 0.5\n";
    test::WriteFile(m_folder.File("many.s1p"), Bytes(many.begin(), many.end()));

    const Result refused = Run({"import", "many.s1p"});
    EXPECT_EQ(refused.status, 1);
    // The reading stops at the first point too many, on its line; the command
    // line adds its own hint to the core's message.
    EXPECT_EQ(refused.err,
              "many.s1p:2003: more than 2001 points: a memory-trace file holds at most 2001 (resample with --points)\n");
    EXPECT_FALSE(Exists("many.mt1"));

    // Frequencies made by resampling never repeat: a span too narrow for them is refused.
    test::WriteFile(m_folder.File("narrow.s1p"), "# Hz S RI R 50\n1000000000 0 0\n1000000000.0000002 1 0\n");
    // Doubles near 1e9 are about 1.2e-7 apart, so this span holds just a handful of distinct
    // values, far fewer than the 2001 asked for.
    const Result narrow = Run({"import", "--points", "2001", "narrow.s1p"});
    EXPECT_EQ(narrow.status, 1);
    EXPECT_EQ(narrow.err,
              "narrow.s1p: the span from 1e+09 to 1000000000.0000002 Hz holds fewer than 2001 distinct frequencies\n");
    EXPECT_FALSE(Exists("narrow.mt1"));

    // 2001 is the largest count allowed. Resampling keeps both ends of the range, which the info
    // output confirms with 1e6 and 4e6.
    const Result resampled = Run({"import", "--points", "2001", "many.s1p"});
    EXPECT_EQ(resampled.status, 0) << resampled.err;
    const std::string info = Run({"info", "many.mt1"}).out;
    EXPECT_NE(info.find("Number of stimulus values:  2001\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Stimulus:                   1.000000000e+006 .. 4.000000000e+006\n"), std::string::npos)
        << info;
}

TEST_F(ConvertTest, ImportNotesAndErrorsNameTheFile)
{
    const auto write = [&](const char* name, const std::string& content) {
        test::WriteFile(m_folder.File(name), Bytes(content.begin(), content.end()));
    };
    // Its reference is 75 ohms, so the values have to be converted on import; the file is written,
    // and a note tells the user that its numbers changed.
    write("z75.s1p", "# Hz S RI R 75\n1e9 0.2 0\n2e9 0 0\n");
    write("broken.s1p", "# Hz S RI R 50\n1e9 0.2 0\n2e9 0.2 x\n");
    std::filesystem::create_directory(m_folder.File("sub"));
    // Falling frequencies make an import fail, whereas check merely warns about them in a trace
    // file. The folder in the name shows that messages keep the path as given.
    write("sub/down.s1p", "# Hz S RI R 50\n2e9 0.2 0\n1e9 0.2 0\n");
    write("y.s1p", "# Hz Y RI R 50\n1e9 0.2 0\n");

    const Result result = Run({"import", "broken.s1p", "z75.s1p", "sub/down.s1p", "y.s1p", "none.s1p"});

    EXPECT_EQ(result.status, 1);
    // The renormalised one is written, with a note; the others fail, each on
    // its own line, the reader's errors at their line.
    EXPECT_TRUE(Exists("z75.mt1"));
    // A note goes to stdout, before the arrow line of its file; stderr is kept for failures.
    EXPECT_TRUE(result.out.starts_with("z75.s1p: note: ")) << result.out;
    EXPECT_TRUE(result.out.ends_with("\nz75.s1p -> z75.mt1\n")) << result.out;
    // The first failure opens stderr, so its text is searched without a line end before it; the
    // later ones have to start a line of their own.
    EXPECT_NE(result.err.find("broken.s1p:3: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\nsub/down.s1p:3: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\ny.s1p:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\nnone.s1p"), std::string::npos) << result.err;
    for (const char* name : {"broken.mt1", "sub/down.mt1", "y.mt1", "none.mt1"})
        EXPECT_FALSE(Exists(name)) << name;

    // Notes are dropped by -q just as warnings and arrow lines are.
    const Result quiet = Run({"-q", "import", "z75.s1p"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");
}

// ------------------------------------------------------------ an independent reader

// Reads each file named on its command line with scikit-rf and prints one line
// "<file> <z0> <f> <re> <im> <f> <re> <im> ...", or "<file> unread" where this
// scikit-rf has no reader for the format. Its own start-up talk is hidden.
constexpr const char* kSkrfReader = R"(
import contextlib, io, sys
with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
    import skrf
for path in sys.argv[1:]:
    if path.endswith('.cti'):
        try:
            from skrf.io.citi import Citi
        except ImportError:
            print(path, 'unread')
            continue
        network = Citi(path).networks[0]
    else:
        network = skrf.Network(path)
    values = ' '.join(f'{f!r} {s.real!r} {s.imag!r}' for f, s in zip(network.f, network.s[:, 0, 0]))
    print(path, repr(float(network.z0[0, 0].real)), values)
)";

TEST_F(ConvertTest, ScikitRfReadsTheExportedFiles)
{
    const std::string python = test::PythonWithScikitRf();
    // An empty path means that no suitable Python was found. The test is then skipped and not
    // failed, so the suite runs on machines without the library.
    if (python.empty())
        GTEST_SKIP() << "no python3 with scikit-rf (python3-scikit-rf)";

    // Chosen so that the units matter: the values range from 1 MHz to 6 GHz, and 1.23456789e9 has
    // enough digits to show a loss when it is scaled.
    const std::vector<double> stimulus{1e6, 2.5e8, 1.23456789e9, 3e9, 6e9};
    // Includes very small parts, negative ones and a value on the imaginary axis, where magnitude
    // and angle are easiest to get wrong.
    const std::vector<complexFloat> response{
        {0.5f, -0.25f}, {-0.123456f, 0.987654f}, {1e-5f, -2e-6f}, {-0.75f, -0.0625f}, {0.0f, 1.0f}};
    test::WriteFile(m_folder.File("dut.mt1"), test::MemTraceFile::Consistent(stimulus, response).Serialize());
    struct Case {
        const char* output;
        std::vector<std::string> options;
        double z0;
    };
    // The format comes from each output's extension, so the options set just the unit, the number
    // form and the impedance. The last member is the impedance that the library must report: 75
    // where it was asked for, 50 otherwise.
    const Case cases[] = {
        {"ri.s1p", {}, 50},
        {"ma.s1p", {"--unit", "GHz", "--data-format", "MA", "--impedance", "75"}, 75},
        {"db.s1p", {"--unit", "MHz", "--data-format", "DB"}, 50},
        {"khz.s1p", {"--unit", "kHz"}, 50},
        {"v2.ts", {}, 50},
        {"v2db.ts", {"--unit", "GHz", "--data-format", "DB"}, 50},
        {"memory.cti", {}, 50},
    };
    // With -c Python puts the arguments after the script into sys.argv from index 1, which is
    // where the script starts to read file names.
    std::vector<std::string> reader{python, "-c", kSkrfReader};
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"export", "-o", c.output};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("dut.mt1");
        const Result result = Run(arguments);
        ASSERT_EQ(result.status, 0) << c.output << ": " << result.err;
        // The full path is given, as the Python process does not have to run in the fixture
        // folder. The order of the files here fixes the order of the lines read back below.
        reader.push_back(m_folder.File(c.output));
    }

    // One Python process reads the whole set, since loading the library takes far longer than
    // reading a small file.
    std::istringstream lines(test::ProgramOutput(reader));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::string line;
        // Lines and rows are matched by position, so going on after a missing line would compare
        // the wrong files.
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        std::string path, z0;
        words >> path >> z0;
        EXPECT_EQ(path, m_folder.File(c.output));
        // The library at hand may have no CITI reader and says so in place of the impedance. The
        // line has been consumed, so the next row stays in step.
        if (z0 == "unread")
            continue;
        EXPECT_EQ(std::stod(z0), c.z0);
        for (std::size_t i = 0; i < stimulus.size(); ++i) {
            SCOPED_TRACE(i);
            double f = 0, re = 0, im = 0;
            ASSERT_TRUE(words >> f >> re >> im);
            // Relative to the frequency, because writing in GHz and scaling back may change the
            // last bits; at 6e9 Hz this allows 0.006 Hz.
            EXPECT_NEAR(f, stimulus[i], stimulus[i] * 1e-12);
            // The parts are floats, written in their shortest form; magnitude
            // and angle, and dB, pass through logarithms and angles.
            EXPECT_NEAR(re, response[i].re, 1e-7);
            EXPECT_NEAR(im, response[i].im, 1e-7);
        }
        std::string more;
        // Numbers left on the line would mean that the library found more points than were
        // exported.
        EXPECT_FALSE(words >> more) << more;
    }
}

} // namespace
