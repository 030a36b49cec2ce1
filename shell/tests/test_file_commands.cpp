// Open, Close, Save, Save As and the save-changes question, with scripted
// prompts, real files in a temporary folder and the core doing the work.

#include "core/file_error.h"
#include "core/mem_trace_to_text.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/recent_file_list.h"
#include "shell/trace_app.h"
#include "shell/trace_view.h"
#include "shell_test_support.h"
#include "tests/support/failing_calls.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>

using test::CScriptedPrompts;
using test::ShellHarness;
using Answer = CPrompts::SaveChangesAnswer;

// Runs the commands that open, save and close a trace against real files, with the user's answers
// queued in advance and the boxes shown recorded for checking. Each test starts from a new folder
// holding a.mt1 with two points and b.mt1 with one, so the lines in the edit control tell which
// trace is shown. Typing goes through key events, which set the modified flag that decides whether
// a command asks about saving. Failures come in two kinds: refusals, which land in the prompts'
// errors, and failing system calls, injected with FailingCalls, which land in criticals. After
// either, the tests check the view's data, flags and title as well as the files on disk.
class TestFileCommands : public QObject {
    Q_OBJECT

private slots:
    void init();

    void dialogRequests();
    void openShowsTheTrace_data();
    void openShowsTheTrace();
    void openFailures_data();
    void openFailures();
    void cancelledOpenChangesNothing();
    void openOfShownTraceAsksNothing();
    void saveAfterFailedOpenAsksForAName();
    void saveOfUnparsedTextWritesItBack();
    void openThatThrowsLeavesTheView();
    void textOpenKeepsTheShownHeaderRecord();
    void saveWritesTheOpenedFileInItsFormat();
    void saveFailures();
    void saveThatThrowsKeepsTheEdits();
    void saveAsCopiesInTheChosenFormat();
    void saveAsLowersTheFileNameOnly();
    void saveAsFailures_data();
    void saveAsFailures();
    void closeEmptiesTheView();
    void promptAnswers_data();
    void promptAnswers();
    void startFileOpensAsOpenDoes();
    void sessionEnd();
    void helpDialogs();

private:
    QString File(const QString& name) const { return m_dir->filePath(name); }
    /// The message with the temporary folder in place of %1.
    QString WithFolder(const QString& message) const
    {
        // QString::arg prints a warning when the text has no place marker, so messages without %1
        // are passed through as they are.
        return message.contains(QLatin1String("%1")) ? message.arg(m_dir->path()) : message;
    }
    /// Replaces the first occurrence of from by typing to over it.
    static void TypeOver(CTraceEdit& edit, const QString& from, const QString& to);
    static QStringList ShownLines(const std::vector<std::wstring>& lines);
    static CTraceData ReadMemTrace(const QString& path);
    /// Fails the test where the two data sets differ in any field but the error text.
    static void CompareDataSets(const CTraceData& actual, const CTraceData& expected);

    // Replaced by init for each test and each data row. Destroying the old object deletes its
    // folder and files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Differs from m_stimulusB in both values and number of points, so neither trace can pass for
    // the other.
    const std::vector<double> m_stimulusA{1.0e9, 2.0e9};
    const std::vector<double> m_stimulusB{3.0e9};
};

// QtTest runs this before each test function and again before each row of a data-driven one, so a
// row may change or overwrite a.mt1 without affecting the next.
void TestFileCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    test::WriteMemTraceFile(File("a.mt1"), m_stimulusA);
    test::WriteMemTraceFile(File("b.mt1"), m_stimulusB);
}

// Selects the text and sends keys to the control, as a user would. When the text is not found, the
// check returns from this helper before anything is typed, and the calling test runs on marked as
// failed.
void TestFileCommands::TypeOver(CTraceEdit& edit, const QString& from, const QString& to)
{
    QTextCursor found = edit.document()->find(from);
    QVERIFY2(!found.isNull(), qPrintable(from));
    edit.setTextCursor(found);
    // An empty string would send no keys at all, so the selection is removed with the Delete key
    // instead.
    if (to.isEmpty())
        QTest::keyClick(&edit, Qt::Key_Delete);
    else
        QTest::keyClicks(&edit, to);
}

QStringList TestFileCommands::ShownLines(const std::vector<std::wstring>& lines)
{
    // Each line ends in CR LF, so the control shows an empty last line.
    QStringList shown;
    // The last two characters of each line are its CR LF. A trace of two lines thus gives three
    // entries, the third being empty.
    for (const std::wstring& line : lines)
        shown.append(QString::fromStdWString(line).chopped(2));
    shown.append(QString());
    return shown;
}

// Reads a saved file back with the core's reader, apart from the window, so the tests check what
// is on disk and not what the view holds.
CTraceData TestFileCommands::ReadMemTrace(const QString& path)
{
    CTraceData data;
    CMemTraceToText reader(&data);
    // OpenMemTrace returns true on failure. Emptying the stimulus then makes a comparison with the
    // expected frequencies fail, even if part of the file had been read.
    if (reader.OpenMemTrace(path.toStdWString(), false))
        data.m_aStimulus.clear();
    return data;
}

