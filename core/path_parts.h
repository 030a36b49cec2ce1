#pragma once

#include <cstddef>
#include <string_view>

// Where a path's file name begins: after its last "/", or at 0 when it has
// none. A wide path and its bytes are cut by the same rule.

std::size_t FileNameStart(std::wstring_view path);
std::size_t FileNameStart(std::string_view path);

/// The file name part of a path: all of it when it holds no "/".
std::wstring_view FileNamePart(std::wstring_view path);
std::string_view FileNamePart(std::string_view path);
