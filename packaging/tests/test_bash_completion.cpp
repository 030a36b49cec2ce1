// The bash completion of qelcorvane-convert, run by bash as it runs it for a
// Tab: the commands and options come from the program's --help, the files
// offered are those the command reads.

#include "help_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/program_output.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sources the completion, goes into the folder, completes the words (the
// last one being typed) and prints the candidates, one a line.
constexpr const char* kCompleteScript = R"(
source "$1" || exit 3
complete -p qelcorvane-convert >/dev/null || exit 4
cd "$2" || exit 5
shift 2
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
_qelcorvane_convert
if ((${#COMPREPLY[@]})); then printf '%s\n' "${COMPREPLY[@]}"; fi
)";

// The last of the words is the one being typed, and an empty one asks for everything that fits
// there. The candidates must stand in the order Complete sorts them, since the two are compared as
// vectors.
struct CompletionCase {
    const char* name;
    std::vector<std::string> words;  // after the program's name
    std::vector<std::string> candidates;
};

// GoogleTest finds this through the type's namespace and prints the name instead of the raw bytes
// of the case.
void PrintTo(const CompletionCase& completion, std::ostream* out)
{
    *out << completion.name;
}

// GoogleTest makes a new object for each test, so each has a folder of its own with the same
// entries.
class BashCompletion : public ::testing::TestWithParam<CompletionCase> {
protected:
    BashCompletion()
    {
        // The files are empty because the cases turn on names alone. The upper-case ones show that
        // an extension matches in any case; a.mt9 and e.doc are expected only where any file may
        // be given.
        for (const char* name : {"a.mt1", "B.MT2", "a.mt9", "c.txt", "D.TXT", "e.doc", "f.s2p", "G.TS", "h.cti", "i.csv"})
            test::WriteFile(m_folder.File(name), test::Bytes{});
        std::filesystem::create_directory(m_folder.File("sub"));
    }

    /// The sorted candidates for the words typed after the program's name.
    std::vector<std::string> Complete(const std::vector<std::string>& words) const
    {
        // The second "bash" becomes $0 of the script, the completion file $1 and the folder $2.
        // After the script's shift 2 the program's path is word 0 of the command line, so for the
        // words "export" and "--i" COMP_CWORD is 2.
        std::vector<std::string> arguments{"bash", "-c", kCompleteScript, "bash",
                                           std::string(QELCORVANE_PACKAGING_DIR) + "/bash-completion/qelcorvane-convert",
                                           m_folder.path(), QELCORVANE_CONVERT_PATH};
        arguments.insert(arguments.end(), words.begin(), words.end());
        std::istringstream lines(test::ProgramOutput(arguments));
        std::vector<std::string> candidates;
        // No output leaves the vector empty, which is what a case without candidates expects.
        for (std::string line; std::getline(lines, line);)
            candidates.push_back(line);
        // Sorts by byte value, so upper case comes before lower: "G.TS" before "a.mt1".
        std::sort(candidates.begin(), candidates.end());
        return candidates;
    }

    test::TempDir m_folder;
};

// std::unique drops only equal neighbours, so the sort has to come first.
std::vector<std::string> SortedUnique(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Takes the expected lists from --help, so a command or option added there must be offered by the
// completion without a change to this test. A TEST_F has no parameter, so GetParam must not be
// called here.
TEST_F(BashCompletion, CommandsAndOptionsAreThoseOfTheHelp)
{
    const std::string help = test::ConverterHelp();
    const std::vector<std::string> commands = SortedUnique(test::HelpNames(help, "Subcommands:"));
    // Without commands the loop below would check nothing.
    ASSERT_FALSE(commands.empty()) << help;
    EXPECT_EQ(Complete({""}), commands);
    // An option before the command must not be taken for the command.
    EXPECT_EQ(Complete({"--quiet", ""}), commands);
    EXPECT_EQ(Complete({"-"}), SortedUnique(test::HelpNames(help, "Options:")));

    // After a command, its options and the program's (which it takes too).
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        std::vector<std::string> options = test::HelpNames(help, "Options:");
        for (const std::string& option : test::HelpNames(test::ConverterHelp(command), "Options:"))
            options.push_back(option);
        // An option listed in both helps is expected once, as SortedUnique merges the two lists.
        EXPECT_EQ(Complete({command, "-"}), SortedUnique(options));
    }
}

TEST_P(BashCompletion, Offers)
{
    EXPECT_EQ(Complete(GetParam().words), GetParam().candidates);
}

// Every entry the constructor makes, in byte order, for the values of -o, --header and --divide,
// where no extension is left out.
const std::vector<std::string> kEveryName{"B.MT2", "D.TXT", "G.TS", "a.mt1", "a.mt9", "c.txt",
                                          "e.doc", "f.s2p",  "h.cti", "i.csv", "sub"};

// Each case becomes a test named by the lambda at the end, so the names must be unique and made of
// letters, digits and underscores. The expected lists show both filters at work: "show" with "a"
// typed offers a.mt1, but neither a.mt9, whose extension does not fit, nor c.txt, which starts
// otherwise.
INSTANTIATE_TEST_SUITE_P(
    Convert, BashCompletion,
    ::testing::Values(
        CompletionCase{"CommandsByTheirStart", {"to-"}, {"to-text", "to-trace"}},
        CompletionCase{"OptionsByTheirStart", {"export", "--i"}, {"--impedance"}},
        CompletionCase{"ValuesOfASet", {"export", "-f", ""}, {"citi", "csv", "touchstone", "touchstone2"}},
        CompletionCase{"ValuesOfASetByTheirStart", {"export", "--format", "t"}, {"touchstone", "touchstone2"}},
        CompletionCase{"ValuesOfARange", {"to-trace", "-n", ""}, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        CompletionCase{"NothingForANumber", {"export", "--impedance", ""}, {}},
        CompletionCase{"AnyFileToWrite", {"export", "-o", ""}, kEveryName},
        // The extensions each command reads, in any case, and folders to go into.
        CompletionCase{"MemoryTracesToText", {"to-text", ""}, {"B.MT2", "a.mt1", "sub"}},
        CompletionCase{"TextToMemoryTraces", {"to-trace", "-n", "2", ""}, {"D.TXT", "c.txt", "sub"}},
        CompletionCase{"BothKindsForInformation", {"info", "--json", ""}, {"B.MT2", "D.TXT", "a.mt1", "c.txt", "sub"}},
        CompletionCase{"BothKindsByTheirStart", {"-q", "show", "a"}, {"a.mt1"}},
        CompletionCase{"ExchangeFormatsToImport", {"import", "--points", "2001", ""},
                       {"G.TS", "f.s2p", "h.cti", "i.csv", "sub"}},
        CompletionCase{"AHeaderToImportWith", {"import", "--header", ""}, kEveryName},
        CompletionCase{"EveryTraceToCompare", {"compare", "a.mt1", ""},
                       {"B.MT2", "D.TXT", "G.TS", "a.mt1", "c.txt", "f.s2p", "h.cti", "i.csv", "sub"}},
        CompletionCase{"EveryTraceToTransform", {"transform", "--gain", "1", "-o", "x.mt1", ""},
                       {"B.MT2", "D.TXT", "G.TS", "a.mt1", "c.txt", "f.s2p", "h.cti", "i.csv", "sub"}},
        CompletionCase{"AReferenceToDivideBy", {"transform", "--divide", ""}, kEveryName}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