// The macros return from this helper only. A caller that should stop at a difference has to ask
// QTest::currentTestFailed() itself.
void TestFileCommands::CompareDataSets(const CTraceData& actual, const CTraceData& expected)
{
    QCOMPARE(actual.m_astrLines, expected.m_astrLines);
    QCOMPARE(actual.m_aHeaderBytes, expected.m_aHeaderBytes);
    // The header records are compared byte for byte, so a change in any of their fields is noticed
    // without listing them.
    QVERIFY(std::memcmp(&actual.m_hdr, &expected.m_hdr, sizeof actual.m_hdr) == 0);
    QVERIFY(std::memcmp(&actual.m_traceHeader, &expected.m_traceHeader, sizeof actual.m_traceHeader) == 0);
    QCOMPARE(actual.m_aStimulus, expected.m_aStimulus);
    // Must come before the memcmp, which takes its length from actual and would read past the end
    // of a shorter expected.
    QCOMPARE(actual.m_aResponse.size(), expected.m_aResponse.size());
    // Compares bits and not values: 0 and -0 count as different, and a NaN equals its own copy.
    QVERIFY(std::memcmp(actual.m_aResponse.data(), expected.m_aResponse.data(),
                        actual.m_aResponse.size() * sizeof(complexFloat)) == 0);
}

void TestFileCommands::dialogRequests()
{
    ShellHarness shell;
    // A null name stands for a dialog that was cancelled. The request is recorded all the same,
    // and that is all this test needs.
    shell.prompts.openAnswers.append(QString());
    shell.frame().OnCommand(ID_FILE_OPEN_TRACE);
    // One pattern covers the memory traces here, where Save As lists each format by itself. The
    // pattern also matches names such as x.mt9, which Open then refuses, as openFailures checks.
    QCOMPARE(shell.prompts.lastOpenRequest.nameFilters,
             QStringList({"MemoryTrace files (*.mt?)", "Text files (*.txt)", "All Files (*)"}));
    QCOMPARE(shell.prompts.lastOpenRequest.defaultSuffix, QStringLiteral("mt1"));

    // Save As needs a loaded trace: closeEmptiesTheView checks that the command is disabled
    // without one.
    shell.Open(File("a.mt1"));
    shell.prompts.saveAnswers.append(QString());
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE_AS);
    QCOMPARE(shell.prompts.lastSaveRequest.nameFilters,
             QStringList({"MemoryTrace1 files (*.mt1)", "MemoryTrace2 files (*.mt2)", "MemoryTrace3 files (*.mt3)",
                          "MemoryTrace4 files (*.mt4)", "MemoryTrace5 files (*.mt5)", "MemoryTrace6 files (*.mt6)",
                          "MemoryTrace7 files (*.mt7)", "MemoryTrace8 files (*.mt8)", "Text files (*.txt)",
                          "All Files (*)"}));
    QCOMPARE(shell.prompts.lastSaveRequest.defaultSuffix, QStringLiteral("txt"));
}

void TestFileCommands::openShowsTheTrace_data()
{
    // The test writes the file of this name itself, as a text trace or a memory trace depending on
    // the second column. The upper-case rows check that the kind is recognised whatever the case
    // of the extension.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("text");

    QTest::newRow("memory trace") << "a.mt1" << false;
    QTest::newRow("memory trace, upper-case extension") << "TRACE.MT3" << false;
    QTest::newRow("text") << "a.txt" << true;
    QTest::newRow("text, upper-case extension") << "notes.TXT" << true;
}

void TestFileCommands::openShowsTheTrace()
{
    QFETCH(QString, name);
    QFETCH(bool, text);

    // Both kinds of file are made from the same points, so one list of expected lines serves for
    // all rows.
    const std::vector<std::wstring> lines = test::TraceLines(m_stimulusA);
    if (text)
        test::WriteTextTraceFile(File(name), lines);
    else
        test::WriteMemTraceFile(File(name), m_stimulusA);
    ShellHarness shell;

    shell.Open(File(name));

    CTraceView& view = shell.view();
    QVERIFY(shell.prompts.errors.isEmpty());
    QCOMPARE(shell.edit().Lines(), ShownLines(lines));
    QVERIFY(view.IsLoaded());
    QVERIFY(!view.IsModified());
    QCOMPARE(view.SourceIsText(), text);
    // Path gives the bare name and FullPath the name with its folder.
    QCOMPARE(QString::fromStdWString(view.Path()), name);
    QCOMPARE(QString::fromStdWString(view.FullPath()), File(name));
    QVERIFY(!shell.edit().IsReadOnly());
    QCOMPARE(shell.edit().LimitText(), 150000);
    // Loading must not count as an edit, or Undo could take the loaded text away.
    QVERIFY(!shell.edit().CanUndo());
}

