#pragma once

// What the programs' --help lists, read the way a person reads it: a heading
// ("Options:", "Subcommands:") and below it one entry a line, up to a blank line.

#include <string>
#include <vector>

namespace test {

/// The names under heading in help: for options every name of every option
/// ("-n,--trace-number UINT" and "-h, --help  Displays..." give both names),
/// for subcommands each one's name; in the order of the help.
std::vector<std::string> HelpNames(const std::string& help, const std::string& heading);

/// The --help of the converter, or of one of its subcommands.
std::string ConverterHelp(const std::string& subcommand = std::string());

} // namespace test
