#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A line model of the text in the edit control that checks every line as the
// text is edited. Its lines are the control's own lines, blank ones included
// and without line ends; a Save drops the blank ones, trims the others (see
// core/line_trim.h) and parses what is left with
// CTextToMemTrace::ParseTextLines. The model agrees with that parse exactly:
// SaveFails() is its result and SaveMessage() the message it leaves, and the
// first error in line order carries that message.

enum class ProblemSeverity : std::uint8_t {
    Warning,  // the text saves, but the file will not hold what the line says
    Error,    // a memory-trace Save refuses the text
};

/// One problem of one line of the edit control.
struct LineProblem {
    std::size_t line = 0;  // the control's line, 0-based
    ProblemSeverity severity = ProblemSeverity::Error;
    std::wstring message;

    bool operator==(const LineProblem&) const = default;
};

/// The worst problem of a line, for the mark beside it.
enum class LineMark : std::uint8_t { None, Warning, Error };

/// What one data line gives the trace.
struct DataLineValues {
    std::size_t line = 0;       // the control's line, 0-based
    std::size_t dataLine = 0;   // 1-based among the data lines, as the messages count them
    bool readable = false;      // false: a number is missing, the line gives nothing
    bool carriesFrequency = false;  // the line's frequency is stored (every line at factor 1, every other at 2)
    double frequency = 0.0;     // the stimulus value the response value belongs to
    float realPart = 0.0f;      // as stored: the nearest float
    float imagPart = 0.0f;
};

/// A half-open range of the control's lines.
struct LineRange {
    std::size_t first = 0;
    std::size_t end = 0;

    bool operator==(const LineRange&) const = default;
};

/// The trace at a glance, for the status bar.
struct TextCheckSummary {
    std::size_t pointCount = 0;   // stimulus values (frequencies) the text stores
    std::size_t valueCount = 0;   // response values: the data lines
    int factor = 0;               // 1 or 2; 0 without a factor line that gives one
    bool hasFrequencies = false;
    double firstFrequency = 0.0;  // of the first and the last stored frequency
    double lastFrequency = 0.0;
    std::size_t errorCount = 0;
    std::size_t warningCount = 0;
};

class TextCheck {
public:
    TextCheck();
    ~TextCheck();
    TextCheck(TextCheck&&) noexcept;
    TextCheck& operator=(TextCheck&&) noexcept;
    TextCheck(const TextCheck&) = delete;
    TextCheck& operator=(const TextCheck&) = delete;

    /// Reads a whole text anew: the control's lines, untrimmed, without line ends.
    void SetText(const std::vector<std::wstring>& lines);

    /// After an edit: the lines [first, first + removed) were replaced by
    /// `inserted` (first <= LineCount(), first + removed <= LineCount()). Only
    /// these lines are read again. Returns the lines (numbered after the edit)
    /// whose problems or values may have changed; the counts and the summary
    /// may change with any edit.
    LineRange Replace(std::size_t first, std::size_t removed, const std::vector<std::wstring>& inserted);

    /// Whether the text is to be saved as a memory-trace file, whose reader
    /// takes at most 2001 values: more give a warning. Off at first.
    void SetSavedAsMemTrace(bool savedAsMemTrace);
    bool SavedAsMemTrace() const;

    /// Whether the lines were built from a memory-trace file's values, which
    /// the file holds as they are: then no warning is given on what a number
    /// keeps (digits, range, what is not a number), only on the order of the
    /// frequencies. Off at first; the window leaves it off, since what it
    /// saves is the text.
    void SetNumbersFromMemTrace(bool fromMemTrace);
    bool NumbersFromMemTrace() const;

    std::size_t LineCount() const;

    /// The problems of one line, errors first. Empty for a line without any
    /// and for a line past the end.
    std::vector<LineProblem> ProblemsOfLine(std::size_t line) const;
    /// The worst problem of one line.
    LineMark MarkOfLine(std::size_t line) const;
    /// Every problem of the lines [range.first, range.end), in line order.
    std::vector<LineProblem> ProblemsOfLines(LineRange range) const;

    /// The next line after `line` with a problem, from the top again after the
    /// last line; the previous one before it, from the bottom again. `line`
    /// itself comes last. Nothing when no line has a problem.
    std::optional<std::size_t> NextProblemLine(std::size_t line) const;
    std::optional<std::size_t> PreviousProblemLine(std::size_t line) const;

    std::size_t ErrorCount() const;
    std::size_t WarningCount() const;

    /// Exactly ParseTextLines' result on the lines a Save collects: true when it fails.
    bool SaveFails() const;
    /// Exactly the message ParseTextLines leaves (on lines whose data set held
    /// no message before): empty when it succeeds.
    std::wstring SaveMessage() const;

    /// The values of a data line; nothing for a blank line, a line of the
    /// leading comment block or a line past the end.
    std::optional<DataLineValues> ValuesOfLine(std::size_t line) const;
    /// Every data line in order, readable or not.
    std::vector<DataLineValues> DataLines() const;
    /// The same into lines, which keeps its room between calls (the plot asks after every edit).
    void DataLines(std::vector<DataLineValues>& lines) const;

    TextCheckSummary Summary() const;
    /// "201 points · factor 1 · 1.000 GHz – 3.000 GHz · no problems", with
    /// "1 warning", "3 warnings" in place of "no problems"; with errors only
    /// their count and the warnings': "2 errors, 1 warning".
    std::wstring StatusText() const;

private:
    struct Model;
    std::unique_ptr<Model> m_model;
};
