/*
 * Checks that putting a two-port in front of a reflection and taking it out again agree with
 * reference values worked out from a lossy line's chain matrix. The first tests build fixtures and
 * traces in memory and run them through embedding, de-embedding and renormalising, with refusals
 * where a denominator is zero. Later tests write Touchstone and CITIfile text to a temporary
 * folder and read it back as a fixture, comparing either the parameters or the exact refusal
 * message. The last test reads exchange text directly, to pin down how an import treats data at 75
 * ohms.
 */
#include "analysis/trace_operations.h"
#include "analysis/two_port_fixture.h"
#include "analysis/tests/analysis_test_traces.h"
#include "analysis/tests/lossy_line.h"

#include "core/exchange_reader.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// A device's reflection: a resonator-like load.
Complex Device(double f)
{
    // At 2 GHz the bracket is 0, so the result is 0.3 + 0.6 = 0.9. At 4 GHz it is 2 - 0.5 = 1.5,
    // the denominator becomes 1 + 30j, and the reflection falls back close to 0.3.
    return Complex(0.3, 0.0) + 0.6 / Complex(1.0, 20.0 * (f / 2e9 - 2e9 / f));
}

TEST(TwoPortFixture, EmbeddingMatchesTheChainAndDeembeddingUndoesIt)
{
    const std::vector<double> frequencies = Frequencies(100e6, 4e9, 201);
    const TwoPortFixture fixture = LineFixture(frequencies);
    // Two values per frequency: the device in values[0] and an ideal short, -1 everywhere, in
    // values[1]. This shows that each value is carried through the fixture on its own.
    const ExchangeTrace device = TraceOf(frequencies, Device, [](double) { return Complex(-1, 0); });
    const Outcome<ExchangeTrace> measured = Embedded(device, fixture, ReferenceFrequencies::MustMatch);
    ASSERT_TRUE(measured);
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        // The expected value comes from the line's chain matrix and not from the fixture's
        // S-parameters, so a mistake in the S-parameter formula cannot cancel itself out here.
        const ChainMatrix line = LossyLine(frequencies[i]);
        ExpectNear(measured->values[0][i], ReflectionThrough(line, device.values[0][i]), 1e-12, "device");
        ExpectNear(measured->values[1][i], ReflectionThrough(line, Complex(-1, 0)), 1e-12, "short");
    }
    // The round trip alone would also pass if both directions shared the same error; it counts
    // because the loop above has already fixed the embedded values.
    const Outcome<ExchangeTrace> back = Deembedded(*measured, fixture, ReferenceFrequencies::MustMatch);
    ASSERT_TRUE(back);
    for (int k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < frequencies.size(); ++i)
            ExpectNear(back->values[k][i], device.values[k][i], 1e-12, std::to_string(i));
}

TEST(TwoPortFixture, AFixtureOnACoarserGridIsInterpolatedOnlyWhenAsked)
{
    // Both grids start at 100 MHz, so point 1 agrees and the first mismatch is point 2: 100 + 10 =
    // 110 MHz against 100 + 20 = 120 MHz. That is the pair the refusal must name.
    const std::vector<double> fine = Frequencies(100e6, 4e9, 391);            // every 10 MHz
    const TwoPortFixture coarse = LineFixture(Frequencies(100e6, 4e9, 196));  // every 20 MHz
    // The measurement is computed exactly at every fine frequency, so the error left after
    // de-embedding comes from interpolating the fixture. Hence the tolerance of 2e-3, against
    // 1e-12 where the grids match.
    ExchangeTrace measured = TraceOf(fine, [](double f) { return ReflectionThrough(LossyLine(f), Device(f)); });
    const Outcome<ExchangeTrace> refused = Deembedded(measured, coarse, ReferenceFrequencies::MustMatch);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), L"the frequency 110 MHz differs from the fixture's 120 MHz (point 2)");
    const Outcome<ExchangeTrace> device = Deembedded(measured, coarse, ReferenceFrequencies::Interpolate);
    ASSERT_TRUE(device);
    // The line's delay comes out before the fixture is interpolated; what is
    // left (its reflections' ripple) bends slowly enough for 20 MHz steps.
    for (std::size_t i = 0; i < fine.size(); ++i)
        ExpectNear(device->values[0][i], Device(fine[i]), 2e-3, std::to_string(i));
}

