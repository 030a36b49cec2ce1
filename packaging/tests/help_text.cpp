/*
 * Takes names out of help text by its layout alone: the heading must be a whole line, and the next
 * blank line ends the section. ConverterHelp runs the converter to get such a text, and HelpNames
 * can then be used on it.
 */
#include "help_text.h"

#include "tests/support/program_output.h"

#include <sstream>

namespace test {

std::vector<std::string> HelpNames(const std::string& help, const std::string& heading)
{
    std::vector<std::string> names;
    std::istringstream lines(help);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!inside) {
            inside = line == heading;
            continue;
        }
        if (line.empty())
            break;
        // An entry starts two spaces in; its description may go on below, further in.
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ')
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        // Not an option, so only the first word is a name and the rest describes it.
        if (word[0] != '-') {
            names.push_back(word);
            continue;
        }
        // "-n,--trace-number" splits at the comma into two names; the UINT after it has no dash
        // and ends the loop.
        do {
            std::istringstream parts(word);
            std::string name;
            while (std::getline(parts, name, ','))
                if (!name.empty())
                    names.push_back(name);
        } while (words >> word && word[0] == '-');
    }
    return names;
}

std::string ConverterHelp(const std::string& subcommand)
{
    std::vector<std::string> arguments{QELCORVANE_CONVERT_PATH};
    if (!subcommand.empty())
        arguments.push_back(subcommand);
    arguments.push_back("--help");
    return ProgramOutput(arguments);
}

} // namespace test
