#include "core/text_check.h"

#include "core/text_check_line.h"
#include "core/line_trim.h"
#include "core/mem_trace_limits.h"
#include "core/number_format.h"
#include "core/trace_text.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The lines are held in chunks of about kChunkLines, each with a summary of
// its lines: an edit reads the lines it replaced, summarises the chunks they
// lie in again and then adds up the summaries of all chunks, so that its cost
// grows with the chunk size and the number of chunks, not with the text.
// What a line means depends on the lines before it (whether it is still in
// the comment block, its data-line number, whether it carries a frequency at
// factor 2, the frequency before it); the summaries are kept for every case
// that can arise and the adding-up picks the right one.

namespace {

using namespace text_check;

constexpr std::size_t kChunkLines = 128;
constexpr std::size_t kMaxChunkLines = 2 * kChunkLines;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

/// The comment block's factor lines folded in order: the first one holding 1
/// or 2 sets the factor; until then each one sets it.
struct FactorFold {
    bool found = false;
    int factor = 0;               // the valid factor when found, else the last factor line's number
    std::size_t line = kNone;     // the line that set it (chunk offset in a chunk's summary)
    bool any = false;             // a factor line at all

    void Add(int lineFactor, std::size_t lineIndex)
    {
        if (found)
            return;
        any = true;
        factor = lineFactor;
        line = lineIndex;
        found = IsValidFactor(lineFactor);
    }
    void Add(const FactorFold& later, std::size_t lineOffset)
    {
        if (!found && later.any)
            *this = FactorFold{later.found, later.factor, later.line + lineOffset, true};
    }
};

/// The frequency lines of a run of data lines under one pattern of which
/// lines carry a frequency.
struct FrequencyRun {
    std::size_t notes = 0;          // notes on the frequencies of readable lines
    std::size_t orderWarnings = 0;  // frequencies that do not increase, within the run
    bool any = false;               // a readable line carries a frequency
    double first = 0.0;
    double last = 0.0;
};

/// The patterns: at factor 1 every data line carries a frequency; at factor 2
/// every other one, starting with the run's first data line or with its second.
enum Pattern : std::size_t { kEveryLine, kFirstOfPairs, kSecondOfPairs, kPatterns };

Pattern PatternOf(int factor, std::size_t dataLinesBefore)
{
    if (factor != 2)
        return kEveryLine;
    return dataLinesBefore % 2 == 0 ? kFirstOfPairs : kSecondOfPairs;
}

bool CarriesFrequency(int factor, std::size_t dataLine)
{
    return factor != 2 || (dataLine - 1) % 2 == 0;
}

/// True when a frequency after `before` does not increase on it.
bool DoesNotIncrease(double before, double frequency) { return !(frequency > before); }

/// The non-blank lines of a run read as data lines.
struct DataSummary {
    std::size_t dataLines = 0;
    std::size_t missingLines = 0;
    std::size_t firstMissing = kNone;  // offset in the chunk
    std::size_t partNotes = 0;         // on readable lines
    FrequencyRun runs[kPatterns];

    std::size_t Problems(Pattern pattern, bool withNotes) const
    {
        const std::size_t notes = withNotes ? partNotes + runs[pattern].notes : 0;
        return missingLines + notes + runs[pattern].orderWarnings;
    }
};

DataSummary SummarizeData(std::span<const LineState> lines, std::size_t from)
{
    DataSummary summary;
    for (std::size_t offset = from; offset < lines.size(); ++offset) {
        const LineState& line = lines[offset];
        if (line.kind == LineKind::Blank)
            continue;
        const std::size_t ordinal = summary.dataLines++;
        if (!line.Readable()) {
            if (summary.missingLines++ == 0)
                summary.firstMissing = offset;
            continue;
        }
        summary.partNotes += (line.notes[1] != Note::None ? 1 : 0) + (line.notes[2] != Note::None ? 1 : 0);
        for (std::size_t pattern = 0; pattern < kPatterns; ++pattern) {
            const bool carries = pattern == kEveryLine || (ordinal % 2 == 0) == (pattern == kFirstOfPairs);
            if (!carries)
                continue;
            FrequencyRun& run = summary.runs[pattern];
            const double frequency = line.values[0];
            run.notes += line.notes[0] != Note::None ? 1 : 0;
            if (run.any)
                run.orderWarnings += DoesNotIncrease(run.last, frequency) ? 1 : 0;
            else
                run.first = frequency;
            run.any = true;
            run.last = frequency;
        }
    }
    return summary;
}

/// The lines [0, end) read as comment-block lines.
FactorFold FoldFactorLines(std::span<const LineState> lines, std::size_t end)
{
    FactorFold fold;
    for (std::size_t offset = 0; offset < end && !fold.found; ++offset) {
        if (lines[offset].factorLine)
            fold.Add(lines[offset].factor, offset);
    }
    return fold;
}

struct Chunk {
    std::vector<LineState> lines;
    std::size_t nonBlank = 0;
    std::size_t firstPlain = kNone;  // the first line without "#": the comment block ends before it
    FactorFold fold;                 // all lines read as comment-block lines
    DataSummary data;                // all lines read as data lines

