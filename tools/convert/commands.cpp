/*
 * Carries out the to-text, to-trace, info, check, show, export and import subcommands. Each
 * function wraps its work on one path in a lambda, hands that to RunOnFiles or RunConversion, and
 * returns the status it gets back, so the lambda itself just reports trouble on the console and
 * answers Done or Failed. The lambdas that write files follow one order: settle the output names,
 * claim them, write, then print a "source -> output" note. Claims live in a BatchOutputs declared
 * outside the lambda, so the files of one run share them, while trace data is created afresh for
 * each file.
 */
#include "tools/convert/commands.h"

#include "analysis/limit_mask.h"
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
#include "tools/convert/batch.h"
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

/// What the command line adds to a refusal of more points than a memory trace holds.
const std::wstring kResampleHint = L" (resample with --points)";

/// Opens a trace for reading: true when it opened; a failure is reported. The
/// short-file message of a text file that still parsed is a warning. An export
/// needs no text lines of a memory-trace file (half of its time).
[[nodiscard]] bool OpenedForReading(CConsole& console, const std::wstring& path, CTraceData& data, FileKind& kind,
                                    TraceLines lines = TraceLines::Built)
{
    // The kind is handed back before success is tested, so the caller has it either way.
    // m_strError has two roles, told apart by result.opened: the reason for a failure, or a remark
    // on a trace that did open.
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

} // namespace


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
        // The converter below is given the path and not these names, so they must be the ones it
        // derives itself; otherwise the claim and the closing note would speak of other files than
        // those written.
        const std::wstring textName = TextNameOfMemTrace(path);
        const std::wstring sideFile = SideFileName(textName);
        // Claimed before the conversion runs, so a refused claim leaves this file unconverted.
        if (!ClaimSavedFiles(console, claims, path, {&textName, &sideFile}))
            return FileOutcome::Failed;
        CTraceData data;
        // True means failure here, the opposite of OpenedForReading.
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
        // The same traceNumber goes to OpenText below, which keeps the claimed name and the saved
        // file in step.
        const std::wstring output = MemTraceNameOfText(path, traceNumber);
        if (!ClaimSavedFiles(console, claims, path, {&output}))
            return FileOutcome::Failed;
        CTraceData data;
        if (CTextToMemTrace(&data).OpenText(path, traceNumber, true)) {
            console.Error(path, MessageOrUnknown(data.m_strError));
            return FileOutcome::Failed;
        }
        // The conversion has succeeded by now, so text left in m_strError is a warning and the
        // file still counts as Done.
        if (!data.m_strError.empty())
            console.Warning(path, data.m_strError);
        console.Note(path + L" -> " + output);
        return FileOutcome::Done;
    }));
}

int RunInfo(CConsole& console, const std::vector<std::wstring>& files, bool json)
{
    // Filled for JSON output alone: the array is printed in one piece after the last file, whereas
    // text blocks go out as they are made.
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
            // The blank line goes in front of a block, not after it, so none trails the last one.
            // A file that failed to open leaves first as it was, and the next good file still
            // starts without a gap.
            console.Data((first ? L"" : L"\n") + TraceInfoText(info));
            first = false;
        }
        return FileOutcome::Done;
    });
    if (json)
        console.Data(TraceInfoJson(infos));
    return status;
}

