#pragma once

#include <exception>
#include <string>
#include <string_view>

// The texts of failures at a command boundary, where the window shows one box
// and the command line prints one line for the file.

/// What a failure that left no message of its own shows.
inline constexpr std::wstring_view kUnknownError = L"unknown error !";

/// The message, or kUnknownError when it is empty.
std::wstring_view MessageOrUnknown(std::wstring_view message);

/// The text of an exception that ended a command: a file system failure's
/// "<reason>: <path>", "Out of memory." for exhausted memory, else the
/// exception's own text.
std::wstring FailureText(const std::exception& error);
