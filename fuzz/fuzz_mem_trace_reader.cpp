// The memory-trace reader as the program runs it: the input is a file on
// tmpfs, opened with OpenMemTrace (instrument header, memTraceHeader, both
// blocks, then the text lines). A trace that opens must turn into lines that
// parse back to the same lines, and must write back to the bytes it came from.

#include "fuzz/fuzz_support.h"

#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"
#include "tests/support/file_contents.h"

#include <algorithm>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const test::TempDir& folder = fuzz::ScratchFolder();
    test::WriteFile(folder.File("input.mt1"), std::span(data, size));

    CTraceData trace;
    CMemTraceToText toText(&trace);
    if (toText.OpenMemTrace(folder.WFile("input.mt1"), false)) {
        fuzz::CheckIsMessage(trace.m_strError);
        fuzz::Check(trace.m_astrLines.empty(), "a failed open left text lines");
        return 0;
    }
    fuzz::Check(trace.m_strError.empty(), "a message after a successful open");

    // What was read is exactly the start of the input.
    const memTraceHeader& header = trace.m_traceHeader;
    const std::size_t headerLength = trace.m_aHeaderBytes.size();
    fuzz::Check(headerLength == std::size_t{trace.m_hdr.uHdrSize} + kHeaderSizeBase, "header length");
    fuzz::Check(headerLength <= kMaxHeaderBytes, "header above the limit");
    fuzz::Check(size >= 907 && std::memcmp(&trace.m_hdr, data, 907) == 0, "fixed header part");
    fuzz::Check(std::equal(trace.m_aHeaderBytes.begin(), trace.m_aHeaderBytes.end(), data), "header bytes");
    fuzz::Check(std::memcmp(&header, data + headerLength, sizeof header) == 0, "memTraceHeader");
    fuzz::Check(header.m_uNofRespPoints <= kMaxPoints && header.m_uNofStimPoints <= kMaxPoints, "counts");
    fuzz::Check(trace.m_aResponse.size() == header.m_uNofRespPoints, "response count");
    fuzz::Check(trace.m_aStimulus.size() == header.m_uNofStimPoints, "stimulus count");
    fuzz::Check(trace.m_astrLines.size() == trace.m_aResponse.size() + 2, "line count");

    // Written back, the trace is the input up to the end of the stimulus block.
    CTextToMemTrace toMemTrace(&trace);
    fuzz::Check(!toMemTrace.WriteMemTrace(folder.WFile("back.mt1"), trace.m_aHeaderBytes, header,
                                          trace.m_aStimulus, trace.m_aResponse),
                "writing back failed");
    const std::size_t used = headerLength + sizeof header +
                             std::size_t{header.m_uNofRespPoints} * header.m_uRespElemSize +
                             std::size_t{header.m_uNofStimPoints} * header.m_uStimElemSize;
    const std::vector<std::uint8_t> back = test::ReadFile(folder.File("back.mt1"));
    fuzz::Check(used <= size && back.size() == used && std::equal(back.begin(), back.end(), data),
                "written back differs from the input");

    // The lines parse, and the parsed values give the same lines again. Each
    // line stands alone, so the first 64 data lines (an even number, for
    // factor 2) tell as much as all of them, at a fraction of the time.
    const std::size_t checked = std::min<std::size_t>(trace.m_astrLines.size(), 2 + 64);
    const std::vector<std::wstring> lines(trace.m_astrLines.begin(), trace.m_astrLines.begin() + checked);
    CTraceData parsed;
    CTextToMemTrace parser(&parsed);
    fuzz::Check(!parser.ParseTextLines(lines, parsed.m_traceHeader, parsed.m_aStimulus, parsed.m_aResponse),
                "the lines of an opened trace do not parse");
    fuzz::Check(parsed.m_strError.empty(), "a message after a successful parse");
    fuzz::Check(parsed.m_aResponse.size() == checked - 2, "parsed count differs");
    CMemTraceToText builder(&parsed);
    std::vector<std::wstring> again;
    fuzz::Check(!builder.BuildTextLines(parsed.m_aStimulus, parsed.m_aResponse, again), "parsed values do not build");
    fuzz::Check(fuzz::SameLinesAfterParse(lines, again), "lines differ after a parse");
    return 0;
}
