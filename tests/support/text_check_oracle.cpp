/*
 * Checks a TextCheck against the real parser, and two TextChecks against each other.
 * DisagreementWithParser parses the same lines afresh and compares the outcome, the message, the
 * problems, the marks and navigation, and at last the values; DifferenceBetween compares what two
 * checks report. Both return an empty string for agreement, else a description of the first
 * difference found, so later steps may rely on what earlier ones established.
 */
#include "tests/support/text_check_oracle.h"

#include "core/line_trim.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_data.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// For descriptions only: characters outside ASCII become '?', so two texts that differ may look
// alike here.
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// Compares bits, so 0.0 and -0.0 differ, while NaNs are equal whatever their payload, which ==
// would deny.
bool SameNumber(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

bool SameNumber(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

std::string Describe(const LineProblem& p)
{
    return std::to_string(p.line) + (p.severity == ProblemSeverity::Error ? " error " : " warning ") +
           Narrow(p.message);
}

// The numbers are compared for an unreadable line too.
bool SameValues(const DataLineValues& a, const DataLineValues& b)
{
    return a.line == b.line && a.dataLine == b.dataLine && a.readable == b.readable &&
           a.carriesFrequency == b.carriesFrequency && SameNumber(a.frequency, b.frequency) &&
           SameNumber(a.realPart, b.realPart) && SameNumber(a.imagPart, b.imagPart);
}

/// The problems of every line, an empty text's first line included.
std::vector<LineProblem> AllProblems(const TextCheck& check)
{
    return check.ProblemsOfLines({0, check.LineCount() == 0 ? 1 : check.LineCount()});
}

} // namespace

namespace test {

// Gives the parser its input: lines trimmed, blank ones dropped, CR LF added. "a", a blank line
// and "b" become two lines, so an index here is not an index into editLines.
std::vector<std::wstring> CollectedLines(const std::vector<std::wstring>& editLines)
{
    std::vector<std::wstring> collected;
    for (const std::wstring& line : editLines) {
        const std::wstring_view trimmed = TrimEditLine(line);
        if (!trimmed.empty())
            collected.push_back(std::wstring(trimmed) + L"\r\n");
    }
    return collected;
}

std::string DisagreementWithParser(const TextCheck& check, const std::vector<std::wstring>& editLines,
                                   std::size_t linesOneByOne)
{
    CTraceData data;
    CTextToMemTrace parser(&data);
    // True means failure. The parser has data's address, and its message is read from m_strError
    // below.
    const bool failed =
        parser.ParseTextLines(CollectedLines(editLines), data.m_traceHeader, data.m_aStimulus, data.m_aResponse);
    if (check.SaveFails() != failed)
        return "the parse " + std::string(failed ? "fails" : "succeeds") + " with \"" + Narrow(data.m_strError) + "\"";
    // Compared on success as well, so whatever message a successful parse leaves has to match too.
    if (check.SaveMessage() != data.m_strError)
        return "message \"" + Narrow(check.SaveMessage()) + "\", the parser's \"" + Narrow(data.m_strError) + "\"";

    const std::vector<LineProblem> problems = AllProblems(check);
    std::size_t errors = 0;
    const LineProblem* firstError = nullptr;
    for (const LineProblem& p : problems) {
        if (p.severity != ProblemSeverity::Error)
            continue;
        ++errors;
        if (firstError == nullptr)
            firstError = &p;
    }
    // The parser has a single message, so it has to be that of the first error listed, whatever
    // errors follow.
    if (failed && (firstError == nullptr || firstError->message != data.m_strError))
        return "first error " + (firstError ? Describe(*firstError) : std::string("none")) + ", the parser's \"" +
               Narrow(data.m_strError) + "\"";
    if (!failed && errors != 0)
        return "an error where the parse succeeds: " + Describe(*firstError);
    // What is not an error counts as a warning: 3 problems with 1 error must give 1/2.
    if (check.ErrorCount() != errors || check.WarningCount() != problems.size() - errors)
        return "counts " + std::to_string(check.ErrorCount()) + "/" + std::to_string(check.WarningCount()) +
               ", the lines' " + std::to_string(errors) + "/" + std::to_string(problems.size() - errors);

    // Marks and navigation agree with the problems of each line.
    const bool oneByOne = check.LineCount() <= linesOneByOne;
    // Above linesOneByOne lines marks stays empty, which skips the loops over it below; their time
    // can grow with the square of the line count.
    std::vector<LineMark> marks(oneByOne ? check.LineCount() : 0, LineMark::None);
    for (const LineProblem& p : problems) {
        if (p.line < marks.size())
            marks[p.line] = std::max(marks[p.line], p.severity == ProblemSeverity::Error ? LineMark::Error
                                                                                         : LineMark::Warning);
    }
    for (std::size_t line = 0; line < marks.size(); ++line) {
        if (check.MarkOfLine(line) != marks[line])
            return "mark of line " + std::to_string(line);
        if (check.ProblemsOfLine(line).size() != static_cast<std::size_t>(std::count_if(
                                                     problems.begin(), problems.end(),
                                                     [&](const LineProblem& p) { return p.line == line; })))
            return "problems of line " + std::to_string(line);
    }
    for (std::size_t line = 0; line < marks.size(); ++line) {
        std::optional<std::size_t> next;
        // The search wraps round and ends at the line itself, so a sole marked line is its own
        // neighbour. With 5 lines and marks on 1 and 3, next from 3 tries 4 and 0, then finds 1.
        for (std::size_t k = 1; k <= marks.size() && !next; ++k)
            if (marks[(line + k) % marks.size()] != LineMark::None)
                next = (line + k) % marks.size();
        std::optional<std::size_t> previous;
        // Adding marks.size() first keeps the unsigned difference from going below zero.
        for (std::size_t k = 1; k <= marks.size() && !previous; ++k)
            if (marks[(line + marks.size() - k) % marks.size()] != LineMark::None)
                previous = (line + marks.size() - k) % marks.size();
        if (check.NextProblemLine(line) != next || check.PreviousProblemLine(line) != previous)
            return "navigation from line " + std::to_string(line);
    }

    // Each data line's values, and on success exactly what the parse stores.
    const std::vector<DataLineValues> values = check.DataLines();
    for (const DataLineValues& v : values) {
        if (!oneByOne)
            break;
        const std::optional<DataLineValues> one = check.ValuesOfLine(v.line);
        if (!one || !SameValues(*one, v))
            return "values of line " + std::to_string(v.line);
    }
    // The parser's arrays are compared only after a parse that succeeded.
    if (failed)
        return {};
    const TextCheckSummary summary = check.Summary();
    if (summary.pointCount != data.m_aStimulus.size() || summary.valueCount != data.m_aResponse.size() ||
        values.size() != data.m_aResponse.size())
        return "counts of values";
    std::size_t stimulus = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i].readable || !SameNumber(values[i].realPart, data.m_aResponse[i].re) ||
            !SameNumber(values[i].imagPart, data.m_aResponse[i].im))
            return "response value " + std::to_string(i);
        // stimulus moves on only at a line that carries a frequency, and is already one past it in
        // the message.
        if (values[i].carriesFrequency && !SameNumber(values[i].frequency, data.m_aStimulus[stimulus++]))
            return "stimulus value " + std::to_string(stimulus - 1);
        // A line without a frequency repeats its point's: with lines that carry one, do not, and
        // carry one again, the values are held against stimulus 0, 0 and 1.
        if (!SameNumber(values[i].frequency, data.m_aStimulus[stimulus - 1]))
            return "frequency of value " + std::to_string(i);
    }
    if (!SameNumber(summary.firstFrequency, data.m_aStimulus.front()) ||
        !SameNumber(summary.lastFrequency, data.m_aStimulus.back()))
        return "frequency range";
    return {};
}

