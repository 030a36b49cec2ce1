/*
 * Reads one line of the edit control on its own and judges what each of its three numbers loses
 * when stored. LineReader::Read trims and classifies the line, narrows it into a buffer reused
 * between calls and has ReadDataLine parse it. Only when no number is missing does it hand each
 * token with its value to NoteOfToken, which judges token 0 as a double and the others as floats.
 * NoteMessage words a note, with the stored form supplied by its caller.
 */
#include "core/text_check_line.h"

#include "core/line_trim.h"
#include "core/number_format.h"
#include "core/trace_text.h"

#include <cmath>

namespace text_check {

std::wstring NoteMessage(std::wstring_view name, Note note, std::wstring_view stored)
{
    std::wstring message(name);
    switch (note) {
    case Note::NotANumber:
        message += L" is not a number";
        break;
    case Note::BeyondRange:
        message += name == L"frequency" ? L" is beyond the range of numbers" : L" is beyond the float range";
        break;
    case Note::TooSmall:
        message += name == L"frequency" ? L" is too small for a number" : L" is too small for a float";
        break;
    case Note::Rounded:
        message += name == L"frequency" ? L" has more than ten significant digits"
                                        : L" has more digits than a float keeps";
        break;
    case Note::None:
        break;
    }
    message += L": stored as ";
    message += stored;
    return message;
}

Note NoteOfToken(int token, std::string_view text, double value)
{
    text = WithoutLineEnd(text);
    const NumberExtent extent = MeasureFloatingPoint(text);
    if (extent.length != text.size())
        return Note::NotANumber;
    if (extent.word)
        return Note::None;
    // A value of 0 is as written only when the token has no significant digit. A token such as
    // 1e-400 has one, so if it reads as 0 it was too small.
    if (value == 0.0)
        return extent.significantDigits == 0 ? Note::None : Note::TooSmall;
    char buffer[kNumberTextCapacity];
    if (token == 0) {
        if (std::isinf(value))
            return Note::BeyondRange;
        // Ten digits or fewer come back as they were, the text form showing ten.
        if (extent.significantDigits <= 10 && std::isnormal(value))
            return Note::None;
        const char* end = WriteStimulusText(buffer, value);
        return ReadFloatingPoint(std::string_view(buffer, static_cast<std::size_t>(end - buffer))) != value
                   ? Note::Rounded
                   : Note::None;
    }
    const float stored = static_cast<float>(value);
    if (std::isinf(stored))
        return Note::BeyondRange;
    if (stored == 0.0f)
        return Note::TooSmall;
    // Exactly a float with seven digits or fewer: the text form shows it as written.
    if (static_cast<double>(stored) == value && extent.significantDigits <= 7)
        return Note::None;
    // The test is whether the text form reads back as the same double, not whether the float is
    // exact: 0.1 is no exact float, but its text form gives 0.1 again, so it gets no note.
    const char* end = WriteResponsePartText(buffer, stored);
    return ReadFloatingPoint(std::string_view(buffer, static_cast<std::size_t>(end - buffer))) != value
               ? Note::Rounded
               : Note::None;
}

LineState LineReader::Read(std::wstring_view editLine)
{
    LineState state;
    const std::wstring_view line = TrimEditLine(editLine);
    if (line.empty())
        return state;
    state.kind = line.find(L'#') != std::wstring_view::npos ? LineKind::Comment : LineKind::Plain;
    if (state.kind == LineKind::Comment && IsFactorLine(line)) {
        state.factorLine = true;
        state.factor = FactorOfFactorLine(line);
    }
    // The two extra places take the CR LF set below, so the parser sees the line with the ending
    // it would have in a collected text.
    m_narrow.resize(line.size() + 2);
    NarrowForReading(line, m_narrow.data());
    m_narrow[line.size()] = '\r';
    m_narrow[line.size() + 1] = '\n';
    const DataLineNumbers numbers = ReadDataLine(m_narrow, true);
    state.missing = static_cast<std::int8_t>(numbers.missing);
    for (int k = 0; k < 3; ++k)
        state.values[k] = numbers.values[k];
    if (state.Readable()) {
        for (int k = 0; k < 3; ++k)
            state.notes[k] = NoteOfToken(k, numbers.tokens[k], numbers.values[k]);
    }
    return state;
}

} // namespace text_check
