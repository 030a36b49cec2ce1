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
#include "tools/convert/prepared_ahead.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

/// The references and fixtures of the steps, read once: the operations, or
/// false after reporting the file that could not be read.
[[nodiscard]] bool ReadOperations(CConsole& console, const TransformSettings& settings,
                                  std::vector<TraceOperation>& operations, std::vector<std::wstring>& inputs)
{
    using Kind = TransformStep::Kind;
    // One rule serves the reference arithmetic and the fixtures alike. The steps that only take a
    // grid from a file do not use it.
    const ReferenceFrequencies rule =
        settings.interpolateReferences ? ReferenceFrequencies::Interpolate : ReferenceFrequencies::MustMatch;
    // References have a parameter choice of their own, apart from settings.options, which governs
    // how the files to transform are read.
    ImportOptions referenceOptions;
    referenceOptions.parameter = settings.referenceParameter;
    // A null result means the error has been reported already, so callers just return false. The
    // path joins inputs only after a successful read, and the trace is held as const because the
    // operations made from it serve every file of the batch.
    const auto reference = [&](const std::wstring& path) -> std::shared_ptr<const ExchangeTrace> {
        ImportResult read = ReadTrace(path, referenceOptions);
        if (!read.error.empty()) {
            ReportReadError(console, path, read.error);
            return nullptr;
        }
        inputs.push_back(path);
        return std::make_shared<const ExchangeTrace>(std::move(read.trace));
    };
    // Each step appends exactly one operation, so the operations keep the order of the steps. That
    // order matters: dividing by a reference and then adding it gives another result than adding
    // first.
    for (const TransformStep& step : settings.steps) {
        switch (step.kind) {
        case Kind::Divide:
        case Kind::Subtract:
        case Kind::Add:
        case Kind::Multiply: {
            // Indexed by the step kind's own number, so Divide, Subtract, Add and Multiply must
            // stay the first four kinds, in this order. Moving one of them in the enumeration
            // would still compile but pick another arithmetic.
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
            // Only the frequencies are handed on; the values of that trace play no part in the
            // result.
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
            // The notes have to be shown before the fixture is moved into its operation below.
            for (const std::wstring& note : fixture->notes)
                console.NoteAbout(step.file, note);
            inputs.push_back(step.file);
            // Embedding and de-embedding share one operation type; the flag is true for embedding.
            operations.push_back(FixtureOperation{step.kind == Kind::Embed,
                                                  std::make_shared<const TwoPortFixture>(std::move(*fixture)), rule});
            break;
        }
        }
    }
    return true;
}

/// What transform makes of one file before anything is checked or written:
/// the output's name and bytes, or why there are none.
struct TransformedFile {
    std::wstring error;      // empty when the file was transformed
    bool readError = false;  // error is the reader's, reported as ReportReadError does
    std::wstring output;
    // Tells which of the two results is filled: data when true, text when false.
    bool traceFile = false;
    CTraceData data;         // a memory-trace or text output
    std::string text;        // an exchange-file output
    std::vector<std::wstring> notes;
    std::vector<FileIdentity> read;  // the files read (the trace and its side file), as they were named then

    // A failed result carries no output name or contents, so error has to be looked at before any
    // other field is used.
    static TransformedFile Failed(std::wstring error, bool readError = false)
    {
        TransformedFile failed;
        failed.error = std::move(error);
        failed.readError = readError;
        return failed;
    }
};

} // namespace

