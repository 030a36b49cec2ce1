// transform: operations on traces, each file's result saved as a new trace.

#include "tools/convert/commands.h"

#include "analysis/frequency_grid.h"
#include "analysis/operation_sequence.h"
#include "core/atomic_file_writer.h"
#include "core/derived_names.h"
#include "core/exchange_writer.h"
#include "core/failure_text.h"
#include "core/file_kind.h"
#include "core/mem_trace_limits.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/same_file.h"
#include "core/text_encoding.h"
#include "core/trace_file.h"
#include "core/trace_reader.h"
#include "tools/convert/batch.h"

#include <memory>

namespace {

/// The references and fixtures of the steps, read once: the operations, or
/// false after reporting the file that could not be read.
[[nodiscard]] bool ReadOperations(CConsole& console, const TransformSettings& settings,
                                  std::vector<TraceOperation>& operations, std::vector<std::wstring>& inputs)
{
    using Kind = TransformStep::Kind;
    const ReferenceFrequencies rule =
        settings.interpolateReferences ? ReferenceFrequencies::Interpolate : ReferenceFrequencies::MustMatch;
    ImportOptions referenceOptions;
    referenceOptions.parameter = settings.referenceParameter;
    const auto reference = [&](const std::wstring& path) -> std::shared_ptr<const ExchangeTrace> {
        ImportResult read = ReadTrace(path, referenceOptions);
        if (!read.error.empty()) {
            ReportReadError(console, path, read.error);
            return nullptr;
        }
        inputs.push_back(path);
        return std::make_shared<const ExchangeTrace>(std::move(read.trace));
    };
    for (const TransformStep& step : settings.steps) {
        switch (step.kind) {
        case Kind::Divide:
        case Kind::Subtract:
        case Kind::Add:
        case Kind::Multiply: {
            constexpr ReferenceArithmetic kArithmetic[] = {ReferenceArithmetic::Divide, ReferenceArithmetic::Subtract,
                                                           ReferenceArithmetic::Add, ReferenceArithmetic::Multiply};
            auto trace = reference(step.file);
            if (!trace)
                return false;
            operations.push_back(ReferenceOperation{kArithmetic[static_cast<int>(step.kind)], std::move(trace), rule});
            break;
        }
        case Kind::Delay: operations.push_back(DelayOperation{step.number}); break;
        case Kind::RemoveFittedDelay: operations.push_back(RemoveFittedDelayOperation{}); break;
        case Kind::Phase: operations.push_back(PhaseOperation{step.number}); break;
        case Kind::Gain: operations.push_back(GainOperation{step.number}); break;
        case Kind::Smooth: operations.push_back(SmoothOperation{step.number}); break;
        case Kind::Resample: operations.push_back(ResamplePointsOperation{step.points}); break;
        case Kind::Grid: operations.push_back(ResampleOntoOperation{step.frequencies}); break;
        case Kind::GridFrom: {
            auto trace = reference(step.file);
            if (!trace)
                return false;
            operations.push_back(ResampleOntoOperation{trace->frequencies});
            break;
        }
        case Kind::Deembed:
        case Kind::Embed: {
            Outcome<TwoPortFixture> fixture = ReadTwoPortFixture(std::filesystem::path(WideToPathBytes(step.file)));
            if (!fixture) {
                ReportReadError(console, step.file, fixture.error());
                return false;
            }
            for (const std::wstring& note : fixture->notes)
                console.NoteAbout(step.file, note);
            inputs.push_back(step.file);
            operations.push_back(FixtureOperation{step.kind == Kind::Embed,
                                                  std::make_shared<const TwoPortFixture>(std::move(*fixture)), rule});
            break;
        }
        }
    }
    return true;
}

} // namespace