TEST(TwoPortFixture, DivisionsByZeroAreRefused)
{
    // De-embedding a measured m divides by S12*S21 + S22*(m - S11). At the second point S21 = 0
    // and m = S11, so both terms vanish. The first point keeps its line values, so the message
    // must name 2 GHz.
    TwoPortFixture fixture = LineFixture({1e9, 2e9});
    // A fixture that passes nothing and a device that reflects like its S11.
    fixture.parameters[kS21][1] = 0.0;
    const ExchangeTrace trace = TraceOf({1e9, 2e9}, {Complex(0.1, 0), fixture.parameters[kS11][1]});
    const Outcome<ExchangeTrace> deembedded = Deembedded(trace, fixture, ReferenceFrequencies::MustMatch);
    ASSERT_FALSE(deembedded);
    EXPECT_EQ(deembedded.error(), L"de-embedding divides by 0 at 2 GHz");
    // Embedding a reflection r divides by 1 - S22*r. With S22 = 2 and r = 0.5 this is exactly 0 in
    // floating point, at the first point, so the message names 1 GHz.
    fixture.parameters[kS22][0] = 2.0;
    const Outcome<ExchangeTrace> embedded =
        Embedded(TraceOf({1e9, 2e9}, {Complex(0.5, 0), Complex(0, 0)}), fixture, ReferenceFrequencies::MustMatch);
    ASSERT_FALSE(embedded);
    EXPECT_EQ(embedded.error(), L"embedding divides by 0 at 1 GHz");
}

TEST(TwoPortFixture, RenormalisingFromOneImpedanceToAnotherAndBack)
{
    // 75 and 25 ohms lie on either side of 50, and 50 itself checks that renormalising to the same
    // impedance changes nothing.
    for (const double z0 : {75.0, 25.0, 50.0}) {
        // Both matrices describe one chain matrix, which does not depend on a reference impedance,
        // so each is the exact answer expected when the other is renormalised.
        const TwoPortMatrix at50 = SFromChain(LossyLine(1.7e9), 50.0);
        const TwoPortMatrix atZ0 = SFromChain(LossyLine(1.7e9), z0);
        const std::optional<TwoPortMatrix> to50 = RenormaliseTwoPort(atZ0, z0, 50.0);
        const std::optional<TwoPortMatrix> toZ0 = RenormaliseTwoPort(at50, 50.0, z0);
        ASSERT_TRUE(to50 && toZ0);
        for (std::size_t p = 0; p < at50.size(); ++p) {
            ExpectNear((*to50)[p], at50[p], 1e-14, "to 50, parameter " + std::to_string(p));
            ExpectNear((*toZ0)[p], atZ0[p], 1e-14, "from 50, parameter " + std::to_string(p));
        }
    }
    // A matched 75-ohm load seen at 50 ohms: S11 = (75 - 50)/(75 + 50).
    const std::optional<TwoPortMatrix> load = RenormaliseTwoPort({0.0, 0.0, 0.0, 0.0}, 75.0, 50.0);
    // With S21 and S12 at 0 the ports do not interact, so port 1 behaves as a one-port load:
    // 25/125 = 0.2.
    ASSERT_TRUE(load);
    ExpectNear((*load)[kS11], 0.2, 1e-16);
    // S11 = 1/p makes I - pS singular: no matrix at the other impedance.
    EXPECT_FALSE(RenormaliseTwoPort({1.0 / 0.2, 0.0, 0.0, 0.0}, 50.0, 75.0));
}

