#pragma once

// Whole files read and written in one go, and names listed, for fixtures and
// for checking what a save left behind.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

/// A path's bytes as the core takes a file name.
std::wstring Wide(const std::string& utf8);

/// Creates or truncates the file and writes the bytes; throws
/// std::runtime_error when that fails.
void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
void WriteFile(const std::string& path, std::string_view bytes);
/// The file's bytes; throws std::runtime_error when it cannot be read.
Bytes ReadFile(const std::string& path);
/// True when there is anything of that name, a dangling link included.
bool Exists(const std::string& path);
/// The names in the folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder);

/// A Touchstone 1 file of one frequency (1 Hz) and `ports` ports, written row
/// by row with four pairs a line as the format has it: S(r,c) = r * 100 + c.
std::string TouchstoneOfPorts(int ports);

} // namespace test
