// File, Import and Export: the exchange formats in the window, with scripted
// prompts and real files in a temporary folder.

#include "core/exchange_reader.h"
#include "core/exchange_writer.h"
#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/trace_view.h"
#include "shell_test_support.h"
#include "tests/support/failing_calls.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using test::ShellHarness;
using Answer = CPrompts::SaveChangesAnswer;

// Drives the import and export commands of a real main window whose prompts are scripted. Before
// each test, and each row of a data-driven one, init makes a new folder holding a.mt1 and
// small.s1p with the same two points, so an import can be held against a memory trace and no files
// pass from one test to the next. A test queues the dialog answers first, since the prompts are
// answered inside OnCommand, then sends the command. It then checks the recorded prompts, the edit
// control's lines, the view's flags and the bytes on disk.
class TestExchangeCommands : public QObject {
    Q_OBJECT

private slots:
    void init();

    void importShowsUnsavedText();
    void importKeepsTheShownHeader();
    void importFailures_data();
    void importFailures();
    void exportReadsBack_data();
    void exportReadsBack();
    void exportNamesTheSourceAndItsFirmware();
    void exportFailures_data();
    void exportFailures();
    void exportThatFailsWritingKeepsTheFile();

private:
    // Usable once init has made the folder. The result is a full path, so the tests do not depend
    // on the current folder.
    QString File(const QString& name) const { return m_dir->filePath(name); }
    static QStringList ShownLines(const std::vector<std::wstring>& lines);
    void WriteText(const QString& name, const QByteArray& text) const;

    // Owned here and replaced by init. QTemporaryDir deletes its folder when destroyed, so the
    // previous test's files go with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // In Hz. small.s1p spells out the same two frequencies, so a change here must be made there
    // too.
    const std::vector<double> m_stimulus{1.0e9, 2.0e9};
};

void TestExchangeCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // When this fails QtTest skips the test itself, so no test runs without its folder.
    QVERIFY(m_dir->isValid());
    test::WriteMemTraceFile(File("a.mt1"), m_stimulus);
    // The values the fixtures give response i: (i + 0.5, -i).
    WriteText("small.s1p", "! two points\n# Hz S RI R 50\n1000000000 0.5 -0\n2000000000 1.5 -1\n");
}

// Converts the core's lines to what the edit control returns. Each line loses its closing CR LF,
// two characters, and the text after the last line end counts as an empty line, so two lines in
// give three out.
QStringList TestExchangeCommands::ShownLines(const std::vector<std::wstring>& lines)
{
    QStringList shown;
    for (const std::wstring& line : lines)
        shown.append(QString::fromStdWString(line).chopped(2));
    shown.append(QString());
    return shown;
}

