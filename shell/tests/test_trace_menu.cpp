// The Trace menu: each operation rewrites the data lines as one step Undo
// takes back, keeps the comment block, previews its result in the plot while
// its dialog is open, and refuses with the reason and the text untouched.
// The arithmetic itself is the analysis library's, tested there; here the
// window's lines are held against TransformText's.

#include "analysis/text_transform.h"
#include "analysis/two_port_fixture.h"
#include "core/line_trim.h"
#include "core/trace_reader.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/plot_pane.h"
#include "shell/plot_widget.h"
#include "shell/trace_edit.h"
#include "shell/trace_menu.h"
#include "shell/trace_view.h"
#include "shell_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

using test::ShellHarness;

namespace {

// The commands that must be enabled and disabled together. The length of this list is also the
// number of refusals expected for a text that cannot be saved, so a new operation belongs here.
const int kTraceCommands[] = {ID_TRACE_DIVIDE, ID_TRACE_SUBTRACT,     ID_TRACE_ADD,   ID_TRACE_MULTIPLY,
                              ID_TRACE_DELAY,  ID_TRACE_REMOVE_FITTED_DELAY, ID_TRACE_PHASE_OFFSET,
                              ID_TRACE_GAIN,   ID_TRACE_SMOOTH,       ID_TRACE_RESAMPLE, ID_TRACE_DEEMBED,
                              ID_TRACE_EMBED};

// Turns the control's lines, which carry no line ends, into the wide strings that TransformText
// and ReadTraceText take.
std::vector<std::wstring> StdLines(const QStringList& lines)
{
    std::vector<std::wstring> texts;
    for (const QString& line : lines)
        texts.push_back(line.toStdWString());
    return texts;
}

/// The lines an operation leaves: the lines before the data as they were, the
/// data lines TransformText builds, and the empty line after the last break.
QStringList ExpectedLines(const QStringList& before, const TraceOperation& operation)
{
    // TransformText takes a sequence of operations; the span makes a sequence of the single one.
    const Outcome<TransformedText> transformed = TransformText(StdLines(before), std::span(&operation, 1));
    // A refusal becomes a one-line list, so the comparison with the window's lines fails and
    // prints the reason.
    if (!transformed)
        return {QStringLiteral("refused: ") + QString::fromStdWString(transformed.error())};
    QStringList lines = before.mid(0, static_cast<qsizetype>(transformed->firstDataLine));
    // The built lines carry their line ends, while the control's lines do not, so the ends are cut
    // off before comparing.
    for (const std::wstring& line : transformed->dataLines)
        lines.append(QString::fromStdWString(std::wstring(WithoutLineEnd(line))));
    lines.append(QString());
    return lines;
}

// Finds the button through the object name "buttonBox", so a dialog under test must use that name;
// findChild returns null otherwise.
QPushButton* OkButton(QDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
}

QString ProblemOf(QDialog& dialog)
{
    const QLabel* problem = dialog.findChild<QLabel*>(QStringLiteral("problemLabel"));
    // isVisibleTo asks whether the label would show if the dialog did, so the answer does not
    // depend on the dialog being on screen. A hidden label counts as no problem, whatever text it
    // still holds.
    return problem->isVisibleTo(&dialog) ? problem->text() : QString();
}

/// A dialog script: fills the dialog, then closes it with OK if OK is enabled.
std::function<int(QDialog&)> Filling(std::function<void(QDialog&)> fill)
{
    // Captures fill by value, because the script runs later, when the command opens its dialog and
    // this function has long returned.
    return [fill](QDialog& dialog) {
        fill(dialog);
        // With OK greyed the dialog is cancelled and not forced, so a test whose fields are
        // refused sees an unchanged text where it expects a result.
        if (!OkButton(dialog)->isEnabled())
            return int(QDialog::Rejected);
        dialog.accept();
        return int(QDialog::Accepted);
    };
}

std::function<void(QDialog&)> Typing(const QString& value)
{
    // Setting the text emits the edit's change signal at once, so the dialog can react before the
    // script goes on.
    return [value](QDialog& dialog) { dialog.findChild<QLineEdit*>(QStringLiteral("valueEdit"))->setText(value); };
}

/// The values a curve of the plot shows.
std::vector<std::complex<double>> ValuesOf(const CPlotWidget& plot, int curve = 0)
{
    std::vector<std::complex<double>> values;
    for (const CurvePoint& point : plot.Curves().curves[curve])
        values.push_back(point.value);
    return values;
}

}  // namespace

