#pragma once

#include "core/trace_data.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The limit, measured beside the core for comparison: bare std::to_chars and
// std::from_chars over the same numbers, into and out of buffers allocated
// before the clock starts, and memcpy and plain system calls for file images.
// No wide characters, no line objects, no checks, no exponent padding: what
// any implementation of the same work must at least spend.
namespace bare {

/// Room that the functions below need for a trace of n data lines.
std::size_t TextCapacity(std::size_t dataLines);

/// The text of the trace into buffer; returns its length.
std::size_t FormatText(const double* stimulus, const complexFloat* response, std::size_t responseCount,
                       std::size_t factor, char* buffer, std::size_t capacity);
/// Reads the data lines of a text as written by the core (two comment lines
/// first) into preallocated arrays; returns the number of data lines.
std::size_t ParseText(const char* text, std::size_t length, std::size_t factor, double* stimulus,
                      complexFloat* response);
/// The whole file into buffer with open and read; returns its length.
std::size_t ReadFile(const std::string& path, char* buffer, std::size_t capacity);
/// Writes the pieces to a temporary file, syncs it, renames it over path and
/// syncs the folder: the work of one atomic save.
struct Piece {
    const void* data;
    std::size_t size;
};
void ReplaceFile(const std::string& path, const Piece* pieces, std::size_t count);

} // namespace bare