// A failed check in this helper returns from the helper only. The test is marked as failed but its
// caller runs on.
void TestExchangeCommands::WriteText(const QString& name, const QByteArray& text) const
{
    QFile file(File(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

void TestExchangeCommands::importShowsUnsavedText()
{
    ShellHarness shell;
    shell.prompts.openAnswers = {File("small.s1p")};
    shell.frame().OnCommand(ID_FILE_IMPORT);

    QCOMPARE(shell.prompts.errors, QStringList());
    QCOMPARE(shell.prompts.lastOpenRequest.nameFilters.front(),
             QStringLiteral("Exchange files (*.s?p *.s??p *.ts *.cti *.citi *.csv)"));
    // The import must give the very text the memory trace gives. That is why small.s1p writes -0:
    // the fixture's first imaginary part is a negative zero and is shown with its sign.
    QCOMPARE(shell.edit().Lines(), ShownLines(test::TraceLines(m_stimulus)));
    // Unsaved text of no file: no path in the title, and Save asks for a name.
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane"));
    QVERIFY(shell.view().IsModified());
    QVERIFY(shell.view().IsLoaded());
    QCOMPARE(shell.view().TraceData().m_aHeaderBytes, test::HeaderBytes());
    // Text that belongs to no file leaves nothing on disk to watch.
    QCOMPARE(shell.view().WatchedFiles(), QStringList());

    shell.prompts.saveAnswers = {File("imported.mt1")};
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE);
    QCOMPARE(shell.prompts.saveDialogs, 1);
    QVERIFY(shell.view().SaveOk());
    // Equal bytes cover the header, the stimulus and the responses at once: a trace that went
    // through the exchange file and the edit control is saved as the fixture wrote it.
    QCOMPARE(test::ReadBytes(File("imported.mt1")), test::ReadBytes(File("a.mt1")));
    QCOMPARE(shell.prompts.unexpected, QStringList());
}

void TestExchangeCommands::importKeepsTheShownHeader()
{
    const test::Bytes header = test::HeaderBytes(950);
    test::MemTraceFile own = test::MemTraceFile::Consistent({5.0e9}, {{1.0f, 1.0f}});
    // The trace gets a header of its own, so that the check after the import can tell that this
    // header was carried over.
    own.header = header;
    test::WriteFile(File("own.mt2").toStdString(), own.Serialize());
    WriteText("z75.s1p", "# MHz S RI R 75\n1000 0.2 0.1\n");

    ShellHarness shell;
    shell.Open(File("own.mt2"));
    // Typing marks the view as modified, without which neither import would ask about saving.
    QTest::keyClicks(&shell.edit(), QStringLiteral("x"));
    const QStringList edited = shell.edit().Lines();

    // The save-changes question first: Cancel imports nothing.
    shell.prompts.saveChangesAnswers = {Answer::Cancel, Answer::No};
    // Takes Cancel, the first queued answer. The second import below takes No and goes on to its
    // file dialog.
    shell.frame().OnCommand(ID_FILE_IMPORT);
    QCOMPARE(shell.prompts.openDialogs, 1);  // Open's only
    QCOMPARE(shell.edit().Lines(), edited);

    shell.prompts.openAnswers = {File("z75.s1p")};
    shell.frame().OnCommand(ID_FILE_IMPORT);
    QCOMPARE(shell.view().TraceData().m_aHeaderBytes, header);
    // The option line's unit is applied: 1000 MHz becomes 1.0e9 Hz.
    QCOMPARE(shell.view().TraceData().m_aStimulus, std::vector<double>{1.0e9});
    // What the reader did to the values is told after they are shown.
    QCOMPARE(shell.prompts.informations.size(), 1);
    // 75 is the reference resistance in z75.s1p's option line, where the other files written here
    // have 50.
    QVERIFY2(shell.prompts.informations.front().contains(QLatin1String("75")),
             qPrintable(shell.prompts.informations.front()));
    QCOMPARE(shell.prompts.unexpected, QStringList());
}

void TestExchangeCommands::importFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("messageStart");

    // The x stands on the third line, after the option line and one good point, hence the 3 in the
    // expected message.
    QTest::newRow("bad number") << "bad.s1p" << QByteArray("# Hz S RI R 50\n1e9 0.5 0\n2e9 x 1\n") << "bad.s1p:3:";
    QByteArray many("# Hz S RI R 50\n");
    // Each number gets "000" appended, so the frequencies rise from 1000 to 2002000 Hz and every
    // line is well formed. That leaves the number of points as the reason to refuse the file.
    for (int point = 1; point <= 2002; ++point)
        many += QByteArray::number(point) + "000 0.1 0.2\n";
    QTest::newRow("too many points") << "many.s1p" << many << "many.s1p: 2002 points";
}

void TestExchangeCommands::importFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, messageStart);
    WriteText(name, content);

    ShellHarness shell;
    shell.Open(File("a.mt1"));
    const QStringList shown = shell.edit().Lines();
    shell.prompts.openAnswers = {File(name)};
    shell.frame().OnCommand(ID_FILE_IMPORT);

    QCOMPARE(shell.prompts.errors.size(), 1);
    // A search and not an exact match: the row gives just the file name and the beginning of the
    // message, and the rest of the wording is left open.
    QVERIFY2(shell.prompts.errors.front().contains(messageStart), qPrintable(shell.prompts.errors.front()));
    // The shown trace stays, unmodified, with its file.
    QCOMPARE(shell.edit().Lines(), shown);
    // A failed import must not mark the trace as modified, or the next command would ask to save
    // changes nobody made.
    QVERIFY(!shell.view().IsModified());
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));
}

