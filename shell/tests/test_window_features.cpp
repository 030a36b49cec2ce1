// What the window does beyond the menu commands: the command line, the recent
// files, dropped files, its remembered geometry, files changed on disk while
// shown and the folder the file dialogs start in. Settings live in a
// temporary folder; started windows are recorded, not started.

#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/recent_file_list.h"
#include "shell/trace_app.h"
#include "shell/trace_view.h"
#include "shell_test_support.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cstdio>

using test::ShellHarness;
using Answer = CPrompts::SaveChangesAnswer;

// Checks windows, recent files, drops, geometry and file watching against real files, mostly
// inside the test process; commandLine starts the built program instead. Before every test and
// every data row, init() provides two new folders, one for traces and one for settings, so a test
// may change or delete its files freely. Answers are queued in the scripted prompts before the
// action that asks for them, and the questions, messages and requests recorded there are compared
// afterwards. A report that must come is awaited with QTRY_COMPARE; one that must not come is
// given WaitPastSettling() before the counts are read. Tests spanning two runs hand the same
// settings folder to both.
class TestWindowFeatures : public QObject {
    Q_OBJECT

private slots:
    void init();

    void commandLine_data();
    void commandLine();
    void furtherStartFilesOpenInWindowsOfTheirOwn();

    void recentFilesNewestFirstEightKept();
    void recentFilesMenu();
    void recentFileOpensAsOpenDoes();
    void recentFileThatIsGoneLeavesTheList();
    void recentFilesKeptAcrossRuns();

    void dropOpensTheFile_data();
    void dropOpensTheFile();
    void dropOfSeveralFiles();

    void geometryKeptAcrossRuns();
    void geometryOffEveryScreenIsBroughtBack();

    void changeOnDiskOffersReload_data();
    void changeOnDiskOffersReload();
    void changeOnDiskKeepsEdits();
    void sameBytesOnDiskAreNoChange_data();
    void sameBytesOnDiskAreNoChange();
    void bytesBackAsReadAreNoChange();
    void ownSaveIsNoChange();
    void removalOnDiskSaidOnce();

    void dialogsStartInTheFilesFolder();

private:
    // Only builds the path; the file need not exist, which some tests rely on.
    QString File(const QString& name) const { return m_dir->filePath(name); }
    QString Settings() const { return m_settings->path(); }
    static QStringList ShownLines(const std::vector<std::wstring>& lines);
    /// Sends a drag and its drop of these files to target, then lets the
    /// deferred open run.
    static void DropFiles(QWidget* target, const QList<QUrl>& urls);
    static void AppendByte(const QString& path);
    /// New time stamps for the file, its bytes untouched.
    static void Touch(const QString& path);
    /// Replaces the file by a copy of its own bytes, renamed over it.
    static void ReplaceBySameBytes(const QString& path);
    /// Gives the watcher more than its settling time to report.
    static void WaitPastSettling() { QTest::qWait(3 * 200 + 100); }

    // Held by pointer so that init() can put a new folder in place; the old one is deleted from
    // the disk with its object.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_settings;
    // The three lists have different lengths, 2, 1 and 3, so the files and texts made from them
    // cannot be mistaken for one another. init() writes A to a.mt1 and B to b.mt1.
    const std::vector<double> m_stimulusA{1.0e9, 2.0e9};
    const std::vector<double> m_stimulusB{3.0e9};
    const std::vector<double> m_stimulusC{4.0e9, 5.0e9, 6.0e9};
};

void TestWindowFeatures::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_settings->isValid());
    test::WriteMemTraceFile(File("a.mt1"), m_stimulusA);
    test::WriteMemTraceFile(File("b.mt1"), m_stimulusB);
}

// Turns file lines into what the edit control's Lines() gives for them: the closing "\r\n" is cut
// off, and an empty entry stands for the empty line after the last break. {"x\r\n", "y\r\n"}
// becomes "x", "y", "". Each line must end in "\r\n", or two characters of its content are lost.
QStringList TestWindowFeatures::ShownLines(const std::vector<std::wstring>& lines)
{
    QStringList shown;
    for (const std::wstring& line : lines)
        shown.append(QString::fromStdWString(line).chopped(2));
    shown.append(QString());
    return shown;
}

// One byte is enough to make the content differ. The file is closed as the function returns, so
// the byte is on its way to the watcher by then.
void TestWindowFeatures::AppendByte(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write("\n", 1), qint64{1});
}

