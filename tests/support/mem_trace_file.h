#pragma once

// Memory-trace file bytes and instrument header bytes for fixtures.

#include "core/trace_data.h"
#include "tests/support/file_contents.h"

#include <cstdint>
#include <vector>

namespace test {

/// The bytes of a memory-trace file: header bytes, memTraceHeader, response
/// block and stimulus block, each as given, then any trailing bytes.
struct MemTraceFile {
    Bytes header;
    memTraceHeader traceHeader{};
    std::vector<complexFloat> response;
    std::vector<double> stimulus;
    Bytes trailing;

    /// A consistent file: the default header (HeaderBytes()), counts and
    /// element sizes 8 matching the arrays.
    static MemTraceFile Consistent(std::vector<double> stimulus, std::vector<complexFloat> response);
    Bytes Serialize() const;
};

/// Header bytes of the given complete length: the default record with
/// uHdrSize = length - 891, padded or cut to length, padding bytes 0x5A. The
/// default length, 907, is the record alone (uHdrSize 16).
Bytes HeaderBytes(std::uint32_t completeLength = 907);

} // namespace test
