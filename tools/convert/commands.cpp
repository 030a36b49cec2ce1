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

/// What the command line adds to a refusal of more points than a memory trace holds.
const std::wstring kResampleHint = L" (resample with --points)";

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
/// short-file message of a text file that still parsed is a warning. An export
/// needs no text lines of a memory-trace file (half of its time).
[[nodiscard]] bool OpenedForReading(CConsole& console, const std::wstring& path, CTraceData& data, FileKind& kind,
                                    TraceLines lines = TraceLines::Built)
{
    const TraceOpenResult result = OpenTraceFile(path, data, lines);
    kind = result.kind;
    if (!result.opened) {
        console.Error(path, MessageOrUnknown(data.m_strError));
        return false;
    }
    if (!data.m_strError.empty())
        console.Warning(path, data.m_strError);
    return true;
}

/// Claims a batch's outputs for an input: true when they are its alone;
/// false, after reporting it, when another input of the batch writes one of them.
[[nodiscard]] bool ClaimOutputs(CConsole& console, BatchOutputs& claims, const std::wstring& input,
                                std::initializer_list<const std::wstring*> outputs)
{
    for (const std::wstring* output : outputs) {
        if (const std::wstring* claimant = claims.Claim(input, *output)) {
            console.Error(input, OutputClaimedMessage(*output, *claimant));
            claims.Release(input);
            return false;
        }
    }
    return true;
}

/// Claims the files a conversion saves whole (a memory-trace file, a text
/// and its side file) for an input: true when they are its alone and none is
/// a pipe or a device; false after reporting why not.
[[nodiscard]] bool ClaimSavedFiles(CConsole& console, BatchOutputs& claims, const std::wstring& input,
                                   std::initializer_list<const std::wstring*> outputs)
{
    for (const std::wstring* output : outputs)
        if (qel::IsStreamTarget(*output)) {
            console.Error(input, qel::StreamTargetMessage(*output));
            return false;
        }
    return ClaimOutputs(console, claims, input, outputs);
}

/// The work on one file of a batch, its claims given up when it fails, so
/// that a file that wrote nothing keeps no other input from its outputs.
template <class Work>
auto ReleasingOnFailure(BatchOutputs& claims, Work&& work)
{
    return [&claims, work = std::forward<Work>(work)](const std::wstring& path) {
        const FileOutcome outcome = work(path);
        if (outcome == FileOutcome::Failed)
            claims.Release(path);
        return outcome;
    };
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
    BatchOutputs claims;
    return RunConversion(console, files, ReleasingOnFailure(claims, [&](const std::wstring& path) {
        const FileKind kind = FileKindOf(path);
        if (kind != FileKind::MemTrace) {
            console.Error(path, kind == FileKind::Refused ? kNoAppropriateFileType
                                                          : L"to-text reads memory-trace files (.mt1 to .mt8)");
            return FileOutcome::Failed;
        }
        const std::wstring textName = TextNameOfMemTrace(path);
        const std::wstring sideFile = SideFileName(textName);
        if (!ClaimSavedFiles(console, claims, path, {&textName, &sideFile}))
            return FileOutcome::Failed;
        CTraceData data;
        if (CMemTraceToText(&data).OpenMemTrace(path, true)) {
            console.Error(path, MessageOrUnknown(data.m_strError));
            return FileOutcome::Failed;
        }
        console.Note(path + L" -> " + textName + L", " + sideFile);
        return FileOutcome::Done;
    }));
}

int RunToTrace(CConsole& console, const std::vector<std::wstring>& files, std::uint32_t traceNumber)
{
    BatchOutputs claims;
    return RunConversion(console, files, ReleasingOnFailure(claims, [&](const std::wstring& path) {
        const FileKind kind = FileKindOf(path);
        if (kind != FileKind::Text) {
            console.Error(path, kind == FileKind::Refused ? kNoAppropriateFileType
                                                          : L"to-trace reads text files (.txt)");
            return FileOutcome::Failed;
        }
        const std::wstring output = MemTraceNameOfText(path, traceNumber);
        if (!ClaimSavedFiles(console, claims, path, {&output}))
            return FileOutcome::Failed;
        CTraceData data;
        if (CTextToMemTrace(&data).OpenText(path, traceNumber, true)) {
            console.Error(path, MessageOrUnknown(data.m_strError));
            return FileOutcome::Failed;
        }
        if (!data.m_strError.empty())
            console.Warning(path, data.m_strError);
        console.Note(path + L" -> " + output);
        return FileOutcome::Done;
    }));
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
    // Each file's report is written as soon as it is made, so that a batch
    // holds one file's problems at a time.
    bool first = true;
    if (json)
        console.Data(L"[");
    const int status = RunOnFiles(console, files, [&](const std::wstring& path) {
        const FileCheck check = CheckTraceFile(path);
        if (json)
            console.Data((first ? L"\n" : L",\n") + FileCheckJson(check));
        else
            console.Data(FileCheckText(check));
        first = false;
        return check.HasErrors() || (strict && check.HasWarnings()) ? FileOutcome::Failed : FileOutcome::Done;
    });
    if (json)
        console.Data(first ? L"]\n" : L"\n]\n");
    return status;
}