void TestWindowFeatures::Touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A full hour ahead, so the new stamp differs even on a file system that stores coarse times.
    const QDateTime later = QFileInfo(path).lastModified().addSecs(3600);
    QVERIFY(file.setFileTime(later, QFileDevice::FileModificationTime));
    QVERIFY(file.setFileTime(later, QFileDevice::FileAccessTime));
}

void TestWindowFeatures::ReplaceBySameBytes(const QString& path)
{
    const QString copy = path + QStringLiteral(".copy");
    QVERIFY(QFile::copy(path, copy));
    // std::rename is used because QFile::rename refuses to overwrite an existing file. On POSIX
    // systems it puts the copy under the old name in one step, so the path then leads to a
    // different file.
    QCOMPARE(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
}

void TestWindowFeatures::DropFiles(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    // A file manager offers the names as text too: the edit control must not take them.
    QStringList names;
    for (const QUrl& url : urls)
        names.append(url.toString());
    data.setText(names.join(QLatin1Char('\n')));
    const QPoint at = target->rect().center();
    // A drop is preceded by an enter event, as in a real drag. sendEvent delivers at once, so the
    // events and the data can live on the stack.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
}

// ---- the command line ----

void TestWindowFeatures::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");       // the whole of it, or its start ending in "..."
    QTest::addColumn<QString>("errorOutput");  // a line of it
    QTest::addColumn<bool>("display");         // false: no display and no platform named

    QTest::newRow("version") << QStringList{"--version"} << 0 << "qelcorvane 1.0\n" << QString() << true;
    QTest::newRow("short version") << QStringList{"-v"} << 0 << "qelcorvane 1.0\n" << QString() << true;
    // The test fills %1 with the program's path. The closing "..." marks the text before it as a
    // start to match, not as the whole output.
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: %1 [options] [files...]\n..." << QString() << true;
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 1 << QString()
                                    << "qelcorvane: Unknown option 'frobnicate'." << true;
    // Help and version need no window, so no display either.
    QTest::newRow("version without a display") << QStringList{"--version"} << 0 << "qelcorvane 1.0\n" << QString()
                                               << false;
    // A file name next to -h must not lead to a window: help is printed and the program ends with
    // 0.
    QTest::newRow("help without a display") << QStringList{"-h", "trace.mt1"} << 0
                                            << "Usage: %1 [options] [files...]\n..." << QString() << false;
}

void TestWindowFeatures::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);
    QFETCH(bool, display);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // All three are removed, including what the test's own environment passed down, so a window
    // could not be opened even if the program tried.
    if (!display) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
    }
    // Sends the program's QSettings to the test's folder, so that it neither reads nor changes the
    // settings of whoever runs the tests.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Settings());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QELCORVANE_PATH), arguments);
    // False after 30 seconds, and also when the program could not be started at all.
    QVERIFY(program.waitForFinished(30000));
    // Checked first, because the exit code means something only after a normal exit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
    // Rows without %1 come through arg() unchanged.
    output = output.arg(QStringLiteral(QELCORVANE_PATH));
    // Cuts the three dots off before matching the start. Help must also list the version option,
    // wherever in the output it stands.
    if (output.endsWith(QLatin1String("..."))) {
        QVERIFY2(printed.startsWith(output.chopped(3)), qPrintable(printed));
        QVERIFY2(printed.contains(QLatin1String("-v, --version")), qPrintable(printed));
    } else {
        QCOMPARE(printed, output);
    }
    // The expected message is looked up as one whole line, so other lines on standard error do not
    // fail the row.
    const QStringList errors = QString::fromLocal8Bit(program.readAllStandardError()).split(QLatin1Char('\n'));
    if (!errorOutput.isEmpty())
        QVERIFY2(errors.contains(errorOutput), qPrintable(errors.join(QLatin1Char('\n'))));
}

