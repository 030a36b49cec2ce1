// The CSV reader on any text: the first byte picks the parameter, and half
// of the inputs find their format from the content instead.

#include "fuzz/fuzz_support.h"

#include "core/exchange_reader.h"

#include <cstdint>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::optional<fuzz::ImportInput> input = fuzz::ImportInputOf(data, size);
    if (!input)
        return 0;
    const auto format = (input->choice & 8) != 0 ? std::optional<ExchangeFormat>() : std::optional(ExchangeFormat::Csv);
    const ImportResult result = ReadExchangeText(input->text, format, L"in.csv", 0, input->options);
    fuzz::CheckImport(result, L"in.csv");
    return 0;
}
