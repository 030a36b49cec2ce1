#include "core/exchange_reader.h"

ImportResult ReadExchangeText(std::string_view, std::optional<ExchangeFormat>, std::wstring_view, int,
                              const ImportOptions&)
{
    ImportResult result;
    result.error = L"not yet available";
    return result;
}

ImportResult ReadExchangeFile(const std::filesystem::path&, const ImportOptions&)
{
    ImportResult result;
    result.error = L"not yet available";
    return result;
}