void TestWindowFeatures::furtherStartFilesOpenInWindowsOfTheirOwn()
{
    test::UseSettingsFolder(Settings());
    // The same start runs twice, first with a starter that reports success, then with one that
    // reports failure.
    for (const bool starts : {true, false}) {
        test::CScriptedPrompts prompts;
        QStringList started;
        // Used in place of starting a program: it notes the file and returns the chosen outcome.
        // It holds started by reference, so started is declared before app and outlives it.
        CTraceApp app(prompts, [&started, starts](const QString& file) {
            started.append(file);
            return starts;
        });
        // The third file is never written, because only its name is passed on. The blanks and the
        // ampersand must arrive unchanged, both at the starter and in the error message.
        const QStringList files{File("a.mt1"), File("b.mt1"), File("c & d.mt1")};
        QVERIFY(app.InitInstance(files));

        QCOMPARE(app.MainFrame()->windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));
        // Everything after the first file, in the order given.
        QCOMPARE(started, files.sliced(1));
        if (starts) {
            QCOMPARE(prompts.errors, QStringList());
        } else {
            // Each failed start gives an error of its own, and the second file is still tried
            // after the first one fails; InitInstance returns true all the same.
            const QString failed = QStringLiteral("Cannot open %1 in a new window: the program could not be started.");
            QCOMPARE(prompts.errors, QStringList({failed.arg(File("b.mt1")), failed.arg(File("c & d.mt1"))}));
        }
    }
}

// ---- recent files ----

void TestWindowFeatures::recentFilesNewestFirstEightKept()
{
    ShellHarness shell;
    QCOMPARE(CRecentFileList::Files(), QStringList());
    for (int number = 1; number <= 9; ++number)
        test::WriteMemTraceFile(File(QStringLiteral("t%1.mt1").arg(number)), m_stimulusB);

    // Opened files, then an opened one again: it moves to the top, once.
    shell.Open(File("a.mt1"));
    shell.Open(File("b.mt1"));
    // The order of opening is a, b, a; the list reads a, b and not a, b, a.
    shell.Open(File("a.mt1"));
    QCOMPARE(CRecentFileList::Files(), QStringList({File("a.mt1"), File("b.mt1")}));

    // A failed Open is not a recent file; a saved file is.
    shell.Open(File("missing.mt1"));
    shell.prompts.saveAnswers = {File("saved.txt")};
    shell.frame().OnCommand(ID_FILE_SAVE_TRACE_AS);
    // The one error belongs to the missing file, so the save went through without any.
    QCOMPARE(shell.prompts.errors.size(), 1);
    QCOMPARE(CRecentFileList::Files(), QStringList({File("saved.txt"), File("a.mt1"), File("b.mt1")}));

    // Nine files for eight places: t9 to t2 remain, and t1 goes together with the three older
    // entries.
    for (int number = 1; number <= 9; ++number)
        shell.Open(File(QStringLiteral("t%1.mt1").arg(number)));
    QStringList newestEight;
    for (int number = 9; number >= 2; --number)
        newestEight.append(File(QStringLiteral("t%1.mt1").arg(number)));
    QCOMPARE(CRecentFileList::Files(), newestEight);
    // The eighth entry is the last place in the list, and its command must work too.
    QVERIFY(shell.frame().IsCommandEnabled(ID_FILE_MRU_FILE8));
}

void TestWindowFeatures::recentFilesMenu()
{
    ShellHarness shell;
    QMenu* recent = shell.frame().RecentFilesMenu();
    QVERIFY(recent != nullptr);
    // The submenu's own action carries the id of the first entry, so its state can be looked up by
    // id as for other items.
    QCOMPARE(recent->menuAction()->data().toInt(), ID_FILE_MRU_FILE1);

    // Empty: only Clear List, disabled, and the submenu itself disabled.
    shell.frame().UpdateRecentFilesMenu();
    QCOMPARE(recent->actions().size(), 2);
    QVERIFY(!recent->actions().at(1)->isEnabled());
    QVERIFY(!shell.frame().IsCommandEnabled(ID_FILE_MRU_FILE1));
    QVERIFY(!shell.frame().IsCommandEnabled(ID_FILE_MRU_CLEAR));

    test::WriteMemTraceFile(File("R&D.mt1"), m_stimulusB);
    shell.Open(File("a.mt1"));
    shell.Open(File("R&D.mt1"));
    // Rebuilds the items by a direct call, since no popup is opened here. The 4 actions are two
    // files, newest first, a separator and Clear List.
    shell.frame().UpdateRecentFilesMenu();
    const QList<QAction*> items = recent->actions();
    QCOMPARE(items.size(), 4);
    // The digit after the single "&" is the access key. The ampersand of the file name is doubled
    // in the text, or Qt would take it for another access key; the tips keep the plain path.
    const struct {
        const char* text;
        int id;
        QString path;
    } expected[] = {{"&1 R&&D.mt1", ID_FILE_MRU_FILE1, File("R&D.mt1")}, {"&2 a.mt1", ID_FILE_MRU_FILE2, File("a.mt1")}};
    for (int index = 0; index < 2; ++index) {
        QCOMPARE(items[index]->text(), QString::fromUtf8(expected[index].text));
        QCOMPARE(items[index]->data().toInt(), expected[index].id);
        QCOMPARE(items[index]->statusTip(), expected[index].path);
        QCOMPARE(items[index]->toolTip(), expected[index].path);
    }
    QVERIFY(items[2]->isSeparator());
    QCOMPARE(items[3]->text(), QStringLiteral("&Clear List"));
    QCOMPARE(items[3]->data().toInt(), ID_FILE_MRU_CLEAR);
    QVERIFY(shell.frame().IsCommandEnabled(ID_FILE_MRU_FILE2));
    // Two files are listed, so the third place has no file and its command is disabled.
    QVERIFY(!shell.frame().IsCommandEnabled(ID_FILE_MRU_FILE3));

    // Triggers the item itself, so the connection from the menu to the command is covered as well.
    items[3]->trigger();
    QCOMPARE(CRecentFileList::Files(), QStringList());
}