// Runs each menu command through the frame's OnCommand with a ShellHarness in place of the user.
// Before the command a test queues file names in prompts.openAnswers and puts a script for the
// dialog in prompts.modalScript; afterwards it reads the recorded errors and dialogs, the text and
// the plot. Input files are written to a temporary folder, and expected lines are worked out from
// the same files.
class TestTraceMenu : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function, so files never carry over from one test to the
    // next. The cases looped over inside one test do share them.
    void init();

    void commandsNeedALoadedTrace();
    void eachOperationIsOneStepThatUndoTakesBack();
    void theDialogPreviewsTheResultUntilItCloses();
    void refusalsLeaveTheText();
    void aReferenceOfManyParametersIsReadAsTheOneChosen();
    void deembeddingAndEmbeddingGiveTheTraceBack();
    void resampleOntoTheFrequenciesOfAnotherTrace();
    void moreThanAMemoryTraceHoldsIsWarnedNotRefused();
    void theRemovedDelayIsTold();

private:
    QString File(const QString& name) const { return m_dir->filePath(name); }
    // A failing check in here records the failure and leaves just this helper; the calling test
    // goes on.
    void WriteFile(const QString& name, const QByteArray& bytes) const;
    /// A text trace of these values, with its side file.
    void WriteTrace(const QString& name, const ExchangeTrace& trace) const;
    /// magnitude exp(-j 2 pi f T) on the trace's frequencies: a line of delay T.
    ExchangeTrace DelayLine(double magnitude, double seconds) const;
    /// Opens the text trace, its comment block with a line of the user's.
    void OpenTrace(ShellHarness& shell) const;

    // Held by pointer so that init can replace it. Destroying the old object removes its folder
    // with the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The frequencies of the opened trace. DelayLine and the generated two-port files use them
    // too, so that their points match the trace's exactly.
    std::vector<double> m_stimulus;
};

void TestTraceMenu::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_stimulus.clear();
    // Eleven points from 1 GHz to 2 GHz in steps of 100 MHz.
    for (int i = 0; i <= 10; ++i)
        m_stimulus.push_back(1e9 + i * 1e8);
    std::vector<std::wstring> lines = test::TraceLines(m_stimulus);
    // Goes in as the second line, so the comment block has three lines and the first data line is
    // number 3, counted from 0. The block numbers in the tests rest on this.
    lines.insert(lines.begin() + 1, L"# through the test cable\r\n");
    test::WriteTextTraceFile(File("trace.txt"), lines);
}

void TestTraceMenu::WriteFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(File(name));
    // Opened without the text flag, so the bytes reach the disk unchanged on any platform.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestTraceMenu::WriteTrace(const QString& name, const ExchangeTrace& trace) const
{
    std::vector<std::wstring> lines{L"# DataVersStimFactor = 1\r\n",
                                    L"# frequency;      real-part;      imag_part\r\n"};
    // Lets the analysis library format the numbers, so the file has the same form as the lines an
    // operation writes. It can refuse a trace, hence the check before use.
    const Outcome<std::vector<std::wstring>> data = BuildDataLines(trace);
    QVERIFY(data);
    lines.insert(lines.end(), data->begin(), data->end());
    test::WriteTextTraceFile(File(name), lines);
}

ExchangeTrace TestTraceMenu::DelayLine(double magnitude, double seconds) const
{
    ExchangeTrace line;
    line.frequencies = m_stimulus;
    // The phase falls in proportion to the frequency. For 250 ps it is -90 degrees at 1 GHz and
    // -180 degrees at 2 GHz, with the magnitude unchanged.
    for (const double f : m_stimulus)
        line.values[0].push_back(std::polar(magnitude, -2.0 * std::numbers::pi * f * seconds));
    return line;
}

void TestTraceMenu::OpenTrace(ShellHarness& shell) const
{
    shell.Open(File("trace.txt"));
    QCOMPARE(shell.prompts.errors, QStringList());
    // Checks the comment block here once, as later steps pick lines by number.
    QCOMPARE(shell.edit().Lines().mid(0, 3),
             QStringList({"# DataVersStimFactor = 1", "# through the test cable",
                          "# frequency;      real-part;      imag_part"}));
}

void TestTraceMenu::commandsNeedALoadedTrace()
{
    ShellHarness shell;
    // Three states are checked: nothing open, a trace open, and closed again. The last would catch
    // commands that stay enabled after the trace is gone.
    for (const int id : kTraceCommands)
        QVERIFY2(!shell.frame().IsCommandEnabled(id), qPrintable(QString::number(id)));
    OpenTrace(shell);
    for (const int id : kTraceCommands)
        QVERIFY2(shell.frame().IsCommandEnabled(id), qPrintable(QString::number(id)));
    shell.frame().OnCommand(ID_FILE_CLOSE_TRACE);
    for (const int id : kTraceCommands)
        QVERIFY2(!shell.frame().IsCommandEnabled(id), qPrintable(QString::number(id)));
    // A disabled command is dropped: nothing is asked.
    shell.frame().OnCommand(ID_TRACE_GAIN);
    QCOMPARE(shell.prompts.modalDialogs, QStringList());
}

