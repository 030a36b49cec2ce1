// The view inside the frame: enabling rules, accelerators routed through them,
// change tracking, title, the text made of lines and the lines collected from
// it, focus and size.

#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/trace_view.h"
#include "shell_test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <string>
#include <vector>

using test::ShellHarness;
using Lines = std::vector<std::wstring>;
// Drives a whole shell through ShellHarness and compares titles, command states, text and files
// with what each test expects. A typical test writes a trace file, opens it, acts by key press,
// OnCommand or SetText, and then reads the frame, the view or the edit control. Methods ending in
// _data fill the rows for the test of the same name, which Qt Test runs once for each row; the two
// meta type declarations let those rows carry Lines and UTF-16 strings. The temporary folder and
// the clipboard outlive a single test, so the tests that write files use different file names and
// set the clipboard themselves where it matters.
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(std::u16string)

class TestTraceView : public QObject {
    Q_OBJECT

private slots:
    void enablingRules_data();
    void enablingRules();
    void disabledCommandsAreDropped();
    void acceleratorsRunTheirCommands_data();
    void acceleratorsRunTheirCommands();
    void ctrlSSavesRightAfterTheFirstCharacter();
    void changeTracking();
    void titleRules();
    void textOfLines_data();
    void textOfLines();
    void collectEditLines_data();
    void collectEditLines();
    void wrappedLineIsCollectedWhole();
    void focusLandsInTheEditControl();
    void viewFillsTheClientArea();

private:
    // Created with the test object and removed with it. The rows of one data-driven test overwrite
    // the same file, so a row must write its file before opening it.
    QTemporaryDir m_dir;
    QString File(const QString& name) const { return m_dir.filePath(name); }
};

namespace {

// Every state but Empty starts by opening the file; Edited and ShownReadOnly then add one step to
// that.
enum class ViewState { Empty, Shown, Edited, ShownReadOnly };

// Each row of enablingRules checks this whole list, so an id that the row does not name as enabled
// must be disabled. A new command has to be added here to be covered.
const QList<int> kAllCommands = {ID_FILE_OPEN_TRACE, ID_FILE_CLOSE_TRACE, ID_FILE_SAVE_TRACE,
                                 ID_FILE_SAVE_TRACE_AS, ID_APP_EXIT, ID_EDIT_UNDO,
                                 ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                                 ID_EDIT_DELETE, ID_APP_ABOUT, ID_TRACE_INFO};

// The variant without text still puts an image on the clipboard, so Paste is tested against "holds
// text" and not merely against "is not empty".
void SetClipboard(bool withText)
{
    auto* data = new QMimeData;
    if (withText)
        data->setText(QStringLiteral("XY"));
    else
        data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    // The clipboard takes ownership of data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// Positions count from the start of the document. The first setPosition moves cursor and anchor
// together, the second leaves the anchor behind: from 3 with length 2 selects positions 3 to 5,
// the "cd" of "qabcdef".
void Select(CTraceEdit& edit, int from, int length)
{
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(from + length, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection takes effect only once it is handed back.
    edit.setTextCursor(cursor);
}

/// Whether the menu item of id is enabled once its popup opened.
bool MenuItemEnabled(CMainFrame& frame, int id)
{
    for (QAction* popup : frame.menuBar()->actions()) {
        QMenu* menu = popup->menu();
        // Emitted by hand in place of opening the popup, so that whatever is connected to it runs
        // before the item's state is read.
        emit menu->aboutToShow();
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator() && item->data().toInt() == id)
                return item->isEnabled();
        }
    }
    // An id that no popup carries counts as disabled, which fails a row that expects it enabled.
    // Only the direct items of each popup are searched, not those of submenus.
    return false;
}

} // namespace