int RunTransform(CConsole& console, const std::vector<std::wstring>& files, const TransformSettings& settings)
{
    std::vector<TraceOperation> operations;
    std::vector<std::wstring> sources;  // the references and fixtures: never written over
    if (!ReadOperations(console, settings, operations, sources))
        return kExitFailure;
    // Without --header, a memory-trace output of a file that carries no header has the default one.
    CTraceData defaultHeader;
    if (!settings.header.empty()) {
        if (!ReadHeaderSource(settings.header, defaultHeader)) {
            console.Error(settings.header, MessageOrUnknown(defaultHeader.m_strError));
            return kExitFailure;
        }
        sources.push_back(settings.header);
    }
    const std::wstring extension = L".mt" + std::to_wstring(settings.traceNumber);
    BatchOutputs claims;
    return RunConversion(console, files, ReleasingOnFailure(claims, [&](const std::wstring& path) {
        CTraceData header;
        const ImportResult read = ReadTrace(path, settings.options, &header);
        if (!read.error.empty()) {
            ReportReadError(console, path, read.error);
            return FileOutcome::Failed;
        }
        Outcome<TransformedTrace> transformed = ApplyOperations(read.trace, operations);
        if (!transformed) {
            console.Error(path, transformed.error());
            return FileOutcome::Failed;
        }
        const ExchangeTrace& result = transformed->trace;
        const std::wstring output =
            !settings.output.empty() ? settings.output : OutputNamedAfter(path, extension, settings.outputDir);

        // What is written: a trace file with the input's header (else
        // --header's, else the default), or an exchange file's text.
        const bool traceFile = FileKindOf(output) != FileKind::Refused;
        const CTraceData* headerSource = !header.m_aHeaderBytes.empty() ? &header
                                         : !settings.header.empty()     ? &defaultHeader
                                                                        : nullptr;
        CTraceData data;
        std::string text;
        if (traceFile) {
            std::wstring error;
            if (!TraceDataFromExchange(result, headerSource, data, error, TraceLines::None)) {
                console.Error(path, result.frequencies.size() > kMaxPoints ? error + L" (resample with --resample)"
                                                                            : error);
                return FileOutcome::Failed;
            }
        } else {
            ExportOptions chosen;
            chosen.format = *ExportFormatForPath(std::filesystem::path(WideToPathBytes(output)));
            const ExportText exported =
                WriteExchange(result, ExportOptionsFor(headerSource != nullptr ? *headerSource : CTraceData{}, path,
                                                       chosen));
            if (!exported.refusal.empty()) {
                console.Error(path, exported.refusal + L"; write a .cti or .csv file");
                return FileOutcome::Failed;
            }
            text = exported.text;
        }

        const std::vector<std::wstring> written = TraceSourceFiles(output);
        std::vector<std::wstring> inputs = TraceSourceFiles(path);
        inputs.insert(inputs.end(), sources.begin(), sources.end());
        if (const std::wstring* clash = OutputThatIsAnInput(written, inputs)) {
            console.Error(path, OutputIsInputMessage(*clash));
            return FileOutcome::Failed;
        }
        if (traceFile ? !ClaimSavedFiles(console, claims, path, {&written.front(), &written.back()})
                      : !ClaimOutputs(console, claims, path, {&output}))
            return FileOutcome::Failed;
        if (traceFile) {
            if (!SaveTraceFile(output, data, SaveFrom::Arrays).saved) {
                console.Error(path, MessageOrUnknown(data.m_strError));
                return FileOutcome::Failed;
            }
        } else {
            const bool saved = qel::IsStreamTarget(output) ? qel::WriteToStream(output, text.data(), text.size())
                                                            : qel::WriteWholeFile(output, text.data(), text.size());
            if (!saved) {
                console.Error(path, FileOpenFailedMessage(output));
                return FileOutcome::Failed;
            }
        }
        for (const std::wstring& note : read.trace.notes)
            console.NoteAbout(path, note);
        for (const std::array<double, 2>& delay : transformed->removedDelays)
            console.NoteAbout(path, L"removed a fitted delay of " + RemovedDelayText(delay, result.valuesPerFrequency));
        console.Note(path + L" -> " + output + (written.size() > 1 ? L", " + written.back() : std::wstring()));
        return FileOutcome::Done;
    }));
}
