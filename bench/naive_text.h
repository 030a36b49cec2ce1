#pragma once

#include "core/trace_data.h"

#include <cstdint>
#include <string>
#include <vector>

// The naive way, measured beside the core for comparison: the C library's
// snprintf (exponent patched to three digits), wcstombs and strtod after
// setlocale(LC_NUMERIC, "C"), stdio for files, containers grown without
// reserve. Each does the same work as its core counterpart on clean input and
// skips the core's rules for bad input. Every bool result: true = failure.
namespace naive {

void BuildTextLines(const std::vector<double>& stimulus, const std::vector<complexFloat>& response,
                    std::vector<std::wstring>& lines);
void BuildTextFileImage(const std::vector<std::wstring>& lines, std::vector<std::uint8_t>& image);
bool ParseTextLines(const std::vector<std::wstring>& lines, std::vector<double>& stimulus,
                    std::vector<complexFloat>& response);
bool ReadTextFile(const std::string& path, std::vector<std::wstring>& lines, std::vector<double>& stimulus,
                  std::vector<complexFloat>& response);
bool OpenMemTrace(const std::string& path, std::vector<std::uint8_t>& headerBytes, std::vector<double>& stimulus,
                  std::vector<complexFloat>& response, std::vector<std::wstring>& lines);
/// Writes the side file and the text file, each through a temporary file that
/// is synced and renamed over the target, as the core does.
bool SaveAsText(const std::string& path, const std::string& sidePath, const std::vector<std::uint8_t>& headerBytes,
                const std::vector<std::wstring>& lines);
bool SaveAsMemTrace(const std::string& path, const std::vector<std::uint8_t>& headerBytes,
                    const std::vector<std::wstring>& lines, std::vector<double>& stimulus,
                    std::vector<complexFloat>& response);

} // namespace naive
