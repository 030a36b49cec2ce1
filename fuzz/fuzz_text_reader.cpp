// The text reader and parser: ReadTextFile on a file holding the input, and
// ParseTextLines on lines cut from the input (as 8-bit text, as UTF-8 with
// escaped bytes, or as 16-bit codes, so that characters above 255 occur too).

#include "fuzz/fuzz_support.h"

#include "core/number_format.h"
#include "core/text_encoding.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_text.h"
#include "tests/support/file_contents.h"

#include <cstring>
#include <span>
#include <string_view>

namespace {

// Serves both ReadTextFile and ParseTextLines. The counts, limits and header fields are checked
// before the branch on failed, so they must hold after a failure too; the ratio of the arrays is
// checked for a success only.
void CheckParseResult(bool failed, const CTraceData& trace, const memTraceHeader& header,
                      const std::vector<double>& stimulus, const std::vector<complexFloat>& response)
{
    fuzz::Check(header.m_uNofStimPoints == stimulus.size() && header.m_uNofRespPoints == response.size(),
                "counts differ from the arrays");
    fuzz::Check(stimulus.size() <= kMaxDataLines && response.size() <= kMaxDataLines, "more than 65535 values");
    fuzz::Check(header.m_uStimElemSize == 8 && header.m_uRespElemSize == 8 && header.m_uReserved4 == 0 &&
                    header.m_uReserved6 == 0,
                "memTraceHeader fields");
    if (failed) {
        fuzz::CheckIsMessage(trace.m_strError);
        return;
    }
    fuzz::Check(!stimulus.empty(), "success without values");
    // Needs the check above, since an empty stimulus would divide by zero. With 6 responses and 3
    // stimulus values the factor is 2 and (6 + 1) / 2 gives 3 again; 5 and 4 give factor 1 and
    // then fail, as 5 is not 4.
    const std::size_t factor = response.size() / stimulus.size();
    fuzz::Check(factor == 1 || factor == 2, "success with a ratio other than 1 or 2");
    // Factor 2 stores a stimulus value for every other line.
    fuzz::Check(stimulus.size() == (response.size() + factor - 1) / factor, "stimulus values per line");
}

// The first byte chooses the decoding by its remainder modulo 3 and the line ending by the bit of
// value 4, so 4 means mode 1 with CR LF and 2 means mode 2 without.
std::vector<std::wstring> LinesFrom(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::wstring> lines;
    if (size == 0)
        return lines;
    const unsigned mode = data[0] % 3;
    const bool addLineEnd = data[0] & 4;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t start = 0;
    // The <= lets a text that ends in a line feed, or has no bytes at all, give a last empty line.
    // After the final piece start is text.size() + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        std::wstring line;
        if (mode == 0) {
            for (char c : piece)
                line.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        } else if (mode == 1) {
            line = PathBytesToWide(piece);
        } else {
            // Low byte first: 0x3B 0x01 becomes 0x013B, a character whose low byte is that of ';'.
            // An odd last byte is dropped, and neither half can be 0x0A because the text was split
            // there first.
            for (std::size_t i = 0; i + 1 < piece.size(); i += 2)
                line.push_back(static_cast<wchar_t>(static_cast<unsigned char>(piece[i]) |
                                                    static_cast<unsigned char>(piece[i + 1]) << 8));
        }
        if (addLineEnd)
            line += L"\r\n";
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool IsLineWhiteSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0xA0;
}

/// The 8-bit reader (quick for the numbers the text form writes) reads every
/// token of the line's 8-bit form bit for bit as the wide reader reads it.
void CheckReadersAgree(const std::wstring& line)
{
    // As long as the line, so that an offset found in the wide text is the same place in the
    // narrow one.
    std::string narrow(line.size(), '\0');
    NarrowForReading(line, narrow.data());
    for (std::size_t start = 0; start < line.size(); ++start) {
        // A token starts at the line's start or after a separator. Two separators in a row give an
        // empty token, on which the readers must agree as well.
        if (start != 0 && line[start - 1] != L';' && line[start - 1] != L' ')
            continue;
        // The token, as the parser cuts it (the rest of the line would make
        // this check quadratic in the line's length).
        std::size_t end = start;
        while (end < line.size() && line[end] != L';' && line[end] != L' ')
            ++end;
        const double wide = ReadFloatingPoint(std::wstring_view(line).substr(start, end - start));
        const double eight = ReadFloatingPoint(std::string_view(narrow).substr(start, end - start));
        // Stricter than SameValues: NaNs must agree in every bit.
        fuzz::Check(std::memcmp(&wide, &eight, sizeof wide) == 0, "the 8-bit reader differs from the wide one");
    }
}

} // namespace

// Uses each input twice, first as the bytes of a file and then as lines in memory. Each half has
// its own CTraceData, so a message or value left by the file read cannot reach the parse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const test::TempDir& folder = fuzz::ScratchFolder();
    test::WriteFile(folder.File("input.txt"), std::span(data, size));

    {
        CTraceData trace;
        CTextToMemTrace reader(&trace);
        const bool failed = reader.ReadTextFile(folder.WFile("input.txt"), trace.m_astrLines, trace.m_traceHeader,
                                                trace.m_aStimulus, trace.m_aResponse);
        CheckParseResult(failed, trace, trace.m_traceHeader, trace.m_aStimulus, trace.m_aResponse);
        // A read that succeeds may still leave this one message, whereas the parse below must
        // leave none.
        if (!failed)
            fuzz::Check(trace.m_strError.empty() || trace.m_strError == L"Invalid data file to short !",
                        "a message after a successful read");
        // Kept lines: trimmed, not empty, 8-bit, one CR LF at the end.
        for (const std::wstring& line : trace.m_astrLines) {
            // One character of content and CR LF make 3, so body is not empty and front() and
            // back() are valid.
            fuzz::Check(line.size() >= 3 && line.ends_with(L"\r\n"), "a kept line without content or CR LF");
            const std::wstring_view body(line.data(), line.size() - 2);
            fuzz::Check(!IsLineWhiteSpace(body.front()) && !IsLineWhiteSpace(body.back()), "untrimmed line");
            fuzz::Check(body.find(L'\n') == std::wstring_view::npos, "LF inside a line");
            fuzz::Check(body.find(wchar_t{0x1A}) == std::wstring_view::npos, "0x1A inside a line");
            for (wchar_t c : body)
                fuzz::Check(static_cast<std::uint32_t>(c) <= 0xFF, "a character above 255 from an 8-bit file");
        }
    }

    {
        CTraceData trace;
        CTextToMemTrace parser(&trace);
        const std::vector<std::wstring> lines = LinesFrom(data, size);
        for (const std::wstring& line : lines)
            CheckReadersAgree(line);
        const bool failed = parser.ParseTextLines(lines, trace.m_traceHeader, trace.m_aStimulus, trace.m_aResponse);
        CheckParseResult(failed, trace, trace.m_traceHeader, trace.m_aStimulus, trace.m_aResponse);
        if (!failed)
            fuzz::Check(trace.m_strError.empty(), "a message after a successful parse");
    }
    return 0;
}
