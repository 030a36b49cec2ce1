#pragma once

#include "analysis/operation_sequence.h"
#include "analysis/outcome.h"

#include "core/exchange_trace.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// Operations on a trace's text, lines in and lines out: the text read as a
// Save reads it, the operations applied, the data lines built again as an
// Open builds them, the leading comment block (factor and column lines, and
// any other "#" lines before the data) left as it stands. The window's Trace
// menu replaces the data lines of its edit control with what comes out.

/// A text as a Save reads it.
struct TraceText {
    /// The values a Save stores: the frequencies, and each part as the float
    /// it becomes (as a double).
    ExchangeTrace trace;
    /// The first data line, counted among the lines given (blank ones
    /// included): the first line after the leading comment block. The lines
    /// before it are the comment block and blank lines.
    std::size_t firstDataLine = 0;
};

/// The lines of a text (the edit control's lines, blank ones included,
/// untrimmed, with or without their line ends) as a Save reads them: blank
/// lines dropped, the others trimmed (TrimEditLine) and parsed by
/// ParseTextLines. Refused with the message that parse leaves ("Invalid data
/// imagPart at line 2 !").
Outcome<TraceText> ReadTraceText(const std::vector<std::wstring>& lines);

/// Whether a text can hold a trace (a result of operations): CheckTrace,
/// at most as many data lines as a text holds (kMaxDataLines), and every part
/// within a float's range, else a refusal naming its frequency ("the result
/// at 1.2 GHz is 1e+39, beyond the largest number a trace holds,
/// 3.4028235e+38"). More points than a memory-trace file holds are a text's
/// to hold.
Verdict CheckTextHolds(const ExchangeTrace& trace);

/// The data lines of a trace as an Open builds them (BuildTextLines, each
/// ending in CR LF): a frequency per point, each part the nearest float.
/// Refused: what CheckTextHolds refuses.
Outcome<std::vector<std::wstring>> BuildDataLines(const ExchangeTrace& trace);

/// A text after operations: the lines [firstDataLine, end) of the text given
/// are to be replaced by dataLines; the lines before them stay.
struct TransformedText {
    std::size_t firstDataLine = 0;
    std::vector<std::wstring> dataLines;  // each ending in CR LF
    TransformedTrace result;              // the trace the lines hold, and the delays removed
};

/// ReadTraceText, ApplyOperations, BuildDataLines: the first refusal is the answer.
Outcome<TransformedText> TransformText(const std::vector<std::wstring>& lines,
                                       std::span<const TraceOperation> operations);