    void Summarize()
    {
        nonBlank = 0;
        firstPlain = kNone;
        for (std::size_t offset = 0; offset < lines.size(); ++offset) {
            if (lines[offset].kind == LineKind::Blank)
                continue;
            ++nonBlank;
            if (lines[offset].kind == LineKind::Plain && firstPlain == kNone)
                firstPlain = offset;
        }
        fold = FoldFactorLines(lines, lines.size());
        data = SummarizeData(lines, 0);
    }
};

/// The text before a chunk, as far as its lines depend on it.
struct ChunkEntry {
    std::size_t firstLine = 0;
    std::size_t dataLinesBefore = 0;
    std::size_t dataLines = 0;        // in the chunk
    bool blockEndsBefore = false;     // every line of the chunk is past the comment block
    std::size_t blockEnd = 0;         // else: the chunk offset where the block ends (the size when it does not)
    bool frequencyBefore = false;     // a readable frequency line before the chunk
    double lastFrequency = 0.0;
    bool hasProblems = false;
};

/// Where one line stands in the text.
struct LineContext {
    bool data = false;            // a data line (else blank or in the comment block)
    std::size_t dataLine = 0;     // 1-based
    bool carriesFrequency = false;
    bool frequencyBefore = false; // a readable frequency line before this one
    double lastFrequency = 0.0;
};

/// One problem of a line, before it becomes text.
enum class ProblemKind : std::uint8_t {
    NoValidFactor,
    MissingNumber,
    TooManyDataLines,
    Relation,
    FrequencyNote,
    RealPartNote,
    ImagPartNote,
    RepeatedFrequency,
    FrequencyNotIncreasing,
    TooManyValues,
};

bool IsError(ProblemKind kind) { return kind <= ProblemKind::Relation; }

std::wstring CountText(std::size_t count, std::wstring_view one, std::wstring_view many)
{
    return FormatDecimal(static_cast<long long>(count)) + L" " + std::wstring(count == 1 ? one : many);
}

} // namespace

struct TextCheck::Model {
    std::vector<Chunk> chunks;
    std::vector<std::size_t> chunkStarts{0};  // the first line of each chunk, then the line count
    bool savedAsMemTrace = false;
    bool numbersFromMemTrace = false;

    // The text as a whole, from Recount.
    std::vector<ChunkEntry> entries;
    std::size_t blockChunk = kNone;  // the chunk where the comment block ends, kNone: it never ends
    FactorFold fold;
    int factor = 1;                  // the factor the data lines are read with
    std::size_t dataLines = 0;
    std::size_t missingLines = 0;
    std::size_t firstMissingDataLine = 0;  // 0: none
    std::size_t warnings = 0;
    bool anyFrequency = false;
    double firstFrequency = 0.0;
    double lastFrequency = 0.0;
    // Problems of the text as a whole, each on one line (kNone: none).
    std::size_t factorErrorLine = kNone;
    std::size_t tooManyDataLine = kNone;  // the data line (1-based) where the parse stops
    std::size_t tooManyLine = kNone;
    std::size_t relationLine = kNone;
    std::size_t tooManyValuesLine = kNone;

    std::size_t LineCount() const { return chunkStarts.back(); }

    std::size_t ChunkOf(std::size_t line) const
    {
        return static_cast<std::size_t>(std::upper_bound(chunkStarts.begin(), chunkStarts.end(), line) -
                                        chunkStarts.begin()) -
               1;
    }

    void RebuildStarts()
    {
        chunkStarts.resize(chunks.size() + 1);
        std::size_t line = 0;
        for (std::size_t c = 0; c < chunks.size(); ++c) {
            chunkStarts[c] = line;
            line += chunks[c].lines.size();
        }
        chunkStarts.back() = line;
    }

