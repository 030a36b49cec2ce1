// The CITIfile reader on any text: the first byte picks the parameter and
// whether a package is asked for by name.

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
    if (input->choice & 8)
        input->options.package = "MEMORY";
    const ImportResult result = ReadExchangeText(input->text, ExchangeFormat::Citi, L"in.cti", 0, input->options);
    fuzz::CheckImport(result, L"in.cti");
    return 0;
}