void TestWindowFeatures::recentFileOpensAsOpenDoes()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    shell.Open(File("b.mt1"));
    QTest::keyClicks(&shell.edit(), QStringLiteral("x"));

    // Modified: the question first; Cancel keeps the edits.
    shell.prompts.saveChangesAnswers = {Answer::Cancel, Answer::No};
    // b.mt1 was opened last and holds the first place, so the second is a.mt1. The cancelled
    // attempt leaves the order alone, which is why the same id is right again below.
    shell.frame().OnCommand(ID_FILE_MRU_FILE2);
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- b.mt1"));
    QVERIFY(shell.view().IsModified());
    shell.frame().OnCommand(ID_FILE_MRU_FILE2);
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));
    QCOMPARE(shell.edit().Lines(), ShownLines(test::TraceLines(m_stimulusA)));
    QCOMPARE(shell.prompts.saveChangesQuestions, 2);
    QCOMPARE(shell.prompts.openDialogs, 2);  // the two Opens only
    // Opening from the list also moves the file to the top.
    QCOMPARE(CRecentFileList::Files(), QStringList({File("a.mt1"), File("b.mt1")}));
    QCOMPARE(shell.prompts.unexpected, QStringList());
}

void TestWindowFeatures::recentFileThatIsGoneLeavesTheList()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    shell.Open(File("b.mt1"));
    QTest::keyClicks(&shell.edit(), QStringLiteral("x"));
    // The removed file is only listed; b.mt1 is the one shown, so its watch has nothing to report.
    QVERIFY(QFile::remove(File("a.mt1")));

    // The file's existence has to be checked before the question about changes, or the user could
    // give up the edits for a file that cannot be opened.
    shell.frame().OnCommand(ID_FILE_MRU_FILE2);
    QCOMPARE(shell.prompts.errors,
             QStringList(File("a.mt1") + " no longer exists. It has been removed from the recent files."));
    QCOMPARE(CRecentFileList::Files(), QStringList(File("b.mt1")));
    // Nothing asked, the edits untouched.
    QCOMPARE(shell.prompts.saveChangesQuestions, 0);
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- b.mt1"));
    QVERIFY(shell.view().IsModified());
}

void TestWindowFeatures::recentFilesKeptAcrossRuns()
{
    {
        // The inner block destroys the first shell before the second one is built, so the list can
        // reach the second only through the shared settings folder.
        ShellHarness first(false, Settings());
        first.Open(File("b.mt1"));
        first.Open(File("a.mt1"));
    }
    ShellHarness second(false, Settings());
    QCOMPARE(CRecentFileList::Files(), QStringList({File("a.mt1"), File("b.mt1")}));
    second.frame().OnCommand(ID_FILE_MRU_FILE2);
    QCOMPARE(second.frame().windowTitle(), QStringLiteral("QelCorvane -- b.mt1"));
}

// ---- dropped files ----

