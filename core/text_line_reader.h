#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace qel {

class InputFile;

/// Reads a file as 8-bit text, line by line: CR LF and a lone LF end a line (the
/// line end is not part of the line), a lone CR is an ordinary character, and a
/// byte 0x1A ends the text as if the file ended there.
///
/// The reader takes no more than byteBudget bytes of the file, whatever the file
/// says about its size (one that grows while it is read, or one that tells a
/// size of 0): a text that needs more ends there, without its last, unfinished
/// line, and BudgetExceeded tells it.
class TextLineReader {
public:
    explicit TextLineReader(InputFile& file, std::uint64_t byteBudget = std::numeric_limits<std::uint64_t>::max())
        : m_file(file), m_budget(byteBudget)
    {
    }
    /// True with the next line in line; false at the end of the text, or when
    /// the text needs more than the budget. The view stays valid until the
    /// next call.
    [[nodiscard]] bool NextLine(std::string_view& line);
    /// True when the text needed more than the budget.
    [[nodiscard]] bool BudgetExceeded() const { return m_budgetExceeded; }

private:
    /// True when more bytes of the file arrived in the buffer.
    [[nodiscard]] bool Fill();

    InputFile& m_file;
    std::uint64_t m_budget;
    std::uint64_t m_bytesRead = 0;
    bool m_pastBudget = false;      // the file holds more than the budget
    bool m_budgetExceeded = false;  // and the text needed more
    std::string m_buffer;
    std::size_t m_position = 0;
    std::string m_line;
    bool m_endOfText = false;
};

} // namespace qel
