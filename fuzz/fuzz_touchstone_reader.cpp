// The Touchstone reader, versions 1 and 2.0, on any text: the first byte
// picks the parameter and the port count a .sNp name would give (0 to 4).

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
    const int ports = (input->choice >> 3) % 5;
    const ImportResult result = ReadExchangeText(input->text, ExchangeFormat::Touchstone1, L"in.snp", ports, input->options);
    fuzz::CheckImport(result, L"in.snp");
    return 0;
}
