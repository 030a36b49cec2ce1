#pragma once

// The command line of qelcorvane-convert: its options, their checks, and the
// settings each subcommand runs with.

/// Parses the arguments, runs the chosen subcommand and returns the exit
/// status (2 for a usage error; see commands.h for the others).
[[nodiscard]] int RunCommandLine(int argc, char** argv);
