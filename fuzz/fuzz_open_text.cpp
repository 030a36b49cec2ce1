// Opening a text file with its header side file (OpenText), and the extra
// memory-trace copy. The input is split: byte 0 holds flags (bit 0: write the
// memory-trace copy, bit 1: no side file, bits 4-7: trace number), bytes 1-2
// the side file's length (little-endian, cut to what is there), then the side
// file's bytes, then the text file's.

#include "fuzz/fuzz_support.h"

#include "core/derived_names.h"
#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"
#include "tests/support/file_contents.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <span>

// Runs one split input through CTextToMemTrace::OpenText in the scratch folder and checks the
// result against what the input bytes predict. The outcomes are sorted out in order: a missing
// side file, an empty one, a failed open, then a successful open without a copy, and each of them
// ends the run. When a copy was asked for, its bytes are compared with an image put together from
// the side bytes and the trace's arrays. If its header and counts also fit the reader, it is
// opened again through CMemTraceToText and must give the same values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const bool alsoWriteMemTrace = data[0] & 1;
    const bool sideFileMissing = data[0] & 2;
    const std::uint32_t traceNumber = data[0] >> 4;
    // The shift binds tighter than the "|": bytes 5 and 1 give 5 + 256 = 261, which a 100-byte
    // input cuts to 97, leaving an empty text.
    const std::size_t sideLength = std::min<std::size_t>(data[1] | data[2] << 8, size - 3);
    const std::uint8_t* side = data + 3;
    const std::uint8_t* text = side + sideLength;
    const std::size_t textLength = size - 3 - sideLength;

    const test::TempDir& folder = fuzz::ScratchFolder();
    test::WriteFile(folder.File("Input.TXT"), std::span(text, textLength));
    // A side file left by an earlier run has to go, or OpenText would find it and the missing case
    // would not arise.
    if (sideFileMissing)
        ::unlink(folder.File("input.mtrhdr").c_str());
    else
        test::WriteFile(folder.File("input.mtrhdr"), std::span(side, sideLength));
    const std::wstring path = folder.WFile("Input.TXT");
    const std::wstring sideName = SideFileName(path);
    fuzz::Check(sideName == folder.WFile("input.mtrhdr"), "side file name");

    CTraceData trace;
    // This line stands for a trace shown before; its survival is checked when the side file is
    // missing.
    trace.m_astrLines = {L"previous\r\n"};
    CTextToMemTrace toMemTrace(&trace);
    const bool failed = toMemTrace.OpenText(path, traceNumber, alsoWriteMemTrace);

    if (sideFileMissing) {
        fuzz::Check(failed && trace.m_strError == L"File open failed: " + sideName + L" !", "missing side file");
        fuzz::Check(trace.m_aHeaderBytes.empty() && trace.m_astrLines.size() == 1, "state after a missing side file");
        return 0;
    }
    if (sideLength == 0) {
        fuzz::Check(failed && trace.m_strError == L"Error while reading " + sideName + L"(empty file?) !",
                    "empty side file");
        return 0;
    }
    // Checked before failed is looked at: the side file's bytes must be in the trace even when the
    // text is then refused.
    fuzz::Check(trace.m_aHeaderBytes.size() == sideLength &&
                    std::equal(trace.m_aHeaderBytes.begin(), trace.m_aHeaderBytes.end(), side),
                "header bytes differ from the side file");
    if (failed) {
        fuzz::CheckIsMessage(trace.m_strError);
        return 0;
    }
    // ReadTextFile records this message without failing: "# DataVersStimFactor = 1" and one data
    // line are two kept lines, yet 1 / 1 fits the factor.
    fuzz::Check(trace.m_strError.empty() || trace.m_strError == L"Invalid data file to short !",
                "a message after a successful open");
    if (!alsoWriteMemTrace)
        return 0;

    // The copy holds the header bytes, the parser's memTraceHeader and both arrays.
    const std::wstring copyName = MemTraceNameOfText(path, traceNumber);
    // Flags byte 0x91 asks for a copy with trace number 9, which is above 8 and so ends up in
    // input.mt1.
    const std::string copyFile = "input.mt" + std::to_string(traceNumber <= 8 ? traceNumber : 1);
    fuzz::Check(copyName == folder.WFile(copyFile), "memory-trace copy name");
    const std::vector<std::uint8_t> copy = test::ReadFile(folder.File(copyFile));
    ::unlink(folder.File(copyFile).c_str());
    std::vector<std::uint8_t> expected(side, side + sideLength);
    auto append = [&expected](const void* bytes, std::size_t count) {
        const auto* begin = static_cast<const std::uint8_t*>(bytes);
        expected.insert(expected.end(), begin, begin + count);
    };
    // The order matters: the response block comes before the stimulus block.
    append(&trace.m_traceHeader, sizeof trace.m_traceHeader);
    append(trace.m_aResponse.data(), trace.m_aResponse.size() * sizeof(complexFloat));
    append(trace.m_aStimulus.data(), trace.m_aStimulus.size() * sizeof(double));
    fuzz::Check(copy == expected, "memory-trace copy bytes");

    // A copy with a fitting header and counts in the limits opens to the same values.
    std::uint32_t headerSize = 0;
    // The field may be unaligned, hence memcpy; it ends at byte 895, inside the 907 required.
    if (sideLength >= 907)
        std::memcpy(&headerSize, side + 891, sizeof headerSize);
    const bool readable = sideLength >= 907 && sideLength <= kMaxHeaderBytes &&
                          std::size_t{headerSize} + kHeaderSizeBase == sideLength &&
                          trace.m_aResponse.size() <= kMaxPoints && trace.m_aStimulus.size() <= kMaxPoints;
    if (readable) {
        test::WriteFile(folder.File("copy.mt1"), copy);
        CTraceData reopened;
        CMemTraceToText toText(&reopened);
        fuzz::Check(!toText.OpenMemTrace(folder.WFile("copy.mt1"), false), "the copy does not open");
        fuzz::Check(reopened.m_aHeaderBytes == trace.m_aHeaderBytes, "copy header bytes");
        fuzz::Check(fuzz::SameValues(reopened.m_aStimulus, trace.m_aStimulus) &&
                        fuzz::SameValues(reopened.m_aResponse, trace.m_aResponse),
                    "copy values");
        // The two extra lines are the factor line and the column line.
        fuzz::Check(reopened.m_astrLines.size() == trace.m_aResponse.size() + 2, "copy lines");
    }
    return 0;
}
