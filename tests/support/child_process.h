#pragma once

// Test bodies run in a child process, where they may change what would
// otherwise stay changed for the whole test program (limits, user ids).

#include <functional>

namespace test {

/// Runs body in a child process; the result is body's, 98 when the child died,
/// 97 when there was none.
int RunInChild(const std::function<int()>& body);

/// Runs body in a child process as user and group 65534 when this process is
/// root (for whom read-only files are writable), else in this process; the
/// result is body's (99: the child could not drop root).
int RunUnprivileged(const std::function<int()>& body);

} // namespace test
