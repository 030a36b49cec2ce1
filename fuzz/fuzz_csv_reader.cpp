// The CSV reader on any text: the first byte picks the parameter, and half
// of the inputs find their format from the content instead.

#include "fuzz/fuzz_support.h"

#include "core/exchange_reader.h"

#include <cstdint>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr const char* kParameters[] = {"S11", "S21", "S12", "S22", "S33", "S1,4", "Y11", "s11"};
    ImportOptions options;
    options.parameter = kParameters[data[0] % 8];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto format = (data[0] & 8) != 0 ? std::optional<ExchangeFormat>() : std::optional(ExchangeFormat::Csv);
    const ImportResult result = ReadExchangeText(text, format, L"in.csv", 0, options);
    fuzz::CheckImport(result, L"in.csv");
    return 0;
}