// Reads what all files share first, then hands the batch three functions: transform prepares one
// file in memory, writtenSince tells whether that work is out of date, and save claims, writes and
// reports. Keeping the writing out of transform is what lets files be prepared before their turn.
int RunTransform(CConsole& console, const std::vector<std::wstring>& files, const TransformSettings& settings)
{
    std::vector<TraceOperation> operations;
    std::vector<std::wstring> sources;  // the references and fixtures: never written over
    if (!ReadOperations(console, settings, operations, sources))
        return kExitFailure;
    // Without --header, a memory-trace output of a file that carries no header has the default one.
    CTraceData defaultHeader;
    // A header that cannot be read ends the run before any file is transformed, even if no file
    // turns out to need it.
    if (!settings.header.empty()) {
        if (!ReadHeaderSource(settings.header, defaultHeader)) {
            console.Error(settings.header, MessageOrUnknown(defaultHeader.m_strError));
            return kExitFailure;
        }
        // Listed with the references so that save refuses an output that would replace the header
        // file.
        sources.push_back(settings.header);
    }
    // Used only when the output is named after the input: with trace number 4, a.mt1 becomes
    // a.mt4.
    const std::wstring extension = L".mt" + std::to_wstring(settings.traceNumber);

    // Reads, operates and makes the output's bytes: nothing shared is changed,
    // so that it may run ahead on a thread of its own.
    const auto transformFile = [&](const std::wstring& path) {
        // A fresh object for each file, so that header bytes of one file cannot reach the next. If
        // it still has none after the read, the file carried no header.
        CTraceData header;
        const ImportResult read = ReadTrace(path, settings.options, &header);
        if (!read.error.empty())
            return TransformedFile::Failed(read.error, true);
        Outcome<TransformedTrace> transformed = ApplyOperations(read.trace, operations);
        if (!transformed)
            return TransformedFile::Failed(transformed.error());
        // Refers into transformed, which therefore has to stay alive until the output has been
        // made.
        const ExchangeTrace& result = transformed->trace;
        TransformedFile file;
        file.output = !settings.output.empty() ? settings.output : OutputNamedAfter(path, extension, settings.outputDir);

        // What is written: a trace file with the input's header (else
        // --header's, else the default), or an exchange file's text.
        file.traceFile = FileKindOf(file.output) != FileKind::Refused;
        // Null asks for the default header. Otherwise the pointer refers to this call's header or
        // to the shared defaultHeader, so it must not be kept in the returned file.
        const CTraceData* headerSource = !header.m_aHeaderBytes.empty() ? &header
                                         : !settings.header.empty()     ? &defaultHeader
                                                                        : nullptr;
        if (file.traceFile) {
            std::wstring error;
            // The advice to resample is added only when the number of points is over the limit.
            // With a limit of 2001, a trace of 2002 points gets it, while a value beyond the float
            // range is reported as it is.
            if (!TraceDataFromExchange(result, headerSource, file.data, error, TraceLines::None))
                return TransformedFile::Failed(result.frequencies.size() > kMaxPoints
                                                   ? error + L" (resample with --resample)"
                                                   : error);
        } else {
            ExportOptions chosen;
            // Relies on the extension being one that ExportFormatForPath knows, since the result
            // is dereferenced at once. A name such as x.doc is turned down as a usage error.
            chosen.format = *ExportFormatForPath(std::filesystem::path(WideToPathBytes(file.output)));
            // The options are always built from some trace data: without a header source an empty
            // CTraceData is passed, where the branch above passes null.
            ExportText exported = WriteExchange(
                result, ExportOptionsFor(headerSource != nullptr ? *headerSource : CTraceData{}, path, chosen));
            if (!exported.refusal.empty())
                return TransformedFile::Failed(exported.refusal + L"; write a .cti or .csv file");
            file.text = std::move(exported.text);
        }
        // The reader's notes come first, followed by one for each fitted delay that was removed.
        file.notes = read.trace.notes;
        for (const std::array<double, 2>& delay : transformed->removedDelays)
            file.notes.push_back(L"removed a fitted delay of " +
                                 RemovedDelayText(delay, result.valuesPerFrequency));
        return file;
    };
    // The files it reads are looked at first: if the batch writes one of them
    // before this file's turn, it is read again then.
    FileIdentities identities;
    std::mutex identitiesInUse;  // by the thread ahead, and here for a file read again
    // The identities are taken before the file is read. Taken afterwards, they could describe a
    // file written in between, and the outdated contents would go unnoticed. They are attached to
    // failed results too, so a file that was missing when looked at can be tried again.
    const auto transform = [&](const std::wstring& path) {
        std::vector<FileIdentity> looked;
        {
            // Held for the lookup alone; reading and computing go on outside the lock, so they do
            // not hold up another lookup.
            const std::lock_guard lock(identitiesInUse);
            for (const std::wstring& source : TraceSourceFiles(path))
                looked.push_back(identities.Of(source));
        }
        TransformedFile file = transformFile(path);
        file.read = std::move(looked);
        return file;
    };

    // Shared by writtenSince and save through references, so it has to outlive the call that runs
    // the batch.
    BatchOutputs claims;
    // One match is enough: a trace is out of date if either the file itself or its side file has
    // been claimed as an output.
    const auto writtenSince = [&claims](const TransformedFile& file) {
        return std::any_of(file.read.begin(), file.read.end(),
                           [&claims](const FileIdentity& read) { return claims.Claimed(read); });
    };
    // Checks, claims, writes and reports, in that order. An output is claimed before it is
    // written, so a refused file leaves the disk untouched.
    const auto save = [&](const std::wstring& path, TransformedFile&& file) {
        // Errors wait in the result until the file's turn, which keeps the messages in the order
        // of the files on the command line.
        if (!file.error.empty()) {
            if (file.readError)
                ReportReadError(console, path, file.error);
            else
                console.Error(path, file.error);
            return FileOutcome::Failed;
        }
        const std::wstring& output = file.output;
        // Needs at least one name, as front and back are used below. With a single name both are
        // the same string.
        const std::vector<std::wstring> written = TraceSourceFiles(output);
        if (file.traceFile) {
            const std::vector<std::wstring> read = TraceSourceFiles(path);
            // Holds pointers, not copies: they refer to read and sources, neither of which may
            // change before the claim has been made.
            std::vector<const std::wstring*> inputs = {&read.front(), &read.back()};
            for (const std::wstring& source : sources)
                inputs.push_back(&source);
            if (!ClaimSavedFiles(console, claims, path, {&written.front(), &written.back()}, inputs))
                return FileOutcome::Failed;
            if (!SaveTraceFile(output, file.data, SaveFrom::Arrays).saved) {
                console.Error(path, MessageOrUnknown(file.data.m_strError));
                return FileOutcome::Failed;
            }
        } else {
            // Here the output is compared with the inputs in a step of its own, before the claim;
            // a trace file passes its inputs along with the claim instead.
            std::vector<std::wstring> inputs = TraceSourceFiles(path);
            inputs.insert(inputs.end(), sources.begin(), sources.end());
            if (const std::wstring* clash = OutputThatIsAnInput(written, inputs)) {
                console.Error(path, OutputIsInputMessage(*clash));
                return FileOutcome::Failed;
            }
            if (!ClaimOutputs(console, claims, path, {&output}))
                return FileOutcome::Failed;
            const std::string& text = file.text;
            // A stream target is written to directly, anything else as a whole file. The length is
            // passed along, so the text needs no terminating zero.
            const bool saved = qel::IsStreamTarget(output) ? qel::WriteToStream(output, text.data(), text.size())
                                                            : qel::WriteWholeFile(output, text.data(), text.size());
            if (!saved) {
                console.Error(path, FileOpenFailedMessage(output));
                return FileOutcome::Failed;
            }
        }
        // Reached only after a successful save, so a file that failed shows its error without the
        // notes.
        for (const std::wstring& note : file.notes)
            console.NoteAbout(path, note);
        // A second name in written is the side file, shown after the output and a comma.
        console.Note(path + L" -> " + output + (written.size() > 1 ? L", " + written.back() : std::wstring()));
        return FileOutcome::Done;
    };
    return RunConversionPreparingAhead(console, files, transform, writtenSince, ReleasingOnFailure(claims, save));
}
