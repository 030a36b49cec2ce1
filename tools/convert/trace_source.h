#pragma once

#include "core/file_kind.h"
#include "core/trace_data.h"

#include <string>

// A trace opened for reading alone (info, show, export): a memory-trace file,
// or a text file with its header side file, told by the extension rule.

/// Opens path into data as the window's Open does. True on failure, with the
/// message in data.m_strError ("No appropriate file type!" for a refused
/// extension); kind receives the file's kind either way.
[[nodiscard]] bool OpenTraceFile(const std::wstring& path, CTraceData& data, FileKind& kind);

/// The firmware version of an opened trace. A memory-trace file gives its own
/// header record; a text file leaves m_hdr alone, so its version is read from
/// the header side file's bytes, the record the memory-trace file written from
/// it will carry (bytes the side file lacks count as 0).
std::wstring TraceFirmwareVersion(FileKind kind, const CTraceData& data);

/// Response values per stimulus value of an opened trace: 1 or 2, or 0 when
/// the arrays do not hold exactly that many.
int TraceFactor(const CTraceData& data);
