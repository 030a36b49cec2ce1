#include "core/exchange_writer.h"

#include "core/number_format.h"

ExportText WriteExchange(const ExchangeTrace&, const ExportOptions&)
{
    return {};
}

std::wstring TouchstoneRefusal(int factor)
{
    return L"Touchstone one-port data needs one value per frequency, this trace has " + FormatDecimal(factor) +
           L" (DataVersStimFactor = " + FormatDecimal(factor) + L"); use --format csv";
}
