// The analysis against scikit-rf, an independent implementation, where it has
// the operation: division by a reference, de-embedding a fixture, renormalising
// a two-port and interpolation (where its interpolation should agree with ours:
// in magnitude and unwrapped phase on a delay, which ours keeps too).

#include "analysis/phase_keeping_interpolation.h"
#include "analysis/trace_operations.h"
#include "analysis/two_port_fixture.h"
#include "analysis/tests/analysis_test_traces.h"
#include "analysis/tests/lossy_line.h"

#include "tests/support/file_contents.h"
#include "tests/support/program_output.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Prints one line per job: its name and the real and imaginary parts of the
// values it makes, in the order of the frequencies (and of S11 S21 S12 S22 for
// a two-port). Its own start-up talk is hidden.
constexpr const char* kScript = R"(
import contextlib, io, sys
with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
    import numpy
    import skrf
# scikit-rf 0.15.4 renormalises through numpy.complex, which numpy 1.24 (Debian 12's) no longer has.
if 'complex' not in vars(numpy):
    numpy.complex = complex
folder = sys.argv[1]
def show(name, values):
    print(name, ' '.join(f'{v.real!r} {v.imag!r}' for v in values))
def read(name):
    return skrf.Network(folder + '/' + name)
show('divide', (read('dut.s1p') / read('thru.s1p')).s[:, 0, 0])
show('deembed', (read('fixture.s2p').inv ** read('measured.s1p')).s[:, 0, 0])
line = read('line75.s2p')
line.renormalize(50)
show('renormalise', line.s.transpose(0, 2, 1).reshape(-1))
targets = numpy.loadtxt(folder + '/targets.txt')
delayed = read('delayed.s1p').interpolate(skrf.Frequency.from_f(targets, unit='hz'), coords='polar', kind='linear')
show('interpolate', delayed.s[:, 0, 0])
)";

std::string OnePort(const ExchangeTrace& trace)
{
    std::string text = "# Hz S RI R 50\n";
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i)
        text += Exact(trace.frequencies[i]) + " " + Exact(trace.values[0][i].real()) + " " +
            Exact(trace.values[0][i].imag()) + "\n";
    return text;
}

/// The values each job printed, by job.
std::map<std::string, std::vector<Complex>> RunScript(const std::string& python, const std::string& folder)
{
    std::map<std::string, std::vector<Complex>> jobs;
    std::istringstream lines(test::ProgramOutput({python, "-c", kScript, folder}));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        double re = 0.0;
        double im = 0.0;
        while (words >> re >> im)
            jobs[name].emplace_back(re, im);
    }
    return jobs;
}

TEST(ScikitRf, DivisionDeembeddingRenormalisationAndInterpolationAgree)
{
    const std::string python = test::PythonWithScikitRf();
    if (python.empty())
        GTEST_SKIP() << "no python3 with scikit-rf (python3-scikit-rf)";
    test::TempDir folder;
    const std::vector<double> frequencies = Frequencies(100e6, 3e9, 59);

    // A measurement and a thru, both through some delay.
    const ExchangeTrace dut = TraceOf(frequencies, [](double f) {
        return Complex(0.2, -0.1) * Delay(0.7e-9)(f) + 0.5 / Complex(1.0, 15.0 * (f / 1.5e9 - 1.5e9 / f));
    });
    const ExchangeTrace thru = TraceOf(frequencies, Delay(0.45e-9, 0.93));
    test::WriteFile(folder.File("dut.s1p"), OnePort(dut));
    test::WriteFile(folder.File("thru.s1p"), OnePort(thru));

    // A device behind the lossy line, and the line as the fixture.
    const TwoPortFixture fixture = LineFixture(frequencies);
    const ExchangeTrace measured = TraceOf(frequencies, [](double f) {
        return ReflectionThrough(LossyLine(f), Complex(0.1, 0.3) + 0.4 / Complex(1.0, 9.0 * (f / 2e9 - 2e9 / f)));
    });
    test::WriteFile(folder.File("fixture.s2p"), LineTouchstone(frequencies, 50.0));
    test::WriteFile(folder.File("measured.s1p"), OnePort(measured));

    // The line at 75 ohms.
    test::WriteFile(folder.File("line75.s2p"), LineTouchstone(frequencies, 75.0));

    // A delay whose magnitude bends: both interpolations take the delay's
    // phase exactly and the magnitude linearly.
    const auto bent = [](double f) { return Delay(2e-9, 0.2 + 0.7 * std::pow(f / 3e9, 2.0))(f); };
    test::WriteFile(folder.File("delayed.s1p"), OnePort(TraceOf(frequencies, bent)));
    const std::vector<double> targets = Frequencies(100e6, 3e9, 291);
    std::string targetText;
    for (const double f : targets)
        targetText += Exact(f) + "\n";
    test::WriteFile(folder.File("targets.txt"), targetText);

    std::map<std::string, std::vector<Complex>> skrf = RunScript(python, folder.path());

    const Outcome<ExchangeTrace> divided =
        CombinedWithReference(dut, thru, ReferenceArithmetic::Divide, ReferenceFrequencies::MustMatch);
    ASSERT_TRUE(divided);
    ASSERT_EQ(skrf["divide"].size(), frequencies.size());
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        ExpectNear(divided->values[0][i], skrf["divide"][i], 1e-13, "divide " + std::to_string(i));

    const Outcome<ExchangeTrace> deembedded = Deembedded(measured, fixture, ReferenceFrequencies::MustMatch);
    ASSERT_TRUE(deembedded);
    ASSERT_EQ(skrf["deembed"].size(), frequencies.size());
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        ExpectNear(deembedded->values[0][i], skrf["deembed"][i], 1e-11, "deembed " + std::to_string(i));

    const Outcome<TwoPortFixture> renormalised = ReadTwoPortFixture(folder.File("line75.s2p"));
    ASSERT_TRUE(renormalised);
    ASSERT_EQ(skrf["renormalise"].size(), 4 * frequencies.size());
    // scikit-rf's matrices row by row: S11 S12 S21 S22.
    const std::size_t rowOrder[] = {kS11, kS12, kS21, kS22};
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        for (std::size_t p = 0; p < 4; ++p)
            ExpectNear(renormalised->parameters[rowOrder[p]][i], skrf["renormalise"][4 * i + p], 1e-13,
                       "renormalise " + std::to_string(i) + " " + std::to_string(p));

    const Outcome<ExchangeTrace> interpolated = InterpolateKeepingPhase(TraceOf(frequencies, bent), targets);
    ASSERT_TRUE(interpolated);
    ASSERT_EQ(skrf["interpolate"].size(), targets.size());
    for (std::size_t n = 0; n < targets.size(); ++n)
        ExpectNear(interpolated->values[0][n], skrf["interpolate"][n], 1e-12, "interpolate " + std::to_string(n));
}

}  // namespace
