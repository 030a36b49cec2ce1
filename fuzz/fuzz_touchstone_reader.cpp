// The Touchstone reader, versions 1 and 2.0, on any text: the first byte
// picks the parameter and the port count a .sNp name would give (0 to 4).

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
    const int ports = (data[0] >> 3) % 5;
    const ImportResult result = ReadExchangeText(text, ExchangeFormat::Touchstone1, L"in.snp", ports, options);
    fuzz::CheckImport(result, L"in.snp");
    return 0;
}
