#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qel {

class InputFile;

/// Reads a file as 8-bit text, line by line: CR LF and a lone LF end a line (the
/// line end is not part of the line), a lone CR is an ordinary character, and a
/// byte 0x1A ends the text as if the file ended there.
class TextLineReader {
public:
    explicit TextLineReader(InputFile& file) : m_file(file) {}
    /// True with the next line in line; false at the end of the text. The
    /// view stays valid until the next call.
    [[nodiscard]] bool NextLine(std::string_view& line);

private:
    /// True when more bytes of the file arrived in the buffer.
    [[nodiscard]] bool Fill();

    InputFile& m_file;
    std::string m_buffer;
    std::size_t m_position = 0;
    std::string m_line;
    bool m_endOfText = false;
};

} // namespace qel
