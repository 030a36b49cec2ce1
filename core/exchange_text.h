#pragma once

#include "core/exchange_reader.h"

#include <complex>
#include <cstddef>
#include <string>
#include <string_view>

// What the exchange-format readers share: cutting a text into numbered lines,
// reading numbers and S-parameter names, and messages that name file and line.

/// One line of a text without its line end, with its 1-based number.
struct ExchangeLine {
    std::string_view text;
    std::size_t number = 0;
};

/// Hands out the lines of a text one by one (LF or CR LF ends; a UTF-8 byte
/// order mark at the start is skipped).
class ExchangeLineCursor {
public:
    explicit ExchangeLineCursor(std::string_view text);
    /// The next line; false at the end of the text.
    [[nodiscard]] bool Next(ExchangeLine& line);

private:
    std::string_view m_text;
    std::size_t m_position = 0;
    std::size_t m_number = 0;
};

/// The text without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text);
/// a and b equal, ASCII letters compared without case.
bool SameIgnoringCase(std::string_view a, std::string_view b);
/// Whether text starts with prefix, ASCII letters compared without case.
bool StartsIgnoringCase(std::string_view text, std::string_view prefix);
/// The text with ASCII letters in lower case.
std::string LowerCase(std::string_view text);
/// A-Z to a-z, every other character unchanged.
char LowerAsciiLetter(char c);

/// The whole token as a number (optional sign, d or D exponent, "inf" and
/// "nan" words): true with its value, false when any of it is not a number.
[[nodiscard]] bool ReadWholeNumber(std::string_view token, double& value);

/// A token of the file for a message: in quotes, control characters shown as
/// "?", cut after 40 characters.
std::wstring QuotedToken(std::string_view token);
/// "a.s2p:17: message"
std::wstring LineMessage(std::wstring_view fileName, std::size_t line, std::wstring_view message);
/// "a.s2p: message"
std::wstring FileMessage(std::wstring_view fileName, std::wstring_view message);
/// A number for a message, in its shortest form.
std::wstring NumberText(double value);

/// The value of a pair; angles in degrees.
std::complex<double> PairValue(double first, double second, PairFormat format);

/// The refusal of a frequency that is not above the one before.
std::wstring NotIncreasingMessage(double frequency, double previous);

/// The order frequencies come in: each finite and above the one before.
class FrequencyOrder {
public:
    /// The next frequency, `shown` in the file's unit of `scale` Hz: true with
    /// its value in Hz; false with the refusal (both frequencies in the unit).
    [[nodiscard]] bool Next(double shown, double scale, double& hertz, std::wstring& refusal);

private:
    bool m_any = false;
    double m_last = 0.0;  // Hz
};

/// Which of the points a reader reads it holds.
struct PointSelection {
    enum class Mode : std::uint8_t {
        All,             // every point, up to the limit
        CountOnly,       // none: the count and the range only (the first pass of a resampled read)
        GridNeighbours,  // those next to a frequency of the grid, which then interpolate as all of them would
    };
    Mode mode = Mode::All;
    std::size_t limit = 0;   // All: the point after this many is refused (0: any number)
    double first = 0.0;      // GridNeighbours: the grid, `points` equally spaced frequencies
    double last = 0.0;
    std::size_t points = 0;
};

/// The readers of each format, behind ReadExchangeText: errors name the file
/// and line, the trace holds the parameter as read (not yet renormalised).
ImportResult ReadTouchstone(std::string_view text, std::wstring_view fileName, int portsFromExtension,
                            const ImportOptions& options, const PointSelection& selection);
ImportResult ReadCiti(std::string_view text, std::wstring_view fileName, const ImportOptions& options,
                      const PointSelection& selection);
ImportResult ReadCsv(std::string_view text, std::wstring_view fileName, const ImportOptions& options,
                     const PointSelection& selection);

/// What each reader holds: the text, the file name its messages begin with,
/// the parameter it picks and the result a failure fills; and the one place
/// where the points it reads arrive, in order: AddFrequency, then AddValue.
class ExchangeTextReader {
protected:
    ExchangeTextReader(std::string_view text, std::wstring_view fileName, const PointSelection& selection)
        : m_text(text), m_fileName(fileName), m_selection(selection)
    {
    }

    /// Leaves "name:line: message" as the error; false, for `return Fail(...)`.
    bool Fail(std::size_t line, std::wstring_view message)
    {
        m_result.error = LineMessage(m_fileName, line, message);
        return false;
    }
    /// Leaves "name: message" as the error; false.
    bool FailFile(std::wstring_view message)
    {
        m_result.error = FileMessage(m_fileName, message);
        return false;
    }

    /// The frequency of the next point, `shown` in the file's unit of `scale`
    /// Hz, read on `line`: false after failing when FrequencyOrder refuses it.
    bool AddFrequency(std::size_t line, double shown, double scale = 1.0);
    /// The value at the frequency added last, read on `line`: false after
    /// failing when it is not finite, is beyond the float range a memory trace
    /// holds, or is one point more than the limit. Held as the selection says.
    bool AddValue(std::size_t line, std::complex<double> value);
    /// The points read so far (held or not).
    std::size_t PointCount() const { return m_pointCount; }
    /// The frequencies of the first and the last point read; valid when PointCount() > 0.
    double FirstFrequency() const { return m_firstFrequency; }
    double LastFrequency() const { return m_lastFrequency; }

    std::string_view m_text;
    std::wstring_view m_fileName;
    SParameter m_parameter;
    ImportResult m_result;

private:
    void Hold(double frequency, std::complex<double> value);

    PointSelection m_selection;
    FrequencyOrder m_order;
    std::size_t m_pointCount = 0;
    double m_pendingFrequency = 0.0;
    double m_firstFrequency = 0.0;
    double m_lastFrequency = 0.0;
    // GridNeighbours: the point before the last, whether it is held, and the next grid frequency.
    double m_previousFrequency = 0.0;
    std::complex<double> m_previousValue;
    bool m_previousHeld = false;
    std::size_t m_nextGridPoint = 0;
};
