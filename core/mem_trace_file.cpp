// Reading and writing the memory-trace file: instrument header, memTraceHeader,
// response block, stimulus block.

#include "core/atomic_file_writer.h"
#include "core/input_file.h"
#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/messages.h"
#include "core/text_to_mem_trace.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace {

// Reads a block of count elements of elementSize bytes each into elements of
// 8 bytes. The common case of 8 reads straight into the storage. A smaller
// size fills the start of each element and leaves the rest zero, so that no
// byte of one element lands in another. True when the whole block arrived,
// false on a short block.
template <typename Element>
[[nodiscard]] bool ReadBlock(qel::InputFile& file, std::vector<Element>& elements, std::uint16_t elementSize)
{
    static_assert(sizeof(Element) == kElementSize);
    const std::size_t blockBytes = elements.size() * elementSize;
    if (elementSize == kElementSize)
        return file.Read(elements.data(), blockBytes) == blockBytes;

    std::vector<std::uint8_t> block(blockBytes);
    const std::size_t arrived = file.Read(block.data(), blockBytes);
    auto* storage = reinterpret_cast<std::uint8_t*>(elements.data());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::size_t begin = i * elementSize;
        if (begin >= arrived)
            break;
        std::memcpy(storage + i * kElementSize, block.data() + begin, std::min<std::size_t>(elementSize, arrived - begin));
    }
    return arrived == blockBytes;
}

// The writer's mirror of ReadBlock: elementSize bytes per element, the part
// beyond the 8 bytes in memory written as zeros. The block's bytes: the
// elements' own where the sizes agree, else made in converted.
template <typename Element>
std::span<const std::uint8_t> BlockBytes(const std::vector<Element>& elements, std::uint16_t elementSize,
                                         std::vector<std::uint8_t>& converted)
{
    const auto* storage = reinterpret_cast<const std::uint8_t*>(elements.data());
    if (elementSize == kElementSize)
        return {storage, elements.size() * kElementSize};
    converted.assign(elements.size() * elementSize, 0);
    const std::size_t taken = std::min<std::size_t>(elementSize, kElementSize);
    // Element size 0: the block is empty and has no storage (memcpy must not see null).
    for (std::size_t i = 0; taken != 0 && i < elements.size(); ++i)
        std::memcpy(converted.data() + i * elementSize, storage + i * kElementSize, taken);
    return converted;
}

} // namespace

bool CMemTraceToText::ReadInstrumentHeader(qel::InputFile& file, std::vector<std::uint8_t>& headerBytes,
                                           versionIndependentQelHdr& hdr, memTraceHeader& traceHeader)
{
    std::wstring& error = m_pTraceData->m_strError;
    headerBytes.clear();
    SetDefaultHeader(hdr);
    traceHeader = memTraceHeader{};

    if (file.Read(&hdr, sizeof hdr) < sizeof hdr) {
        error = ReadErrorMessage(L"versionIndependentQelHdr");
        return true;
    }
    // Added in 64 bits: a uHdrSize near 2^32 must not wrap to a small, accepted length.
    const std::uint64_t completeLength = std::uint64_t{hdr.uHdrSize} + kHeaderSizeBase;
    if (completeLength > kMaxHeaderBytes) {
        error = InvalidDataMessage(NamedValue(L"uHdrSize", static_cast<long long>(completeLength)));
        return true;
    }
    headerBytes.resize(completeLength);
    file.SeekToStart();
    if (file.Read(headerBytes.data(), headerBytes.size()) < headerBytes.size()) {
        error = ReadErrorMessage(L"completeQelHdr");
        return true;
    }
    if (file.Read(&traceHeader, sizeof traceHeader) < sizeof traceHeader) {
        error = ReadErrorMessage(L"memTraceHeader");
        return true;
    }
    return false;
}

bool CMemTraceToText::ReadTraceBuffers(qel::InputFile& file, const memTraceHeader& traceHeader,
                                       std::vector<double>& stimulus, std::vector<complexFloat>& response)
{
    std::wstring& error = m_pTraceData->m_strError;
    stimulus.clear();
    stimulus.shrink_to_fit();
    response.clear();
    response.shrink_to_fit();

    // Elements in memory are 8 bytes: a larger size in the file would not fit.
    auto refusedElementSize = [&](std::uint16_t count, std::uint16_t size, const wchar_t* name) {
        if (count == 0 || size <= kElementSize)
            return false;
        error = InvalidDataMessage(NamedValue(name, size));
        return true;
    };

    if (traceHeader.m_uNofRespPoints > kMaxPoints) {
        error = InvalidDataMessage(NamedValue(L"m_uNofRespPoints", traceHeader.m_uNofRespPoints));
        return true;
    }
    if (refusedElementSize(traceHeader.m_uNofRespPoints, traceHeader.m_uRespElemSize, L"m_uRespElemSize"))
        return true;
    response.resize(traceHeader.m_uNofRespPoints);
    if (!ReadBlock(file, response, traceHeader.m_uRespElemSize)) {
        error = ReadErrorMessage(L"dataBuffer");
        return true;
    }

    if (traceHeader.m_uNofStimPoints > kMaxPoints) {
        error = InvalidDataMessage(NamedValue(L"m_uNofStimPoints", traceHeader.m_uNofStimPoints));
        return true;
    }
    if (refusedElementSize(traceHeader.m_uNofStimPoints, traceHeader.m_uStimElemSize, L"m_uStimElemSize"))
        return true;
    stimulus.resize(traceHeader.m_uNofStimPoints);
    if (!ReadBlock(file, stimulus, traceHeader.m_uStimElemSize)) {
        error = ReadErrorMessage(L"stimulusBuffer");
        return true;
    }
    return false;
}

bool CTextToMemTrace::WriteMemTrace(const std::wstring& path, const std::vector<std::uint8_t>& headerBytes,
                                    const memTraceHeader& traceHeader, const std::vector<double>& stimulus,
                                    const std::vector<complexFloat>& response)
{
    qel::AtomicFileWriter writer;
    if (!writer.Create(path)) {
        m_pTraceData->m_strError = FileOpenFailedMessage(path);
        return true;
    }
    std::vector<std::uint8_t> responseBytes, stimulusBytes;
    writer.Write({headerBytes,
                  {reinterpret_cast<const std::uint8_t*>(&traceHeader), sizeof traceHeader},
                  BlockBytes(response, traceHeader.m_uRespElemSize, responseBytes),
                  BlockBytes(stimulus, traceHeader.m_uStimElemSize, stimulusBytes)});
    writer.Commit();
    return false;
}
