/*
 * Holds the checks and input helpers that the fuzz targets share. A check that fails prints a line
 * to stderr and aborts, while the comparison functions only return false and leave the abort to
 * their caller. CheckImport tests the trace an import gave, writes it as Touchstone text, reads
 * that text again and compares the two traces. ImportInputOf cuts the input for such a read out of
 * the raw bytes. The scratch folder is the only state kept between inputs.
 */
#include "fuzz/fuzz_support.h"

#include "core/exchange_writer.h"
#include "core/number_format.h"
#include "core/text_encoding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace fuzz {

namespace {

// Compares bytes, so 0.0 and -0.0 differ although == calls them equal. Two NaNs need only the same
// sign, whatever their payload bits.
template <typename T>
bool SameNumber(T a, T b)
{
    if (std::isnan(a) && std::isnan(b))
        return std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

const test::TempDir& ScratchFolder()
{
    // Built on the first call and then shared by all later calls in the process.
    static const test::TempDir folder(test::TempDir::Place::Tmpfs);
    return folder;
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

void CheckIsMessage(const std::wstring& text)
{
    const std::wstring_view view = text;
    const bool known = view.starts_with(L"File open failed: ") || view.starts_with(L"Error while reading ") ||
                       view.starts_with(L"Invalid data ");
    // What stands in between is free text, so only the fixed start and end are compared.
    if (!known || !view.ends_with(L" !")) {
        std::fprintf(stderr, "not a message of the core: \"%s\"\n", WideToUtf8(text).c_str());
        std::abort();
    }
}

bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameNumber(a[i], b[i]))
            return false;
    return true;
}

bool SameValues(const std::vector<complexFloat>& a, const std::vector<complexFloat>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameNumber(a[i].re, b[i].re) || !SameNumber(a[i].im, b[i].im))
            return false;
    return true;
}

bool SameLinesAfterParse(const std::vector<std::wstring>& before, const std::vector<std::wstring>& after)
{
    if (before.size() != after.size())
        return false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        // Only the part before the first ';' may differ. "1.797693135e+308;1" before and "inf;1"
        // after pass: the rest from ';' on is equal, and both first parts read as infinity.
        const std::size_t cutBefore = before[i].find(L';');
        const std::size_t cutAfter = after[i].find(L';');
        if (cutBefore == std::wstring::npos || cutAfter == std::wstring::npos ||
            before[i].compare(cutBefore, std::wstring::npos, after[i], cutAfter) != 0)
            return false;
        const double overflowed = ReadFloatingPoint(std::wstring_view(before[i]).substr(0, cutBefore));
        const double written = ReadFloatingPoint(std::wstring_view(after[i]).substr(0, cutAfter));
        // The sign counts too, since inf and -inf are unequal, and a NaN on either side fails.
        if (!std::isinf(overflowed) || overflowed != written)
            return false;
    }
    return true;
}

std::optional<ImportInput> ImportInputOf(const std::uint8_t* data, std::size_t size)
{
    // Without this, data[0] would be read out of bounds and size - 1 would wrap.
    if (size == 0)
        return std::nullopt;
    static constexpr const char* kParameters[] = {"S11", "S21", "S12", "S22", "S33", "S1,4", "Y11", "s11"};
    ImportInput input;
    input.choice = data[0];
    // A first byte of 13 gives 13 % 8 = 5, so "S1,4".
    input.options.parameter = kParameters[data[0] % 8];
    // A view into the fuzz data, not a copy, so the input must not be used once data is gone.
    input.text = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
    return input;
}

void CheckImport(const ImportResult& result, std::wstring_view fileName)
{
    const ExchangeTrace& trace = result.trace;
    if (!result.error.empty()) {
        Check(result.error.starts_with(std::wstring(fileName) + L":"), "a failure that does not name the file");
        Check(trace.frequencies.empty() && trace.values[0].empty(), "values left after a failure");
        return;
    }
    Check(!trace.frequencies.empty(), "success without values");
    Check(trace.valuesPerFrequency == 1 && trace.values[0].size() == trace.frequencies.size() &&
              trace.values[1].empty(),
          "values that do not match the frequencies");
    Check(trace.referenceImpedance == 50.0, "a trace not at 50 ohms");
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i) {
        Check(std::isfinite(trace.frequencies[i]), "a frequency that is not finite");
        Check(i == 0 || trace.frequencies[i] > trace.frequencies[i - 1], "frequencies that do not increase");
    }

    // The Touchstone file of the trace reads back bit for bit; a part that
    // is exactly a float is written as the float's shortest form, which reads
    // back as that float.
    const ExportText text = WriteExchange(trace, ExportOptions{});
    Check(text.refusal.empty(), "a one-port trace refused");
    const ImportResult again = ReadExchangeText(text.text, ExchangeFormat::Touchstone1, L"again.s1p", 1, {});
    Check(again.error.empty(), "the written Touchstone file does not read back");
    Check(SameValues(again.trace.frequencies, trace.frequencies), "frequencies differ after a write and read");
    // The written part decides the width of the comparison. 0.5 is exactly a float, so both sides
    // are compared as floats; 0.1 is not, so the double read back must match in all its bits. A
    // NaN never equals itself and so is compared as a double.
    const auto samePart = [](double read, double written) {
        const auto single = static_cast<float>(written);
        return static_cast<double>(single) == written ? SameNumber(static_cast<float>(read), single)
                                                      : SameNumber(read, written);
    };
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i)
        Check(samePart(again.trace.values[0][i].real(), trace.values[0][i].real()) &&
                  samePart(again.trace.values[0][i].imag(), trace.values[0][i].imag()),
              "values differ after a write and read");
}

} // namespace fuzz