void TestTraceMenu::eachOperationIsOneStepThatUndoTakesBack()
{
    // The eleven frequencies are the trace's own, so this reference passes MustMatch.
    WriteFile("same.s1p", "# Hz S RI R 50\n"
                          "1e9 2 0\n1.1e9 2 0\n1.2e9 2 0\n1.3e9 2 0\n1.4e9 2 0\n1.5e9 2 0\n"
                          "1.6e9 2 0\n1.7e9 2 0\n1.8e9 2 0\n1.9e9 2 0\n2e9 2 0\n");
    // Two points around the trace's range and none on its frequencies, so this reference works
    // with interpolation alone.
    WriteFile("wider.s1p", "# GHz S RI R 50\n0.5 1 1\n3 1 -1\n");
    // A two-port file lists S11, S21, S12 and S22 in that order: 0.1 reflected and 0.9 passed at
    // each end. It has just the first and last frequencies of the trace, so the nine between are
    // interpolated.
    WriteFile("pad.s2p", "# Hz S RI R 50\n1e9 0.1 0 0.9 0 0.9 0 0.1 0\n2e9 0.1 0 0.9 0 0.9 0 0.1 0\n");
    // Reads the reference apart from the menu, with default import options, to build the operation
    // the command is expected to carry out.
    const auto read = [this](const QString& name) {
        return std::make_shared<const ExchangeTrace>(ReadTrace(File(name).toStdWString(), ImportOptions()).trace);
    };
    const Outcome<TwoPortFixture> pad = ReadTwoPortFixture(File("pad.s2p").toStdString());
    // Checked before the table below dereferences it.
    QVERIFY(pad);
    const auto interpolating = [](QDialog& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("interpolateCheck"))->setChecked(true);
    };

    // Each row states one step twice: as the user's actions (id, file, fill) and as the
    // TraceOperation they must amount to. A fill that does nothing is not the same as an empty
    // one: it accepts a dialog with its defaults, while nullptr says that no dialog may appear.
    const struct {
        const char* name;
        int id;
        QString file;  // asked for first; empty: no file
        std::function<void(QDialog&)> fill;  // empty: no dialog
        TraceOperation operation;
    } cases[] = {
        {"divide", ID_TRACE_DIVIDE, "same.s1p", [](QDialog&) {},
         ReferenceOperation{ReferenceArithmetic::Divide, read("same.s1p"), ReferenceFrequencies::MustMatch}},
        {"subtract, interpolated", ID_TRACE_SUBTRACT, "wider.s1p", interpolating,
         ReferenceOperation{ReferenceArithmetic::Subtract, read("wider.s1p"), ReferenceFrequencies::Interpolate}},
        {"add", ID_TRACE_ADD, "same.s1p", [](QDialog&) {},
         ReferenceOperation{ReferenceArithmetic::Add, read("same.s1p"), ReferenceFrequencies::MustMatch}},
        {"multiply", ID_TRACE_MULTIPLY, "same.s1p", [](QDialog&) {},
         ReferenceOperation{ReferenceArithmetic::Multiply, read("same.s1p"), ReferenceFrequencies::MustMatch}},
        {"delay", ID_TRACE_DELAY, "", Typing("-85.2 ps"), DelayOperation{-85.2e-12}},
        {"remove fitted delay", ID_TRACE_REMOVE_FITTED_DELAY, "", nullptr, RemoveFittedDelayOperation{}},
        {"phase", ID_TRACE_PHASE_OFFSET, "", Typing("45"), PhaseOperation{45.0}},
        {"gain", ID_TRACE_GAIN, "", Typing("-3"), GainOperation{-3.0}},
        {"smooth", ID_TRACE_SMOOTH, "", Typing("25"), SmoothOperation{25.0}},
        {"resample", ID_TRACE_RESAMPLE, "",
         [](QDialog& dialog) { dialog.findChild<QSpinBox*>(QStringLiteral("pointsSpin"))->setValue(7); },
         ResamplePointsOperation{7}},
        {"resample a range", ID_TRACE_RESAMPLE, "",
         [](QDialog& dialog) {
             // Start, stop and three points give a step of (1.75 - 1.25) / 2 = 0.25 GHz, hence
             // 1.25, 1.5 and 1.75 GHz. The two entries also cover different units, with and
             // without a space.
             dialog.findChild<QRadioButton*>(QStringLiteral("rangeButton"))->setChecked(true);
             dialog.findChild<QLineEdit*>(QStringLiteral("startEdit"))->setText(QStringLiteral("1.25 GHz"));
             dialog.findChild<QLineEdit*>(QStringLiteral("stopEdit"))->setText(QStringLiteral("1750MHz"));
             dialog.findChild<QSpinBox*>(QStringLiteral("rangePointsSpin"))->setValue(3);
         },
         ResampleOntoOperation{{1.25e9, 1.5e9, 1.75e9}}},
        {"de-embed", ID_TRACE_DEEMBED, "pad.s2p", interpolating,
         FixtureOperation{false, std::make_shared<const TwoPortFixture>(*pad), ReferenceFrequencies::Interpolate}},
        {"embed", ID_TRACE_EMBED, "pad.s2p", interpolating,
         FixtureOperation{true, std::make_shared<const TwoPortFixture>(*pad), ReferenceFrequencies::Interpolate}},
    };
    for (const auto& c : cases) {
        // A new shell for each case, so that the undo steps counted below belong to this case
        // alone.
        ShellHarness shell;
        OpenTrace(shell);
        // A blank line of the user's in the comment block stays, with the cursor's place.
        QTextCursor cursor(shell.edit().document()->findBlockByNumber(2));
        // Typing a break at the start of block 2 leaves that block empty and moves the heading to
        // 3 and the data to 4. It is an undo step of its own, which the end of the loop relies on.
        cursor.insertText(QStringLiteral("\n"));
        // Block 6 is the third data line. It exists after each operation in the table: even the
        // range of three points fills blocks 4 to 6.
        shell.edit().setTextCursor(QTextCursor(shell.edit().document()->findBlockByNumber(6)));
        // Taken after the blank line went in, so the expected lines contain it.
        const QStringList before = shell.edit().Lines();
        const QStringList expected = ExpectedLines(before, c.operation);

        if (!c.file.isEmpty())
            shell.prompts.openAnswers = {File(c.file)};
        if (c.fill)
            shell.prompts.modalScript = Filling(c.fill);
        shell.frame().OnCommand(c.id);

        QVERIFY2(shell.prompts.errors.isEmpty(), qPrintable(c.name + (": " + shell.prompts.errors.value(0))));
        // One dialog if the row has a script, otherwise none.
        QCOMPARE(shell.prompts.modalDialogs.size(), c.fill ? 1 : 0);
        QCOMPARE(shell.edit().Lines(), expected);
        QCOMPARE(shell.edit().Lines().at(2), QString());
        // The data lines were replaced, yet the caret must stay on its line and not jump to an end
        // of the text.
        QCOMPARE(shell.edit().textCursor().blockNumber(), 6);
        QVERIFY(shell.view().IsModified());
        QVERIFY(shell.frame().IsCommandEnabled(ID_FILE_SAVE_TRACE));
        // The dialog has closed, so its preview must be gone and the plot back on the text.
        QVERIFY(!shell.frame().PlotPane().PreviewShown());
        // The live checks read the new lines.
        QCOMPARE(shell.edit().Check().LineCount(), static_cast<std::size_t>(expected.size()));
        QCOMPARE(shell.edit().Check().ErrorCount(), 0u);

        shell.frame().OnCommand(ID_EDIT_UNDO);
        QCOMPARE(shell.edit().Lines(), before);
        // The first undo took back the whole operation. If it had been several steps, this one
        // would undo another part of it and not the blank line.
        shell.frame().OnCommand(ID_EDIT_UNDO);
        QCOMPARE(shell.edit().Lines().size(), before.size() - 1);  // the user's blank line went: one step each
        QCOMPARE(shell.prompts.unexpected, QStringList());
    }
}