// GoogleTest constructs a new object of this class for each TEST_F, so each test writes into its
// own m_folder.
class FixtureFileTest : public ::testing::Test {
protected:
    // Returns the full path of the file written, so a call can stand directly as the reader's
    // argument. The extension in the name matters: the reader accepts or refuses some files by it.
    std::string Write(const std::string& name, const std::string& text)
    {
        test::WriteFile(m_folder.File(name), text);
        return m_folder.File(name);
    }
    test::TempDir m_folder;
};

TEST_F(FixtureFileTest, ATwoPortAtAnotherImpedanceIsRenormalisedTo50Ohms)
{
    const std::vector<double> frequencies = Frequencies(100e6, 3e9, 30);
    const Outcome<TwoPortFixture> fixture = ReadTwoPortFixture(Write("line75.s2p", LineTouchstone(frequencies, 75.0)));
    ASSERT_TRUE(fixture) << std::string(fixture.error().begin(), fixture.error().end());
    EXPECT_EQ(fixture->frequencies, frequencies);
    EXPECT_EQ(fixture->notes, std::vector<std::wstring>{L"renormalised from 75 ohms to 50 ohms"});
    const TwoPortFixture expected = LineFixture(frequencies);
    // The tolerance leaves room for the rounding of the renormalisation from 75 ohms. The 50-ohm
    // file below needs no such arithmetic, so its S21 is compared for exact equality, which also
    // requires the numbers to survive the trip through text.
    for (std::size_t p = 0; p < 4; ++p)
        for (std::size_t i = 0; i < frequencies.size(); ++i)
            ExpectNear(fixture->parameters[p][i], expected.parameters[p][i], 1e-14, std::to_string(p));

    const Outcome<TwoPortFixture> at50 = ReadTwoPortFixture(Write("line50.s2p", LineTouchstone(frequencies, 50.0)));
    ASSERT_TRUE(at50);
    EXPECT_TRUE(at50->notes.empty());
    EXPECT_EQ(at50->parameters[kS21], expected.parameters[kS21]);
}

TEST_F(FixtureFileTest, ACitiFileTwoPortIsAFixtureToo)
{
    std::string text = "CITIFILE A.01.00\nNAME DATA\nVAR FREQ MAG 2\n"
                       "DATA S[1,1] RI\nDATA S[2,1] RI\nDATA S[1,2] RI\nDATA S[2,2] RI\n"
                       "VAR_LIST_BEGIN\n1000000000\n2000000000\nVAR_LIST_END\n";
    // One block per DATA line, in the order S11, S21, S12, S22, each with a value for 1 GHz and
    // one for 2 GHz. S21 and S12 differ (0.9 and 0.8), so swapping them would fail the checks
    // below.
    for (const char* block : {"0.1,0\n0.2,0\n", "0.9,0\n0,0.9\n", "0.8,0\n0,0.8\n", "0.3,0\n0.4,0\n"})
        text += std::string("BEGIN\n") + block + "END\n";
    const Outcome<TwoPortFixture> fixture = ReadTwoPortFixture(Write("fixture.cti", text));
    ASSERT_TRUE(fixture) << std::string(fixture.error().begin(), fixture.error().end());
    EXPECT_EQ(fixture->parameters[kS11][1], Complex(0.2, 0));
    EXPECT_EQ(fixture->parameters[kS21][1], Complex(0, 0.9));
    EXPECT_EQ(fixture->parameters[kS12][0], Complex(0.8, 0));
    EXPECT_EQ(fixture->parameters[kS22][1], Complex(0.4, 0));
}

