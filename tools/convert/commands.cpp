#include "tools/convert/commands.h"

#include "core/atomic_file_writer.h"
#include "core/deferred_sync_batch.h"
#include "core/derived_names.h"
#include "core/exchange_format.h"
#include "core/exchange_trace.h"
#include "core/failure_text.h"
#include "core/file_error.h"
#include "core/file_kind.h"
#include "core/input_file.h"
#include "core/line_trim.h"
#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/messages.h"
#include "core/path_parts.h"
#include "core/same_file.h"
#include "core/text_encoding.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_factor.h"
#include "core/trace_file.h"
#include "core/trace_summary.h"
#include "tools/convert/trace_check.h"
#include "tools/convert/trace_info.h"


#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

namespace {

/// The signal that RequestStop was called for (from its handler); 0 while none.
volatile std::sig_atomic_t g_stopSignal = 0;

std::wstring SignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM: return L"SIGTERM";
    case SIGHUP: return L"SIGHUP";
    default: return L"signal " + std::to_wstring(signalNumber);
    }
}

/// How the work on one file ended.
enum class FileOutcome { Done, Failed };

/// Runs the work on one file. The work reports its own failures and returns
/// its outcome; the core's exceptions (a file system failure in the middle
/// of a read or write, exhausted memory) become the file's error line here, so
/// that the other files of a batch are still done.
template <class Work>
[[nodiscard]] FileOutcome RunOnFile(CConsole& console, const std::wstring& path, Work&& work)
{
    try {
        return work();
    } catch (const std::exception& error) {
        console.Error(path, FailureText(error));
    }
    return FileOutcome::Failed;
}

template <class Work>
int RunOnFiles(CConsole& console, const std::vector<std::wstring>& files, Work&& work)
{
    bool anyFailed = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (const int signalNumber = g_stopSignal) {
            console.EndProgress();
            for (std::size_t j = i; j < files.size(); ++j)
                console.Error(files[j], L"not done: stopped by " + SignalName(signalNumber));
            return 128 + signalNumber;
        }
        console.Progress(i + 1, files.size(), files[i]);
        anyFailed |= RunOnFile(console, files[i], [&] { return work(files[i]); }) == FileOutcome::Failed;
    }
    console.EndProgress();
    return anyFailed ? kExitFailure : kExitSuccess;
}

/// Runs a conversion over files as one deferred-sync batch: a file that is new
/// is synced with the others at the end, once per file system, and the command
/// succeeds only when that sync does (a file it replaces is synced at once).
template <class Work>
int RunConversion(CConsole& console, const std::vector<std::wstring>& files, Work&& work)
{
    qel::DeferredSyncBatch batch;
    int status = RunOnFiles(console, files, std::forward<Work>(work));
    for (const qel::FileError& failure : batch.Finish()) {
        console.Error(failure.path(), L"sync failed, the files written here may not be on disk: " + failure.reason());
        if (status == kExitSuccess)
            status = kExitFailure;
    }
    return status;
}

/// Opens a trace for reading: true when it opened; a failure is reported. The
/// short-file message of a text file that still parsed is a warning.
[[nodiscard]] bool OpenedForReading(CConsole& console, const std::wstring& path, CTraceData& data, FileKind& kind)
{
    const TraceOpenResult result = OpenTraceFile(path, data);
    kind = result.kind;
    if (!result.opened) {
        console.Error(path, MessageOrUnknown(data.m_strError));
        return false;
    }
    if (!data.m_strError.empty())
        console.Warning(path, data.m_strError);
    return true;
}

/// Opens a trace for an export: a memory-trace file's header and values only,
/// without the text lines that an Open builds and an export does not need
/// (half of its time); a text file as OpenedForReading opens it.
[[nodiscard]] bool OpenedForExport(CConsole& console, const std::wstring& path, CTraceData& data, FileKind& kind)
{
    kind = FileKindOf(path);
    if (kind != FileKind::MemTrace)
        return OpenedForReading(console, path, data, kind);
    CMemTraceToText reader(&data);
    qel::InputFile file;
    if (!file.Open(path)) {
        console.Error(path, FileOpenFailedMessage(path));
        return false;
    }
    if (reader.ReadInstrumentHeader(file, data.m_aHeaderBytes, data.m_hdr, data.m_traceHeader) ||
        reader.ReadTraceBuffers(file, data.m_traceHeader, data.m_aStimulus, data.m_aResponse)) {
        console.Error(path, MessageOrUnknown(data.m_strError));
        return false;
    }
    return true;
}

