#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One line of the edit control as a Save reads it, on its own, wherever it
// stands: what kind of line it is, its numbers as the parser reads them, and
// what each number will not keep as written. The live checks' model
// (core/text_check.h) puts the lines together.

namespace text_check {

enum class LineKind : std::uint8_t {
    Blank,    // nothing but white space: a Save drops it
    Comment,  // holds a "#": a comment while no data line came before it
    Plain,    // the first such line starts the data lines
};

/// What a number of a readable data line will not keep as written.
enum class Note : std::uint8_t {
    None,
    NotANumber,   // the token is not all number: what it starts with, or 0, is stored
    BeyondRange,  // infinite when stored
    TooSmall,     // 0 when stored
    Rounded,      // stored as another value: more digits than a float keeps, or than the text form shows
};

/// A line as it reads on its own, wherever it stands.
struct LineState {
    double values[3] = {0.0, 0.0, 0.0};  // frequency, real part, imaginary part, as the parser reads them
    int factor = 0;                      // the number of a factor line
    LineKind kind = LineKind::Blank;
    bool factorLine = false;
    std::int8_t missing = -1;            // the first missing number, or -1
    Note notes[3] = {Note::None, Note::None, Note::None};

    bool Readable() const { return missing < 0; }
    float Part(int k) const { return static_cast<float>(values[k]); }
};

/// "realPart has more digits than a float keeps: stored as +1.234568e+000"
/// and the like; name is "frequency", "realPart" or "imagPart".
std::wstring NoteMessage(std::wstring_view name, Note note, std::wstring_view stored);

/// A token's note. The last token carries the line's CR LF, which is no part of it.
Note NoteOfToken(int token, std::string_view text, double value);

/// Reads one line of the edit control as a Save would collect it: trimmed,
/// with CR LF, in the 8-bit form the parser reads. Keeps its room between lines.
class LineReader {
public:
    LineState Read(std::wstring_view editLine);

private:
    std::string m_narrow;
};

} // namespace text_check