int RunCheck(CConsole& console, const std::vector<std::wstring>& files, bool json, bool strict,
             const std::wstring& limits)
{
    // Read once, before the opening bracket is printed, so an unreadable mask ends the command
    // without leaving half a JSON array on the output.
    std::optional<LimitMask> mask;
    if (!limits.empty()) {
        Outcome<LimitMask> read = ReadLimitMaskFile(std::filesystem::path(WideToPathBytes(limits)));
        if (!read) {
            ReportReadError(console, limits, read.error());
            return kExitFailure;
        }
        mask = std::move(*read);
    }
    // Each file's report is written as soon as it is made, so that a batch
    // holds one file's problems at a time.
    bool first = true;
    if (json)
        console.Data(L"[");
    const int status = RunOnFiles(console, files, [&](const std::wstring& path) {
        FileCheck check = CheckTraceFile(path);
        if (mask)
            CheckTraceLimits(check, *mask);
        // The comma comes before a report because it isn't known yet whether another file follows.
        // Two files give "[", "\nA", ",\nB" and then "\n]\n".
        if (json)
            console.Data((first ? L"\n" : L",\n") + FileCheckJson(check));
        else
            console.Data(FileCheckText(check));
        first = false;
        // limits is tested before pass is read, since a check made without a mask has no limit
        // result to look at. A file with warnings alone is Done normally and Failed under strict.
        const bool beyondLimits = check.limits && !check.limits->pass;
        return check.HasErrors() || beyondLimits || (strict && check.HasWarnings()) ? FileOutcome::Failed
                                                                                     : FileOutcome::Done;
    });
    // If no file was reported, first is still true and the output closes as "[]", which is still a
    // valid array.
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
            // Each line's own ending is dropped and a plain newline added, so the output is
            // uniform whatever endings the lines were held with.
            text += WithoutLineEnd(data.m_astrLines[i]);
            text += L'\n';
            // The second condition flushes the remainder: 2500 lines go out as 1024, 1024 and 452.
            // With exactly 2048 both conditions meet on the last line, so no empty write follows.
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
    // Two files with neither option set don't qualify: their texts would run together on one
    // stream, so each gets a file beside its source.
    const bool toStdout = settings.output.empty() && settings.outputDir.empty() && files.size() == 1;
    BatchOutputs claims;
    auto exportFile = ReleasingOnFailure(claims, [&](const std::wstring& path) {
        CTraceData data;
        FileKind kind;
        if (!OpenedForReading(console, path, data, kind, TraceLines::None))
            return FileOutcome::Failed;
        // Zero means the two array sizes don't fit together, and the export stops before the
        // exchange trace is built from them. The factor is kept because a refusal by the writer
        // gets the csv hint when it is 2.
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
        // With toStdout set this is just the empty settings.output. The test below checks toStdout
        // first, so IsSameFile is never asked about that empty name.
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
        // front and back cover a trace of one file as well as one with a side file; for a single
        // file both point to the same name. The test comes before the claim and the write, while
        // the source is still intact.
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
    // Output to stdout creates no file, so it runs without the batch that RunConversion saves in.
    // An explicit -o /dev/stdout leaves toStdout false and does go through RunConversion.
    return toStdout ? RunOnFiles(console, files, exportFile) : RunConversion(console, files, exportFile);
}

int RunImport(CConsole& console, const std::vector<std::wstring>& files, const ImportSettings& settings)
{
    // Without --header, TraceDataFromExchange gives the default header.
    CTraceData header;
    // Read once and shared by the whole batch; if it can't be read, the command ends before the
    // first import.
    if (!settings.header.empty() && !ReadHeaderSource(settings.header, header)) {
        console.Error(settings.header, MessageOrUnknown(header.m_strError));
        return kExitFailure;
    }
    // A traceNumber of 3 gives ".mt3". It is not used when settings.output names the file.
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
            // The message is matched by its end, so text in front of it doesn't hide the match.
            // Other read errors go out without the hint, as resampling would not cure them.
            ReportReadError(console, path,
                            read.error.ends_with(TooManyPointsMessage(kMaxPoints)) ? read.error + kResampleHint
                                                                                   : read.error);
            return FileOutcome::Failed;
        }
        // A reference into read, which therefore has to stay alive until the notes are printed
        // below.
        const ExchangeTrace& trace = read.trace;
        const std::wstring output =
            !settings.output.empty() ? settings.output : OutputNamedAfter(path, extension, settings.outputDir);
        CTraceData data;
        std::wstring error;
        // No text lines are built here, so the save below has to work from the arrays
        // (SaveFrom::Arrays).
        if (!TraceDataFromExchange(trace, settings.header.empty() ? nullptr : &header, data, error,
                                   TraceLines::None)) {
            console.Error(path, trace.frequencies.size() > kMaxPoints ? error + kResampleHint : error);
            return FileOutcome::Failed;
        }
        // One name for a memory-trace output, two when a side file goes with it; front and back
        // serve both cases. The input and the header source are passed to the claim too, since an
        // output could fall on either.
        const std::vector<std::wstring> written = TraceSourceFiles(output);
        if (!ClaimSavedFiles(console, claims, path, {&written.front(), &written.back()}, {&path, &settings.header}))
            return FileOutcome::Failed;
        if (!SaveTraceFile(output, data, SaveFrom::Arrays).saved) {
            console.Error(path, MessageOrUnknown(data.m_strError));
            return FileOutcome::Failed;
        }
        // Notes wait until the save has succeeded, so a file that fails shows its error without
        // remarks about a result that doesn't exist.
        for (const std::wstring& note : trace.notes)
            console.NoteAbout(path, note);
        console.Note(path + L" -> " + output + (written.size() > 1 ? L", " + written.back() : std::wstring()));
        return FileOutcome::Done;
    }));
}