/// The output of an input of a batch: its file name with the extension (from
/// the last ".") replaced and lowered, as the conversions name their files, in
/// folder or, when folder is empty, beside the input.
std::wstring OutputNamedAfter(const std::wstring& input, std::wstring_view extension, const std::wstring& folder)
{
    const std::size_t nameStart = FileNameStart(input);
    std::wstring name = input.substr(nameStart);
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot != 0)
        name.resize(dot);
    name = LowerAsciiLetters(name + std::wstring(extension));
    if (folder.empty())
        return input.substr(0, nameStart) + name;
    return folder.ends_with(L'/') ? folder + name : folder + L'/' + name;
}

/// The outputs a batch has written, so that two inputs named alike (a.mt1 and
/// a.mt2, both giving a.s1p) do not silently write one file twice.
class BatchOutputs {
public:
    /// True when output is this input's alone; false, after reporting the
    /// failure, when an earlier input of the batch wrote it.
    [[nodiscard]] bool Claim(CConsole& console, const std::wstring& input, const std::wstring& output)
    {
        const auto [entry, added] = m_writers.emplace(output, input);
        if (!added && entry->second != input) {
            console.Error(input, L"the output " + output + L" is written from " + entry->second +
                                     L" in this batch already; convert it on its own");
            return false;
        }
        return true;
    }

private:
    std::map<std::wstring, std::wstring> m_writers;  // output: the input written to it
};

/// The bytes of a header side file (.mtrhdr) into data, as its memory-trace
/// file would carry them: true when they are an instrument header a reader
/// takes back; false with the message in data.m_strError.
[[nodiscard]] bool ReadHeaderBytes(const std::wstring& path, CTraceData& data)
{
    qel::InputFile file;
    if (!file.Open(path)) {
        data.m_strError = FileOpenFailedMessage(path);
        return false;
    }
    const std::uint64_t length = file.Length();
    if (length < sizeof(versionIndependentQelHdr) || length > kMaxHeaderBytes) {
        data.m_strError = InvalidDataMessage(L"side file " + path + L" of " +
                                             std::to_wstring(length) + L" bytes (an instrument header has 907 to " +
                                             std::to_wstring(kMaxHeaderBytes) + L")");
        return false;
    }
    data.m_aHeaderBytes.resize(length);
    if (file.Read(data.m_aHeaderBytes.data(), data.m_aHeaderBytes.size()) < data.m_aHeaderBytes.size()) {
        data.m_strError = ReadErrorMessage(path + L"(filesize?)");
        return false;
    }
    std::memcpy(&data.m_hdr, data.m_aHeaderBytes.data(), sizeof data.m_hdr);
    // A header whose own size disagrees with its length would be misread.
    if (std::uint64_t{data.m_hdr.uHdrSize} + kHeaderSizeBase != length) {
        data.m_strError = InvalidDataMessage(L"side file " + path + L": its uHdrSize " +
                                             std::to_wstring(data.m_hdr.uHdrSize) + L" does not match its " +
                                             std::to_wstring(length) + L" bytes");
        return false;
    }
    return true;
}

/// The instrument header that import writes, from a memory-trace file or a
/// side file: true when read; false with the message in data.m_strError.
[[nodiscard]] bool ReadHeaderSource(const std::wstring& path, CTraceData& data)
{
    if (FileKindOf(path) == FileKind::MemTrace)
        return !CMemTraceToText(&data).OpenMemTrace(path, false);
    return ReadHeaderBytes(path, data);
}

/// A reader's error: one that names the file and line itself ("a.s2p:17:
/// ...", by the file's name) gets the path as given in the name's place, so
/// that an editor finds the file; any other gets the path in front.
void ReportReadError(CConsole& console, const std::wstring& path, const std::wstring& error)
{
    const std::wstring_view name = FileNamePart(path);
    if (error.starts_with(name) && error.compare(name.size(), 1, L":") == 0)
        console.ErrorLine(path + error.substr(name.size()));
    else
        console.Error(path, error);
}

} // namespace