    /// Calls visit(line, state, context) for the lines [first, end) in order;
    /// stops early when visit returns false.
    template <typename Visit>
    void Walk(std::size_t first, std::size_t end, Visit&& visit) const
    {
        end = std::min(end, LineCount());
        if (first >= end)
            return;
        std::size_t c = ChunkOf(first);
        LineContext context;
        context.dataLine = entries[c].dataLinesBefore;
        context.frequencyBefore = entries[c].frequencyBefore;
        context.lastFrequency = entries[c].lastFrequency;
        for (; c < chunks.size(); ++c) {
            const ChunkEntry& entry = entries[c];
            const std::vector<LineState>& lines = chunks[c].lines;
            for (std::size_t offset = 0; offset < lines.size(); ++offset) {
                const std::size_t line = entry.firstLine + offset;
                if (line >= end)
                    return;
                const LineState& state = lines[offset];
                context.data = state.kind != LineKind::Blank && (entry.blockEndsBefore || offset >= entry.blockEnd);
                if (context.data) {
                    ++context.dataLine;
                    context.carriesFrequency = CarriesFrequency(factor, context.dataLine);
                }
                if (line >= first && !visit(line, state, static_cast<const LineContext&>(context)))
                    return;
                if (context.data && context.carriesFrequency && state.Readable()) {
                    context.frequencyBefore = true;
                    context.lastFrequency = state.values[0];
                }
            }
        }
    }

    /// The editor line of a data line (1-based).
    std::size_t LineOfDataLine(std::size_t dataLine) const
    {
        const auto after = std::upper_bound(entries.begin(), entries.end(), dataLine - 1,
                                            [](std::size_t n, const ChunkEntry& e) { return n < e.dataLinesBefore; });
        const std::size_t c = static_cast<std::size_t>(after - entries.begin()) - 1;
        std::size_t found = kNone;
        Walk(entries[c].firstLine, LineCount(), [&](std::size_t line, const LineState&, const LineContext& context) {
            if (context.data && context.dataLine == dataLine) {
                found = line;
                return false;
            }
            return true;
        });
        return found;
    }

    void Recount()
    {
        // The comment block: chunk by chunk until one holds a line without "#".
        fold = FactorFold{};
        blockChunk = kNone;
        entries.assign(chunks.size(), ChunkEntry{});
        for (std::size_t c = 0; c < chunks.size(); ++c) {
            entries[c].firstLine = chunkStarts[c];
            entries[c].blockEnd = chunks[c].lines.size();
        }
        for (std::size_t c = 0; c < chunks.size(); ++c) {
            if (chunks[c].firstPlain != kNone) {
                blockChunk = c;
                entries[c].blockEnd = chunks[c].firstPlain;
                fold.Add(FoldFactorLines(chunks[c].lines, chunks[c].firstPlain), chunkStarts[c]);
                break;
            }
            fold.Add(chunks[c].fold, chunkStarts[c]);
        }
        factor = fold.found ? fold.factor : 1;

        // The data lines, from there on.
        dataLines = 0;
        missingLines = 0;
        firstMissingDataLine = 0;
        warnings = 0;
        anyFrequency = false;
        for (std::size_t c = blockChunk == kNone ? chunks.size() : blockChunk; c < chunks.size(); ++c) {
            ChunkEntry& entry = entries[c];
            entry.blockEndsBefore = c != blockChunk;
            entry.dataLinesBefore = dataLines;
            entry.frequencyBefore = anyFrequency;
            entry.lastFrequency = lastFrequency;
            const DataSummary partial = c == blockChunk ? SummarizeData(chunks[c].lines, entry.blockEnd) : DataSummary{};
            const DataSummary& data = c == blockChunk ? partial : chunks[c].data;
            const Pattern pattern = PatternOf(factor, dataLines);
            const FrequencyRun& run = data.runs[pattern];
            const bool orderAtStart = anyFrequency && run.any && DoesNotIncrease(lastFrequency, run.first);
            entry.dataLines = data.dataLines;
            entry.hasProblems = data.Problems(pattern, !numbersFromMemTrace) != 0 || orderAtStart;
            if (firstMissingDataLine == 0 && data.missingLines != 0)
                firstMissingDataLine = dataLines + 1 + NonBlankBetween(c, entry.blockEndsBefore ? 0 : entry.blockEnd,
                                                                      data.firstMissing);
            dataLines += data.dataLines;
            missingLines += data.missingLines;
            warnings += (numbersFromMemTrace ? 0 : data.partNotes + run.notes) + run.orderWarnings + (orderAtStart ? 1 : 0);
            if (run.any) {
                if (!anyFrequency)
                    firstFrequency = run.first;
                anyFrequency = true;
                lastFrequency = run.last;
            }
        }

        // Problems of the text as a whole, placed on one line each.
        factorErrorLine = kNone;
        if (!fold.found)
            factorErrorLine = fold.any ? fold.line : FirstNonBlankLine();
        const std::size_t skipped = fold.found && firstMissingDataLine != 0 && firstMissingDataLine <= kMaxDataLines + 1
                                        ? 1
                                        : 0;
        tooManyDataLine = dataLines - skipped > kMaxDataLines ? kMaxDataLines + 1 + skipped : kNone;
        tooManyLine = tooManyDataLine != kNone ? LineOfDataLine(tooManyDataLine) : kNone;
        relationLine = kNone;
        if (fold.found && tooManyDataLine == kNone && !RelationFits())
            relationLine = dataLines != 0 ? LineOfDataLine(dataLines) : fold.line;
        tooManyValuesLine = savedAsMemTrace && dataLines > kMaxPoints ? LineOfDataLine(kMaxPoints + 1u) : kNone;
        warnings += tooManyValuesLine != kNone ? 1 : 0;
        for (const std::size_t line : {factorErrorLine, tooManyLine, relationLine, tooManyValuesLine}) {
            if (line != kNone && line < LineCount())
                entries[ChunkOf(line)].hasProblems = true;
        }
    }

