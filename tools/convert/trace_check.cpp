/*
 * Gathers what is wrong with one trace file into a FileCheck and renders that as text or JSON.
 * CheckTraceFile picks a path by file kind; both readable kinds end in a TextCheck over the lines,
 * whose problems AddProblems copies up to the listing limit and whose totals it adds.
 * CheckTraceLimits is a second step on the same FileCheck: it reads the file again by the stored
 * path, and must run before rendering for its result to appear. The totals must never fall below
 * the number of listed problems, since Unlisted subtracts one from the other.
 */
#include "tools/convert/trace_check.h"

#include "core/failure_text.h"
#include "core/file_kind.h"
#include "core/mem_trace_to_text.h"
#include "core/number_format.h"
#include "core/text_encoding.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_data.h"
#include "core/trace_reader.h"
#include "core/trace_text.h"
#include "tools/convert/trace_info.h"

#include <algorithm>
#include <cstdint>

namespace {

const wchar_t* SeverityName(ProblemSeverity severity)
{
    return severity == ProblemSeverity::Error ? L"error" : L"warning";
}

/// The model's problems, on the lines the numbers give (none: the file as a
/// whole): listed up to the limit, a few lines at a time, and counted.
void AddProblems(const TextCheck& check, const std::vector<std::size_t>& lineNumbers, FileCheck& result)
{
    constexpr std::size_t kLinesAtATime = 1024;
    // At least 1, so that the loop also asks once about a text with no lines.
    const std::size_t lineCount = std::max<std::size_t>(check.LineCount(), 1);
    for (std::size_t first = 0; first < lineCount && result.problems.size() < kMaxListedProblems;
         first += kLinesAtATime) {
        // With 2500 lines the ranges are 0 to 1024, 1024 to 2048 and 2048 to 2500; later ones are
        // not asked for once the list is full.
        for (const LineProblem& problem : check.ProblemsOfLines({first, std::min(first + kLinesAtATime, lineCount)})) {
            // problem.line is a zero-based index into the checked lines. An index without an entry
            // becomes 0, the mark for the file as a whole.
            const std::size_t line = problem.line < lineNumbers.size() ? lineNumbers[problem.line] : 0;
            if (result.problems.size() < kMaxListedProblems)
                result.problems.push_back({line, problem.severity, problem.message});
        }
    }
    // The totals come from the check, not from the loop, which may stop early. They are added
    // because CheckText may already have counted a side file error.
    result.errors += check.ErrorCount();
    result.warnings += check.WarningCount();
}

void CheckMemTrace(const std::wstring& path, FileCheck& result)
{
    CTraceData data;
    // OpenMemTrace returns true on failure and leaves its message in data; the file then gets this
    // one error and no line checks.
    if (CMemTraceToText(&data).OpenMemTrace(path, false)) {
        result.Add({0, ProblemSeverity::Error, std::wstring(MessageOrUnknown(data.m_strError))});
        return;
    }
    // The text form's lines, numbered as show prints them.
    TextCheck check;
    check.SetNumbersFromMemTrace(true);
    check.SetSavedAsMemTrace(true);
    check.SetText(data.m_astrLines);
    std::vector<std::size_t> lineNumbers(data.m_astrLines.size());
    for (std::size_t i = 0; i < lineNumbers.size(); ++i)
        lineNumbers[i] = i + 1;
    AddProblems(check, lineNumbers, result);
}

void CheckText(const std::wstring& path, FileCheck& result)
{
    // Without its side file a text is not opened; its lines are checked all the same.
    CTraceData data;
    std::vector<std::uint8_t> headerBytes;
    if (CTextToMemTrace(&data).ReadHeaderSideFile(path, headerBytes))
        result.Add({0, ProblemSeverity::Error, std::wstring(MessageOrUnknown(data.m_strError))});

    std::vector<std::wstring> lines;
    std::vector<std::size_t> lineNumbers;
    std::wstring error;
    // The two vectors run side by side: lineNumbers[k] is the number reported for lines[k].
    if (!ReadTextFileLinesNumbered(path, lines, lineNumbers, error)) {
        result.Add({0, ProblemSeverity::Error, error});
        return;
    }
    TextCheck check;
    check.SetSavedAsMemTrace(true);
    check.SetText(lines);
    AddProblems(check, lineNumbers, result);

    // What reading the file reports: a text too short for a trace is recorded
    // as such before its lines are parsed, and that message stands for the
    // parse's failure, or warns when the lines still parse.
    const std::wstring shortText = ShortTextFileMessage(lines.size());
    if (shortText.empty())
        return;
    if (!check.SaveFails()) {
        result.Add({0, ProblemSeverity::Warning, shortText});
        return;
    }
    const std::wstring saveMessage = check.SaveMessage();
    for (FileProblem& problem : result.problems)
        if (problem.severity == ProblemSeverity::Error && problem.message == saveMessage) {
            problem = {0, ProblemSeverity::Error, shortText};
            break;
        }
}

} // namespace