int RunShow(CConsole& console, const std::wstring& file)
{
    return RunOnFiles(console, {file}, [&](const std::wstring& path) {
        CTraceData data;
        FileKind kind;
        if (!OpenedForReading(console, path, data, kind))
            return FileOutcome::Failed;
        // Written a few lines at a time: the text is never held a second time.
        constexpr std::size_t kLinesAtATime = 1024;
        std::wstring text;
        for (std::size_t i = 0; i < data.m_astrLines.size(); ++i) {
            text += WithoutLineEnd(data.m_astrLines[i]);
            text += L'\n';
            if ((i + 1) % kLinesAtATime == 0 || i + 1 == data.m_astrLines.size()) {
                console.Data(text);
                text.clear();
            }
        }
        return FileOutcome::Done;
    });
}

int RunExport(CConsole& console, const std::vector<std::wstring>& files, const ExportSettings& settings)
{
    const bool toStdout = settings.output.empty() && settings.outputDir.empty() && files.size() == 1;
    BatchOutputs claims;
    auto exportFile = ReleasingOnFailure(claims, [&](const std::wstring& path) {
        CTraceData data;
        FileKind kind;
        if (!OpenedForReading(console, path, data, kind, TraceLines::None))
            return FileOutcome::Failed;
        const int factor = ValuesPerStimulus(data.m_aStimulus.size(), data.m_aResponse.size());
        if (factor == 0) {
            console.Error(path, NoFactorMessage(data.m_aStimulus.size(), data.m_aResponse.size()));
            return FileOutcome::Failed;
        }
        const ExportOptions options = ExportOptionsFor(data, path, settings.options);
        const ExportText text = WriteExchange(ExchangeTraceFromData(data), options);
        if (!text.refusal.empty()) {
            console.Error(path, text.refusal + (factor == 2 ? L"; use --format csv" : L""));
            return FileOutcome::Failed;
        }
        const std::wstring output = toStdout || !settings.output.empty()
                                        ? settings.output
                                        : OutputNamedAfter(path, ExportExtension(options.format), settings.outputDir);
        // -o /dev/stdout is the standard output, written as without -o.
        if (toStdout || IsSameFile(output, L"/dev/stdout")) {
            console.DataBytes(text.text);
            return FileOutcome::Done;
        }
        // An export over its own source (or the source's side file) would
        // destroy what it is made from.
        const std::vector<std::wstring> sources = TraceSourceFiles(path);
        if (OutputThatIsAnInput({&output}, {&sources.front(), &sources.back()}) != nullptr) {
            console.Error(path, OutputIsInputMessage(output));
            return FileOutcome::Failed;
        }
        if (!ClaimOutputs(console, claims, path, {&output}))
            return FileOutcome::Failed;
        // A pipe or a device (-o /dev/stdout) cannot be replaced whole: the
        // export's text goes straight into it.
        const bool written = qel::IsStreamTarget(output)
                                 ? qel::WriteToStream(output, text.text.data(), text.text.size())
                                 : qel::WriteWholeFile(output, text.text.data(), text.text.size());
        if (!written) {
            console.Error(path, FileOpenFailedMessage(output));
            return FileOutcome::Failed;
        }
        console.Note(path + L" -> " + output);
        return FileOutcome::Done;
    });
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
    // A file of more points than a memory trace holds is refused as soon as
    // its reading passes the count; resampled, only the points the new
    // frequencies need are held.
    ImportOptions options = settings.options;
    options.pointLimit = kMaxPoints;
    options.resampledPoints = settings.points;
    BatchOutputs claims;
    return RunConversion(console, files, ReleasingOnFailure(claims, [&](const std::wstring& path) {
        ImportResult read = ReadExchangeFile(std::filesystem::path(WideToPathBytes(path)), options);
        if (!read.error.empty()) {
            ReportReadError(console, path,
                            read.error.ends_with(TooManyPointsMessage(kMaxPoints)) ? read.error + kResampleHint
                                                                                   : read.error);
            return FileOutcome::Failed;
        }
        const ExchangeTrace& trace = read.trace;
        const std::wstring output =
            !settings.output.empty() ? settings.output : OutputNamedAfter(path, extension, settings.outputDir);
        CTraceData data;
        std::wstring error;
        if (!TraceDataFromExchange(trace, settings.header.empty() ? nullptr : &header, data, error,
                                   TraceLines::None)) {
            console.Error(path, trace.frequencies.size() > kMaxPoints ? error + kResampleHint : error);
            return FileOutcome::Failed;
        }
        const std::vector<std::wstring> written = TraceSourceFiles(output);
        if (const std::wstring* clash =
                OutputThatIsAnInput({&written.front(), &written.back()}, {&path, &settings.header})) {
            console.Error(path, OutputIsInputMessage(*clash));
            return FileOutcome::Failed;
        }
        if (!ClaimSavedFiles(console, claims, path, {&written.front(), &written.back()}))
            return FileOutcome::Failed;
        if (!SaveTraceFile(output, data, SaveFrom::Arrays).saved) {
            console.Error(path, MessageOrUnknown(data.m_strError));
            return FileOutcome::Failed;
        }
        for (const std::wstring& note : trace.notes)
            console.NoteAbout(path, note);
        console.Note(path + L" -> " + output + (written.size() > 1 ? L", " + written.back() : std::wstring()));
        return FileOutcome::Done;
    }));
}