// The extension chooses the format. The upper-case row is read back under the same name, OUT.CSV,
// so it also checks that export takes the extension in either case.
void TestExchangeCommands::exportReadsBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Touchstone 1") << "out.s1p";
    QTest::newRow("Touchstone 2.0") << "out.ts";
    QTest::newRow("CITIfile") << "out.cti";
    QTest::newRow("CSV") << "OUT.CSV";
}

void TestExchangeCommands::exportReadsBack()
{
    QFETCH(QString, name);
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    // The shown text is what is exported, not the file it came from.
    QTextCursor cursor = shell.edit().document()->find(QStringLiteral("1.500000e+00"));
    QVERIFY(!cursor.isNull());
    // The found text is selected, so inserting replaces it. The control shows +1.500000e+000 and
    // the search leaves out its last 0, so the result is +2.500000e+000, still a well-formed
    // number.
    cursor.insertText(QStringLiteral("2.500000e+00"));

    shell.prompts.saveAnswers = {File(name)};
    shell.frame().OnCommand(ID_FILE_EXPORT);
    QCOMPARE(shell.prompts.errors, QStringList());
    QCOMPARE(shell.prompts.lastSaveRequest.defaultSuffix, QStringLiteral("s1p"));
    QVERIFY(shell.view().IsModified());  // exporting is not saving

    // Read with the core's own reader, so the check is on the values and not on the layout of each
    // format.
    const ImportResult read = ReadExchangeFile(File(name).toStdString(), ImportOptions());
    QVERIFY2(read.error.empty(), qPrintable(QString::fromStdWString(read.error)));
    QCOMPARE(read.trace.frequencies, m_stimulus);
    // Point 0 is as the fixture made it and point 1 has the edited real part. The fixture's
    // negative zero compares equal to 0.0, and 0.5 and 2.5 are exact in binary, so no tolerance is
    // needed.
    const std::vector<std::complex<double>> values{{0.5, 0.0}, {2.5, -1.0}};
    QCOMPARE(read.trace.values[0], values);
}

// The window's export writes the comments the command line's does: the
// source's name and the firmware version of the header it carries.
void TestExchangeCommands::exportNamesTheSourceAndItsFirmware()
{
    test::MemTraceFile file = test::MemTraceFile::Consistent(m_stimulus, {{0.5f, 0.0f}, {1.5f, -1.0f}});
    const std::string firmware = "4.10 beta";
    // Overwrites the version characters in place, so the header keeps its length and the rest of
    // its contents.
    std::copy(firmware.begin(), firmware.end(), file.header.begin() + kFirmwareVersionOffset);
    test::WriteFile(File("fw.mt1").toStdString(), file.Serialize());
    ShellHarness shell;
    shell.Open(File("fw.mt1"));
    shell.prompts.saveAnswers = {File("fw.s1p")};
    shell.frame().OnCommand(ID_FILE_EXPORT);
    QCOMPARE(shell.prompts.errors, QStringList());
    const QByteArray written = test::ReadBytes(File("fw.s1p"));
    // The source is the bare file name without its folder, and the space inside the version
    // survives.
    QVERIFY2(written.contains("! Source: fw.mt1\n! Firmware Version: 4.10 beta\n"), written.constData());
}