TEST_F(FixtureFileTest, FilesThatAreNoTwoPortAreRefused)
{
    // Valid two-port text, stored below under the names four.s4p and fixture.dat: those two can be
    // refused only for their names.
    const std::string twoPort = LineTouchstone({1e9, 2e9}, 50.0);
    const std::wstring notTwoPort = L": a fixture is a two-port Touchstone (.s2p, .ts) or CITIfile (.cti, .citi) file";
    // The .ts name does not tell the number of ports, so those cases are refused for what the file
    // holds. In broken.s2p a point needs 1 frequency + 4 parameters * 2 parts = 9 numbers, and its
    // data line has 8.
    const struct {
        const char* name;
        std::string text;
        std::wstring message;
    } cases[] = {
        {"one.s1p", "# Hz S RI R 50\n1e9 0.5 0\n", L"one.s1p" + notTwoPort},
        {"four.s4p", twoPort, L"four.s4p" + notTwoPort},
        {"fixture.csv", "frequency_hz,real,imag\n1e9,0.5,0\n", L"fixture.csv" + notTwoPort},
        {"fixture.dat", twoPort, L"fixture.dat" + notTwoPort},
        {"three.ts",
         "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 3\n[Number of Frequencies] 1\n[Network Data]\n"
         "1e9 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n[End]\n",
         L"three.ts: a fixture is a two-port: this file holds more ports"},
        {"one.ts",
         "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 1\n[Network Data]\n"
         "1e9 0.5 0\n[End]\n",
         L"one.ts: S21 is not in 1-port data"},
        {"mixed.ts",
         "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n"
         "[Number of Frequencies] 1\n[Reference] 50 75\n[Network Data]\n1e9 0 0 1 0 1 0 0 0\n[End]\n",
         L"mixed.ts: S11 of 2-port data at a reference impedance other than 50 ohms: only one-port data can be "
         L"renormalised to 50 ohms"},
        {"broken.s2p", "# Hz S RI R 50\n1e9 0 0 1 0 1 0 0\n", L"broken.s2p:2: expected 9 numbers, found 8"},
    };
    for (const auto& c : cases) {
        const Outcome<TwoPortFixture> fixture = ReadTwoPortFixture(Write(c.name, c.text));
        ASSERT_FALSE(fixture) << c.name;
        EXPECT_EQ(fixture.error(), c.message);
    }
}

TEST(KeepingTheReferenceImpedance, AMultiPortParameterIsReadAsItStands)
{
    // Two-port Touchstone data runs S11, S21, S12, S22, so S21 is the pair 0.9 0.
    const std::string text = "# Hz S RI R 75\n1e9 0.1 0.2 0.9 0 0.8 0 0.3 0.4\n";
    ImportOptions options;
    options.parameter = "S21";
    // Without keepReferenceImpedance the import has to bring the data to 50 ohms, which one
    // parameter of a two-port does not allow by itself: the other three are needed too.
    const ImportResult refused = ReadExchangeText(text, std::nullopt, L"f.s2p", 2, options);
    EXPECT_FALSE(refused.error.empty());

    options.keepReferenceImpedance = true;
    const ImportResult kept = ReadExchangeText(text, std::nullopt, L"f.s2p", 2, options);
    ASSERT_TRUE(kept.error.empty()) << std::string(kept.error.begin(), kept.error.end());
    EXPECT_EQ(kept.trace.referenceImpedance, 75.0);
    EXPECT_EQ(kept.trace.values[0], std::vector<Complex>{Complex(0.9, 0)});
    EXPECT_TRUE(kept.trace.notes.empty());

    // A one-port too stays at its impedance, with no note.
    options.parameter = "S11";
    // keepReferenceImpedance is still set. Renormalised, 0.2 at 75 ohms would be a load of 112.5
    // ohms and read about 0.385 at 50 ohms, so an unchanged 0.2 shows that no conversion took
    // place.
    const ImportResult onePort = ReadExchangeText("# Hz S RI R 75\n1e9 0.2 0\n", std::nullopt, L"f.s1p", 1, options);
    ASSERT_TRUE(onePort.error.empty());
    EXPECT_EQ(onePort.trace.values[0][0], Complex(0.2, 0));
    EXPECT_EQ(onePort.trace.referenceImpedance, 75.0);
    EXPECT_TRUE(onePort.trace.notes.empty());
}

}  // namespace