    /// The lines of the problems of the text as a whole (kNone: none).
    std::array<std::size_t, 4> TextProblemLines() const
    {
        return {factorErrorLine, tooManyLine, relationLine, tooManyValuesLine};
    }

    /// The non-blank lines of chunk c in [from, to).
    std::size_t NonBlankBetween(std::size_t c, std::size_t from, std::size_t to) const
    {
        std::size_t count = 0;
        for (std::size_t offset = from; offset < to; ++offset)
            count += chunks[c].lines[offset].kind != LineKind::Blank ? 1 : 0;
        return count;
    }

    std::size_t FirstNonBlankLine() const
    {
        for (std::size_t c = 0; c < chunks.size(); ++c) {
            if (chunks[c].nonBlank == 0)
                continue;
            for (std::size_t offset = 0;; ++offset) {
                if (chunks[c].lines[offset].kind != LineKind::Blank)
                    return chunkStarts[c] + offset;
            }
        }
        return 0;  // an empty text: its first line, even when it has none
    }

    /// The response count divided by the stimulus count gives the factor.
    bool RelationFits() const
    {
        const std::size_t stimulusCount = (dataLines + static_cast<std::size_t>(factor) - 1) / factor;
        return stimulusCount != 0 && dataLines / stimulusCount == static_cast<std::size_t>(factor);
    }

    std::size_t ErrorCount() const
    {
        return (factorErrorLine != kNone ? 1 : 0) + missingLines + (tooManyLine != kNone ? 1 : 0) +
               (relationLine != kNone ? 1 : 0);
    }

    bool SaveFails() const
    {
        return !fold.found || firstMissingDataLine != 0 || dataLines > kMaxDataLines || !RelationFits();
    }

    /// The kinds of problem of one line, errors first.
    template <typename Add>
    void ProblemsAt(std::size_t line, const LineState& state, const LineContext& context, Add&& add) const
    {
        if (line == factorErrorLine)
            add(ProblemKind::NoValidFactor);
        if (context.data && !state.Readable())
            add(ProblemKind::MissingNumber);
        if (line == tooManyLine)
            add(ProblemKind::TooManyDataLines);
        if (line == relationLine)
            add(ProblemKind::Relation);
        const bool notes = !numbersFromMemTrace;
        if (context.data && state.Readable()) {
            if (context.carriesFrequency) {
                if (notes && state.notes[0] != Note::None)
                    add(ProblemKind::FrequencyNote);
                if (context.frequencyBefore && DoesNotIncrease(context.lastFrequency, state.values[0]))
                    add(context.lastFrequency == state.values[0] ? ProblemKind::RepeatedFrequency
                                                                 : ProblemKind::FrequencyNotIncreasing);
            }
            if (notes && state.notes[1] != Note::None)
                add(ProblemKind::RealPartNote);
            if (notes && state.notes[2] != Note::None)
                add(ProblemKind::ImagPartNote);
        }
        if (line == tooManyValuesLine)
            add(ProblemKind::TooManyValues);
    }

