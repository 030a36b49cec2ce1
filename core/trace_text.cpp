#include "core/trace_text.h"

#include "core/converters.h"
// Placeholder until the text form lands.
std::wstring FactorLine(int) { return {}; }
void BuildTextFileImage(const std::vector<std::wstring>&, std::vector<std::uint8_t>& image) { image.clear(); }
std::wstring_view TokenCutter::Next() { return {}; }
bool CMemTraceToText::BuildTextLines(const std::vector<double>&, const std::vector<complexFloat>&,
                                     std::vector<std::wstring>& lines) { lines.clear(); return true; }
bool CTextToMemTrace::ReadTextFile(const std::wstring&, std::vector<std::wstring>&, memTraceHeader&,
                                   std::vector<double>&, std::vector<complexFloat>&) { return true; }
bool CTextToMemTrace::ParseTextLines(const std::vector<std::wstring>&, memTraceHeader&,
                                     std::vector<double>&, std::vector<complexFloat>&) { return true; }
