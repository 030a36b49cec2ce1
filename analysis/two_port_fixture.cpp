/*
 * Loads a fixture from a network-parameter file and brings it to 50 ohms. ReadTwoPortFixture turns
 * files away by name first, then by a trial read for a third port, and then reads the same file
 * once per S parameter, giving four columns that share one index. At another impedance, each point
 * of those columns goes through RenormaliseTwoPort as one matrix, and the first failure refuses
 * the whole file.
 */
#include "analysis/two_port_fixture.h"

#include "analysis/quantity_text.h"
#include "analysis/trace_check.h"

#include "core/exchange_format.h"
#include "core/exchange_reader.h"
#include "core/exchange_text.h"
#include "core/number_format.h"
#include "core/path_parts.h"
#include "core/text_encoding.h"

#include <cmath>

std::optional<TwoPortMatrix> RenormaliseTwoPort(const TwoPortMatrix& s, double fromOhms, double toOhms)
{
    if (fromOhms == toOhms)
        return s;
    // (S - pI) and (I - pS)^-1 commute, both being functions of S; written
    // out for a 2 x 2 matrix.
    const double p = (toOhms - fromOhms) / (toOhms + fromOhms);
    const std::complex<double> s11 = s[kS11], s21 = s[kS21], s12 = s[kS12], s22 = s[kS22];
    const std::complex<double> determinant = (1.0 - p * s11) * (1.0 - p * s22) - p * p * s12 * s21;
    if (determinant == 0.0)
        return std::nullopt;
    const double transfer = 1.0 - p * p;
    TwoPortMatrix renormalised;
    // With no transmission this is the plain change of reference: from 75 to 50 ohms p = -25/125 =
    // -0.2, and S11 = 0 becomes 0.2, which is (75 - 50)/(75 + 50).
    renormalised[kS11] = ((s11 - p) * (1.0 - p * s22) + p * s12 * s21) / determinant;
    renormalised[kS21] = transfer * s21 / determinant;
    renormalised[kS12] = transfer * s12 / determinant;
    renormalised[kS22] = ((s22 - p) * (1.0 - p * s11) + p * s12 * s21) / determinant;
    // A determinant merely close to 0 passes the exact test above but can still overflow the
    // quotients; a NaN in the input is caught here too.
    for (const std::complex<double>& value : renormalised)
        if (!std::isfinite(value.real()) || !std::isfinite(value.imag()))
            return std::nullopt;
    return renormalised;
}

Outcome<TwoPortFixture> ReadTwoPortFixture(const std::filesystem::path& path)
{
    const std::wstring fileName(FileNamePart(PathBytesToWide(path.native())));
    const std::optional<ExchangeFormat> format = ImportFormatForPath(path);
    const int ports = PortsFromExtension(path);
    if (!format || *format == ExchangeFormat::Csv || (ports != 0 && ports != 2))
        return Refusal{
            FileMessage(fileName, L"a fixture is a two-port Touchstone (.s2p, .ts) or CITIfile (.cti, .citi) file")};

    ImportOptions options;
    // S11 at a new impedance depends on the other three parameters as well, so the values must
    // arrive at the file's own impedance and be converted together below.
    options.keepReferenceImpedance = true;
    // A parameter beyond two ports that reads tells of a larger network.
    options.parameter = "S31";
    // The error of a failed read is dropped on purpose: a file that cannot be opened or parsed
    // gets past this test and is reported by the S11 read.
    if (ReadExchangeFile(path, options).error.empty())
        return Refusal{FileMessage(fileName, L"a fixture is a two-port: this file holds more ports")};

    TwoPortFixture fixture;
    double referenceImpedance = 50.0;
    // Must stay in the order of kS11 to kS22, because p indexes both this list and the matrix.
    constexpr const char* kNames[] = {"S11", "S21", "S12", "S22"};
    for (std::size_t p = 0; p < fixture.parameters.size(); ++p) {
        options.parameter = kNames[p];
        ImportResult read = ReadExchangeFile(path, options);
        if (!read.error.empty())
            return Refusal{read.error};
        const Verdict check = CheckTrace(read.trace, L"the fixture");
        if (!check)
            return Refusal{FileMessage(fileName, check.error())};
        if (p == 0) {
            fixture.frequencies = std::move(read.trace.frequencies);
            referenceImpedance = read.trace.referenceImpedance;
        }
        fixture.parameters[p] = std::move(read.trace.values[0]);
    }
    if (referenceImpedance == 50.0)
        return fixture;
    for (std::size_t i = 0; i < fixture.frequencies.size(); ++i) {
        // Copied before anything is written back, since each of the four results needs the old
        // values.
        const TwoPortMatrix read{fixture.parameters[kS11][i], fixture.parameters[kS21][i], fixture.parameters[kS12][i],
                                 fixture.parameters[kS22][i]};
        const std::optional<TwoPortMatrix> renormalised = RenormaliseTwoPort(read, referenceImpedance, 50.0);
        if (!renormalised)
            return Refusal{FileMessage(fileName, L"the fixture's S matrix at " + FrequencyText(fixture.frequencies[i]) +
                                                     L" cannot be renormalised from " +
                                                     FormatShortest(referenceImpedance) + L" ohms to 50 ohms")};
        for (std::size_t p = 0; p < fixture.parameters.size(); ++p)
            fixture.parameters[p][i] = (*renormalised)[p];
    }
    fixture.notes.push_back(L"renormalised from " + FormatShortest(referenceImpedance) + L" ohms to 50 ohms");
    return fixture;
}
