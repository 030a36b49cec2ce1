#pragma once

#include <cstddef>
#include <string>

// The factor of a trace: how many response values it holds per stimulus value.
// The text form names it in its factor line; a memory-trace file stores it only
// as the ratio of its two counts.

/// 1 or 2 when there are stimulus values and exactly that many response values
/// per stimulus value; 0 for any other pair of counts.
int ValuesPerStimulus(std::size_t stimulusCount, std::size_t responseCount);

/// The refusal of counts without a factor, naming the whole ratio (0 without
/// stimulus values): "Invalid data dataVersStimFactor = 3 !".
std::wstring NoFactorMessage(std::size_t stimulusCount, std::size_t responseCount);