void FileCheck::Add(FileProblem problem)
{
    (problem.severity == ProblemSeverity::Error ? errors : warnings) += 1;
    if (problems.size() < kMaxListedProblems)
        problems.push_back(std::move(problem));
}

FileCheck CheckTraceFile(const std::wstring& path)
{
    FileCheck result;
    result.path = path;
    switch (FileKindOf(path)) {
    case FileKind::MemTrace:
        CheckMemTrace(path, result);
        break;
    case FileKind::Text:
        CheckText(path, result);
        break;
    case FileKind::Refused:
        result.Add({0, ProblemSeverity::Error, std::wstring(kNoAppropriateFileType)});
        break;
    }
    return result;
}

void CheckTraceLimits(FileCheck& check, const LimitMask& mask)
{
    // A file its reading refuses has said so among its problems.
    const ImportResult read = ReadTrace(check.path, ImportOptions{});
    // check.limits stays empty here, so neither report mentions limits.
    if (!read.error.empty())
        return;
    Outcome<LimitCheck> limits = CheckLimits(read.trace, mask);
    // A mask check that fails counts as an error of the file, so HasErrors can change after
    // CheckTraceFile has returned.
    if (limits)
        check.limits = std::move(*limits);
    else
        check.Add({0, ProblemSeverity::Error, limits.error()});
}

namespace {

/// "pass, worst margin 1.23 dB at 2.345 GHz", "fail, 0.52 dB over the upper limit at 2.001 GHz".
std::wstring LimitsText(const LimitCheck& limits)
{
    // Without a margin no point was compared, and the text says pass without looking at
    // limits.pass.
    if (!limits.worstMarginDb)
        return L"pass, no point within the mask's range";
    const double margin = *limits.worstMarginDb;
    const std::wstring at = L" at " + FormatFrequencyWithUnit(limits.worstMarginFrequency);
    if (limits.pass)
        return L"pass, worst margin " + FormatFixed(margin, 2) + L" dB" + at;
    // The margin is negative beyond a limit, and the sign is turned because the words give the
    // direction: -0.52 on the upper side reads "0.52 dB over the upper limit".
    return L"fail, " + FormatFixed(-margin, 2) + L" dB " +
           (limits.worstSide == LimitSide::Upper ? L"over the upper" : L"under the lower") + L" limit" + at;
}

} // namespace

std::wstring FileCheckText(const FileCheck& check)
{
    std::wstring text;
    for (const FileProblem& problem : check.problems) {
        std::wstring line = check.path;
        if (problem.line != 0)
            line += L":" + FormatDecimal(static_cast<long long>(problem.line));
        line += L": ";
        line += SeverityName(problem.severity);
        line += L": " + problem.message;
        // The line end is added after the escaping, so a line break inside a path or message can't
        // split a problem over two lines.
        text += EscapeControlCharacters(line) + L"\n";
    }
    // With 1003 problems, 1000 are listed and this line names the other 3.
    if (const std::size_t unlisted = check.Unlisted(); unlisted > 0)
        text += EscapeControlCharacters(check.path + L": note: " + FormatDecimal(static_cast<long long>(unlisted)) +
                                        L" more problems not listed") +
                L"\n";
    if (check.limits)
        text += EscapeControlCharacters(check.path) + L": limits: " + LimitsText(*check.limits) + L"\n";
    return text;
}

std::wstring FileCheckJson(const FileCheck& check)
{
    std::wstring json = L"  {\n";
    json += L"    \"path\": " + JsonString(check.path) + L",\n";
    json += L"    \"errors\": " + FormatDecimal(static_cast<long long>(check.errors)) + L",\n";
    json += L"    \"warnings\": " + FormatDecimal(static_cast<long long>(check.warnings)) + L",\n";
    json += L"    \"problems\": [";
    for (std::size_t k = 0; k < check.problems.size(); ++k) {
        const FileProblem& problem = check.problems[k];
        json += k == 0 ? L"\n" : L",\n";
        json += L"      {\"line\": " +
                (problem.line != 0 ? FormatDecimal(static_cast<long long>(problem.line)) : L"null") +
                L", \"severity\": \"" + SeverityName(problem.severity) + L"\", \"message\": " +
                JsonString(problem.message) + L"}";
    }
    // An empty list closes on the same line as "[]".
    json += check.problems.empty() ? L"]" : L"\n    ]";
    if (const std::size_t unlisted = check.Unlisted(); unlisted > 0)
        json += L",\n    \"unlisted\": " + FormatDecimal(static_cast<long long>(unlisted));
    if (check.limits) {
        const bool any = check.limits->worstMarginDb.has_value();
        json += L",\n    \"limits_pass\": " + std::wstring(check.limits->pass ? L"true" : L"false");
        json += L",\n    \"worst_margin_db\": " + JsonNumber(check.limits->worstMarginDb);
        // worstMarginFrequency is a plain number that means something only beside a margin, so
        // without one null is written in its place.
        json += L",\n    \"worst_margin_hz\": " +
                JsonNumber(any ? std::optional(check.limits->worstMarginFrequency) : std::nullopt);
    }
    json += L"\n  }";
    return json;
}
