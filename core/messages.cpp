/*
 * Joins each message from three pieces through Fill; results nest, so NamedValue's text passed to
 * InvalidDataMessage gives "Invalid data uHdrSize = 2001 !".
 */
#include "core/messages.h"

#include "core/number_format.h"

namespace {

std::wstring Fill(std::wstring_view before, std::wstring_view inserted, std::wstring_view after)
{
    std::wstring text;
    text.reserve(before.size() + inserted.size() + after.size());
    text.append(before).append(inserted).append(after);
    return text;
}

} // namespace

std::wstring FileOpenFailedMessage(std::wstring_view path)
{
    return Fill(L"File open failed: ", path, L" !");
}

std::wstring ReadErrorMessage(std::wstring_view what)
{
    return Fill(L"Error while reading ", what, L" !");
}

std::wstring InvalidDataMessage(std::wstring_view what)
{
    return Fill(L"Invalid data ", what, L" !");
}

std::wstring NamedValue(std::wstring_view name, long long value)
{
    // FormatDecimal's temporary string lives until the full expression ends, so the view Fill
    // takes of it stays valid while the text is copied.
    return Fill(name, L" = ", FormatDecimal(value));
}

std::wstring OutputIsInputMessage(std::wstring_view path)
{
    return Fill(L"the output ", path, L" is an input file; choose another name");
}
