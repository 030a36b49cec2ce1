#include "core/file_kind.h"

#include "core/derived_names.h"
#include "core/path_parts.h"

std::wstring FileExtension(std::wstring_view path)
{
    const std::wstring_view name = FileNamePart(path);
    auto dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos)
        return {};
    return LowerAsciiLetters(std::wstring(name.substr(dot + 1)));
}

FileKind FileKindOf(std::wstring_view path)
{
    std::wstring extension = FileExtension(path);
    if (extension == L"txt")
        return FileKind::Text;
    // Three characters, "mt", and the first of "12345678" among them at
    // position 2: exactly mt1 to mt8.
    if (extension.size() == 3 && extension.starts_with(L"mt") && extension[2] >= L'1' && extension[2] <= L'8')
        return FileKind::MemTrace;
    return FileKind::Refused;
}