void TestFileCommands::openFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");  // written as the file when not empty
    QTest::addColumn<QString>("message");      // %1 stands for the folder
    // True where the lines of the file that failed are shown nevertheless, false where the
    // previous trace's lines stay.
    QTest::addColumn<bool>("linesReplaced");
    QTest::addColumn<QStringList>("shownWhenReplaced");

    const QStringList none;
    // These files exist and have contents, so they are refused for their names alone. Save As
    // offers mt1 to mt8, and the names here lie just outside: 0, 9, a letter, two digits, no
    // extension and a foreign one.
    for (const char* refused : {"x.mt9", "x.mt0", "x.mtx", "x.mt12", "noext", "x.doc"})
        QTest::addRow("refused %s", refused) << refused << QByteArray("data") << "No appropriate file type!" << false
                                             << none;
    // Empty contents mean that the test writes no file, so opening it fails.
    QTest::newRow("memory trace missing") << "gone.mt1" << QByteArray() << "File open failed: %1/gone.mt1 !"
                                          << false << none;
    // Ten bytes are too few for the header record, so reading stops there and the previous lines
    // stay.
    QTest::newRow("memory trace short") << "short.mt2" << QByteArray(10, 'x')
                                        << "Error while reading versionIndependentQelHdr !" << false << none;
    // The text file is there but its .mtrhdr file is not, and the message names the one that is
    // missing.
    QTest::newRow("text without side file") << "lone.txt" << QByteArray("# DataVersStimFactor = 1\r\n")
                                            << "File open failed: %1/lone.mtrhdr !" << false << none;
    QTest::newRow("text that does not parse")
        << "bad.txt" << QByteArray("side") << "Invalid data realPart at line 1 !" << true
        << QStringList({"# DataVersStimFactor = 1", "# frequency", "1.0e9;", ""});
    // Refused for their size before they are kept: nothing of them is shown,
    // so Save cannot write a part of the file over all of it.
    QTest::newRow("text of too many data lines")
        << "many.txt" << QByteArray("# DataVersStimFactor = 1\r\n") + QByteArray("1e9; 1; 2\r\n").repeated(65536)
        << "Invalid data more than 65535 data lines !" << false << none;
    // Both size rows go one past their limit: 65536 data lines against 65535, and here (16 << 20)
    // + 1 = 16777217 bytes against 16777216.
    QTest::newRow("text over 16 MiB") << "big.txt" << QByteArray((16 << 20) + 1, '#')
                                      << "Invalid data file larger than 16 MiB !" << false << none;
    // A name must not reach the box as terminal controls or line breaks.
    QTest::newRow("control characters in the name") << QStringLiteral("x\r\x1b[2Jy.mt1") << QByteArray()
                                                    << "File open failed: %1/x\\r\\033[2Jy.mt1 !" << false << none;
}

void TestFileCommands::openFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    QFETCH(bool, linesReplaced);
    QFETCH(QStringList, shownWhenReplaced);

    // Written together with its side file by the support function, so that the parser is what
    // fails and not the search for the side file.
    if (name == QLatin1String("bad.txt")) {
        test::WriteTextTraceFile(File(name), {L"# DataVersStimFactor = 1\r\n", L"# frequency\r\n", L"1.0e9;\r\n"});
    } else if (!contents.isEmpty()) {
        QFile file(File(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // The rows for oversized text get a side file as well, so its absence cannot be the error
        // reported. lone.txt goes without one because that is the failure it tests.
        if (name.endsWith(QLatin1String(".txt")) && name != QLatin1String("lone.txt")) {
            QFile side(File(QString(name).replace(QLatin1String(".txt"), QLatin1String(".mtrhdr"))));
            QVERIFY(side.open(QIODevice::WriteOnly));
            side.write("side");
        }
    }
    ShellHarness shell;
    // A good trace is loaded first, so that there are lines, a data set and a kind that the failed
    // open could damage.
    shell.Open(File("b.mt1"));
    QVERIFY(!shell.view().SourceIsText());
    // A copy of its own, taken before the second open, to compare with what the view holds
    // afterwards.
    const CTraceData shown = shell.view().TraceData();

    shell.Open(File(name));

    QCOMPARE(shell.prompts.errors, QStringList(WithFolder(message)));
    // Lines kept: the whole data set they belong to is back, whatever the
    // reader had read into it before it failed.
    if (!linesReplaced)
        CompareDataSets(shell.view().TraceData(), shown);
    // The comparison above is a helper whose failed checks do not end this test, so it is ended
    // here.
    if (QTest::currentTestFailed())
        return;
    // Whatever the outcome, the view shows what the data set holds, writable
    // and unmodified, and the title names the chosen file.
    const QStringList previous = ShownLines(test::TraceLines(m_stimulusB));
    QCOMPARE(shell.edit().Lines(), linesReplaced ? shownWhenReplaced : previous);
    QVERIFY(shell.view().IsLoaded());
    QVERIFY(!shell.view().IsModified());
    QVERIFY(!shell.edit().IsReadOnly());
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- ") + name);
    // A refused extension leaves the kind of the previous trace.
    const bool text = name.endsWith(QLatin1String(".txt"));
    // A text file that fails to load still switches the kind to text. For the other rows the kind
    // stays that of b.mt1, a memory trace.
    QCOMPARE(shell.view().SourceIsText(), text);
}

void TestFileCommands::cancelledOpenChangesNothing()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    // Any key that changes the text will do. The edit is what makes the next Open ask.
    QTest::keyClicks(&shell.edit(), QStringLiteral(" "));
    const QStringList edited = shell.edit().Lines();

    // No at the question, then the open dialog cancelled: the edits stay.
    shell.prompts.saveChangesAnswers.append(Answer::No);
    // The answer No lets the command go on to its file dialog, which this null name cancels. No
    // means only that the edits need not be saved, and they are not dropped until another trace
    // has been chosen.
    shell.Open(QString());

    QCOMPARE(shell.edit().Lines(), edited);
    QVERIFY(shell.view().IsModified());
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));
    QVERIFY(shell.prompts.unexpected.isEmpty());
}

void TestFileCommands::openOfShownTraceAsksNothing()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    shell.Open(File("b.mt1"));
    // An unmodified trace can be replaced without a question, as nothing would be lost.
    QCOMPARE(shell.prompts.saveChangesQuestions, 0);
    QCOMPARE(shell.edit().Lines(), ShownLines(test::TraceLines(m_stimulusB)));
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- b.mt1"));
}

