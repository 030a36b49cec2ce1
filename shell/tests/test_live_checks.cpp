// Live checks in the window: the lines a Save would refuse or store otherwise
// marked as the user types (wavy underline, margin mark, tooltip), the status
// bar's summary, F8 and Shift+F8, and that none of it touches Save, Undo or
// the modified state.

#include "res/accelerator_table.h"
#include "res/menu_table.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/problem_margin.h"
#include "shell/trace_view.h"
#include "shell_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using test::ShellHarness;

/// An edit the user makes, by keys on the edit control.
using EditSteps = std::function<void(CTraceEdit&)>;
Q_DECLARE_METATYPE(EditSteps)

class TestLiveChecks : public QObject {
    Q_OBJECT

private slots:
    void checkAccelerators();
    void editMarksTheLineSaveRefuses_data();
    void editMarksTheLineSaveRefuses();
    void repeatedFrequencyIsAWarning();
    void hoverShowsTheMessages();
    void underlineCoversTheTrimmedText_data();
    void underlineCoversTheTrimmedText();
    void problemNavigation_data();
    void problemNavigation();
    void navigationWithoutProblemsDoesNothing();
    void marksLeaveUndoAndModifiedAlone();
    void editsAgreeWithReadingTheWholeText();
    void valueLimitFollowsTheSourceKind();
    void statusBarFollowsTheTrace();

private:
    QTemporaryDir m_dir;
    QString File(const QString& name) const { return m_dir.filePath(name); }
};

namespace {

// The lines of a three-point trace as Open shows them (factor 1).
constexpr int kFactorLine = 0;
constexpr int kFirstDataLine = 2;
const QString kThreePointsStatus = QStringLiteral("3 points · factor 1 · 1.000 GHz – 3.000 GHz · no problems");

QString NameOf(LineMark mark)
{
    switch (mark) {
    case LineMark::Error:
        return QStringLiteral("error");
    case LineMark::Warning:
        return QStringLiteral("warning");
    case LineMark::None:
        break;
    }
    return QStringLiteral("none");
}

/// The mark of the wavy underline over the line's text, by its colour.
LineMark UnderlineOf(const CTraceEdit& edit, int line)
{
    const QTextBlock block = edit.document()->findBlockByNumber(line);
    for (const QTextEdit::ExtraSelection& selection : edit.extraSelections()) {
        if (selection.cursor.selectionStart() < block.position() ||
            selection.cursor.selectionEnd() > block.position() + block.length() - 1 ||
            selection.format.underlineStyle() != QTextCharFormat::WaveUnderline)
            continue;
        for (const LineMark mark : {LineMark::Error, LineMark::Warning}) {
            if (selection.format.underlineColor() == CProblemMargin::ColourOf(mark))
                return mark;
        }
    }
    return LineMark::None;
}

/// The mark painted in the margin beside the line, by the colour in its row.
LineMark MarginMarkOf(CTraceEdit& edit, int line)
{
    const QImage image = edit.ProblemMargin().grab().toImage();
    for (const CTraceEdit::VisibleLine& shown : edit.VisibleLines()) {
        if (shown.line != line)
            continue;
        for (const LineMark mark : {LineMark::Error, LineMark::Warning}) {
            const QRgb colour = CProblemMargin::ColourOf(mark).rgb();
            for (int y = shown.top; y < shown.top + edit.fontMetrics().height() && y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == colour)
                        return mark;
        }
    }
    return LineMark::None;
}

/// What the window shows for a line: "error", "warning" or "none" when the
/// underline and the margin agree, else both.
QString MarkShown(CTraceEdit& edit, int line)
{
    const LineMark underline = UnderlineOf(edit, line);
    const LineMark margin = MarginMarkOf(edit, line);
    if (underline == margin)
        return NameOf(underline);
    return QStringLiteral("underline %1, margin %2").arg(NameOf(underline), NameOf(margin));
}

/// The marks of every line, "-" for none, "E" for an error, "W" for a warning.
QString MarksOfAllLines(CTraceEdit& edit)
{
    QString marks;
    for (int line = 0; line < edit.blockCount(); ++line) {
        const QString shown = MarkShown(edit, line);
        marks += shown == QLatin1String("none") ? QStringLiteral("-")
                 : shown == QLatin1String("error") ? QStringLiteral("E")
                 : shown == QLatin1String("warning") ? QStringLiteral("W")
                                                     : QStringLiteral("?");
    }
    return marks;
}

QString StatusShown(CMainFrame& frame)
{
    if (!frame.statusBar()->isVisible())
        return QStringLiteral("(hidden)");
    return frame.statusBar()->findChild<QLabel*>(QStringLiteral("checkStatus"))->text();
}

/// The tooltip a hover at the middle of the line's first screen line shows
/// over widget (the viewport or the margin); empty when none.
QString ToolTipOver(QWidget& widget, CTraceEdit& edit, int line)
{
    // A tooltip lingers a moment after it is told to go.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(a tooltip stays)");
    for (const CTraceEdit::VisibleLine& shown : edit.VisibleLines()) {
        if (shown.line != line)
            continue;
        const QPoint position(widget.width() / 2, shown.top + edit.fontMetrics().height() / 2);
        QHelpEvent hover(QEvent::ToolTip, position, widget.mapToGlobal(position));
        QCoreApplication::sendEvent(&widget, &hover);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    return {};
}

/// Puts the cursor at the column of the line, or at its end when shorter.
void PutCursor(CTraceEdit& edit, int line, int column)
{
    const QTextBlock block = edit.document()->findBlockByNumber(line);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + std::min(column, block.length() - 1));
    edit.setTextCursor(cursor);
}

/// Selects from column to the end of the line and deletes it, by keys.
void DeleteToEndOfLine(CTraceEdit& edit, int line, int column)
{
    PutCursor(edit, line, column);
    QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
}

/// Writes a text trace of the given lines (each gets its CR LF) with its side file.
void WriteTextLines(const QString& path, const QStringList& lines)
{
    std::vector<std::wstring> wide;
    for (const QString& line : lines)
        wide.push_back((line + QStringLiteral("\r\n")).toStdWString());
    test::WriteTextTraceFile(path, wide);
}

} // namespace

