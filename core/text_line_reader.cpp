#include "core/text_line_reader.h"

#include "core/input_file.h"

#include <cstring>

namespace qel {

bool TextLineReader::Fill()
{
    constexpr std::size_t kBlock = 64 * 1024;
    m_position = 0;
    m_buffer.clear();
    // The text needs more bytes: past the budget, that is too many.
    if (m_pastBudget) {
        m_budgetExceeded = true;
        return false;
    }
    // One byte past the budget tells a file that goes on from one that ends
    // right there; that byte is not part of the text.
    const std::uint64_t room = m_budget - m_bytesRead;
    const std::size_t wanted = room < kBlock ? static_cast<std::size_t>(room) + 1 : kBlock;
    m_buffer.resize(wanted);
    std::size_t arrived = m_file.Read(m_buffer.data(), wanted);
    if (arrived > room) {
        m_pastBudget = true;
        arrived = static_cast<std::size_t>(room);
    }
    m_buffer.resize(arrived);
    m_bytesRead += arrived;
    m_budgetExceeded = arrived == 0 && m_pastBudget;
    return arrived != 0;
}

bool TextLineReader::NextLine(std::string_view& line)
{
    m_line.clear();
    bool started = false;  // some bytes of a line were taken
    for (;;) {
        if (m_position == m_buffer.size() && (m_endOfText || !Fill())) {
            m_endOfText = true;
            line = m_line;
            // A line cut by the budget is not given: it is not the file's line.
            return started && !m_budgetExceeded;
        }
        const char* begin = m_buffer.data() + m_position;
        std::size_t available = m_buffer.size() - m_position;
        const char* stop = static_cast<const char*>(std::memchr(begin, '\n', available));
        const char* eof = static_cast<const char*>(std::memchr(begin, 0x1A, stop ? stop - begin : available));
        if (eof) {
            m_line.append(begin, eof);
            m_endOfText = true;
            m_buffer.clear();
            m_position = 0;
            line = m_line;
            return started || !m_line.empty();
        }
        if (!stop) {
            m_line.append(begin, available);
            m_position = m_buffer.size();
            started = started || available != 0;
            continue;
        }
        m_position += static_cast<std::size_t>(stop - begin) + 1;
        if (m_line.empty()) {
            line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
        } else {
            m_line.append(begin, stop);
            line = m_line;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }
}

} // namespace qel
