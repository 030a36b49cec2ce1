/*
 * Cuts a path at FileNameStart, rewrites only the part behind it and joins the two again. Text,
 * side file and memory-trace names go through Derive, which lowers first so that the case-exact
 * ReplaceAll also finds "TXT". OutputNamedAfter exchanges the extension alone.
 */
#include "core/derived_names.h"

#include "core/path_parts.h"

#include <string_view>

namespace {

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view what, std::wstring_view with)
{
    std::wstring out;
    out.reserve(text.size() + with.size());
    std::size_t position = 0;
    for (auto found = text.find(what); found != std::wstring_view::npos; found = text.find(what, position)) {
        out.append(text.substr(position, found - position)).append(with);
        // The search goes on behind the match in the input, so inserted text is not searched
        // again. An empty `what` would never advance and must not be passed.
        position = found + what.size();
    }
    out.append(text.substr(position));
    return out;
}

// Applies lowering and one replacement to the file name part only.
std::wstring Derive(const std::wstring& path, std::wstring_view what, std::wstring_view with)
{
    std::size_t start = FileNameStart(path);
    return path.substr(0, start) + ReplaceAll(LowerAsciiLetters(path.substr(start)), what, with);
}

} // namespace

std::wstring LowerAsciiLetters(std::wstring text)
{
    for (auto& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

std::wstring LowerFileNamePart(const std::wstring& path)
{
    std::size_t start = FileNameStart(path);
    return path.substr(0, start) + LowerAsciiLetters(path.substr(start));
}

std::wstring SideFileName(const std::wstring& textPath)
{
    return Derive(textPath, L"txt", L"mtrhdr");
}

std::wstring TextNameOfMemTrace(const std::wstring& memTracePath)
{
    // The last character goes first (the digit of ".mt1"), even when it is
    // the folder's "/" of a path that names no file.
    std::wstring shortened = memTracePath.empty() ? memTracePath : memTracePath.substr(0, memTracePath.size() - 1);
    // "TRACE.MT1" becomes "TRACE.MT", then "trace.mt", then "trace.txt".
    return Derive(shortened, L"mt", L"txt");
}

std::wstring MemTraceNameOfText(const std::wstring& textPath, std::uint32_t traceNumber)
{
    // Keeps the suffix a single digit: 8 gives "mt8", 9 gives "mt1".
    std::uint32_t number = traceNumber <= 8 ? traceNumber : 1;
    return Derive(textPath, L"txt", L"mt") + static_cast<wchar_t>(L'0' + number);
}

std::wstring OutputNamedAfter(const std::wstring& input, std::wstring_view extension, const std::wstring& folder)
{
    const std::size_t nameStart = FileNameStart(input);
    std::wstring name = input.substr(nameStart);
    // A dot at the start belongs to the name: ".s2p" stays whole and gets the extension added,
    // while "a.b.s2p" becomes "a.b".
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot != 0)
        name.resize(dot);
    name = LowerAsciiLetters(name + std::wstring(extension));
    if (folder.empty())
        return input.substr(0, nameStart) + name;
    return folder.ends_with(L'/') ? folder + name : folder + L'/' + name;
}