void TestWindowFeatures::dropOpensTheFile_data()
{
    QTest::addColumn<bool>("onText");
    QTest::newRow("on the frame") << false;
    QTest::newRow("on the text") << true;
}

void TestWindowFeatures::dropOpensTheFile()
{
    QFETCH(bool, onText);
    ShellHarness shell;
    // A drop over the text reaches the viewport, as in any Qt scroll area, and not the edit
    // control around it; the frame is the other target.
    auto target = [&shell, onText]() -> QWidget* {
        return onText ? shell.edit().viewport() : static_cast<QWidget*>(&shell.frame());
    };

    // The frame tells of the files; the application opens them.
    QSignalSpy dropped(&shell.frame(), &CMainFrame::FilesDropped);
    DropFiles(target(), {QUrl::fromLocalFile(File("a.mt1"))});
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.front().front().toStringList(), QStringList(File("a.mt1")));
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));
    QCOMPARE(shell.edit().Lines(), ShownLines(test::TraceLines(m_stimulusA)));

    // Edited: asked first; Cancel keeps the text, with no name typed into it.
    QTest::keyClicks(&shell.edit(), QStringLiteral("x"));
    const QStringList edited = shell.edit().Lines();
    shell.prompts.saveChangesAnswers = {Answer::Cancel, Answer::No};
    DropFiles(target(), {QUrl::fromLocalFile(File("b.mt1"))});
    QCOMPARE(shell.edit().Lines(), edited);
    DropFiles(target(), {QUrl::fromLocalFile(File("b.mt1"))});
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- b.mt1"));
    QCOMPARE(shell.prompts.saveChangesQuestions, 2);

    // Open's extension rule and message.
    QFile::copy(File("a.mt1"), File("a.dat"));
    // A copy of a valid trace, so its bytes cannot be the cause of the refusal; only the extension
    // can. The title changes nevertheless, because it is set before the file is read.
    DropFiles(target(), {QUrl::fromLocalFile(File("a.dat"))});
    QCOMPARE(shell.prompts.errors, QStringList("No appropriate file type!"));
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- a.dat"));

    // What is not a local file is not taken.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/c.mt1"))});
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target(), &enter);
    QVERIFY(!enter.isAccepted() || onText);
    QCOMPARE(shell.prompts.unexpected, QStringList());
}

void TestWindowFeatures::dropOfSeveralFiles()
{
    ShellHarness shell;
    DropFiles(&shell.frame(), {QUrl::fromLocalFile(File("a.mt1")), QUrl::fromLocalFile(File("b.mt1"))});
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));
    // The first file opens in this window; the others are passed to the recorded starter.
    QCOMPARE(shell.startedWindows, QStringList(File("b.mt1")));

    // Cancelled at the question: nothing opens, here or elsewhere.
    QTest::keyClicks(&shell.edit(), QStringLiteral("x"));
    shell.prompts.saveChangesAnswers = {Answer::Cancel};
    // The files come in the other order this time, so opening either of them here or in a window
    // of its own would change the title or the list of started windows.
    DropFiles(&shell.frame(), {QUrl::fromLocalFile(File("b.mt1")), QUrl::fromLocalFile(File("a.mt1"))});
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- a.mt1"));
    QCOMPARE(shell.startedWindows, QStringList(File("b.mt1")));
}

// ---- geometry ----

void TestWindowFeatures::geometryKeptAcrossRuns()
{
    const QRect placed(40, 50, 620, 410);  // above the frame's least size with the plot shown
    {
        ShellHarness first(false, Settings());
        first.frame().setGeometry(placed);
        // Closes the frame explicitly, as a user would, so that the geometry is saved before the
        // shell goes away.
        QVERIFY(first.frame().close());
    }
    // Points the test's own QSettings at the same folder, so the next line reads what the frame
    // stored.
    test::UseSettingsFolder(Settings());
    // Shows that a geometry was stored, so the match below cannot come from a default placement.
    QVERIFY(!QSettings().value(QStringLiteral("MainWindow/geometry")).toByteArray().isEmpty());
    ShellHarness second(false, Settings());
    QCOMPARE(second.frame().geometry(), placed);
}