void TestFileCommands::saveAfterFailedOpenAsksForAName()
{
    const QByteArray shortFile(10, 'x');
    {
        // The block closes the file, so its bytes are on disk before the window reads it.
        QFile file(File("short.mt1"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(shortFile);
    }
    ShellHarness shell;
    shell.Open(File("b.mt1"));
    // Ten bytes are no complete trace, so the open fails: the title now names short.mt1 while the
    // control still shows b.mt1's lines.
    shell.Open(File("short.mt1"));
    QTest::keyClicks(&shell.edit(), QStringLiteral(" "));

    // The lines shown are b.mt1's: Save asks for a file instead of writing
    // them over the file that failed to load.
    shell.prompts.saveAnswers.append(File("rescued.mt1"));
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE);

    QCOMPARE(shell.prompts.saveDialogs, 1);
    // The failed file keeps its ten bytes, while the new file holds b.mt1's single frequency.
    QCOMPARE(test::ReadBytes(File("short.mt1")), shortFile);
    QCOMPARE(ReadMemTrace(File("rescued.mt1")).m_aStimulus, m_stimulusB);
    QVERIFY(!shell.view().IsModified());
    QVERIFY(shell.view().SaveOk());
}

// The counterpart of the test above: here the lines shown are the file's own although they did not
// parse, so Save may write them back to it without asking for a name.
void TestFileCommands::saveOfUnparsedTextWritesItBack()
{
    test::WriteTextTraceFile(File("bad.txt"), {L"# DataVersStimFactor = 1\r\n", L"1.0e9;\r\n"});
    ShellHarness shell;
    shell.Open(File("bad.txt"));
    QCOMPARE(shell.prompts.errors.size(), 1);
    // Completes the data line with its two missing values, so that the text parses when it is
    // saved.
    TypeOver(shell.edit(), QStringLiteral("1.0e9;"), QStringLiteral("1.0e9; 2; 3"));

    shell.frame().OnCommand(ID_FILE_SAVE_TRACE);

    QCOMPARE(shell.prompts.saveDialogs, 0);
    // The length 40 takes in the literal's closing zero byte. The two lines are 26 and 13 bytes
    // with their CR LF, 39 together, and the saved file is expected to end with one zero byte
    // after them.
    QCOMPARE(test::ReadBytes(File("bad.txt")), QByteArray("# DataVersStimFactor = 1\r\n1.0e9; 2; 3\r\n", 40));
    QVERIFY(!shell.view().IsModified());
}

void TestFileCommands::openThatThrowsLeavesTheView()
{
    ShellHarness shell;
    shell.Open(File("b.mt1"));
    QTest::keyClicks(&shell.edit(), QStringLiteral(" "));
    const QStringList edited = shell.edit().Lines();
    const CTraceData shown = shell.view().TraceData();
    // The typed space makes Open ask first. No lets it go on to the read that fails.
    shell.prompts.saveChangesAnswers.append(Answer::No);
    {
        // Every read fails with EIO while this object lives, so the open breaks off in the middle
        // of its work. The block ends the failures before the checks read files themselves.
        test::FailingCalls failing(test::Failure::Every(test::Call::Read, EIO));
        shell.Open(File("a.mt1"));
    }
    // The data set is back as it was before the open, although the control's text has an edit that
    // is not part of it.
    CompareDataSets(shell.view().TraceData(), shown);
    if (QTest::currentTestFailed())
        return;

    // Built from the same path and error number, so the test does not depend on the system's
    // wording for EIO.
    const QString expected = QString::fromStdWString(qel::FileError(File("a.mt1").toStdWString(), EIO).message());
    QCOMPARE(shell.prompts.criticals, QStringList(expected));
    QVERIFY(expected.contains(File("a.mt1")));
    QVERIFY(shell.prompts.errors.isEmpty());
    // The edit control and the flags are as they were; the title already names the file.
    QCOMPARE(shell.edit().Lines(), edited);
    QVERIFY(shell.view().IsModified());
    QVERIFY(shell.view().IsLoaded());
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));

    // Save does not write b.mt1's lines over a.mt1.
    const QByteArray original = test::ReadBytes(File("a.mt1"));
    // The dialog is cancelled: that it appears at all is the point, since the title names a.mt1
    // but the lines are not its own.
    shell.prompts.saveAnswers.append(QString());
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE);
    QCOMPARE(shell.prompts.saveDialogs, 1);
    QCOMPARE(test::ReadBytes(File("a.mt1")), original);
}

void TestFileCommands::textOpenKeepsTheShownHeaderRecord()
{
    // A memory trace whose header record names firmware that the defaults do not.
    {
        QFile file(File("a.mt1"));
        // Opened for reading as well, because WriteOnly alone would empty the file before the
        // patch is written.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(kFirmwareVersionOffset));
        // Five bytes are the four characters and the closing zero, which ends the version whatever
        // followed it in the record.
        file.write("9.87", 5);
    }
    const std::vector<std::wstring> lines = test::TraceLines(m_stimulusB);
    test::WriteTextTraceFile(File("b.txt"), lines);
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    // Makes sure that the patch was read, as the check after the second open would otherwise prove
    // nothing.
    QCOMPARE(FirmwareVersion(shell.view().TraceData().m_hdr), std::wstring(L"9.87"));

    shell.Open(File("b.txt"));

    // The text brings lines, values and header bytes, but no header record:
    // the trace information goes on naming the firmware of the record read last.
    QVERIFY(shell.prompts.errors.isEmpty());
    const CTraceData& data = shell.view().TraceData();
    QCOMPARE(FirmwareVersion(data.m_hdr), std::wstring(L"9.87"));
    QCOMPARE(data.m_astrLines, lines);
    QCOMPARE(data.m_aStimulus, m_stimulusB);
    QCOMPARE(data.m_traceHeader.m_uNofRespPoints, std::uint16_t{1});
    // The header bytes come with the text's side file and have the full size of the record, even
    // though the record itself is not replaced.
    QCOMPARE(data.m_aHeaderBytes.size(), sizeof(versionIndependentQelHdr));
}