    std::wstring MessageOf(ProblemKind kind, const LineState& state, const LineContext& context) const
    {
        switch (kind) {
        case ProblemKind::NoValidFactor:
            return NoValidFactorMessage(fold.factor);
        case ProblemKind::MissingNumber:
            return MissingNumberMessage(state.missing, context.dataLine);
        case ProblemKind::TooManyDataLines:
            return TooManyDataLinesMessage();
        case ProblemKind::Relation:
            return RelationMessage();
        case ProblemKind::FrequencyNote:
            return NoteMessage(L"frequency", state.notes[0], FormatStimulus(state.values[0]));
        case ProblemKind::RealPartNote:
            return NoteMessage(L"realPart", state.notes[1], FormatResponsePart(state.Part(1)));
        case ProblemKind::ImagPartNote:
            return NoteMessage(L"imagPart", state.notes[2], FormatResponsePart(state.Part(2)));
        case ProblemKind::RepeatedFrequency:
            return L"repeated frequency " + FormatStimulus(state.values[0]);
        case ProblemKind::FrequencyNotIncreasing:
            return L"frequency " + FormatStimulus(state.values[0]) + L" does not increase: the one before is " +
                   FormatStimulus(context.lastFrequency);
        case ProblemKind::TooManyValues:
            return L"more than " + FormatDecimal(kMaxPoints) + L" values: a memory-trace file holds at most " +
                   FormatDecimal(kMaxPoints);
        }
        return {};
    }

    std::vector<LineProblem> ProblemsOf(LineRange range) const
    {
        std::vector<LineProblem> problems;
        Walk(range.first, range.end, [&](std::size_t line, const LineState& state, const LineContext& context) {
            ProblemsAt(line, state, context, [&](ProblemKind kind) {
                problems.push_back(LineProblem{line, IsError(kind) ? ProblemSeverity::Error : ProblemSeverity::Warning,
                                               MessageOf(kind, state, context)});
            });
            return true;
        });
        // The problem of an empty text stands on its first line, which it lacks.
        if (LineCount() == 0 && range.first == 0 && range.end > 0 && factorErrorLine == 0)
            problems.push_back(LineProblem{0, ProblemSeverity::Error, NoValidFactorMessage(fold.factor)});
        return problems;
    }

    LineMark MarkOf(std::size_t line) const
    {
        LineMark mark = LineMark::None;
        Walk(line, line + 1, [&](std::size_t, const LineState& state, const LineContext& context) {
            ProblemsAt(line, state, context, [&](ProblemKind kind) {
                mark = std::max(mark, IsError(kind) ? LineMark::Error : LineMark::Warning);
            });
            return false;
        });
        return mark;
    }

    /// The first line in [first, end) with a problem.
    std::size_t FirstProblemLine(std::size_t first, std::size_t end) const
    {
        std::size_t c = first < LineCount() ? ChunkOf(first) : chunks.size();
        for (; c < chunks.size() && chunkStarts[c] < end; ++c) {
            if (!entries[c].hasProblems)
                continue;
            std::size_t found = kNone;
            Walk(std::max(first, chunkStarts[c]), std::min(end, chunkStarts[c + 1]),
                 [&](std::size_t line, const LineState& state, const LineContext& context) {
                     ProblemsAt(line, state, context, [&](ProblemKind) { found = line; });
                     return found == kNone;
                 });
            if (found != kNone)
                return found;
        }
        return kNone;
    }

    /// The last line in [first, end) with a problem.
    std::size_t LastProblemLine(std::size_t first, std::size_t end) const
    {
        end = std::min(end, LineCount());
        for (std::size_t c = end == 0 ? 0 : ChunkOf(end - 1) + 1; c-- > 0 && chunkStarts[c + 1] > first;) {
            if (!entries[c].hasProblems)
                continue;
            std::size_t found = kNone;
            Walk(std::max(first, chunkStarts[c]), std::min(end, chunkStarts[c + 1]),
                 [&](std::size_t line, const LineState& state, const LineContext& context) {
                     ProblemsAt(line, state, context, [&](ProblemKind) { found = line; });
                     return true;
                 });
            if (found != kNone)
                return found;
        }
        return kNone;
    }