void TestTraceMenu::theDialogPreviewsTheResultUntilItCloses()
{
    // The preview has to appear whether the user had the plot open or hidden, and closing must
    // bring back whichever it was.
    for (const bool plotShown : {true, false}) {
        ShellHarness shell(plotShown);
        OpenTrace(shell);
        CPlotPane& pane = shell.frame().PlotPane();
        // Read from the text itself, so the preview is compared with what the control holds.
        const std::vector<std::complex<double>> original =
            ReadTraceText(StdLines(shell.edit().Lines()))->trace.values[0];
        const QStringList before = shell.edit().Lines();
        // These start at values the checks would reject, so a script that never ran makes the test
        // fail.
        bool shownDuring = false;
        std::vector<std::complex<double>> previewed;
        bool okWhenPreviewed = false;
        int curvesWhenRefused = -1;
        bool okWhenRefused = true;
        QString problem;
        // Captures by reference, which works because the script runs inside OnCommand below, while
        // the locals still exist.
        shell.prompts.modalScript = [&](QDialog& dialog) {
            // Noted before anything is typed: the preview is up as soon as the dialog is, and the
            // pane is shown even if it was hidden.
            shownDuring = pane.PreviewShown() && !pane.isHidden();
            auto* value = dialog.findChild<QLineEdit*>(QStringLiteral("valueEdit"));
            // A gain of 20 dB is a factor of 10^(20/20) = 10, the factor checked below.
            value->setText(QStringLiteral("20"));
            previewed = ValuesOf(pane.Plot());
            okWhenPreviewed = OkButton(dialog)->isEnabled();
            value->setText(QStringLiteral("x3"));
            curvesWhenRefused = pane.Plot().Curves().curveCount;
            okWhenRefused = OkButton(dialog)->isEnabled();
            problem = ProblemOf(dialog);
            return int(QDialog::Rejected);
        };
        shell.frame().OnCommand(ID_TRACE_GAIN);
        QCOMPARE(shell.prompts.modalDialogs, QStringList({"CValueOperationDlg"}));
        QCOMPARE(shell.prompts.dialogTitlesAfterShow, QStringList({"Gain"}));
        // While open: the result, not the text (every value ten times as
        // large); fields that make no operation draw nothing, grey OK and say why.
        QVERIFY(shownDuring);
        QCOMPARE(previewed.size(), original.size());
        for (std::size_t i = 0; i < previewed.size(); ++i)
            QVERIFY(std::abs(previewed[i] - 10.0 * original[i]) < 1e-9);
        QVERIFY(okWhenPreviewed);
        QCOMPARE(curvesWhenRefused, 0);
        QVERIFY(!okWhenRefused);
        QCOMPARE(problem, QStringLiteral("'x3' is not a finite number"));
        // Cancelled: the text's own points again, the plot as it was, nothing changed.
        QVERIFY(!pane.PreviewShown());
        QCOMPARE(pane.isHidden(), !plotShown);
        if (plotShown)
            QCOMPARE(ValuesOf(pane.Plot()), original);
        QCOMPARE(shell.edit().Lines(), before);
        QVERIFY(!shell.view().IsModified());
        // The text was never edited for the preview, so there is no step to undo either.
        QVERIFY(!shell.edit().CanUndo());
    }
}

