// The live-check line model agrees with the parser a Save uses on every text,
// read at once and after edits: each input is a text of edit-control lines,
// then a few edits made of its own lines, and after each edit the model must
// answer as one that reads the edited text afresh.

#include "fuzz/fuzz_support.h"

#include "core/text_check.h"
#include "tests/support/text_check_oracle.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// Lines of the input; an escape byte (0x1B) and the byte after it stand for
/// one of the characters the 8-bit text cannot hold: Unicode white space that
/// the edit control trims, or characters of code 256 and above, whose low
/// bytes may look like separators or digits.
std::vector<std::wstring> LinesFrom(std::string_view text)
{
    static constexpr wchar_t kWide[] = {0x3000, 0x2028, 0x2029, 0x1680, 0x205F, 0x200B, 0xFEFF, 0x10000};
    std::vector<std::wstring> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            lines.emplace_back();
        } else if (byte == 0x1B && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[++i]);
            lines.back().push_back(next < 8 ? kWide[next] : static_cast<wchar_t>(0x100 + next));
        } else {
            lines.back().push_back(static_cast<wchar_t>(byte));
        }
    }
    return lines;
}

/// Each line's own answers are held for the text as read and for short texts
/// after edits; longer edited texts are compared line by line with a fresh model.
void CheckAgreement(const TextCheck& check, const std::vector<std::wstring>& lines, std::size_t linesOneByOne)
{
    const std::string disagreement = test::DisagreementWithParser(check, lines, linesOneByOne);
    if (!disagreement.empty())
        std::fprintf(stderr, "%s\n", disagreement.c_str());
    fuzz::Check(disagreement.empty(), "the model disagrees with the parser");
}

/// The edits come from the bytes after a line "\x1E" (record separator), two at a time.
struct Edits {
    std::string_view bytes;
    std::size_t position = 0;

    bool More() const { return position + 2 <= bytes.size(); }
    /// The next choice below bound; 0 once the bytes run out.
    std::size_t Next(std::size_t bound)
    {
        if (!More())
            return 0;
        const std::size_t value = static_cast<unsigned char>(bytes[position]) * 256u +
                                  static_cast<unsigned char>(bytes[position + 1]);
        position += 2;
        return bound == 0 ? 0 : value % bound;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t separator = input.find("\n\x1E");
    const std::string_view text = input.substr(0, separator);
    std::vector<std::wstring> lines = LinesFrom(text);

    TextCheck check;
    check.SetSavedAsMemTrace(!text.empty() && (text.back() & 1) != 0);
    check.SetNumbersFromMemTrace(!text.empty() && (text.back() & 2) != 0);
    check.SetText(lines);
    CheckAgreement(check, lines, 300);
    if (separator == std::string_view::npos)
        return 0;

    // Each edit replaces some lines by copies of others, some of them cut short.
    Edits edits{input.substr(separator + 2)};
    const std::vector<std::wstring> pool = lines;
    for (int count = 0; count < 16 && edits.More(); ++count) {
        const std::size_t first = edits.Next(lines.size() + 1);
        const std::size_t removed = edits.Next(lines.size() - first + 1);
        std::vector<std::wstring> inserted(edits.Next(4));
        for (std::wstring& line : inserted) {
            line = pool[edits.Next(pool.size())];
            line.resize(edits.Next(line.size() + 1));
        }
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                    lines.begin() + static_cast<std::ptrdiff_t>(first + removed));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), inserted.begin(), inserted.end());
        check.Replace(first, removed, inserted);

        TextCheck fresh;
        fresh.SetSavedAsMemTrace(check.SavedAsMemTrace());
        fresh.SetNumbersFromMemTrace(check.NumbersFromMemTrace());
        fresh.SetText(lines);
        const std::string difference = test::DifferenceBetween(check, fresh);
        if (!difference.empty())
            std::fprintf(stderr, "after edit %d: %s\n", count, difference.c_str());
        fuzz::Check(difference.empty(), "an edited model differs from a fresh one");
        CheckAgreement(check, lines, 64);
    }
    return 0;
}