void TestTraceView::enablingRules_data()
{
    QTest::addColumn<ViewState>("state");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("clipboardText");
    QTest::addColumn<QList<int>>("enabled");

    // The expected lists are sums of these groups. For example, "edited, selection, no text" gives
    // 6 loaded, 2 edited and 3 selected ids: 11 of the 12 commands, all but Paste.
    const QList<int> always = {ID_FILE_OPEN_TRACE, ID_APP_EXIT, ID_APP_ABOUT};
    const QList<int> loaded = always + QList<int>{ID_FILE_CLOSE_TRACE, ID_FILE_SAVE_TRACE_AS, ID_TRACE_INFO};
    const QList<int> selected = {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_DELETE};
    const QList<int> edited = {ID_FILE_SAVE_TRACE, ID_EDIT_UNDO};

    // The clipboard holds text here, yet Paste is not expected: it also needs a loaded trace.
    QTest::newRow("empty") << ViewState::Empty << false << true << always;
    QTest::newRow("shown") << ViewState::Shown << false << true << loaded + QList<int>{ID_EDIT_PASTE};
    QTest::newRow("shown, clipboard without text") << ViewState::Shown << false << false << loaded;
    QTest::newRow("shown, selection") << ViewState::Shown << true << true
                                      << loaded + selected + QList<int>{ID_EDIT_PASTE};
    // Differs from the row before only by the read-only control, and only Paste drops out; Cut and
    // Delete stay enabled.
    QTest::newRow("shown, control read-only") << ViewState::ShownReadOnly << true << true << loaded + selected;
    QTest::newRow("edited") << ViewState::Edited << false << true << loaded + edited + QList<int>{ID_EDIT_PASTE};
    QTest::newRow("edited, selection, no text") << ViewState::Edited << true << false
                                                << loaded + edited + selected;
}