void TestTraceMenu::refusalsLeaveTheText()
{
    // The second point is 2 GHz where the trace has 1.1 GHz, which is the difference reported.
    WriteFile("other.s1p", "# Hz S RI R 50\n1e9 1 0\n2e9 1 0\n");
    WriteFile("zero.s1p", "# Hz S RI R 50\n1e9 1 0\n1.1e9 0 0\n1.2e9 1 0\n1.3e9 1 0\n1.4e9 1 0\n1.5e9 1 0\n"
                          "1.6e9 1 0\n1.7e9 1 0\n1.8e9 1 0\n1.9e9 1 0\n2e9 1 0\n");
    WriteFile("bad.s1p", "# Hz S RI R 50\n1e9 1 0\n2e9 x 0\n");
    // Ends at 1.5 GHz, so with interpolation 1.6 GHz is the first frequency of the trace outside
    // it. As a one-port file it also serves as the file that is no fixture.
    WriteFile("one.s1p", "# Hz S RI R 50\n1e9 1 0\n1.5e9 1 0\n");

    const struct {
        const char* name;
        int id;
        QString file;
        std::function<void(QDialog&)> fill;
        // A row fills either this or the error. A problem the dialog can show leaves the dialog
        // open; a file that cannot be used is reported before any dialog appears.
        QString dialogProblem;  // shown in the dialog, OK greyed
        QString error;          // in the error box
    } cases[] = {
        {"frequencies differ", ID_TRACE_DIVIDE, "other.s1p", nullptr,
         "the frequency 1.1 GHz differs from the reference's 2 GHz (point 2)", ""},
        {"division by zero", ID_TRACE_DIVIDE, "zero.s1p", nullptr,
         "the reference is 0 at 1.1 GHz: nothing can be divided by it", ""},
        {"outside the reference", ID_TRACE_ADD, "one.s1p",
         [](QDialog& dialog) { dialog.findChild<QCheckBox*>(QStringLiteral("interpolateCheck"))->setChecked(true); },
         "the frequency 1.6 GHz is outside the reference's range, 1 GHz to 1.5 GHz", ""},
        {"unreadable reference", ID_TRACE_MULTIPLY, "bad.s1p", nullptr, "", "bad.s1p:3: "},
        {"not a fixture", ID_TRACE_DEEMBED, "one.s1p", nullptr, "", "one.s1p: "},
        {"beyond a float", ID_TRACE_GAIN, "", Typing("800"),
         "the value (5e+39, 0) at 1e+09 Hz is beyond the float range a memory trace holds", ""},
        {"smoothing out of range", ID_TRACE_SMOOTH, "", Typing("30"),
         "the smoothing must be above 0 % and at most 25 %, not 30 %", ""},
        {"resample beyond the trace", ID_TRACE_RESAMPLE, "",
         [](QDialog& dialog) {
             // The start and the number of points keep their preset values. The reported 2.2 GHz
             // fits eleven points from 1 GHz to 3 GHz, a step of 200 MHz, as the first past 2 GHz.
             dialog.findChild<QRadioButton*>(QStringLiteral("rangeButton"))->setChecked(true);
             dialog.findChild<QLineEdit*>(QStringLiteral("stopEdit"))->setText(QStringLiteral("3GHz"));
         },
         "the frequency 2.2 GHz is outside the trace's range, 1 GHz to 2 GHz", ""},
    };
    for (const auto& c : cases) {
        ShellHarness shell;
        OpenTrace(shell);
        const QStringList before = shell.edit().Lines();
        if (!c.file.isEmpty())
            shell.prompts.openAnswers = {File(c.file)};
        QString problem;
        // True from the start, because in the rows with an error the script never runs; the
        // comparison with an empty dialogProblem then still holds.
        bool okEnabled = true;
        shell.prompts.modalScript = [&](QDialog& dialog) {
            if (c.fill)
                c.fill(dialog);
            // Both are read before the dialog is accepted, while it still shows what the user
            // would see.
            problem = ProblemOf(dialog);
            okEnabled = OkButton(dialog)->isEnabled();
            // Even an OK forced past the greyed button changes nothing.
            dialog.accept();
            return int(QDialog::Accepted);
        };
        shell.frame().OnCommand(c.id);

        const QString name = QString::fromUtf8(c.name);
        QCOMPARE(problem, c.dialogProblem);
        // OK is greyed exactly when the dialog shows a problem.
        QCOMPARE(okEnabled, c.dialogProblem.isEmpty());
        if (c.error.isEmpty()) {
            // The forced OK meets the same refusal in the error box.
            QCOMPARE(shell.prompts.errors, QStringList({c.dialogProblem}));
        } else {
            QCOMPARE(shell.prompts.modalDialogs, QStringList());
            QCOMPARE(shell.prompts.errors.size(), 1);
            QVERIFY2(shell.prompts.errors.front().startsWith(c.error),
                     qPrintable(name + ": " + shell.prompts.errors.front()));
        }
        QCOMPARE(shell.edit().Lines(), before);
        QVERIFY(!shell.view().IsModified());
        QVERIFY(!shell.edit().CanUndo());
    }

    // A text that a Save refuses is refused before anything is asked, with
    // the Save's message; a cancelled file dialog does nothing.
    ShellHarness shell;
    OpenTrace(shell);
    QTextCursor cursor(shell.edit().document()->findBlockByNumber(4));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("1.100000000e+009; +1.500000e+000"));
    const QStringList edited = shell.edit().Lines();
    // One error for each command, and no dialog: the text is checked before a file or a value is
    // asked for.
    for (const int id : kTraceCommands)
        shell.frame().OnCommand(id);
    QCOMPARE(shell.prompts.errors,
             QStringList(std::size(kTraceCommands), QStringLiteral("Invalid data imagPart at line 2 !")));
    QCOMPARE(shell.prompts.openDialogs, 1);  // Open's own
    QCOMPARE(shell.prompts.modalDialogs, QStringList());
    QCOMPARE(shell.edit().Lines(), edited);

    ShellHarness cancelled;
    OpenTrace(cancelled);
    // An empty answer stands for a cancelled file dialog. With the dialog that opened the trace,
    // the two commands make three.
    cancelled.prompts.openAnswers = {QString(), QString()};
    cancelled.frame().OnCommand(ID_TRACE_SUBTRACT);
    cancelled.frame().OnCommand(ID_TRACE_EMBED);
    QCOMPARE(cancelled.prompts.openDialogs, 3);
    QCOMPARE(cancelled.prompts.modalDialogs, QStringList());
    QCOMPARE(cancelled.prompts.errors, QStringList());
    QVERIFY(!cancelled.view().IsModified());
}

