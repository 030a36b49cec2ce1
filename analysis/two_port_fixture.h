#pragma once

#include "analysis/outcome.h"

#include <array>
#include <complex>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A two-port test fixture at 50 ohms, to be removed from a reflection trace
// measured through it (de-embedding) or added to one (embedding).

/// The S matrix of a two-port at one frequency, in the order of a Touchstone
/// two-port record: S11, S21, S12, S22.
using TwoPortMatrix = std::array<std::complex<double>, 4>;
inline constexpr std::size_t kS11 = 0;
inline constexpr std::size_t kS21 = 1;
inline constexpr std::size_t kS12 = 2;
inline constexpr std::size_t kS22 = 3;

/// A fixture's S parameters at 50 ohms on increasing frequencies.
struct TwoPortFixture {
    std::vector<double> frequencies;                              // Hz
    std::array<std::vector<std::complex<double>>, 4> parameters;  // [kS11][i], [kS21][i], ... at frequencies[i]
    std::vector<std::wstring> notes;                              // "renormalised from 75 ohms to 50 ohms"
};

/// The S matrix of a two-port with both ports at `fromOhms`, renormalised to
/// both ports at `toOhms` (real, above 0): S' = (S - p I)(I - p S)^-1 with
/// p = (to - from)/(to + from). Nothing when I - p S is singular or a result
/// is not finite.
std::optional<TwoPortMatrix> RenormaliseTwoPort(const TwoPortMatrix& s, double fromOhms, double toOhms);

/// The fixture in a Touchstone (.s2p, .ts) or CITIfile (.cti, .citi)
/// two-port file, renormalised from the file's reference impedance (every
/// port at its R) to 50 ohms with a note. Refused, each message starting with
/// the file's name as the readers' do: another kind of file, a file of another
/// port count, what the readers refuse (their message, with the line), values
/// that are not finite, a matrix that cannot be renormalised (naming the
/// frequency); a file that cannot be opened: "File open failed: <path> !".
Outcome<TwoPortFixture> ReadTwoPortFixture(const std::filesystem::path& path);