void TestWindowFeatures::geometryOffEveryScreenIsBroughtBack()
{
    test::UseSettingsFolder(Settings());
    {
        // As a window left on a screen since unplugged saves itself.
        QWidget elsewhere;
        elsewhere.setGeometry(30000, 20000, 300, 200);
        // Has to be stored before the shell is built, since the frame restores it on starting. The
        // widget is never shown; only its saved geometry is needed.
        QSettings().setValue(QStringLiteral("MainWindow/geometry"), elsewhere.saveGeometry());
    }
    ShellHarness shell(false, Settings());
    const QRect shown = shell.frame().frameGeometry();
    bool onAScreen = false;
    // Any overlap with the free area of one screen is enough; the window need not lie on it
    // completely.
    for (const QScreen* screen : QGuiApplication::screens())
        onAScreen = onAScreen || screen->availableGeometry().intersects(shown);
    QVERIFY2(onAScreen, qPrintable(QStringLiteral("%1,%2").arg(shown.x()).arg(shown.y())));
}

// ---- files changed on disk ----

void TestWindowFeatures::changeOnDiskOffersReload_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("changed");  // the file another program writes
    QTest::newRow("memory trace") << "a.mt1" << "a.mt1";
    QTest::newRow("text") << "t.txt" << "t.txt";
    // t.mtrhdr belongs to t.txt and is watched with it, so changing it alone must lead to a
    // question about t.txt.
    QTest::newRow("text's side file") << "t.txt" << "t.mtrhdr";
}

void TestWindowFeatures::changeOnDiskOffersReload()
{
    QFETCH(QString, name);
    QFETCH(QString, changed);
    test::WriteTextTraceFile(File("t.txt"), test::TraceLines(m_stimulusA));
    ShellHarness shell;
    shell.Open(File(name));
    // A text trace is watched together with its side file, which makes two files; a memory trace
    // is watched alone.
    QCOMPARE(shell.view().WatchedFiles().size(), name.endsWith(QLatin1String(".txt")) ? 2 : 1);

    auto changeOnDisk = [&] {
        if (changed.endsWith(QLatin1String(".mt1")))
            test::WriteMemTraceFile(File(changed), m_stimulusB);
        else if (changed.endsWith(QLatin1String(".txt")))
            test::WriteTextTraceFile(File(changed), test::TraceLines(m_stimulusB));
        else
            AppendByte(File(changed));
    };
    // Built from the shown file's name even when the side file is the one that changed.
    const QString question = name + " has changed on disk. Reload it?";

    // No: the text stays, and the same change is not asked about again.
    shell.prompts.yesNoAnswers = {false};
    changeOnDisk();
    QTRY_COMPARE(shell.prompts.questions, QStringList(question));
    // Taken after the question was answered with no, then compared once a second report would have
    // had time to arrive.
    const QStringList before = shell.edit().Lines();
    WaitPastSettling();
    QCOMPARE(shell.prompts.questions.size(), 1);
    QCOMPARE(shell.edit().Lines(), before);

    // Yes: opened again, as Open opens it.
    shell.prompts.yesNoAnswers = {true};
    // The bytes must differ from those just refused, hence C after B. In the side file row t.txt
    // has not changed yet, so the text and its side file are written anew with B, and together
    // they must give just one more question.
    if (changed.endsWith(QLatin1String(".mt1")))
        test::WriteMemTraceFile(File(changed), m_stimulusC);
    else if (changed.endsWith(QLatin1String(".txt")))
        test::WriteTextTraceFile(File(changed), test::TraceLines(m_stimulusC));
    else
        test::WriteTextTraceFile(File("t.txt"), test::TraceLines(m_stimulusB));
    QTRY_COMPARE(shell.prompts.questions.size(), 2);
    // Follows the choice above: B after the side file row, C after the other two.
    const std::vector<double>& now = changed == "t.mtrhdr" ? m_stimulusB : m_stimulusC;
    QCOMPARE(shell.edit().Lines(), ShownLines(test::TraceLines(now)));
    QVERIFY(!shell.view().IsModified());
    QCOMPARE(shell.prompts.errors, QStringList());
    QCOMPARE(shell.prompts.unexpected, QStringList());
}