void TestTraceMenu::aReferenceOfManyParametersIsReadAsTheOneChosen()
{
    QByteArray twoPort("# Hz S RI R 50\n");
    // Seventeen significant digits bring a double back exactly, so the frequencies pass MustMatch.
    // S21 is 2, unlike the other three parameters, so reading the wrong one would change the
    // result.
    for (const double f : m_stimulus)
        twoPort += QByteArray::number(f, 'g', 17) + " 0.1 0 2 0 0.5 0.5 0.1 0\n";
    WriteFile("thru.s2p", twoPort);
    ShellHarness shell;
    OpenTrace(shell);
    const QStringList before = shell.edit().Lines();
    ImportOptions s21;
    // The expected result divides by S21, the parameter the script ends up choosing.
    s21.parameter = "S21";
    const auto thru = std::make_shared<const ExchangeTrace>(ReadTrace(File("thru.s2p").toStdWString(), s21).trace);
    const QStringList expected = ExpectedLines(
        before, ReferenceOperation{ReferenceArithmetic::Divide, thru, ReferenceFrequencies::MustMatch});

    shell.prompts.openAnswers = {File("thru.s2p")};
    QString badParameter;
    shell.prompts.modalScript = Filling([&](QDialog& dialog) {
        auto* parameter = dialog.findChild<QComboBox*>(QStringLiteral("parameterCombo"));
        QVERIFY(parameter->isEnabled());
        // A Y parameter is refused first, then S21 clears the problem. Filling accepts the dialog
        // only because OK is enabled again.
        parameter->setCurrentText(QStringLiteral("Y21"));
        badParameter = ProblemOf(dialog);
        parameter->setCurrentText(QStringLiteral("S21"));
    });
    shell.frame().OnCommand(ID_TRACE_DIVIDE);
    QCOMPARE(badParameter, QStringLiteral("Y parameters cannot be imported: a memory trace holds S parameters only"));
    QCOMPARE(shell.prompts.errors, QStringList());
    QCOMPARE(shell.edit().Lines(), expected);

    // A one-port file offers no other parameter.
    WriteFile("one.s1p", "# Hz S RI R 50\n1e9 1 0\n2e9 1 0\n");
    shell.prompts.openAnswers = {File("one.s1p")};
    // Starts as true, so the check fails if the dialog never opens.
    bool offered = true;
    shell.prompts.modalScript = [&](QDialog& dialog) {
        offered = dialog.findChild<QComboBox*>(QStringLiteral("parameterCombo"))->isEnabled();
        return int(QDialog::Rejected);
    };
    shell.frame().OnCommand(ID_TRACE_DIVIDE);
    QVERIFY(!offered);
}