void TestLiveChecks::checkAccelerators()
{
    QCOMPARE(CMainFrame::AcceleratorCommand(QKeyCombination(Qt::Key_F8)), ID_CHECK_NEXT_PROBLEM);
    QCOMPARE(CMainFrame::AcceleratorCommand(QKeyCombination(Qt::ShiftModifier, Qt::Key_F8)),
             ID_CHECK_PREVIOUS_PROBLEM);
    QCOMPARE(CMainFrame::AcceleratorCommand(QKeyCombination(Qt::ControlModifier, Qt::Key_F8)), 0);
    QCOMPARE(CheckAcceleratorResource().size(), std::size_t{2});
    // Ids apart from every command of the menu and of accelerator table 128.
    QList<int> taken;
    for (const MenuPopupResource& popup : MainMenuResource())
        for (const MenuItemResource& item : popup.items)
            taken.append(item.commandId);
    for (const AcceleratorResource& accelerator : MainAcceleratorResource())
        taken.append(accelerator.commandId);
    QVERIFY(!taken.contains(ID_CHECK_NEXT_PROBLEM));
    QVERIFY(!taken.contains(ID_CHECK_PREVIOUS_PROBLEM));
}

void TestLiveChecks::editMarksTheLineSaveRefuses_data()
{
    QTest::addColumn<EditSteps>("edit");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    // "# DataVersStimFactor = 1": the factor's digit is column 23.
    QTest::newRow("letter typed into the factor")
        << EditSteps([](CTraceEdit& edit) {
               PutCursor(edit, kFactorLine, 23);
               QTest::keyClick(&edit, Qt::Key_X);
           })
        << kFactorLine << "Error while reading DataVersStimFactor= not found !";
    QTest::newRow("factor 3")
        << EditSteps([](CTraceEdit& edit) {
               PutCursor(edit, kFactorLine, 23);
               QTest::keyClick(&edit, Qt::Key_Delete);
               QTest::keyClick(&edit, Qt::Key_3);
           })
        << kFactorLine << "Invalid data dataVersStimFactor = 3 !";
    QTest::newRow("imaginary part deleted")
        << EditSteps([](CTraceEdit& edit) {
               DeleteToEndOfLine(edit, kFirstDataLine + 1, edit.document()->findBlockByNumber(kFirstDataLine + 1).text().lastIndexOf(u';'));
           })
        << kFirstDataLine + 1 << "Invalid data imagPart at line 2 !";
    QTest::newRow("both parts deleted")
        << EditSteps([](CTraceEdit& edit) {
               DeleteToEndOfLine(edit, kFirstDataLine + 2, edit.document()->findBlockByNumber(kFirstDataLine + 2).text().indexOf(u';'));
           })
        << kFirstDataLine + 2 << "Invalid data realPart at line 3 !";
}

