#include "core/number_format.h"
// Placeholder until the number formats land.
void AppendStimulusText(std::wstring&, double) {}
std::wstring FormatStimulus(double) { return {}; }
void AppendResponsePartText(std::wstring&, double) {}
std::wstring FormatResponsePart(double) { return {}; }
std::wstring FormatDecimal(long long value) { return std::to_wstring(value); }
int ReadDecimalInteger(std::wstring_view) { return 0; }
double ReadFloatingPoint(std::wstring_view) { return 0; }