void RequestStop(int signalNumber) noexcept { g_stopSignal = signalNumber; }

int RunToText(CConsole& console, const std::vector<std::wstring>& files)
{
    return RunConversion(console, files, [&](const std::wstring& path) {
        const FileKind kind = FileKindOf(path);
        if (kind != FileKind::MemTrace) {
            console.Error(path, kind == FileKind::Refused ? kNoAppropriateFileType
                                                          : L"to-text reads memory-trace files (.mt1 to .mt8)");
            return FileOutcome::Failed;
        }
        CTraceData data;
        if (CMemTraceToText(&data).OpenMemTrace(path, true)) {
            console.Error(path, MessageOrUnknown(data.m_strError));
            return FileOutcome::Failed;
        }
        const std::wstring textName = TextNameOfMemTrace(path);
        console.Note(path + L" -> " + textName + L", " + SideFileName(textName));
        return FileOutcome::Done;
    });
}

int RunToTrace(CConsole& console, const std::vector<std::wstring>& files, std::uint32_t traceNumber)
{
    return RunConversion(console, files, [&](const std::wstring& path) {
        const FileKind kind = FileKindOf(path);
        if (kind != FileKind::Text) {
            console.Error(path, kind == FileKind::Refused ? kNoAppropriateFileType
                                                          : L"to-trace reads text files (.txt)");
            return FileOutcome::Failed;
        }
        CTraceData data;
        if (CTextToMemTrace(&data).OpenText(path, traceNumber, true)) {
            console.Error(path, MessageOrUnknown(data.m_strError));
            return FileOutcome::Failed;
        }
        if (!data.m_strError.empty())
            console.Warning(path, data.m_strError);
        console.Note(path + L" -> " + MemTraceNameOfText(path, traceNumber));
        return FileOutcome::Done;
    });
}

int RunInfo(CConsole& console, const std::vector<std::wstring>& files, bool json)
{
    std::vector<TraceInfo> infos;
    bool first = true;
    const int status = RunOnFiles(console, files, [&](const std::wstring& path) {
        CTraceData data;
        FileKind kind;
        if (!OpenedForReading(console, path, data, kind))
            return FileOutcome::Failed;
        TraceInfo info = CollectTraceInfo(path, kind, data);
        if (json) {
            infos.push_back(std::move(info));
        } else {
            console.Data((first ? L"" : L"\n") + TraceInfoText(info));
            first = false;
        }
        return FileOutcome::Done;
    });
    if (json)
        console.Data(TraceInfoJson(infos));
    return status;
}

int RunCheck(CConsole& console, const std::vector<std::wstring>& files, bool json, bool strict)
{
    std::vector<FileCheck> checks;
    const int status = RunOnFiles(console, files, [&](const std::wstring& path) {
        FileCheck check = CheckTraceFile(path);
        const bool fails = check.HasErrors() || (strict && check.HasWarnings());
        if (json)
            checks.push_back(std::move(check));
        else
            console.Data(FileCheckText(check));
        return fails ? FileOutcome::Failed : FileOutcome::Done;
    });
    if (json)
        console.Data(FileCheckJson(checks));
    return status;
}

int RunShow(CConsole& console, const std::wstring& file)
{
    return RunOnFiles(console, {file}, [&](const std::wstring& path) {
        CTraceData data;
        FileKind kind;
        if (!OpenedForReading(console, path, data, kind))
            return FileOutcome::Failed;
        std::wstring text;
        for (const std::wstring& line : data.m_astrLines) {
            text += WithoutLineEnd(line);
            text += L'\n';
        }
        console.Data(text);
        return FileOutcome::Done;
    });
}