void TestWindowFeatures::changeOnDiskKeepsEdits()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    QTest::keyClicks(&shell.edit(), QStringLiteral("x"));
    const QStringList edited = shell.edit().Lines();

    test::WriteMemTraceFile(File("a.mt1"), m_stimulusB);
    // With edits in the view there is a message instead of a yes-or-no question, as a reload would
    // throw the edits away.
    QTRY_COMPARE(shell.prompts.informations.size(), 1);
    QCOMPARE(shell.prompts.informations.front(),
             QStringLiteral("a.mt1 has changed on disk. Your edits are kept: saving them writes over that change."));
    // Said once, however often it changes.
    test::WriteMemTraceFile(File("a.mt1"), m_stimulusA);
    WaitPastSettling();
    QCOMPARE(shell.prompts.informations.size(), 1);
    QCOMPARE(shell.prompts.questions, QStringList());
    QCOMPARE(shell.edit().Lines(), edited);
    QVERIFY(shell.view().IsModified());
}

void TestWindowFeatures::sameBytesOnDiskAreNoChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("changed");  // the file that another program touches or copies
    QTest::addColumn<bool>("copied");      // replaced by a copy of its bytes, else touched
    QTest::addColumn<bool>("edited");
    // Five cases, each run unedited and edited, give ten rows: an unedited view would be asked
    // about a reload, an edited one would get a message, and neither may happen here.
    for (const bool edited : {false, true}) {
        const char* state = edited ? "edited" : "unedited";
        QTest::addRow("memory trace touched, %s", state) << "a.mt1" << "a.mt1" << false << edited;
        QTest::addRow("memory trace copied, %s", state) << "a.mt1" << "a.mt1" << true << edited;
        QTest::addRow("text touched, %s", state) << "t.txt" << "t.txt" << false << edited;
        QTest::addRow("side file touched, %s", state) << "t.txt" << "t.mtrhdr" << false << edited;
        QTest::addRow("side file copied, %s", state) << "t.txt" << "t.mtrhdr" << true << edited;
    }
}

void TestWindowFeatures::sameBytesOnDiskAreNoChange()
{
    QFETCH(QString, name);
    QFETCH(QString, changed);
    QFETCH(bool, copied);
    QFETCH(bool, edited);
    test::WriteTextTraceFile(File("t.txt"), test::TraceLines(m_stimulusA));
    ShellHarness shell;
    shell.Open(File(name));
    if (edited)
        QTest::keyClicks(&shell.edit(), QStringLiteral("x"));
    // Taken after the typing, so the edited rows compare with the edited text.
    const QStringList shown = shell.edit().Lines();

    // A backup or sync tool: new time stamps, or a new file of the same bytes.
    if (copied)
        ReplaceBySameBytes(File(changed));
    else
        Touch(File(changed));
    // Nothing is expected to arrive, so there is no condition to wait for, only time to let pass.
    WaitPastSettling();
    QCOMPARE(shell.prompts.questions, QStringList());
    QCOMPARE(shell.prompts.informations, QStringList());
    QCOMPARE(shell.edit().Lines(), shown);

    // The watch goes on: new bytes are news.
    shell.prompts.yesNoAnswers = {false};
    // Also shows that the watch survived the replacement: in the copied rows the path now leads to
    // another file than the one that was opened.
    AppendByte(File(changed));
    if (edited) {
        QTRY_COMPARE(shell.prompts.informations.size(), 1);
        QCOMPARE(shell.prompts.questions, QStringList());
    } else {
        QTRY_COMPARE(shell.prompts.questions, QStringList(name + " has changed on disk. Reload it?"));
        QCOMPARE(shell.prompts.informations, QStringList());
    }
    QCOMPARE(shell.prompts.unexpected, QStringList());
}

void TestWindowFeatures::bytesBackAsReadAreNoChange()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    // Kept before the change, so that exactly these bytes can be written back later.
    const QByteArray read = test::ReadBytes(File("a.mt1"));
    const QStringList shown = shell.edit().Lines();

    // Changed, kept as shown; then written back as it was read: nothing to reload.
    shell.prompts.yesNoAnswers = {false};
    test::WriteMemTraceFile(File("a.mt1"), m_stimulusB);
    QTRY_COMPARE(shell.prompts.questions.size(), 1);
    // Written in place and closed before the wait, so that the watcher finds the complete old
    // content.
    QFile file(File("a.mt1"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(read), read.size());
    file.close();
    WaitPastSettling();
    // The comparison is with the bytes that the shown text was read from, not with the last ones
    // seen on disk; otherwise going back would count as a second change.
    QCOMPARE(shell.prompts.questions.size(), 1);

    // The bytes said no to once, back again: a change from what is shown.
    shell.prompts.yesNoAnswers = {false};
    // These bytes were refused before, but the return to the original in between ended that
    // refusal, so the question comes a second time.
    test::WriteMemTraceFile(File("a.mt1"), m_stimulusB);
    QTRY_COMPARE(shell.prompts.questions.size(), 2);
    QCOMPARE(shell.edit().Lines(), shown);
    QCOMPARE(shell.prompts.unexpected, QStringList());
}