void TestFileCommands::saveWritesTheOpenedFileInItsFormat()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    // The real part of the first response, 0.5, becomes 0.75. Both are exact as float, so the
    // check below can use plain equality.
    TypeOver(shell.edit(), QStringLiteral("+5.000000e-001"), QStringLiteral("+7.5e-001"));
    QVERIFY(shell.view().IsModified());

    // Another current folder does not matter: Save writes the opened file.
    QTemporaryDir elsewhere;
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    // Sent as Ctrl+S, so the shortcut is tested along with the command.
    QTest::keyClick(&shell.edit(), Qt::Key_S, Qt::ControlModifier);
    // Put back before any check, because a failed check leaves the test at once and later tests
    // would then run in the other folder.
    QDir::setCurrent(previousFolder);

    QVERIFY(shell.prompts.errors.isEmpty());
    QVERIFY(!shell.view().IsModified());
    QVERIFY(shell.view().SaveOk());
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    const CTraceData saved = ReadMemTrace(File("a.mt1"));
    QCOMPARE(saved.m_aStimulus, m_stimulusA);
    QCOMPARE(saved.m_aResponse.at(0).re, 0.75f);
    // Saving a memory trace must not leave a text version beside it.
    QVERIFY(!QFile::exists(File("a.txt")));
}

void TestFileCommands::saveFailures()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    const QByteArray original = test::ReadBytes(File("a.mt1"));
    TypeOver(shell.edit(), QStringLiteral("; -1.000000e+000"), QString());

    shell.frame().OnCommand(ID_FILE_SAVE_TRACE);

    QCOMPARE(shell.prompts.errors, QStringList("Invalid data imagPart at line 2 !"));
    QVERIFY(shell.view().IsModified());
    QVERIFY(!shell.view().SaveOk());
    // The command has to stay available, so that the user can correct the line and save again.
    QVERIFY(shell.frame().IsCommandEnabled(ID_FILE_SAVE_TRACE));
    QCOMPARE(test::ReadBytes(File("a.mt1")), original);
}

void TestFileCommands::saveThatThrowsKeepsTheEdits()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    const QByteArray original = test::ReadBytes(File("a.mt1"));
    // A successful save comes first to set SaveOk. Only then does finding it still set after the
    // failure show that the failure left it alone.
    shell.prompts.saveAnswers.append(File("copy.mt2"));
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE_AS);
    QVERIFY(shell.view().SaveOk());
    TypeOver(shell.edit(), QStringLiteral("+5.000000e-001"), QStringLiteral("+7.5e-001"));
    {
        // The disk counts as full for this one Save. It is aimed at a.mt1, the opened file, and
        // not at copy.mt2.
        test::FailingCalls failing(test::Failure::Every(test::Call::Write, ENOSPC));
        shell.frame().OnCommand(ID_FILE_SAVE_TRACE);
    }

    QCOMPARE(shell.prompts.criticals.size(), 1);
    QVERIFY(shell.prompts.criticals.front().contains(File("a.mt1")));
    // A failing system call is told in a critical box, not among the errors that report refused
    // names or text.
    QVERIFY(shell.prompts.errors.isEmpty());
    // m_bModified and m_bSaveOk are as they were, and the file is untouched.
    QVERIFY(shell.view().IsModified());
    QVERIFY(shell.view().SaveOk());
    QCOMPARE(test::ReadBytes(File("a.mt1")), original);
}

void TestFileCommands::saveAsCopiesInTheChosenFormat()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    TypeOver(shell.edit(), QStringLiteral("+5.000000e-001"), QStringLiteral("+7.5e-001"));

    shell.prompts.saveAnswers.append(File("copy.txt"));
    // Ctrl+Shift+S, so the shortcut for Save As is covered too.
    QTest::keyClick(&shell.edit(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);

    QVERIFY(shell.prompts.errors.isEmpty());
    QVERIFY(!shell.view().IsModified());
    QVERIFY(shell.view().SaveOk());
    // The text copy keeps the number as it was typed, +7.5e-001, and does not bring it into the
    // six-digit form of its neighbours.
    QVERIFY(test::ReadBytes(File("copy.txt")).contains("1.000000000e+009; +7.5e-001; -0.000000e+000\r\n"));
    // Saving as text writes two files: the lines themselves and a side file beside them with the
    // same base name.
    QCOMPARE(test::ReadBytes(File("copy.mtrhdr")).size(), 907);
    // A copy: the title and the kind stay those of a.mt1, which Save writes again.
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));
    QVERIFY(!shell.view().SourceIsText());

    TypeOver(shell.edit(), QStringLiteral("+1.500000e+000"), QStringLiteral("+2.5"));
    // Goes to a.mt1 although copy.txt was written last, because Save As does not change which file
    // is open.
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE);
    QCOMPARE(ReadMemTrace(File("a.mt1")).m_aResponse.at(1).re, 2.5f);

    // Save As of an unedited trace is allowed and keeps it unmodified.
    shell.prompts.saveAnswers.append(File("again.mt8"));
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE_AS);
    QVERIFY(!shell.view().IsModified());
    QCOMPARE(ReadMemTrace(File("again.mt8")).m_aResponse.at(1).re, 2.5f);
}

