#pragma once

#include "tests/support/temp_dir.h"

#include <sys/resource.h>

#include <string>
#include <vector>

// Runs the real qelcorvane-convert for the command-line tests.

namespace test {

/// How a run of the program ended, and what it wrote.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs the program in folder (its working folder, so that messages name
/// files as given) with the arguments; stdin is empty. A non-zero
/// fileSizeLimit is the program's RLIMIT_FSIZE in bytes.
Result Convert(const TempDir& folder, const std::vector<std::string>& arguments, rlim_t fileSizeLimit = 0);

} // namespace test
