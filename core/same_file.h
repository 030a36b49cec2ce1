#pragma once

#include <initializer_list>
#include <string>

// Whether a file about to be written is one being read: links and other names
// of an input must not make a conversion write over it.

/// Whether both paths name one existing file (the same device and inode,
/// symbolic links followed). False when either does not exist.
[[nodiscard]] bool IsSameFile(const std::wstring& a, const std::wstring& b);

/// The first output that is the same file as one of the inputs, or null when
/// none is.
[[nodiscard]] const std::wstring* OutputThatIsAnInput(std::initializer_list<const std::wstring*> outputs,
                                                      std::initializer_list<const std::wstring*> inputs);