    /// A data line's values; pairFrequency is the frequency of the line before
    /// when this one is the second of a pair.
    static DataLineValues ValuesAt(std::size_t line, const LineState& state, const LineContext& context,
                                   double pairFrequency)
    {
        DataLineValues values;
        values.line = line;
        values.dataLine = context.dataLine;
        values.readable = state.Readable();
        values.carriesFrequency = context.carriesFrequency;
        values.frequency = context.carriesFrequency ? state.values[0] : pairFrequency;
        values.realPart = state.Part(1);
        values.imagPart = state.Part(2);
        return values;
    }

    /// Splits lines into chunks of kChunkLines (one chunk up to kMaxChunkLines).
    static std::vector<Chunk> ChunksOf(std::vector<LineState>&& lines)
    {
        std::vector<Chunk> pieces;
        if (lines.empty())
            return pieces;
        const std::size_t count = lines.size() <= kMaxChunkLines ? 1 : (lines.size() + kChunkLines - 1) / kChunkLines;
        pieces.resize(count);
        std::size_t begin = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t end = lines.size() * (k + 1) / count;
            pieces[k].lines.assign(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(begin)),
                                   std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(end)));
            pieces[k].Summarize();
            begin = end;
        }
        return pieces;
    }
};

TextCheck::TextCheck() : m_model(std::make_unique<Model>()) { m_model->Recount(); }
TextCheck::~TextCheck() = default;
TextCheck::TextCheck(TextCheck&&) noexcept = default;
TextCheck& TextCheck::operator=(TextCheck&&) noexcept = default;

void TextCheck::SetText(const std::vector<std::wstring>& lines)
{
    LineReader reader;
    std::vector<LineState> states;
    states.reserve(lines.size());
    for (const std::wstring& line : lines)
        states.push_back(reader.Read(line));
    m_model->chunks = Model::ChunksOf(std::move(states));
    m_model->RebuildStarts();
    m_model->Recount();
}