void TestFileCommands::saveAsLowersTheFileNameOnly()
{
    // The folder's capital letter has to survive. If the whole path were lowered, the file would
    // be looked for in a folder named dir.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Dir")));
    ShellHarness shell;
    shell.Open(File("a.mt1"));

    shell.prompts.saveAnswers.append(File("Dir/B.MT2"));
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE_AS);

    QVERIFY(shell.prompts.errors.isEmpty());
    // The listing gives the name as stored on disk, so this holds only if the new file's name
    // really is in lower case.
    QCOMPARE(QDir(File("Dir")).entryList(QDir::Files), QStringList("b.mt2"));
    QCOMPARE(ReadMemTrace(File("Dir/b.mt2")).m_aStimulus, m_stimulusA);
}

void TestFileCommands::saveAsFailures_data()
{
    QTest::addColumn<QString>("name");       // empty: the dialog is cancelled
    QTest::addColumn<bool>("breakTheText");
    QTest::addColumn<QString>("message");    // empty: no box
    QTest::addColumn<QString>("linkToOpenFile");  // a name made a symbolic link to the open a.mt1 first

    QTest::newRow("cancelled") << "" << false << "" << "";
    QTest::newRow("refused extension") << "copy.doc" << false << "No appropriate file type!" << "";
    QTest::newRow("no extension") << "copy" << false << "No appropriate file type!" << "";
    QTest::newRow("text that does not parse") << "copy.mt3" << true << "Invalid data imagPart at line 2 !" << "";
    // The chosen name is copy.txt but the message names copy.mtrhdr, the side file that a text
    // save needs as well.
    QTest::newRow("missing folder") << "none/copy.txt" << false << "File open failed: %1/none/copy.mtrhdr !" << "";
    // Saving a.txt would also write a.mtrhdr, which this row makes a link to the open a.mt1.
    // Written through the link, the header would destroy the trace, so the save has to be refused.
    QTest::newRow("side file is the open file")
        << "a.txt" << false << "the output %1/a.mtrhdr is an input file; choose another name" << "a.mtrhdr";
}

void TestFileCommands::saveAsFailures()
{
    QFETCH(QString, name);
    QFETCH(bool, breakTheText);
    QFETCH(QString, message);
    QFETCH(QString, linkToOpenFile);

    ShellHarness shell;
    shell.Open(File("a.mt1"));
    const QByteArray openFile = test::ReadBytes(File("a.mt1"));
    // Made after the trace is open and before the folder is listed, so the link belongs to the
    // state that must not change.
    if (!linkToOpenFile.isEmpty())
        QVERIFY(QFile::link(File("a.mt1"), File(linkToOpenFile)));
    // The text is changed in either case, so the modified flag is set beforehand and a failed save
    // must leave it set.
    if (breakTheText)
        TypeOver(shell.edit(), QStringLiteral("; -1.000000e+000"), QString());
    else
        QTest::keyClicks(&shell.edit(), QStringLiteral(" "));
    // Taken just before the command. An equal list afterwards shows that the failed save left
    // neither a half-made file nor a lone side file.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    shell.prompts.saveAnswers.append(name.isEmpty() ? QString() : File(name));
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE_AS);

    QCOMPARE(shell.prompts.errors, message.isEmpty() ? QStringList() : QStringList(WithFolder(message)));
    QVERIFY(shell.view().IsModified());
    // No save has succeeded in this window, so the flag must still be false, also after a
    // cancelled dialog.
    QVERIFY(!shell.view().SaveOk());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(test::ReadBytes(File("a.mt1")), openFile);
}

void TestFileCommands::closeEmptiesTheView()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    // The successful save sets SaveOk, so that the check further down can show that Close does not
    // clear it.
    shell.prompts.saveAnswers.append(File("copy.txt"));
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE_AS);

    shell.frame().OnCommand(ID_FILE_CLOSE_TRACE);

    // The trace was not edited, so Close has nothing to ask about.
    QCOMPARE(shell.prompts.saveChangesQuestions, 0);
    QCOMPARE(shell.edit().TextLength(), 0);
    QVERIFY(shell.edit().IsReadOnly());
    QVERIFY(!shell.view().IsLoaded());
    QVERIFY(!shell.view().IsModified());
    QVERIFY(shell.view().Path().empty());
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane"));
    QVERIFY(shell.view().TraceData().m_astrLines.empty());
    QVERIFY(shell.view().TraceData().m_aHeaderBytes.empty());
    // Close leaves the kind, the last save's outcome and the limit.
    QVERIFY(shell.view().SaveOk());
    QCOMPARE(shell.edit().LimitText(), 150000);
    for (int id : {ID_FILE_CLOSE_TRACE, ID_FILE_SAVE_TRACE_AS, ID_TRACE_INFO, ID_FILE_SAVE_TRACE})
        QVERIFY(!shell.frame().IsCommandEnabled(id));
    QVERIFY(shell.frame().IsCommandEnabled(ID_FILE_OPEN_TRACE));
}

namespace {

/// Every way the shown trace can be replaced or the program end: each asks the one gate.
enum class Trigger { Open, OpenRecent, Drop, Import, Close, WindowClose, Exit, SessionEnd };
// The four kinds of Yes differ in how the save inside the question ends: written, dialog
// cancelled, name refused, or disk failure. Only a completed save or a No may let the command go
// on, since in the other cases the edits would be lost.
enum class Reply { Yes, YesDialogCancelled, YesRefused, YesThrows, No, Cancel };

} // namespace

