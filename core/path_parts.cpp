/*
 * Cuts a path at its last slash through one template shared by the narrow and wide overloads, so
 * both give the same split.
 */
#include "core/path_parts.h"

namespace {

template <typename Char>
std::size_t NameStart(std::basic_string_view<Char> path)
{
    // "a/b.txt" gives 2; "dir/" gives 4, its size, so substr yields an empty name.
    const std::size_t slash = path.rfind(Char('/'));
    return slash == std::basic_string_view<Char>::npos ? 0 : slash + 1;
}

} // namespace

std::size_t FileNameStart(std::wstring_view path) { return NameStart(path); }
std::size_t FileNameStart(std::string_view path) { return NameStart(path); }

std::wstring_view FileNamePart(std::wstring_view path) { return path.substr(NameStart(path)); }
std::string_view FileNamePart(std::string_view path) { return path.substr(NameStart(path)); }
