#include "core/trace_factor.h"

#include "core/messages.h"

namespace {

std::size_t Ratio(std::size_t stimulusCount, std::size_t responseCount)
{
    return stimulusCount == 0 ? 0 : responseCount / stimulusCount;
}

} // namespace

int ValuesPerStimulus(std::size_t stimulusCount, std::size_t responseCount)
{
    // The counts must match exactly, which also refuses 2n + 1 response values
    // for n stimulus values, whose last value would have no frequency.
    const std::size_t factor = Ratio(stimulusCount, responseCount);
    if ((factor == 1 || factor == 2) && responseCount == factor * stimulusCount)
        return static_cast<int>(factor);
    return 0;
}

std::wstring NoFactorMessage(std::size_t stimulusCount, std::size_t responseCount)
{
    return InvalidDataMessage(
        NamedValue(L"dataVersStimFactor", static_cast<long long>(Ratio(stimulusCount, responseCount))));
}