void TestTraceView::enablingRules()
{
    QFETCH(ViewState, state);
    QFETCH(bool, selection);
    QFETCH(bool, clipboardText);
    QFETCH(QList<int>, enabled);

    const QString path = File(QStringLiteral("rules.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9});
    ShellHarness shell;
    if (state != ViewState::Empty)
        shell.Open(path);
    if (state == ViewState::Edited)
        QTest::keyClicks(&shell.edit(), QStringLiteral(" "));
    if (state == ViewState::ShownReadOnly)
        shell.edit().SetReadOnly(true);
    // Selecting comes after the typing, because a key typed over a selection would replace it.
    if (selection)
        Select(shell.edit(), 2, 3);
    // Set for every row, since the clipboard still holds what the row before left there.
    SetClipboard(clipboardText);

    for (int id : kAllCommands) {
        const bool expected = enabled.contains(id);
        // The menu item and IsCommandEnabled are checked separately, so the two must agree for
        // every command. The message names the id that failed.
        QVERIFY2(MenuItemEnabled(shell.frame(), id) == expected, qPrintable(QString::number(id)));
        QCOMPARE(shell.frame().IsCommandEnabled(id), expected);
    }
    QVERIFY(shell.prompts.errors.isEmpty());
}

void TestTraceView::disabledCommandsAreDropped()
{
    const QString path = File(QStringLiteral("dropped.mt1"));
    test::WriteMemTraceFile(path, {1.0e9});
    ShellHarness shell;

    // Nothing loaded: Save As and Close do nothing.
    QTest::keyClick(&shell.edit(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // Goes straight to OnCommand, past menu and accelerator, so the command itself has to be
    // dropped when disabled.
    shell.frame().OnCommand(ID_FILE_CLOSE_TRACE);
    QCOMPARE(shell.prompts.saveDialogs, 0);

    // Loaded and unchanged: Ctrl+S writes nothing.
    shell.Open(path);
    // With the file gone, a save that wrongly went through would show by creating it again; no
    // time stamps need comparing.
    QFile::remove(path);
    QTest::keyClick(&shell.edit(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!QFile::exists(path));
    QVERIFY(shell.prompts.unexpected.isEmpty());
}

void TestTraceView::acceleratorsRunTheirCommands_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");

    // From "qabcdef" with "cd" selected, the last change being the typed "q",
    // and "XY" on the clipboard.
    QTest::newRow("Ctrl+C") << QKeyCombination(Qt::ControlModifier, Qt::Key_C) << "qabcdef" << "cd";
    QTest::newRow("Ctrl+Insert") << QKeyCombination(Qt::ControlModifier, Qt::Key_Insert) << "qabcdef" << "cd";
    // Cutting positions 3 to 5 from "qabcdef" leaves "qab" and "ef", and "cd" replaces "XY" on the
    // clipboard.
    QTest::newRow("Shift+Delete") << QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete) << "qabef" << "cd";
    QTest::newRow("Ctrl+X") << QKeyCombination(Qt::ControlModifier, Qt::Key_X) << "qabef" << "cd";
    // Pasting replaces the selection, so "XY" lands where "cd" was and the clipboard stays as it
    // is.
    QTest::newRow("Ctrl+V") << QKeyCombination(Qt::ControlModifier, Qt::Key_V) << "qabXYef" << "XY";
    QTest::newRow("Shift+Insert") << QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert) << "qabXYef" << "XY";
    // Undo takes back the typed "q" and touches neither "cd" nor the clipboard.
    QTest::newRow("Alt+Backspace") << QKeyCombination(Qt::AltModifier, Qt::Key_Backspace) << "abcdef" << "XY";
    QTest::newRow("Ctrl+Z") << QKeyCombination(Qt::ControlModifier, Qt::Key_Z) << "abcdef" << "XY";
}

void TestTraceView::acceleratorsRunTheirCommands()
{
    QFETCH(QKeyCombination, keys);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);

    const QString path = File(QStringLiteral("keys.mt1"));
    test::WriteMemTraceFile(path, {1.0e9});
    ShellHarness shell;
    shell.Open(path);
    CTraceEdit& edit = shell.edit();
    // Text set from the program cannot be undone as a user's change, so the "q" typed next, at the
    // start of the text, is the only step that the undo rows can take back.
    edit.SetText(QStringLiteral("abcdef"));
    QTest::keyClick(&edit, Qt::Key_Q);
    Select(edit, 3, 2);
    // Must precede the key under test: the paste rows need the text, and the copy and cut rows
    // show that they replaced it.
    QApplication::clipboard()->setText(QStringLiteral("XY"));

    QTest::keyClick(&edit, keys.key(), keys.keyboardModifiers());

    QCOMPARE(edit.toPlainText(), text);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void TestTraceView::ctrlSSavesRightAfterTheFirstCharacter()
{
    const QString path = File(QStringLiteral("typed.txt"));
    test::WriteTextTraceFile(path, test::TraceLines({1.0e9, 2.0e9}));
    ShellHarness shell;
    shell.Open(path);
    CTraceEdit& edit = shell.edit();
    // Moves to the end of the first line, so that the typed 7 turns its closing "= 1" into "= 17",
    // the value looked for in the saved bytes.
    edit.moveCursor(QTextCursor::Start);
    edit.moveCursor(QTextCursor::EndOfBlock);

    QTest::keyClick(&edit, Qt::Key_7);
    // Follows the first key with no menu opened in between, so Save has to become enabled through
    // the typing alone.
    QTest::keyClick(&edit, Qt::Key_S, Qt::ControlModifier);

    QVERIFY(shell.prompts.errors.isEmpty());
    QVERIFY(!shell.view().IsModified());
    QVERIFY(test::ReadBytes(path).startsWith("# DataVersStimFactor = 17\r\n"));
}

void TestTraceView::changeTracking()
{
    const QString path = File(QStringLiteral("tracking.mt1"));
    test::WriteMemTraceFile(path, {1.0e9});
    ShellHarness shell;
    shell.Open(path);
    CTraceEdit& edit = shell.edit();
    QVERIFY(!shell.view().IsModified());
    QVERIFY(!shell.frame().IsCommandEnabled(ID_FILE_SAVE_TRACE));
    QVERIFY(!shell.frame().IsCommandEnabled(ID_EDIT_UNDO));

    // Setting the text from the program is no change.
    edit.SetText(QStringLiteral("other\r\n"));
    QVERIFY(!shell.view().IsModified());

    QTest::keyClick(&edit, Qt::Key_1);
    QVERIFY(shell.frame().IsCommandEnabled(ID_FILE_SAVE_TRACE));
    QVERIFY(shell.frame().IsCommandEnabled(ID_EDIT_UNDO));

    // Undoing the only change leaves the trace modified.
    shell.frame().OnCommand(ID_EDIT_UNDO);
    // The control keeps line breaks as "\n", so the "\r\n" passed to SetText does not come back.
    // Undo removed only the typed "1".
    QCOMPARE(edit.toPlainText(), QStringLiteral("other\n"));
    QVERIFY(!shell.frame().IsCommandEnabled(ID_EDIT_UNDO));
    QVERIFY(shell.frame().IsCommandEnabled(ID_FILE_SAVE_TRACE));
}

void TestTraceView::titleRules()
{
    const QString path = File(QStringLiteral("trace.mt1"));
    test::WriteMemTraceFile(path, {1.0e9});
    ShellHarness shell;
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane"));

    shell.Open(path);
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- trace.mt1"));

    // The title names the file before it is read, so also one that fails.
    shell.Open(File(QStringLiteral("missing.mt2")));
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- missing.mt2"));

    // Close is still accepted after the failed read, and it clears the name from the title.
    shell.frame().OnCommand(ID_FILE_CLOSE_TRACE);
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane"));

    shell.frame().OnSetTitlePath(QStringLiteral("x y.txt"));
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane -- x y.txt"));
    // An empty path must give the bare program name, without the separator.
    shell.frame().OnSetTitlePath(QString());
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane"));
}

void TestTraceView::textOfLines_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<std::u16string>("units");

    // Puts each code into one wchar_t, which needs a 32-bit wchar_t as on Linux; a 16-bit one
    // would cut the values above 0xFFFF.
    auto wide = [](std::initializer_list<char32_t> codes) {
        std::wstring line;
        for (const char32_t code : codes)
            line.push_back(static_cast<wchar_t>(code));
        return line;
    };
    using namespace std::string_literals;
    QTest::newRow("no lines") << Lines{} << u""s;
    QTest::newRow("empty lines") << Lines{L"", L""} << u""s;
    QTest::newRow("trace lines") << Lines{L"# DataVersStimFactor = 1\r\n", L"1.0e9; 2; 3\r\n"}
                                 << u"# DataVersStimFactor = 1\r\n1.0e9; 2; 3\r\n"s;
    // The length 5 is given because a constructor reading up to the NUL would stop after "a". The
    // s suffix keeps the NUL in the expected string in the same way.
    QTest::newRow("8-bit characters and a NUL") << Lines{wide({0x80, 0xA0, 0xFF}), std::wstring(L"a\0b\r\n", 5)}
                                                << u"\u0080\u00A0\u00FFa\0b\r\n"s;
    // 0x1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00. The expected literals are split so that the hex escape does not swallow
    // the "B".
    QTest::newRow("above 0xFFFF: surrogate pairs")
        << Lines{wide({'A', 0x1F600, 'B'}), wide({0x10000}), wide({0x10FFFF, '\r', '\n'})}
        << u"A\xD83D\xDE00" u"B\xD800\xDC00\xDBFF\xDFFF\r\n"s;
    // Surrogate values pass through unchanged, so 0xD83D ending one line and 0xDE00 starting the
    // next meet as a pair, while the lone ones stay lone.
    QTest::newRow("surrogate values, paired across lines and lone")
        << Lines{wide({'x', 0xD83D}), wide({0xDE00}), wide({0xDC00, 'y', 0xD800})}
        << u"x\xD83D\xDE00\xDC00y\xD800"s;
    // Each value above 0x10FFFF becomes exactly one U+FFFD. Where wchar_t is signed, the last two
    // are negative, so a signed comparison with the upper limit alone would miss them.
    QTest::newRow("values that are no code point")
        << Lines{wide({'a', 0x110000, 'b'}), wide({0x7FFFFFFF}), wide({0x80000000, 0xFFFFFFFF})}
        << u"a\uFFFD" u"b\uFFFD\uFFFD\uFFFD"s;
    // The empty first line puts 0xFEFF at the very start of the text, where a decoder that looks
    // for a byte-order mark would swallow it.
    QTest::newRow("byte-order marks are characters")
        << Lines{L"", wide({0xFEFF, 'a', 0xFFFE}), L"b"} << u"\uFEFF" u"a\uFFFE" u"b"s;
}

void TestTraceView::textOfLines()
{
    QFETCH(Lines, lines);
    QFETCH(std::u16string, units);

    const QString text = CTraceView::TextOfLines(lines);
    // Copied with its explicit size, so NULs and lone surrogates are compared unit by unit.
    QCOMPARE(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())),
             units);
}

