#pragma once

#include "core/trace_data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// One trace the benchmarks work on, in every form they start from: the
/// arrays, the text lines, the text file image, and the files on disk.
struct BenchCase {
    std::string name;                       // e.g. "2001x2": stimulus values x factor
    int factor = 1;
    std::vector<double> stimulus;
    std::vector<complexFloat> response;
    std::vector<std::uint8_t> headerBytes;  // a default instrument header
    std::vector<std::wstring> lines;        // as the core builds them
    std::vector<std::uint8_t> image;        // the text file's bytes, NUL included
    std::string memTracePath;               // empty when the reader would refuse the file
    std::string textPath;                   // with its header side file beside it

    std::size_t DataLines() const { return response.size(); }
    /// The text's byte count: what MB/s are measured against.
    std::size_t TextBytes() const { return image.size(); }
};

/// A trace of `stimulusCount` frequencies from 1 to 3 GHz with `factor`
/// response values each: a resonator's reflection, so that the numbers vary
/// in sign, digits and exponent as measured ones do. Its files are written into
/// `folder` (memory-trace file only when the reader accepts the counts).
BenchCase MakeBenchCase(std::size_t stimulusCount, int factor, const std::string& folder);
