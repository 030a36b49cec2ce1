#include "core/text_check.h"

#include "core/edit_white_space.h"

#include <string>
#include <vector>

// First stub: the lines are kept, nothing is checked yet.
struct TextCheck::Model {
    std::vector<std::wstring> lines;
    bool savedAsMemTrace = false;
};

TextCheck::TextCheck() : m_model(std::make_unique<Model>()) {}
TextCheck::~TextCheck() = default;
TextCheck::TextCheck(TextCheck&&) noexcept = default;
TextCheck& TextCheck::operator=(TextCheck&&) noexcept = default;

void TextCheck::SetText(const std::vector<std::wstring>& lines) { m_model->lines = lines; }

LineRange TextCheck::Replace(std::size_t first, std::size_t removed, const std::vector<std::wstring>& inserted)
{
    auto& lines = m_model->lines;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                lines.begin() + static_cast<std::ptrdiff_t>(first + removed));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), inserted.begin(), inserted.end());
    return {first, lines.size()};
}

void TextCheck::SetSavedAsMemTrace(bool savedAsMemTrace) { m_model->savedAsMemTrace = savedAsMemTrace; }
bool TextCheck::SavedAsMemTrace() const { return m_model->savedAsMemTrace; }
std::size_t TextCheck::LineCount() const { return m_model->lines.size(); }
std::vector<LineProblem> TextCheck::ProblemsOfLine(std::size_t) const { return {}; }
LineMark TextCheck::MarkOfLine(std::size_t) const { return LineMark::None; }
std::vector<LineProblem> TextCheck::ProblemsOfLines(LineRange) const { return {}; }
std::optional<std::size_t> TextCheck::NextProblemLine(std::size_t) const { return std::nullopt; }
std::optional<std::size_t> TextCheck::PreviousProblemLine(std::size_t) const { return std::nullopt; }
std::size_t TextCheck::ErrorCount() const { return 0; }
std::size_t TextCheck::WarningCount() const { return 0; }
bool TextCheck::SaveFails() const { return false; }
std::wstring TextCheck::SaveMessage() const { return {}; }
std::optional<DataLineValues> TextCheck::ValuesOfLine(std::size_t) const { return std::nullopt; }
std::vector<DataLineValues> TextCheck::DataLines() const { return {}; }
TextCheckSummary TextCheck::Summary() const { return {}; }
std::wstring TextCheck::StatusText() const { return {}; }
