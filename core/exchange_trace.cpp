#include "core/exchange_trace.h"

ExchangeTrace ExchangeTraceFromData(const CTraceData&)
{
    return {};
}

ExchangeTrace ResampleLinear(const ExchangeTrace& trace, std::size_t)
{
    return trace;
}

void RenormaliseTo50(ExchangeTrace&) {}

bool TraceDataFromExchange(const ExchangeTrace&, const CTraceData*, CTraceData&, std::wstring& error)
{
    error = L"not yet available";
    return false;
}