void TestTraceView::collectEditLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks and line breaks only") << "  \r\n\t\r\n \r\n" << QStringList();
    // A collected line ends in "\r\n" even where the text had no break.
    QTest::newRow("last line without a break") << "a" << QStringList({"a\r\n"});
    QTest::newRow("trimmed at both ends, inner blanks kept") << " \t1;  2 \t\r\n" << QStringList({"1;  2\r\n"});
    QTest::newRow("blank lines dropped") << "\r\n\r\nx\r\n   \r\n\r\ny\r\n\r\n" << QStringList({"x\r\n", "y\r\n"});
    QTest::newRow("vertical tab and form feed")
        << QStringLiteral("\v\fz\f\v") << QStringList({"z\r\n"});
    QTest::newRow("no-break and ideographic spaces")
        << QStringLiteral("\u00A0\u3000w\u2003\u00A0") << QStringList({"w\r\n"});
    // The zero width space is not white space in Unicode, so it survives the trimming.
    QTest::newRow("other characters stay") << QStringLiteral("\u200Bv\u00B7") << QStringList({"\u200Bv\u00B7\r\n"});
    // Both outer characters take two UTF-16 units, so trimming must not stop or cut in the middle
    // of a pair.
    QTest::newRow("characters past U+FFFF stay whole at the ends")
        << QStringLiteral("\t\U0001F600v\U0001D7D8\u2003") << QStringList({QStringLiteral("\U0001F600v\U0001D7D8\r\n")});
}