void TestTraceMenu::deembeddingAndEmbeddingGiveTheTraceBack()
{
    // A lossy, mismatched fixture on the trace's own frequencies.
    QByteArray fixture("# Hz S MA R 50\n");
    for (const double f : m_stimulus) {
        // The angle in degrees of a 0.3 ns delay: -108 at 1 GHz and -216 at 2 GHz. It is used for
        // S21 and S12 alike, so the fixture passes both ways equally.
        const double turn = -360.0 * f * 0.3e-9;
        fixture += QByteArray::number(f, 'g', 17) + " 0.05 10 0.9 " + QByteArray::number(turn) + " 0.9 " +
                   QByteArray::number(turn) + " 0.08 -20\n";
    }
    WriteFile("fixture.s2p", fixture);
    WriteTrace("reflection.txt", DelayLine(0.6, 0.7e-9));
    ShellHarness shell;
    shell.Open(File("reflection.txt"));
    const ExchangeTrace original = ReadTraceText(StdLines(shell.edit().Lines()))->trace;
    // Two answers for the same file, one for each command.
    shell.prompts.openAnswers = {File("fixture.s2p"), File("fixture.s2p")};
    shell.frame().OnCommand(ID_TRACE_DEEMBED);
    const ExchangeTrace removed = ReadTraceText(StdLines(shell.edit().Lines()))->trace;
    shell.frame().OnCommand(ID_TRACE_EMBED);
    QCOMPARE(shell.prompts.errors, QStringList());
    const ExchangeTrace back = ReadTraceText(StdLines(shell.edit().Lines()))->trace;
    QCOMPARE(back.frequencies, original.frequencies);
    for (std::size_t i = 0; i < original.frequencies.size(); ++i) {
        // Removing the fixture must move each point noticeably; otherwise two commands that did
        // nothing would pass the round trip.
        QVERIFY(std::abs(removed.values[0][i] - original.values[0][i]) > 1e-3);
        // Within what the text's seven digits keep, twice over.
        QVERIFY2(std::abs(back.values[0][i] - original.values[0][i]) <= 2e-6 * std::abs(original.values[0][i]) + 1e-6,
                 qPrintable(QString::number(i)));
    }
    // Two steps, each taken back on its own.
    shell.frame().OnCommand(ID_EDIT_UNDO);
    // Compared for equality, since undo restores the text itself and nothing is calculated again.
    QCOMPARE(ReadTraceText(StdLines(shell.edit().Lines()))->trace.values[0], removed.values[0]);
}

