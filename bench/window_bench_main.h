#pragma once

// What the main of every benchmark of the window does around its own
// benchmarks.

#include <functional>
#include <string>

/// Runs benchmarks of the window: offscreen unless a platform is named, Google
/// Benchmark's arguments read, the application made, the window's settings
/// in a folder of the run's own. registerBenchmarks registers them, given a
/// folder for their files that lasts the run; what they work on must outlive
/// this call. The exit status of main.
int RunWindowBenchmarks(int argc, char** argv, const std::function<void(const std::string& folder)>& registerBenchmarks);