void TestFileCommands::promptAnswers_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("goesOn");

    // Eight triggers with six replies each make 48 rows. A new way to replace the trace should be
    // added here, so that it is tested with each reply.
    const std::pair<Trigger, const char*> triggers[] = {
        {Trigger::Open, "open"},           {Trigger::OpenRecent, "open recent"}, {Trigger::Drop, "drop"},
        {Trigger::Import, "import"},       {Trigger::Close, "close"},            {Trigger::WindowClose, "close box"},
        {Trigger::Exit, "exit"},           {Trigger::SessionEnd, "session end"}};
    const std::tuple<Reply, const char*, bool> replies[] = {
        {Reply::Yes, "yes, saved", true},
        {Reply::YesDialogCancelled, "yes, save dialog cancelled", false},
        {Reply::YesRefused, "yes, refused extension", false},
        {Reply::YesThrows, "yes, write fails", false},
        {Reply::No, "no", true},
        {Reply::Cancel, "cancel", false},
    };
    for (const auto& [trigger, triggerName] : triggers) {
        for (const auto& [reply, replyName, goesOn] : replies)
            QTest::addRow("%s, %s", triggerName, replyName) << trigger << reply << goesOn;
    }
}

void TestFileCommands::promptAnswers()
{
    QFETCH(Trigger, trigger);
    QFETCH(Reply, reply);
    QFETCH(bool, goesOn);

    // The same values as b.mt1, to import.
    QFile exchange(File("b.s1p"));
    QVERIFY(exchange.open(QIODevice::WriteOnly));
    exchange.write("# Hz S RI R 50\n3000000000 0.5 -0\n");
    exchange.close();
    ShellHarness shell;
    // Put on the list first, so that opening a.mt1 and saving earlier.mt2 push it down to the
    // third place, where the menu command used below finds it.
    CRecentFileList::Add(File("b.mt1"));
    shell.Open(File("a.mt1"));
    // An earlier successful save must not count for the one inside the question.
    shell.prompts.saveAnswers.append(File("earlier.mt2"));
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE_AS);
    QVERIFY(shell.view().SaveOk());
    QTest::keyClicks(&shell.edit(), QStringLiteral(" "));
    const QStringList edited = shell.edit().Lines();

    // The four kinds of Yes give the same answer to the question. They part only in the save
    // answers queued next.
    shell.prompts.saveChangesAnswers.append(reply == Reply::No ? Answer::No
                                            : reply == Reply::Cancel ? Answer::Cancel
                                                                     : Answer::Yes);
    // A Yes leads to a dialog for the name instead of writing a.mt1 directly, so each kind of Yes
    // needs an answer for it.
    if (reply == Reply::Yes || reply == Reply::YesThrows)
        shell.prompts.saveAnswers.append(File("answer.txt"));
    else if (reply == Reply::YesRefused)
        shell.prompts.saveAnswers.append(File("answer.doc"));
    else if (reply == Reply::YesDialogCancelled)
        shell.prompts.saveAnswers.append(QString());
    // An answer is queued only if the command should reach its own file dialog. With the other
    // replies the dialog must not come up at all.
    if (trigger == Trigger::Open && goesOn)
        shell.prompts.openAnswers.append(File("b.mt1"));
    if (trigger == Trigger::Import && goesOn)
        shell.prompts.openAnswers.append(File("b.s1p"));
    // The recent files as the menu shows them before the question: b.mt1 third.
    QCOMPARE(CRecentFileList::Files().value(2), File("b.mt1"));
    bool sessionMayEnd = false;

    {
        // Optional, because the failure is wanted for one reply only, yet it must last through the
        // whole switch and end before the checks.
        std::optional<test::FailingCalls> failing;
        if (reply == Reply::YesThrows)
            failing.emplace(test::Failure::Every(test::Call::Write, ENOSPC));
        switch (trigger) {
        case Trigger::Open:
            shell.frame().OnCommand(ID_FILE_OPEN_TRACE);
            break;
        case Trigger::OpenRecent:
            shell.frame().OnCommand(ID_FILE_MRU_FILE3);
            break;
        case Trigger::Drop: {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(File("b.mt1"))});
            // A drop is preceded by a drag entering the window, so both events are sent, with the
            // same data.
            QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&shell.frame(), &enter);
            QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&shell.frame(), &drop);
            // Lets work that the drop left in the event queue run before the result is checked.
            QCoreApplication::processEvents();
            break;
        }
        case Trigger::Import:
            shell.frame().OnCommand(ID_FILE_IMPORT);
            break;
        case Trigger::SessionEnd:
            // The argument says that the user may be asked. sessionEnd covers the case where it is
            // false.
            sessionMayEnd = shell.app->OnQueryEndSession(true);
            break;
        case Trigger::Close:
            shell.frame().OnCommand(ID_FILE_CLOSE_TRACE);
            break;
        case Trigger::WindowClose:
            shell.frame().close();
            break;
        case Trigger::Exit:
            shell.frame().OnCommand(ID_APP_EXIT);
            break;
        }
    }

    // Exactly one question: a trigger that passed the gate twice, such as an exit that also closes
    // the window, would fail here.
    QCOMPARE(shell.prompts.saveChangesQuestions, 1);
    QVERIFY2(shell.prompts.unexpected.isEmpty(), qPrintable(shell.prompts.unexpected.join(", ")));
    // Just one reply ends in a refusal and just one in a disk failure, so both lists are checked
    // in every row, also for being empty.
    QCOMPARE(shell.prompts.errors.isEmpty(), reply != Reply::YesRefused);
    QCOMPARE(shell.prompts.criticals.isEmpty(), reply != Reply::YesThrows);
    // Also checks that a write that failed leaves no answer.txt behind.
    QCOMPARE(QFile::exists(File("answer.txt")), reply == Reply::Yes);
    QCOMPARE(sessionMayEnd, trigger == Trigger::SessionEnd && goesOn);
    // When the command was stopped, everything is as before the question, including the typed edit
    // and the open window.
    if (!goesOn) {
        QCOMPARE(shell.edit().Lines(), edited);
        QVERIFY(shell.view().IsModified());
        QVERIFY(shell.frame().isVisible());
        QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));
        return;
    }
    switch (trigger) {
    case Trigger::Open:
    case Trigger::OpenRecent:
    case Trigger::Drop:
        QCOMPARE(shell.edit().Lines(), ShownLines(test::TraceLines(m_stimulusB)));
        QVERIFY(!shell.view().IsModified());
        QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- b.mt1"));
        break;
    case Trigger::Import:
        QCOMPARE(shell.edit().Lines(), ShownLines(test::TraceLines(m_stimulusB)));
        // Imported text has not been saved anywhere, so it counts as modified and the title names
        // no file, unlike after an open.
        QVERIFY(shell.view().IsModified());
        QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane"));
        break;
    case Trigger::SessionEnd:
        // The session's end closes the window itself.
        QVERIFY(shell.frame().isVisible());
        break;
    case Trigger::Close:
        QVERIFY(!shell.view().IsLoaded());
        QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane"));
        break;
    case Trigger::WindowClose:
    case Trigger::Exit:
        QVERIFY(!shell.frame().isVisible());
        break;
    }
}