std::string DifferenceBetween(const TextCheck& a, const TextCheck& b)
{
    if (a.LineCount() != b.LineCount())
        return "line counts " + std::to_string(a.LineCount()) + " and " + std::to_string(b.LineCount());
    if (a.SaveFails() != b.SaveFails() || a.SaveMessage() != b.SaveMessage())
        return "save message \"" + Narrow(a.SaveMessage()) + "\" and \"" + Narrow(b.SaveMessage()) + "\"";
    if (a.ErrorCount() != b.ErrorCount() || a.WarningCount() != b.WarningCount())
        return "counts";
    if (a.StatusText() != b.StatusText())
        return "status \"" + Narrow(a.StatusText()) + "\" and \"" + Narrow(b.StatusText()) + "\"";
    const std::vector<LineProblem> pa = AllProblems(a);
    const std::vector<LineProblem> pb = AllProblems(b);
    // Runs to the end of the longer list, so that a problem only one side has is shown against
    // "none".
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        if (i >= pa.size() || i >= pb.size() || !(pa[i] == pb[i]))
            return "problem " + (i < pa.size() ? Describe(pa[i]) : "none") + " and " +
                   (i < pb.size() ? Describe(pb[i]) : "none");
    }
    const std::vector<DataLineValues> va = a.DataLines();
    const std::vector<DataLineValues> vb = b.DataLines();
    // Equal sizes let the loop below index both lists by va's.
    if (va.size() != vb.size())
        return "data line counts";
    for (std::size_t i = 0; i < va.size(); ++i)
        if (!SameValues(va[i], vb[i]))
            return "values of data line " + std::to_string(i + 1);
    return {};
}

} // namespace test
