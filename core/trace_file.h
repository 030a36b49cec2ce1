#pragma once

#include "core/file_kind.h"
#include "core/trace_data.h"

#include <cstdint>
#include <string>
#include <vector>

// A trace file by its kind, both ways, as the window and the command line
// open and save it: a memory-trace file, or a text file with its header side
// file, told by the extension rule. Nothing else picks a converter by kind.

/// What OpenTraceFile did.
struct TraceOpenResult {
    FileKind kind = FileKind::Refused;  // told by the extension
    bool opened = false;                // false: data.m_strError says why
    bool linesReplaced = false;         // false: the lines are as they were
};

/// Opens path into data. A refused extension reads nothing and leaves
/// "No appropriate file type!" in data.m_strError. With TraceLines::None a
/// memory-trace file's header and values are read without building its text
/// lines (the lines stay as they were); a text file is its lines either way.
[[nodiscard]] TraceOpenResult OpenTraceFile(const std::wstring& path, CTraceData& data,
                                            TraceLines lines = TraceLines::Built);

/// The files a trace file is read from and saved to: the path, and a text
/// file's header side file after it.
std::vector<std::wstring> TraceSourceFiles(const std::wstring& path);

/// What a save writes from.
enum class SaveFrom : std::uint8_t {
    Lines,   // the data set's text lines, as the window's Save (a memory-trace file parses them)
    Arrays,  // the header, stimulus and response arrays (a text file's lines are built from them)
};

/// What SaveTraceFile did.
struct TraceSaveResult {
    FileKind kind = FileKind::Refused;  // told by the extension
    bool saved = false;                 // false: data.m_strError says why
};

/// Saves data to path in the kind its extension names: a text file with its
/// header side file (the header bytes), or a memory-trace file. A refused
/// extension writes nothing and leaves "No appropriate file type!".
[[nodiscard]] TraceSaveResult SaveTraceFile(const std::wstring& path, CTraceData& data,
                                            SaveFrom from = SaveFrom::Lines);

/// The bytes of a header side file, by its own path: true when read; false
/// with the message. The one rule every reader of a side file keeps: the
/// whole file, not empty, at most 1 MiB; its contents are not examined.
[[nodiscard]] bool ReadSideFileBytes(const std::wstring& sideFilePath, std::vector<std::uint8_t>& bytes,
                                     std::wstring& error);

/// Why header bytes read from `source` would not make a memory-trace file that
/// reads back (907 to 2000 bytes, and the uHdrSize inside them naming their
/// length); empty when they would.
std::wstring InstrumentHeaderProblem(const std::vector<std::uint8_t>& bytes, const std::wstring& source);

/// The instrument header of a memory-trace file, or of a header side file
/// (.mtrhdr) that makes a readable memory-trace file, into data's header
/// bytes and record, as a written trace should carry it: true when read;
/// false with the message in data.m_strError.
[[nodiscard]] bool ReadHeaderSource(const std::wstring& path, CTraceData& data);