void TestFileCommands::startFileOpensAsOpenDoes()
{
    const QString previousFolder = QDir::currentPath();
    // The start file is given as a bare name, so it is found through the current folder. FullPath
    // must hold the whole path, as the current folder is changed back right after.
    QDir::setCurrent(m_dir->path());
    CScriptedPrompts prompts;
    // The application is built without the harness because the start file has to be passed to
    // InitInstance itself.
    CTraceApp app(prompts);
    QVERIFY(app.InitInstance(QStringLiteral("a.mt1")));
    QDir::setCurrent(previousFolder);

    CTraceView& view = app.MainFrame()->TraceView();
    QCOMPARE(app.MainFrame()->windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));
    QCOMPARE(QString::fromStdWString(view.FullPath()), File("a.mt1"));
    QCOMPARE(view.Edit().Lines(), ShownLines(test::TraceLines(m_stimulusA)));
    QCOMPARE(prompts.openDialogs, 0);

    CScriptedPrompts failingPrompts;
    CTraceApp failingApp(failingPrompts);
    // The program starts even though its file cannot be opened. The error is shown and the window
    // stays.
    QVERIFY(failingApp.InitInstance(File("gone.mt1")));
    QCOMPARE(failingPrompts.errors, QStringList("File open failed: " + File("gone.mt1") + " !"));
    QCOMPARE(failingApp.MainFrame()->windowTitle(), QStringLiteral("QelCorvane -- gone.mt1"));
    // From Empty a failed load still shows the (empty) trace, writable.
    CTraceView& failedView = failingApp.MainFrame()->TraceView();
    QVERIFY(failedView.IsLoaded());
    QVERIFY(!failedView.Edit().IsReadOnly());
    QCOMPARE(failedView.Edit().TextLength(), 0);
}

void TestFileCommands::sessionEnd()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    // Without edits the session may end at once, and no question is counted.
    QVERIFY(shell.app->OnQueryEndSession(true));
    QTest::keyClicks(&shell.edit(), QStringLiteral(" "));

    // Without interaction nothing can be asked.
    QVERIFY(shell.app->OnQueryEndSession(false));
    QCOMPARE(shell.prompts.saveChangesQuestions, 0);

    // Used in order by the two calls below. Cancel stops the session's end and keeps the edits, so
    // the second call asks again, and No lets it end.
    shell.prompts.saveChangesAnswers = {Answer::Cancel, Answer::No};
    QVERIFY(!shell.app->OnQueryEndSession(true));
    QVERIFY(shell.app->OnQueryEndSession(true));
    QCOMPARE(shell.prompts.saveChangesQuestions, 2);
}

void TestFileCommands::helpDialogs()
{
    ShellHarness shell;
    // Trace information needs a loaded trace, while the about box is shown before one is opened.
    QVERIFY(!shell.frame().IsCommandEnabled(ID_TRACE_INFO));
    shell.frame().OnCommand(ID_APP_ABOUT);
    shell.Open(File("a.mt1"));
    shell.frame().OnCommand(ID_TRACE_INFO);

    QCOMPARE(shell.prompts.modalDialogs, QStringList({"CAboutBox", "CTraceInfoDlg"}));
    // Entry 1 belongs to the second dialog, the trace information. value gives an empty string if
    // the list is too short, so the check fails instead of reading past the end.
    QCOMPARE(shell.prompts.dialogTitlesAfterShow.value(1), QStringLiteral("Original MemTrace: a.mt1"));
}

QTEST_MAIN(TestFileCommands)
#include "test_file_commands.moc"
