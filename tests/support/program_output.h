#pragma once

// Another program run to its end, for tests that compare what it prints.

#include <string>
#include <vector>

namespace test {

/// Runs arguments[0] (looked up in PATH when it has no "/") with the other
/// arguments, no shell and an empty stdin, and returns what it wrote to
/// stdout; its stderr is this process's. Throws std::runtime_error when it
/// cannot start or does not exit with status 0.
std::string ProgramOutput(const std::vector<std::string>& arguments);

/// A python3 that imports scikit-rf, or empty: the system's first, where
/// Debian's package (python3-scikit-rf) puts it, then the one on PATH. Tests
/// that check against scikit-rf skip without one.
std::string PythonWithScikitRf();

} // namespace test
