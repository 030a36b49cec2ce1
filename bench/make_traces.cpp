// Writes a folder of copies of the largest memory-trace file (2001 points,
// factor 1) for timing the command-line converter on many files.
//
//   qelcorvane_bench_make_traces FOLDER COUNT

#include "bench/bench_case.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qelcorvane_bench_make_traces FOLDER COUNT\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    fs::create_directories(folder);
    const fs::path scratch = folder / ".largest";
    fs::create_directories(scratch);
    const BenchCase largest = MakeBenchCase(2001, 1, scratch.string());
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "trace%04d.mt1", i);
        fs::copy_file(largest.memTracePath, folder / name, fs::copy_options::overwrite_existing);
    }
    fs::remove_all(scratch);
    return 0;
}