LineRange TextCheck::Replace(std::size_t first, std::size_t removed, const std::vector<std::wstring>& inserted)
{
    Model& model = *m_model;
    const std::size_t lineCount = model.LineCount();
    first = std::min(first, lineCount);
    removed = std::min(removed, lineCount - first);

    // The chunks the replaced lines lie in (the last one when lines are added
    // at the end), and a small neighbour, are split again with the new lines.
    std::vector<Chunk>& chunks = model.chunks;
    std::size_t firstChunk = 0;
    std::size_t endChunk = 0;
    if (!chunks.empty()) {
        firstChunk = first < lineCount ? model.ChunkOf(first) : chunks.size() - 1;
        const std::size_t last = removed == 0 ? first : first + removed - 1;
        endChunk = (last < lineCount ? model.ChunkOf(last) : chunks.size() - 1) + 1;
    }
    const std::size_t oldBegin = model.chunkStarts[firstChunk];
    std::size_t oldEnd = model.chunkStarts[endChunk];
    if (endChunk < chunks.size() && oldEnd - oldBegin - removed + inserted.size() < kChunkLines / 2)
        oldEnd = model.chunkStarts[++endChunk];

    // What the edit may change beyond its own lines.
    std::vector<LineKind> oldKinds;
    for (std::size_t c = firstChunk; c < endChunk; ++c) {
        for (std::size_t offset = 0; offset < chunks[c].lines.size(); ++offset) {
            const std::size_t line = model.chunkStarts[c] + offset;
            if (line >= first && line < first + removed)
                oldKinds.push_back(chunks[c].lines[offset].kind);
        }
    }
    const FactorFold oldFold = model.fold;
    const std::size_t oldTooManyLine = model.tooManyLine;
    std::array<std::size_t, 4> oldTextProblemLines = model.TextProblemLines();
    for (std::size_t& line : oldTextProblemLines) {
        // Numbered as after the edit; one on a replaced line is on the first of the new ones.
        if (line != kNone && line >= first + removed)
            line = line - removed + inserted.size();
        else if (line != kNone && line >= first)
            line = first;
    }

    std::vector<LineState> states;
    states.reserve(oldEnd - oldBegin - removed + inserted.size());
    LineReader reader;
    for (std::size_t c = firstChunk; c < endChunk; ++c) {
        for (std::size_t offset = 0; offset < chunks[c].lines.size(); ++offset) {
            const std::size_t line = model.chunkStarts[c] + offset;
            if (line == first)
                for (const std::wstring& text : inserted)
                    states.push_back(reader.Read(text));
            if (line < first || line >= first + removed)
                states.push_back(chunks[c].lines[offset]);
        }
    }
    if (first == oldEnd)
        for (const std::wstring& text : inserted)
            states.push_back(reader.Read(text));
    std::vector<Chunk> pieces = Model::ChunksOf(std::move(states));
    chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(firstChunk),
                 chunks.begin() + static_cast<std::ptrdiff_t>(endChunk));
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(firstChunk), std::make_move_iterator(pieces.begin()),
                  std::make_move_iterator(pieces.end()));
    model.RebuildStarts();
    model.Recount();

    // Lines after the edit change only when the edit moves them, changes what
    // a line is (blank, comment, data) or the factor, or one of the text's
    // own problems: else the next frequency line at most, whose frequency
    // before it may have changed.
    bool sameKinds = removed == inserted.size();
    for (std::size_t k = 0; sameKinds && k < inserted.size(); ++k) {
        const std::size_t c = model.ChunkOf(first + k);
        sameKinds = chunks[c].lines[first + k - model.chunkStarts[c]].kind == oldKinds[k];
    }
    const bool sameFold = model.fold.found == oldFold.found && model.fold.factor == oldFold.factor &&
                          model.fold.line == oldFold.line && model.fold.any == oldFold.any;
    LineRange changed{first, model.LineCount()};
    if (sameKinds && sameFold && model.tooManyLine == oldTooManyLine) {
        changed.end = first + inserted.size();
        model.Walk(changed.end, model.LineCount(),
                   [&](std::size_t line, const LineState& state, const LineContext& context) {
                       changed.end = line + 1;
                       return !(context.data && context.carriesFrequency && state.Readable());
                   });
    }
    // The text's own problems stand on lines that may lie elsewhere; the
    // factor's message names the factor, which may have changed in place.
    const std::array<std::size_t, 4> newTextProblemLines = model.TextProblemLines();
    for (std::size_t k = 0; k < newTextProblemLines.size(); ++k) {
        if (newTextProblemLines[k] == oldTextProblemLines[k] && (sameFold || k != 0))
            continue;
        for (const std::size_t line : {oldTextProblemLines[k], newTextProblemLines[k]}) {
            if (line == kNone)
                continue;
            changed.first = std::min(changed.first, line);
            changed.end = std::max(changed.end, std::min(line + 1, model.LineCount()));
        }
    }
    return changed;
}

void TextCheck::SetSavedAsMemTrace(bool savedAsMemTrace)
{
    m_model->savedAsMemTrace = savedAsMemTrace;
    m_model->Recount();
}

bool TextCheck::SavedAsMemTrace() const { return m_model->savedAsMemTrace; }

void TextCheck::SetNumbersFromMemTrace(bool fromMemTrace)
{
    m_model->numbersFromMemTrace = fromMemTrace;
    m_model->Recount();
}

bool TextCheck::NumbersFromMemTrace() const { return m_model->numbersFromMemTrace; }

std::size_t TextCheck::LineCount() const { return m_model->LineCount(); }

std::vector<LineProblem> TextCheck::ProblemsOfLine(std::size_t line) const
{
    return m_model->ProblemsOf({line, line + 1});
}

LineMark TextCheck::MarkOfLine(std::size_t line) const
{
    if (m_model->LineCount() == 0 && line == 0)
        return LineMark::Error;  // an empty text has no factor line
    return m_model->MarkOf(line);
}

std::vector<LineProblem> TextCheck::ProblemsOfLines(LineRange range) const { return m_model->ProblemsOf(range); }

std::optional<std::size_t> TextCheck::NextProblemLine(std::size_t line) const
{
    const Model& model = *m_model;
    const std::size_t count = model.LineCount();
    if (count == 0)
        return std::nullopt;
    const std::size_t from = line < count ? line + 1 : count;
    std::size_t found = model.FirstProblemLine(from, count);
    if (found == kNone)
        found = model.FirstProblemLine(0, std::min(from, count));
    return found == kNone ? std::nullopt : std::optional<std::size_t>(found);
}