void TestExchangeCommands::exportFailures_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("twoValues");    // a trace of two values per frequency
    QTest::addColumn<bool>("unparsable");   // the shown text does not parse
    QTest::addColumn<QString>("message");   // %1: the temporary folder

    QTest::newRow("other extension") << "out.txt" << false << false << "No appropriate file type!";
    QTest::newRow("missing folder") << "none/out.s1p" << false << false << "File open failed: %1/none/out.s1p !";
    // The core's refusal is taken from TouchstoneRefusal, so just the advice that the window adds
    // is spelled out here.
    QTest::newRow("two values to Touchstone")
        << "out.s1p" << true << false
        << QString::fromStdWString(TouchstoneRefusal(2)) +
               QStringLiteral("; export it as a CITIfile (.cti) or CSV (.csv) instead");
    // The message is left empty because the test obtains it from the parser once the text has been
    // broken.
    QTest::newRow("text that does not parse") << "out.s1p" << false << true << QString();
}

void TestExchangeCommands::exportFailures()
{
    QFETCH(QString, target);
    QFETCH(bool, twoValues);
    QFETCH(bool, unparsable);
    QFETCH(QString, message);

    if (twoValues) {
        // One frequency with two complex values, (1, 2) and (3, 4).
        test::WriteFile(File("two.mt1").toStdString(),
                        test::MemTraceFile::Consistent({1.0e9}, {{1.0f, 2.0f}, {3.0f, 4.0f}}).Serialize());
    }
    ShellHarness shell;
    shell.Open(File(twoValues ? "two.mt1" : "a.mt1"));
    if (unparsable) {
        // A line without its imaginary part.
        QTextCursor cursor = shell.edit().document()->find(QStringLiteral("; -1.000000e+000"));
        QVERIFY(!cursor.isNull());
        cursor.removeSelectedText();
        // The message a Save would show, without a file dialog.
        CTraceData data;
        CTextToMemTrace parser(&data);
        std::vector<std::wstring> lines;
        shell.view().CollectEditLines(lines);
        // ParseTextLines returns true when it fails, so this check demands that the text be
        // refused. m_strError then holds the message the export has to show.
        QVERIFY(parser.ParseTextLines(lines, data.m_traceHeader, data.m_aStimulus, data.m_aResponse));
        message = QString::fromStdWString(data.m_strError);
    }
    // Stands where three of the rows would export to. Its contents show afterwards that a refused
    // export did not touch an existing file.
    test::WriteFile(File("out.s1p").toStdString(), std::string_view("kept"));

    shell.prompts.saveAnswers = {File(target)};
    shell.frame().OnCommand(ID_FILE_EXPORT);
    // The folder is filled in only where the message has a place for it, because QString::arg
    // prints a warning when there is none.
    QCOMPARE(shell.prompts.errors, QStringList(message.contains(QLatin1String("%1")) ? message.arg(m_dir->path())
                                                                                       : message));
    // Text that does not parse is refused before a name is asked for. The other failures depend on
    // the chosen name or come after it, so they need the dialog.
    QCOMPARE(shell.prompts.saveDialogs, unparsable ? 0 : 1);
    QCOMPARE(test::ReadBytes(File("out.s1p")), QByteArray("kept"));
    QVERIFY(!QFile::exists(File("out.txt")));
}

void TestExchangeCommands::exportThatFailsWritingKeepsTheFile()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    test::WriteFile(File("out.csv").toStdString(), std::string_view("kept"));

    shell.prompts.saveAnswers = {File("out.csv")};
    {
        // Writes fail for as long as this object lives. The block ends it before the checks.
        test::FailingCalls failing(test::Failure::Every(test::Call::Write, ENOSPC));
        shell.frame().OnCommand(ID_FILE_EXPORT);
    }
    // One box for the failure of the disk, naming the file; the file as it was, nothing left beside it.
    QCOMPARE(shell.prompts.errors, QStringList());
    QCOMPARE(shell.prompts.criticals.size(), 1);
    QVERIFY2(shell.prompts.criticals.front().contains(File("out.csv")), qPrintable(shell.prompts.criticals.front()));
    QCOMPARE(test::ReadBytes(File("out.csv")), QByteArray("kept"));
    // Hidden files are listed too, so a temporary file left behind under a dotted name would show
    // up here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.mt1", "out.csv", "small.s1p"}));
}

// The tests create windows, so they need the application object that this macro sets up.
QTEST_MAIN(TestExchangeCommands)
#include "test_exchange_commands.moc"
