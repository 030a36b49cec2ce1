// Text lines that parse, built again into lines and parsed again, keep their
// values: after one trip through the text formats a trace is a fixed point
// (bitwise the same arrays, not-a-number by its sign, and the same lines but
// for frequencies whose ten digits overflow to infinity).

#include "fuzz/fuzz_support.h"

#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"

#include <string_view>

namespace {

// Ends every line with CR LF, even a last one that had no line feed. The < in the loop means that
// a final line feed starts no further empty line, and empty input gives no lines.
std::vector<std::wstring> LinesFrom(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::wstring> lines;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::wstring line;
        for (char c : text.substr(start, end - start))
            line.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        line += L"\r\n";
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// One parse together with the trace it filled. Build is meant for a parse that did not fail; it
// hands the same trace to the builder and then checks the message left there.
struct Parsed {
    CTraceData trace;
    bool failed = true;

    explicit Parsed(const std::vector<std::wstring>& lines)
    {
        CTextToMemTrace parser(&trace);
        failed = parser.ParseTextLines(lines, trace.m_traceHeader, trace.m_aStimulus, trace.m_aResponse);
    }

    std::vector<std::wstring> Build()
    {
        CMemTraceToText builder(&trace);
        std::vector<std::wstring> lines;
        // BuildTextLines returns true on failure, as ParseTextLines does.
        fuzz::Check(!builder.BuildTextLines(trace.m_aStimulus, trace.m_aResponse, lines),
                    "values that parsed do not build");
        fuzz::Check(trace.m_strError.empty(), "a message after building");
        return lines;
    }
};

} // namespace

// Runs three parses with two builds between them. The first build may round what the input held,
// so first and second are compared by their counts only; from second on the values must stay the
// same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Parsed first(LinesFrom(data, size));
    // Input that does not parse has no trace to send round.
    if (first.failed)
        return 0;
    const std::vector<std::wstring> lines = first.Build();

    Parsed second(lines);
    fuzz::Check(!second.failed, "built lines do not parse");
    fuzz::Check(second.trace.m_aStimulus.size() == first.trace.m_aStimulus.size() &&
                    second.trace.m_aResponse.size() == first.trace.m_aResponse.size(),
                "counts changed");
    const std::vector<std::wstring> linesAgain = second.Build();
    fuzz::Check(fuzz::SameLinesAfterParse(lines, linesAgain), "lines changed on the second trip");

    Parsed third(linesAgain);
    fuzz::Check(!third.failed, "built lines do not parse the second time");
    // Compared with second, not first, because second was itself read from built lines.
    fuzz::Check(fuzz::SameValues(third.trace.m_aStimulus, second.trace.m_aStimulus), "stimulus values changed");
    fuzz::Check(fuzz::SameValues(third.trace.m_aResponse, second.trace.m_aResponse), "response values changed");
    return 0;
}