std::optional<std::size_t> TextCheck::PreviousProblemLine(std::size_t line) const
{
    const Model& model = *m_model;
    const std::size_t count = model.LineCount();
    if (count == 0)
        return std::nullopt;
    const std::size_t before = std::min(line, count);
    std::size_t found = model.LastProblemLine(0, before);
    if (found == kNone)
        found = model.LastProblemLine(before, count);
    return found == kNone ? std::nullopt : std::optional<std::size_t>(found);
}

std::size_t TextCheck::ErrorCount() const { return m_model->ErrorCount(); }
std::size_t TextCheck::WarningCount() const { return m_model->warnings; }

bool TextCheck::SaveFails() const { return m_model->SaveFails(); }

std::wstring TextCheck::SaveMessage() const
{
    const Model& model = *m_model;
    if (!model.fold.found)
        return NoValidFactorMessage(model.fold.factor);
    if (model.firstMissingDataLine != 0 && model.firstMissingDataLine <= kMaxDataLines + 1) {
        const std::size_t line = model.LineOfDataLine(model.firstMissingDataLine);
        const std::size_t c = model.ChunkOf(line);
        return MissingNumberMessage(model.chunks[c].lines[line - model.chunkStarts[c]].missing,
                                    model.firstMissingDataLine);
    }
    if (model.dataLines > kMaxDataLines)
        return TooManyDataLinesMessage();
    if (!model.RelationFits())
        return RelationMessage();
    return {};
}

std::optional<DataLineValues> TextCheck::ValuesOfLine(std::size_t line) const
{
    const Model& model = *m_model;
    if (line >= model.LineCount())
        return std::nullopt;
    std::optional<DataLineValues> values;
    model.Walk(line, line + 1, [&](std::size_t, const LineState& state, const LineContext& context) {
        if (context.data) {
            // A second line of a pair takes the frequency of the line before it.
            double pairFrequency = 0.0;
            if (!context.carriesFrequency) {
                const std::size_t before = model.LineOfDataLine(context.dataLine - 1);
                const std::size_t c = model.ChunkOf(before);
                pairFrequency = model.chunks[c].lines[before - model.chunkStarts[c]].values[0];
            }
            values = Model::ValuesAt(line, state, context, pairFrequency);
        }
        return false;
    });
    return values;
}

std::vector<DataLineValues> TextCheck::DataLines() const
{
    std::vector<DataLineValues> all;
    DataLines(all);
    return all;
}

void TextCheck::DataLines(std::vector<DataLineValues>& all) const
{
    const Model& model = *m_model;
    all.clear();
    all.reserve(model.dataLines);
    double pairFrequency = 0.0;
    model.Walk(0, model.LineCount(), [&](std::size_t line, const LineState& state, const LineContext& context) {
        if (!context.data)
            return true;
        if (context.carriesFrequency)
            pairFrequency = state.values[0];
        all.push_back(Model::ValuesAt(line, state, context, pairFrequency));
        return true;
    });
}

TextCheckSummary TextCheck::Summary() const
{
    const Model& model = *m_model;
    TextCheckSummary summary;
    summary.valueCount = model.dataLines;
    summary.pointCount = (model.dataLines + static_cast<std::size_t>(model.factor) - 1) / model.factor;
    summary.factor = model.fold.found ? model.fold.factor : 0;
    summary.hasFrequencies = model.anyFrequency;
    summary.firstFrequency = model.firstFrequency;
    summary.lastFrequency = model.lastFrequency;
    summary.errorCount = model.ErrorCount();
    summary.warningCount = model.warnings;
    return summary;
}

std::wstring TextCheck::StatusText() const
{
    const TextCheckSummary summary = Summary();
    const std::wstring warnings = CountText(summary.warningCount, L"warning", L"warnings");
    if (summary.errorCount != 0)
        return CountText(summary.errorCount, L"error", L"errors") + L", " + warnings;
    std::wstring text = CountText(summary.pointCount, L"point", L"points");
    text += L" \u00B7 factor " + FormatDecimal(summary.factor);
    if (summary.hasFrequencies) {
        text += L" \u00B7 " + FormatFrequencyWithUnit(summary.firstFrequency) + L" \u2013 " +
                FormatFrequencyWithUnit(summary.lastFrequency);
    }
    text += L" \u00B7 ";
    text += summary.warningCount == 0 ? L"no problems" : warnings;
    return text;
}