void TestTraceView::collectEditLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    ShellHarness shell;
    shell.edit().SetText(text);
    // The old entry must be gone afterwards: collecting replaces the vector's content and does not
    // append to it.
    std::vector<std::wstring> collected = {L"stale\r\n"};
    shell.view().CollectEditLines(collected);

    QStringList actual;
    for (const std::wstring& line : collected)
        actual.append(QString::fromStdWString(line));
    QCOMPARE(actual, lines);
}

void TestTraceView::wrappedLineIsCollectedWhole()
{
    // Eight copies of 49 characters less the final blank make 391, far too long for the narrow
    // frame. The blank has to go because collecting would trim it and the comparison would fail.
    const QString longLine = QStringLiteral("1.000000000e+009; +2.500000e-001; -1.000000e+000 ").repeated(8).trimmed();
    ShellHarness shell;
    shell.frame().resize(300, 400);
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    shell.edit().SetText(longLine + QStringLiteral("\r\n"));
    // Proves that the text really wraps, one block laid out in several rows; otherwise the test
    // could pass without meeting its case.
    QVERIFY(shell.edit().document()->firstBlock().layout()->lineCount() > 1);

    std::vector<std::wstring> collected;
    shell.view().CollectEditLines(collected);
    QCOMPARE(collected.size(), std::size_t{1});
    QCOMPARE(QString::fromStdWString(collected.front()), longLine + QStringLiteral("\r\n"));
}

void TestTraceView::focusLandsInTheEditControl()
{
    ShellHarness shell;
    // Keyboard focus exists only in an active window, so activation is requested and awaited
    // before focusWidget() is read.
    QApplication::setActiveWindow(&shell.frame());
    QVERIFY(QTest::qWaitForWindowActive(&shell.frame()));
    QCOMPARE(QApplication::focusWidget(), &shell.edit());

    // Giving the frame or the view the focus hands it on to the edit control.
    shell.edit().clearFocus();
    shell.frame().setFocus();
    QCOMPARE(QApplication::focusWidget(), &shell.edit());
    shell.edit().clearFocus();
    shell.view().setFocus();
    QCOMPARE(QApplication::focusWidget(), &shell.edit());
}

void TestTraceView::viewFillsTheClientArea()
{
    ShellHarness shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    for (const QSize size : {QSize(640, 480), QSize(320, 200), QSize(900, 700)}) {
        shell.frame().resize(size);
        // Handles the pending resize and layout events, so that the geometries read next belong to
        // the new size.
        QCoreApplication::processEvents();
        // Taken from the frame's actual rectangle and not from the requested size, which a least
        // size may override.
        const QRect client = shell.frame().rect().adjusted(0, shell.frame().menuBar()->height(), 0, 0);
        QCOMPARE(shell.viewGeometryInFrame(), client);
        QCOMPARE(shell.edit().geometry(), shell.view().contentsRect());
    }
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(TestTraceView)
#include "test_trace_view.moc"