void TestTraceMenu::resampleOntoTheFrequenciesOfAnotherTrace()
{
    // The values are zeros because just the frequencies of these files are used.
    WriteFile("grid.csv", "Frequency,S11_Real,S11_Imaginary\n1.05e9,0,0\n1.5e9,0,0\n1.95e9,0,0\n");
    WriteFile("wide.csv", "Frequency,S11_Real,S11_Imaginary\n0.5e9,0,0\n1.5e9,0,0\n");
    ShellHarness shell;
    OpenTrace(shell);
    const QStringList before = shell.edit().Lines();
    // Answered in order: the first Browse gets a file starting at 500 MHz, below the trace's
    // range, and the second gets a grid that fits.
    shell.prompts.openAnswers = {File("wide.csv"), File("grid.csv")};
    QStringList problems;
    shell.prompts.modalScript = Filling([&](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("gridButton"))->setChecked(true);
        // Noted three times: with no file chosen, with the unsuitable one and with the good one.
        // The last must be empty, showing that a new choice clears the old problem.
        problems.append(ProblemOf(dialog));
        dialog.findChild<QPushButton*>(QStringLiteral("browseButton"))->click();
        problems.append(ProblemOf(dialog));
        dialog.findChild<QPushButton*>(QStringLiteral("browseButton"))->click();
        problems.append(ProblemOf(dialog));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("gridFileLabel"))->text(), QStringLiteral("grid.csv"));
    });
    shell.frame().OnCommand(ID_TRACE_RESAMPLE);
    QCOMPARE(problems, QStringList({"Choose the trace whose frequencies to take (Browse...).",
                                    "the frequency 500 MHz is outside the trace's range, 1 GHz to 2 GHz", ""}));
    QCOMPARE(shell.prompts.errors, QStringList());
    QCOMPARE(shell.edit().Lines(), ExpectedLines(before, ResampleOntoOperation{{1.05e9, 1.5e9, 1.95e9}}));
}

void TestTraceMenu::moreThanAMemoryTraceHoldsIsWarnedNotRefused()
{
    test::WriteMemTraceFile(File("trace.mt1"), m_stimulus);
    ShellHarness shell;
    shell.Open(File("trace.mt1"));
    // No warnings beforehand, so those found later come from the resampling.
    QCOMPARE(shell.edit().Check().WarningCount(), 0u);
    shell.prompts.modalScript = Filling(
        [](QDialog& dialog) { dialog.findChild<QSpinBox*>(QStringLiteral("pointsSpin"))->setValue(2500); });
    shell.frame().OnCommand(ID_TRACE_RESAMPLE);
    QCOMPARE(shell.prompts.errors, QStringList());
    QCOMPARE(shell.edit().Check().Summary().pointCount, 2500u);
    QVERIFY(shell.edit().Check().WarningCount() > 0);
    // The extra points give warnings but must not stop a save.
    QVERIFY(!shell.edit().Check().SaveFails());
}

void TestTraceMenu::theRemovedDelayIsTold()
{
    // A line of 250 ps: the fitted delay comes out to the text's precision.
    WriteTrace("line.txt", DelayLine(0.5, 250e-12));
    ShellHarness shell;
    shell.Open(File("line.txt"));

    // The Delay dialog tells what Remove Fitted Delay would take out.
    QString note;
    shell.prompts.modalScript = [&](QDialog& dialog) {
        note = dialog.findChild<QLabel*>(QStringLiteral("noteLabel"))->text();
        // Cancelled after reading the note, so the trace still has its delay for the next command.
        return int(QDialog::Rejected);
    };
    shell.frame().OnCommand(ID_TRACE_DELAY);
    QCOMPARE(note, QStringLiteral("The trace's fitted delay: 250.000 ps."));

    shell.frame().OnCommand(ID_TRACE_REMOVE_FITTED_DELAY);
    QCOMPARE(shell.frame().statusBar()->currentMessage(), QStringLiteral("Removed a fitted delay of 250.000 ps."));
    const ExchangeTrace flat = ReadTraceText(StdLines(shell.edit().Lines()))->trace;
    // With the delay gone each point is the bare magnitude 0.5. The tolerance is tight: a delay
    // left over by 0.001 ps would turn the 2 GHz point by about 1.3e-5 radians and move it by
    // about 6e-6.
    for (const std::complex<double>& value : flat.values[0])
        QVERIFY(std::abs(value - 0.5) < 1e-5);
}

// Defines a main of its own, so these tests are built as a program separate from those of the edit
// control.
QTEST_MAIN(TestTraceMenu)
#include "test_trace_menu.moc"
