// The manual pages list exactly the commands and options that the programs'
// --help lists, so that a new option or subcommand cannot go undocumented.

#include "help_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/program_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// What a manual page documents: the options of each section, keyed by the
/// section's heading (".SH OPTIONS") or, under COMMANDS, by the command's
/// name (".SS to-text ..."); and the commands in their order.
struct ManualPage {
    std::map<std::string, std::vector<std::string>> options;
    std::vector<std::string> commands;
};

/// A roff line as text: font changes gone, "\-" a hyphen, quotes gone.
std::string PlainText(const std::string& roff)
{
    std::string text;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] == '\\' && i + 1 < roff.size()) {
            if (roff[i + 1] == 'f' && i + 2 < roff.size()) {
                i += 2;
                continue;
            }
            text += roff[i + 1];
            ++i;
        } else if (roff[i] != '"') {
            text += roff[i];
        }
    }
    return text;
}

/// The option names on a tagged paragraph's tag: "-n, --trace-number=DIGIT"
/// gives -n and --trace-number.
std::vector<std::string> TagOptions(const std::string& tag)
{
    std::vector<std::string> names;
    std::string text = PlainText(tag);
    std::replace_if(text.begin(), text.end(), [](char c) { return c == ',' || c == '=' || c == '[' || c == ']'; }, ' ');
    std::istringstream words(text);
    std::string word;
    while (words >> word)
        if (word.size() > 1 && word[0] == '-')
            names.push_back(word);
    return names;
}

ManualPage ReadManualPage(const std::string& name)
{
    const test::Bytes bytes = test::ReadFile(std::string(QELCORVANE_PACKAGING_DIR) + "/man/" + name + ".1.in");
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    ManualPage page;
    std::string section, key, line;
    bool tagNext = false;
    while (std::getline(lines, line)) {
        if (line.starts_with(".SH ")) {
            section = key = PlainText(line.substr(4));
        } else if (line.starts_with(".SS ") && section == "COMMANDS") {
            std::istringstream heading(PlainText(line.substr(4)));
            heading >> key;
            page.commands.push_back(key);
            page.options[key];
        } else if (line == ".TP") {
            tagNext = true;
            continue;
        } else if (tagNext && (section == "OPTIONS" || section == "COMMANDS")) {
            for (const std::string& option : TagOptions(line))
                page.options[key].push_back(option);
        }
        tagNext = false;
    }
    return page;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

/// A subcommand's options without the help option, which every subcommand
/// has and the page names once.
std::vector<std::string> OwnOptions(const std::string& help)
{
    std::vector<std::string> names = test::HelpNames(help, "Options:");
    std::erase_if(names, [](const std::string& name) { return name == "-h" || name == "--help"; });
    return Sorted(names);
}

TEST(ManualPages, ConverterPageHasTheCommandsAndOptionsOfItsHelp)
{
    const ManualPage page = ReadManualPage("qelcorvane-convert");
    const std::string help = test::ConverterHelp();
    ASSERT_FALSE(test::HelpNames(help, "Options:").empty()) << help;

    EXPECT_EQ(Sorted(page.options.at("OPTIONS")), Sorted(test::HelpNames(help, "Options:")));
    const std::vector<std::string> commands = test::HelpNames(help, "Subcommands:");
    EXPECT_EQ(page.commands, commands);
    for (const std::string& command : commands) {
        SCOPED_TRACE("qelcorvane-convert " + command);
        const auto documented = page.options.find(command);
        const std::vector<std::string> options = OwnOptions(test::ConverterHelp(command));
        if (documented == page.options.end())
            ADD_FAILURE() << "not in the manual page; its options: " << ::testing::PrintToString(options);
        else
            EXPECT_EQ(Sorted(documented->second), options);
    }
}

#ifdef QELCORVANE_PATH
TEST(ManualPages, WindowPageHasTheOptionsOfItsHelp)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string help = test::ProgramOutput({QELCORVANE_PATH, "--help"});
    const std::vector<std::string> options = test::HelpNames(help, "Options:");
    ASSERT_FALSE(options.empty()) << help;

    const ManualPage page = ReadManualPage("qelcorvane");
    EXPECT_EQ(Sorted(page.options.at("OPTIONS")), Sorted(options));
    EXPECT_TRUE(page.commands.empty());
}
#endif

} // namespace