void TestLiveChecks::editMarksTheLineSaveRefuses()
{
    QFETCH(EditSteps, edit);
    QFETCH(int, line);
    QFETCH(QString, message);

    const QString path = File(QStringLiteral("edited.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9});
    ShellHarness shell;
    shell.Open(path);
    CTraceEdit& control = shell.edit();
    QCOMPARE(MarksOfAllLines(control), QStringLiteral("------"));
    QCOMPARE(StatusShown(shell.frame()), kThreePointsStatus);

    edit(control);
    QCOMPARE(MarkShown(control, line), QStringLiteral("error"));
    QCOMPARE(control.ProblemMargin().ProblemText(line), message);
    QCOMPARE(StatusShown(shell.frame()), QStringLiteral("1 error, 0 warnings"));

    // Save refuses the text with the very message, in the box it always showed.
    QTest::keyClick(&control, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(shell.prompts.errors, QStringList{message});
    QVERIFY(shell.view().IsModified());

    // Undoing the edit fixes the line: every mark goes.
    while (control.CanUndo())
        QTest::keyClick(&control, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(MarksOfAllLines(control), QStringLiteral("------"));
    QCOMPARE(control.ProblemMargin().ProblemText(line), QString());
    QCOMPARE(StatusShown(shell.frame()), kThreePointsStatus);
}

void TestLiveChecks::repeatedFrequencyIsAWarning()
{
    const QString path = File(QStringLiteral("repeated.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9});
    ShellHarness shell;
    shell.Open(path);
    CTraceEdit& edit = shell.edit();

    // The third frequency made the second: "3.000000000e+009" becomes "2.0...".
    PutCursor(edit, kFirstDataLine + 2, 0);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClick(&edit, Qt::Key_2);
    QCOMPARE(MarksOfAllLines(edit), QStringLiteral("----W-"));
    QCOMPARE(edit.ProblemMargin().ProblemText(kFirstDataLine + 2), QStringLiteral("repeated frequency 2.000000000e+009"));
    QCOMPARE(StatusShown(shell.frame()), QStringLiteral("3 points · factor 1 · 1.000 GHz – 2.000 GHz · 1 warning"));

    // A warning does not stop a Save.
    QTest::keyClick(&edit, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(shell.prompts.errors, QStringList());
    QVERIFY(!shell.view().IsModified());
    QCOMPARE(MarksOfAllLines(edit), QStringLiteral("----W-"));
}

void TestLiveChecks::hoverShowsTheMessages()
{
    const QString path = File(QStringLiteral("hover.txt"));
    WriteTextLines(path, {QStringLiteral("# DataVersStimFactor = 1"), QStringLiteral("# frequency"),
                          QStringLiteral("1e9; 1; 2"), QStringLiteral("2e9; 1"), QStringLiteral("3e9; 1; 2")});
    ShellHarness shell;
    shell.Open(path);
    CTraceEdit& edit = shell.edit();
    QCOMPARE(MarksOfAllLines(edit), QStringLiteral("---E--"));

    // Over the mark and over the line alike; the message is shown as text.
    const QString message = QStringLiteral("Invalid data imagPart at line 2 !");
    QCOMPARE(edit.ProblemMargin().ProblemText(3), message);
    for (QWidget* widget : {static_cast<QWidget*>(&edit.ProblemMargin()), edit.viewport()}) {
        const QString tip = ToolTipOver(*widget, edit, 3);
        QVERIFY2(tip.contains(message), qPrintable(tip));
        QCOMPARE(ToolTipOver(*widget, edit, 4), QString());
    }
    QTest::keyClick(&edit, Qt::Key_Escape);
}

void TestLiveChecks::underlineCoversTheTrimmedText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("underlined");

    QTest::newRow("blanks at both ends") << QStringLiteral(" \t4e9; 1 \u00A0") << QStringLiteral("4e9; 1");
    QTest::newRow("past U+FFFF after a wide space")
        << QStringLiteral("\u3000\U0001F600; 1; 2\u2003") << QStringLiteral("\U0001F600; 1; 2");
    QTest::newRow("nothing to trim") << QStringLiteral("4e9; 1") << QStringLiteral("4e9; 1");
}

void TestLiveChecks::underlineCoversTheTrimmedText()
{
    QFETCH(QString, line);
    QFETCH(QString, underlined);

    const QString path = File(QStringLiteral("underline.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9});
    ShellHarness shell;
    shell.Open(path);
    CTraceEdit& edit = shell.edit();
    // Typed at the end: the empty last line becomes the new one.
    const int added = edit.blockCount() - 1;
    QTextCursor cursor(edit.document()->lastBlock());
    cursor.insertText(line);
    const QString mark = MarkShown(edit, added);
    QVERIFY2(mark == QLatin1String("error") || mark == QLatin1String("warning"), qPrintable(mark));

    // The wavy line runs under what a Save reads of the line, no more.
    const QTextBlock block = edit.document()->findBlockByNumber(added);
    QStringList covered;
    for (const QTextEdit::ExtraSelection& selection : edit.extraSelections()) {
        if (selection.cursor.selectionStart() >= block.position())
            covered.append(selection.cursor.selectedText());
    }
    QCOMPARE(covered, QStringList(underlined));
}

void TestLiveChecks::problemNavigation_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("to");

    // Problems on lines 3 (a warning) and 5 (an error) of eight, the last one empty.
    QTest::newRow("F8 from the top") << 0 << false << 3;
    QTest::newRow("F8 from a problem to the next") << 3 << false << 5;
    QTest::newRow("F8 from between") << 4 << false << 5;
    QTest::newRow("F8 from the last problem wraps") << 5 << false << 3;
    QTest::newRow("F8 from below the problems wraps") << 6 << false << 3;
    QTest::newRow("F8 from the empty last line wraps") << 7 << false << 3;
    QTest::newRow("Shift+F8 from between") << 4 << true << 3;
    QTest::newRow("Shift+F8 from the empty last line") << 7 << true << 5;
    QTest::newRow("Shift+F8 from the first problem wraps") << 3 << true << 5;
    QTest::newRow("Shift+F8 from the top wraps") << 0 << true << 5;
}

void TestLiveChecks::problemNavigation()
{
    QFETCH(int, from);
    QFETCH(bool, backwards);
    QFETCH(int, to);

    const QString path = File(QStringLiteral("navigation.txt"));
    WriteTextLines(path, {QStringLiteral("# DataVersStimFactor = 1"), QStringLiteral("# frequency"),
                          QStringLiteral("1e9; 1; 2"), QStringLiteral("1e9; 1; 2"), QStringLiteral("2e9; 1; 2"),
                          QStringLiteral("3e9; 1"), QStringLiteral("4e9; 1; 2")});
    ShellHarness shell;
    shell.Open(path);
    CTraceEdit& edit = shell.edit();
    QCOMPARE(MarksOfAllLines(edit), QStringLiteral("---W-E--"));

    PutCursor(edit, from, 2);
    QTest::keyClick(&edit, Qt::Key_F8, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(edit.textCursor().blockNumber(), to);
    QCOMPARE(edit.textCursor().positionInBlock(), 0);
    QVERIFY(!edit.textCursor().hasSelection());
    QVERIFY(!shell.view().IsModified());
    QTest::keyClick(&edit, Qt::Key_Escape);
}

void TestLiveChecks::navigationWithoutProblemsDoesNothing()
{
    const QString path = File(QStringLiteral("clean.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9});
    ShellHarness shell;
    QVERIFY(!shell.frame().IsCommandEnabled(ID_CHECK_NEXT_PROBLEM));
    shell.Open(path);
    QVERIFY(!shell.frame().IsCommandEnabled(ID_CHECK_NEXT_PROBLEM));
    QVERIFY(!shell.frame().IsCommandEnabled(ID_CHECK_PREVIOUS_PROBLEM));

    CTraceEdit& edit = shell.edit();
    PutCursor(edit, 3, 4);
    QTest::keyClick(&edit, Qt::Key_F8);
    QTest::keyClick(&edit, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(edit.textCursor().position(), edit.document()->findBlockByNumber(3).position() + 4);
}

void TestLiveChecks::marksLeaveUndoAndModifiedAlone()
{
    const QString path = File(QStringLiteral("undo.txt"));
    WriteTextLines(path, {QStringLiteral("# DataVersStimFactor = 1"), QStringLiteral("# frequency"),
                          QStringLiteral("1e9; 1; 2"), QStringLiteral("1e9; 1; 2")});
    ShellHarness shell;
    shell.Open(path);
    CTraceEdit& edit = shell.edit();
    const QString opened = edit.toPlainText();

    // Marked from the start, yet nothing to undo and nothing modified.
    QCOMPARE(MarksOfAllLines(edit), QStringLiteral("---W-"));
    QVERIFY(!shell.view().IsModified());
    QVERIFY(!edit.document()->isModified());
    QCOMPARE(edit.document()->availableUndoSteps(), 0);
    QTest::keyClick(&edit, Qt::Key_F8);
    QVERIFY(!shell.view().IsModified());
    QCOMPARE(edit.document()->availableUndoSteps(), 0);

    // One typed letter is one step to undo, whatever it marks.
    PutCursor(edit, kFactorLine, 23);
    QTest::keyClick(&edit, Qt::Key_X);
    QCOMPARE(MarksOfAllLines(edit), QStringLiteral("E--W-"));
    QCOMPARE(edit.document()->availableUndoSteps(), 1);
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit.toPlainText(), opened);
    QCOMPARE(edit.document()->availableUndoSteps(), 0);
    QCOMPARE(MarksOfAllLines(edit), QStringLiteral("---W-"));
    // Undoing the only change leaves the trace modified, as it always did.
    QVERIFY(shell.view().IsModified());
}

void TestLiveChecks::editsAgreeWithReadingTheWholeText()
{
    // Each edit hands the check only the lines it touched: after every kind of
    // edit, however many lines it spans, the check says what a check of the
    // whole text says.
    const QString path = File(QStringLiteral("edits.txt"));
    WriteTextLines(path, {QStringLiteral("# DataVersStimFactor = 2"), QStringLiteral("# frequency"),
                          QStringLiteral("1e9; 1; 2"), QStringLiteral("3; 4"), QStringLiteral("2e9; 5; 6"),
                          QStringLiteral("7; 8"), QStringLiteral("3e9; 9; 10"), QStringLiteral("11; 12")});
    ShellHarness shell;
    shell.Open(path);
    CTraceEdit& edit = shell.edit();

    const auto select = [&edit](int from, int to) {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(std::min(from, edit.document()->characterCount() - 1));
        cursor.setPosition(std::min(to, edit.document()->characterCount() - 1), QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    };
    const auto paste = [&edit](const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    };
    // Each edit with the lines it leaves in place of those it touched: all that
    // the check reads again. The line after a pasted line break is read too:
    // its text moved.
    const std::pair<std::function<void()>, std::size_t> edits[] = {
        {[&] { select(30, 30); QTest::keyClick(&edit, Qt::Key_X); }, 1},                  // a letter
        {[&] { select(60, 60); QTest::keyClick(&edit, Qt::Key_Return); }, 2},             // a line split
        {[&] { select(61, 61); QTest::keyClick(&edit, Qt::Key_Backspace); }, 1},          // lines joined
        {[&] { select(50, 75); QTest::keyClick(&edit, Qt::Key_Delete); }, 1},             // across lines
        {[&] { select(44, 44); paste(QStringLiteral("4e9; 1\n5e9; 2; 3\n\n6e9")); }, 4},  // lines pasted
        {[&] { select(0, 0); paste(QStringLiteral("# comment\n")); }, 3},                // at the start
        {[&] { edit.moveCursor(QTextCursor::End); paste(QStringLiteral("\n7e9; 1; 2")); }, 2}, // at the end
        {[&] { select(10, 90); paste(QStringLiteral("x\ny")); }, 2},                     // lines replaced
        {[&] { QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier); }, 8},             // undone
        {[&] { QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier); }, 1},
        {[&] { select(0, edit.document()->characterCount()); QTest::keyClick(&edit, Qt::Key_Delete); }, 1}, // all
        {[&] { QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier); }, 10},
    };
    int step = 0;
    for (const auto& [makeEdit, linesTouched] : edits) {
        const std::size_t checkedBefore = edit.LinesChecked();
        makeEdit();
        QCOMPARE(edit.LinesChecked() - checkedBefore, linesTouched);
        TextCheck whole;
        whole.SetSavedAsMemTrace(edit.Check().SavedAsMemTrace());
        std::vector<std::wstring> lines;
        for (const QString& line : edit.Lines())
            lines.push_back(line.toStdWString());
        whole.SetText(lines);
        const LineRange all{0, lines.size()};
        QCOMPARE(edit.Check().LineCount(), lines.size());
        QVERIFY2(edit.Check().ProblemsOfLines(all) == whole.ProblemsOfLines(all), qPrintable(QString::number(step)));
        QCOMPARE(QString::fromStdWString(edit.Check().StatusText()), QString::fromStdWString(whole.StatusText()));
        QCOMPARE(MarksOfAllLines(edit).size(), edit.blockCount());
        ++step;
    }
}

void TestLiveChecks::valueLimitFollowsTheSourceKind()
{
    // A 2002nd value is more than a memory-trace file holds: a warning when
    // Save writes one, nothing when it writes text.
    std::vector<double> stimulus;
    for (int i = 1; i <= 2001; ++i)
        stimulus.push_back(1.0e6 * i);
    const QString memTrace = File(QStringLiteral("full.mt1"));
    test::WriteMemTraceFile(memTrace, stimulus);
    const QString text = File(QStringLiteral("full.txt"));
    test::WriteTextTraceFile(text, test::TraceLines(stimulus));

    for (const bool fromMemTrace : {true, false}) {
        ShellHarness shell;
        shell.Open(fromMemTrace ? memTrace : text);
        CTraceEdit& edit = shell.edit();
        QVERIFY(!shell.view().CheckStatus().contains(QStringLiteral("warning")));
        edit.moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QStringLiteral("2.002000000e+009; +1.000000e+000; +1.000000e+000\r\n"));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.Check().Summary().valueCount, std::size_t{2002});
        const int pastedLine = kFirstDataLine + 2001;
        QCOMPARE(edit.ProblemMargin().ProblemText(pastedLine),
                 fromMemTrace ? QStringLiteral("more than 2001 values: a memory-trace file holds at most 2001") : QString());
        QCOMPARE(MarkShown(edit, pastedLine), fromMemTrace ? QStringLiteral("warning") : QStringLiteral("none"));
        QCOMPARE(shell.view().CheckStatus().endsWith(QStringLiteral("1 warning")), fromMemTrace);
    }
}

void TestLiveChecks::statusBarFollowsTheTrace()
{
    const QString path = File(QStringLiteral("status.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9});
    ShellHarness shell;
    CMainFrame& frame = shell.frame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(StatusShown(frame), QStringLiteral("(hidden)"));

    shell.Open(path);
    QCoreApplication::processEvents();
    QCOMPARE(StatusShown(frame), kThreePointsStatus);
    // The view takes what the menu bar and the status bar leave.
    QCOMPARE(shell.viewGeometryInFrame(),
             frame.rect().adjusted(0, frame.menuBar()->height(), 0, -frame.statusBar()->height()));

    shell.frame().OnCommand(ID_FILE_CLOSE_TRACE);
    QCoreApplication::processEvents();
    QCOMPARE(StatusShown(frame), QStringLiteral("(hidden)"));
    QCOMPARE(shell.view().CheckStatus(), QString());
    QCOMPARE(MarksOfAllLines(shell.edit()), QStringLiteral("-"));
}

QTEST_MAIN(TestLiveChecks)
#include "test_live_checks.moc"
