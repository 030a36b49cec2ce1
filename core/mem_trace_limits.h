#pragma once

#include <cstddef>
#include <cstdint>

// The limits and fixed sizes of the memory-trace file. The reader and writer
// themselves are members of the converters (CMemTraceToText::ReadInstrumentHeader,
// ReadTraceBuffers and CTextToMemTrace::WriteMemTrace, in mem_trace_file.cpp).

/// The instrument header's length is uHdrSize plus this.
inline constexpr std::uint32_t kHeaderSizeBase = 891;
/// The reader refuses a longer instrument header.
inline constexpr std::uint32_t kMaxHeaderBytes = 2000;
/// The reader refuses more stimulus or response values.
inline constexpr std::uint16_t kMaxPoints = 2001;
/// Bytes of a stimulus value and of a response value, as the system writes them.
inline constexpr std::uint16_t kElementSize = 8;
/// The largest header side file that is read: far above any instrument header
/// (the reader takes at most kMaxHeaderBytes), so that a side file cannot make
/// an open take memory of its own size.
inline constexpr std::uint64_t kMaxSideFileBytes = std::uint64_t{1} << 20;