int RunExport(CConsole& console, const std::vector<std::wstring>& files, const ExportSettings& settings)
{
    const bool toStdout = settings.output.empty() && settings.outputDir.empty() && files.size() == 1;
    BatchOutputs outputs;
    auto exportFile = [&](const std::wstring& path) {
        CTraceData data;
        FileKind kind;
        if (!OpenedForExport(console, path, data, kind))
            return FileOutcome::Failed;
        const int factor = ValuesPerStimulus(data.m_aStimulus.size(), data.m_aResponse.size());
        if (factor == 0) {
            console.Error(path, NoFactorMessage(data.m_aStimulus.size(), data.m_aResponse.size()));
            return FileOutcome::Failed;
        }
        ExportOptions options = settings.options;
        options.sourceName = FileNamePart(path);
        options.firmwareVersion = SummarizeTrace(data, FirmwareSourceOf(kind)).firmwareVersion;
        const ExportText text = WriteExchange(ExchangeTraceFromData(data), options);
        if (!text.refusal.empty()) {
            console.Error(path, text.refusal);
            return FileOutcome::Failed;
        }
        if (toStdout) {
            console.DataBytes(text.text);
            return FileOutcome::Done;
        }
        const std::wstring output = !settings.output.empty()
                                        ? settings.output
                                        : OutputNamedAfter(path, ExportExtension(options.format), settings.outputDir);
        // An export over its own source (or the source's side file) would
        // destroy what it is made from.
        const std::wstring sideFile = kind == FileKind::Text ? SideFileName(path) : path;
        if (OutputThatIsAnInput({&output}, {&path, &sideFile}) != nullptr) {
            console.Error(path, OutputIsInputMessage(output));
            return FileOutcome::Failed;
        }
        if (!outputs.Claim(console, path, output))
            return FileOutcome::Failed;
        if (!qel::WriteWholeFile(output, text.text.data(), text.text.size())) {
            console.Error(path, FileOpenFailedMessage(output));
            return FileOutcome::Failed;
        }
        console.Note(path + L" -> " + output);
        return FileOutcome::Done;
    };
    return toStdout ? RunOnFiles(console, files, exportFile) : RunConversion(console, files, exportFile);
}

int RunImport(CConsole& console, const std::vector<std::wstring>& files, const ImportSettings& settings)
{
    // Without --header, TraceDataFromExchange gives the default header.
    CTraceData header;
    if (!settings.header.empty() && !ReadHeaderSource(settings.header, header)) {
        console.Error(settings.header, MessageOrUnknown(header.m_strError));
        return kExitFailure;
    }
    const std::wstring extension = L".mt" + std::to_wstring(settings.traceNumber);
    BatchOutputs outputs;
    return RunConversion(console, files, [&](const std::wstring& path) {
        ImportResult read = ReadExchangeFile(std::filesystem::path(WideToPathBytes(path)), settings.options);
        if (!read.error.empty()) {
            ReportReadError(console, path, read.error);
            return FileOutcome::Failed;
        }
        const ExchangeTrace trace =
            settings.points != 0 ? ResampleLinear(read.trace, settings.points) : std::move(read.trace);
        const std::wstring output =
            !settings.output.empty() ? settings.output : OutputNamedAfter(path, extension, settings.outputDir);
        const bool asText = FileKindOf(output) == FileKind::Text;
        CTraceData data;
        std::wstring error;
        // A memory-trace file holds no text: its values need no lines built.
        if (!TraceDataFromExchange(trace, settings.header.empty() ? nullptr : &header, data, error,
                                   asText ? TraceLines::Built : TraceLines::None)) {
            console.Error(path, error);
            return FileOutcome::Failed;
        }
        const std::wstring sideFile = asText ? SideFileName(output) : std::wstring();
        if (const std::wstring* clash =
                OutputThatIsAnInput({&output, &sideFile}, {&path, &settings.header})) {
            console.Error(path, OutputIsInputMessage(*clash));
            return FileOutcome::Failed;
        }
        if (!outputs.Claim(console, path, output))
            return FileOutcome::Failed;
        const bool failed =
            asText ? CMemTraceToText(&data).SaveAsText(output, data.m_aHeaderBytes, data.m_astrLines)
                   : CTextToMemTrace(&data).WriteMemTrace(output, data.m_aHeaderBytes, data.m_traceHeader,
                                                          data.m_aStimulus, data.m_aResponse);
        if (failed) {
            console.Error(path, MessageOrUnknown(data.m_strError));
            return FileOutcome::Failed;
        }
        for (const std::wstring& note : trace.notes)
            console.NoteAbout(path, note);
        console.Note(path + L" -> " + output + (asText ? L", " + sideFile : std::wstring()));
        return FileOutcome::Done;
    });
}
