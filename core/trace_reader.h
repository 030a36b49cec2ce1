#pragma once

#include "core/exchange_reader.h"

#include <string>

// Any file the program reads, as one trace: a memory-trace file, a text file
// with its header side file, or a Touchstone, CITIfile or CSV file. What
// compares traces and what operates on them reads every input through here.

/// The trace of path: a memory-trace or text file by the extension rule,
/// its values as the file holds them (one or two per frequency); any other
/// file as ReadExchangeFile reads it with options (the parameter of a
/// multi-port file, the package, the point limit). The error begins with the
/// file's name ("a.mt1: Error while reading ... !", "a.s2p:17: ...").
/// With header given, a memory-trace or text file's data set leaves its
/// instrument header there (header bytes and record), for a trace made from
/// it to carry on; other files leave it as it was.
[[nodiscard]] ImportResult ReadTrace(const std::wstring& path, const ImportOptions& options,
                                     CTraceData* header = nullptr);