void TestWindowFeatures::ownSaveIsNoChange()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    // Both ways of saving run in one shell, one after the other. Save needs a modified trace, so a
    // blank is typed in each round.
    for (const int command : {ID_FILE_SAVE_TRACE, ID_FILE_SAVE_TRACE_AS}) {
        // Save replaces the file by a rename; so does Save As over it.
        QTest::keyClicks(&shell.edit(), QStringLiteral(" "));
        if (command == ID_FILE_SAVE_TRACE_AS)
            shell.prompts.saveAnswers = {File("a.mt1")};
        shell.frame().OnCommand(command);
        // A failed save would leave the prompts just as quiet about changes on disk, so its
        // success is checked first.
        QVERIFY(shell.view().SaveOk());
        WaitPastSettling();
        QCOMPARE(shell.prompts.questions, QStringList());
        QCOMPARE(shell.prompts.informations, QStringList());
    }

    // The watch outlives the renames: another program's change is still seen.
    shell.prompts.yesNoAnswers = {false};
    test::WriteMemTraceFile(File("a.mt1"), m_stimulusB);
    QTRY_COMPARE(shell.prompts.questions, QStringList("a.mt1 has changed on disk. Reload it?"));
}

void TestWindowFeatures::removalOnDiskSaidOnce()
{
    ShellHarness shell;
    shell.Open(File("a.mt1"));
    const QStringList shown = shell.edit().Lines();
    QVERIFY(QFile::remove(File("a.mt1")));
    QTRY_COMPARE(shell.prompts.informations,
                 QStringList("a.mt1 has been removed from the disk. The text is kept: save it to write it again."));
    // a.mt1 is still missing when the folder changes again; that must not bring the message back.
    QVERIFY(QFile::remove(File("b.mt1")));  // more changes in its folder
    WaitPastSettling();
    QCOMPARE(shell.prompts.informations.size(), 1);
    QCOMPARE(shell.prompts.questions, QStringList());
    QCOMPARE(shell.edit().Lines(), shown);
}

// ---- where the file dialogs start ----

void TestWindowFeatures::dialogsStartInTheFilesFolder()
{
    // The folder must exist before the save below can write other/c.txt into it.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("other")));
    test::UseSettingsFolder(Settings());
    test::CScriptedPrompts prompts;
    CTraceApp app(prompts, [](const QString&) { return true; });
    // The trace comes from the start arguments, so no dialog has yet set a folder when the first
    // Open dialog asks for one.
    QVERIFY(app.InitInstance(File("a.mt1")));
    CMainFrame& frame = *app.MainFrame();

    frame.OnCommand(ID_FILE_OPEN_TRACE);
    QCOMPARE(prompts.lastOpenRequest.directory, m_dir->path());
    QTest::keyClicks(&frame.TraceView().Edit(), QStringLiteral(" "));
    prompts.saveAnswers = {File("other/c.txt")};
    frame.OnCommand(ID_FILE_SAVE_TRACE_AS);
    // The request was recorded before the file was saved, so it still names the folder of a.mt1
    // and not "other".
    QCOMPARE(prompts.lastSaveRequest.directory, m_dir->path());

    // After a save the folder saved in; the next run starts where the newest recent file is.
    frame.OnCommand(ID_FILE_OPEN_TRACE);
    QCOMPARE(prompts.lastOpenRequest.directory, File("other"));
    // A second application with prompts of its own and no start file shares only the settings with
    // the first. Its folder can therefore come only from the newest recent file, other/c.txt.
    test::CScriptedPrompts nextPrompts;
    CTraceApp next(nextPrompts, [](const QString&) { return true; });
    QVERIFY(next.InitInstance());
    next.MainFrame()->OnCommand(ID_FILE_OPEN_TRACE);
    QCOMPARE(nextPrompts.lastOpenRequest.directory, File("other"));
}

QTEST_MAIN(TestWindowFeatures)
#include "test_window_features.moc"
