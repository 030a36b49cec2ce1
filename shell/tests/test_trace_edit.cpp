// The edit control's contract: change notifications, no undo after the program
// sets the text, read-only, the user-only limit counting CR LF, lines as blocks.

#include "shell/trace_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

// Drives a CTraceEdit as a user and as a program would, then checks the resulting text, the
// Changed signal and the undo state. QtTest runs the private slots as tests, and a slot ending in
// _data fills the table for its namesake. Prepare sets the text and selection, Perform carries out
// one UserAction, and the test compares the outcome. The spy on Changed is created after the
// preparation, so the count covers just what follows. The clipboard is shared by the whole
// process, so a test that pastes, drops or commits text must set it first.
class TestTraceEdit : public QObject {
    Q_OBJECT

private slots:
    void userChangesNotify_data();
    void userChangesNotify();
    void programTextIsNoChange();
    void composingIsNoChange();
    void readOnlyRefusesTheUser();
    void limitBindsTheUser_data();
    void limitBindsTheUser();
    void limitAtFullSizeCountsCrLf();
    void longProgramTextShownWhole();
    void undoAfterCutBackPaste();
    void linesAreBlocksWhateverTheWrapping();
    void lineBreaksAreAlwaysBlocks();
    void appearance();
};

namespace {

// The ways a user can alter the text. The values also serve as a table column, so one test body
// can cover many actions.
enum class UserAction { Type, Backspace, DeleteKey, Enter, Cut, Paste, Clear, Undo, Drop, InputMethod };

// Sends one action to the control as events or calls, handled before it returns, so a caller can
// check the text at once. Paste, Drop and InputMethod all take their text from the clipboard; Type
// always enters "xyz".
void Perform(CTraceEdit& edit, UserAction action)
{
    switch (action) {
    case UserAction::Type:
        QTest::keyClicks(&edit, QStringLiteral("xyz"));
        break;
    case UserAction::Backspace:
        QTest::keyClick(&edit, Qt::Key_Backspace);
        break;
    case UserAction::DeleteKey:
        QTest::keyClick(&edit, Qt::Key_Delete);
        break;
    case UserAction::Enter:
        QTest::keyClick(&edit, Qt::Key_Return);
        break;
    case UserAction::Cut:
        edit.cut();
        break;
    case UserAction::Paste:
        edit.paste();
        break;
    case UserAction::Clear:
        edit.Clear();
        break;
    case UserAction::Undo:
        edit.undo();
        break;
    case UserAction::Drop: {
        edit.show();
        // The mime data lives on the stack. That is enough because sendEvent delivers both events
        // before this block ends.
        QMimeData data;
        data.setText(QApplication::clipboard()->text());
        // A drop arrives only after the drag entered.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.viewport(), &enter);
        // The point (2, 2) is in the top left corner, so the text lands before the first character
        // and not at the caret: "12" dropped on "abcdefgh" gives "12abcdefgh".
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.viewport(), &drop);
        break;
    }
    case UserAction::InputMethod: {
        QInputMethodEvent commit;
        // A commit string is finished input, unlike the preedit text that composingIsNoChange
        // sends.
        commit.setCommitString(QApplication::clipboard()->text());
        QCoreApplication::sendEvent(&edit, &commit);
        break;
    }
    }
}

/// A writable control holding text, the caret after the first selectFrom
/// characters and selectLength of them selected after it.
void Prepare(CTraceEdit& edit, const QString& text, int selectFrom, int selectLength)
{
    // Set explicitly, so that the helper does not depend on the state the control was in.
    edit.SetReadOnly(false);
    edit.SetText(text);
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(selectFrom);
    // KeepAnchor leaves the anchor at selectFrom and moves the caret behind the selection. With
    // "abc\r\ndef", 1 and 2, "bc" is selected and the caret stands before the line break.
    cursor.setPosition(selectFrom + selectLength, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

} // namespace

void TestTraceEdit::userChangesNotify_data()
{
    QTest::addColumn<UserAction>("action");
    QTest::newRow("typing") << UserAction::Type;
    QTest::newRow("backspace") << UserAction::Backspace;
    QTest::newRow("delete key") << UserAction::DeleteKey;
    QTest::newRow("enter") << UserAction::Enter;
    QTest::newRow("cut") << UserAction::Cut;
    QTest::newRow("paste") << UserAction::Paste;
    QTest::newRow("clear") << UserAction::Clear;
    QTest::newRow("undo") << UserAction::Undo;
    QTest::newRow("drop") << UserAction::Drop;
    QTest::newRow("input method") << UserAction::InputMethod;
}

void TestTraceEdit::userChangesNotify()
{
    QFETCH(UserAction, action);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    CTraceEdit edit;
    // "bc" is selected, so that a cut has something to take, and text follows the caret for the
    // delete key.
    Prepare(edit, QStringLiteral("abc\r\ndef\r\n"), 1, 2);
    // Undo needs a step of the user's, since SetText leaves none. The "q" replaces "bc" before the
    // text is recorded, so the undo has a visible effect.
    if (action == UserAction::Undo)
        QTest::keyClicks(&edit, QStringLiteral("q"));
    const QString before = edit.toPlainText();
    QSignalSpy changed(&edit, &CTraceEdit::Changed);

    Perform(edit, action);

    QVERIFY(edit.toPlainText() != before);
    // At least one and not exactly one: typing is three key presses and may notify for each.
    QVERIFY(changed.count() >= 1);
}

void TestTraceEdit::programTextIsNoChange()
{
    CTraceEdit edit;
    Prepare(edit, QStringLiteral("abc\r\n"), 0, 0);
    // Typing first gives the control an undo step to lose; without it the later check of CanUndo
    // would prove nothing.
    QTest::keyClicks(&edit, QStringLiteral("typed"));
    QVERIFY(edit.CanUndo());
    QSignalSpy changed(&edit, &CTraceEdit::Changed);

    edit.SetText(QStringLiteral("first line\r\nsecond line\r\n"));

    QCOMPARE(changed.count(), 0);
    QVERIFY(!edit.CanUndo());
    // The CR LF line ends become lines; the last CR LF leaves an empty last line.
    QCOMPARE(edit.Lines(), QStringList({"first line", "second line", ""}));
    edit.SetText(QString());
    QCOMPARE(changed.count(), 0);
    // An empty text is still one empty line, not an empty list.
    QCOMPARE(edit.Lines(), QStringList({""}));
    QCOMPARE(edit.TextLength(), 0);
}

void TestTraceEdit::composingIsNoChange()
{
    // Text still being composed by an input method is not in the text yet.
    CTraceEdit edit;
    Prepare(edit, QStringLiteral("abc"), 3, 0);
    QSignalSpy changed(&edit, &CTraceEdit::Changed);
    // The first argument is preedit text; no commit string is set, so nothing may enter the
    // document or its length.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(&edit, &composing);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(edit.TextLength(), 3);
}

void TestTraceEdit::readOnlyRefusesTheUser()
{
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    CTraceEdit edit;
    Prepare(edit, QStringLiteral("abc\r\ndef"), 1, 2);
    edit.SetReadOnly(true);
    QVERIFY(edit.IsReadOnly());
    QSignalSpy changed(&edit, &CTraceEdit::Changed);

    // The actions follow one another on the same control. If any got through, the lines or the
    // count of Changed at the end would show it.
    for (UserAction action : {UserAction::Type, UserAction::Backspace, UserAction::Enter, UserAction::Cut,
                              UserAction::Paste, UserAction::Clear, UserAction::Drop, UserAction::InputMethod})
        Perform(edit, action);

    QCOMPARE(edit.Lines(), QStringList({"abc", "def"}));
    QCOMPARE(changed.count(), 0);
    // Copying still works.
    edit.copy();
    // "bc" is the selection Prepare made, so the refused actions must have left it in place.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bc"));
}

void TestTraceEdit::limitBindsTheUser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<UserAction>("action");
    QTest::addColumn<QString>("expected");

    // The limit is 10 throughout; a line break counts two.
    QTest::newRow("typing stops at the limit") << "abcdefgh" << 8 << 0 << "" << UserAction::Type << "abcdefghxy";
    // The text counts 3 + 2 + 3 = 8, so two more characters fit. The caret at position 7 is the
    // end, because positions count the break as one.
    QTest::newRow("typing counts the CR LF") << "abc\r\ndef" << 7 << 0 << "" << UserAction::Type << "abc\ndefxy";
    QTest::newRow("a line break needs two") << "abcdefghi" << 9 << 0 << "" << UserAction::Enter << "abcdefghi";
    QTest::newRow("a line break fits in two") << "abcdefgh" << 8 << 0 << "" << UserAction::Enter << "abcdefgh\n";
    QTest::newRow("typing replaces the selection") << "abcdefghij" << 2 << 3 << "" << UserAction::Type
                                                   << "abxyzfghij";
    // The three selected positions are "d", the break and "e", which count 4 against the limit. Of
    // 10, 6 remain, and "xyz" brings them to 9.
    QTest::newRow("a selected line break makes room for two")
        << "abcd\r\nefgh" << 3 << 3 << "" << UserAction::Type << "abcxyzfgh";
    QTest::newRow("paste is cut to fit") << "abcdefgh" << 8 << 0 << "12345" << UserAction::Paste << "abcdefgh12";
    // Room for one is left and the CR LF needs two, so the paste ends before it. The X behind it
    // is not taken either, although it would fit.
    QTest::newRow("paste never splits a CR LF") << "abcdefghi" << 9 << 0 << "\r\nX" << UserAction::Paste
                                                << "abcdefghi";
    // Room for four: "1", the CR LF as two, then "2".
    QTest::newRow("pasted CR LF counts two") << "abcdef" << 6 << 0 << "1\r\n2345" << UserAction::Paste
                                             << "abcdef1\n2";
    // The four selected characters are counted as free before the paste is cut, so "1234" goes in.
    QTest::newRow("paste replaces the selection") << "abcdefghij" << 0 << 4 << "123456" << UserAction::Paste
                                                  << "1234efghij";
    QTest::newRow("drop is cut to fit") << "abcdefgh" << 8 << 0 << "12345" << UserAction::Drop << "12abcdefgh";
    QTest::newRow("input method is cut to fit") << "abcdefgh" << 8 << 0 << "12345" << UserAction::InputMethod
                                                << "abcdefgh12";
    QTest::newRow("deleting at the limit works") << "abcdefghij" << 10 << 0 << "" << UserAction::Backspace
                                                 << "abcdefghi";
}

void TestTraceEdit::limitBindsTheUser()
{
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, clipboard);
    QFETCH(UserAction, action);
    QFETCH(QString, expected);

    // A CR LF in the text is one position in the control.
    QApplication::clipboard()->setText(clipboard);
    CTraceEdit edit;
    // The limit is set before the text here, and holds for the actions that follow.
    edit.SetLimitText(10);
    Prepare(edit, text, selectFrom, selectLength);

    Perform(edit, action);

    // toPlainText writes a line break as a single \n, which is why the expected texts have no CR
    // although TextLength counts two.
    QCOMPARE(edit.toPlainText(), expected);
    QVERIFY(edit.TextLength() <= 10);
}

void TestTraceEdit::limitAtFullSizeCountsCrLf()
{
    // 1000 lines of 148 characters and CR LF: 150000 characters less one.
    QString text;
    for (int line = 0; line < 1000; ++line)
        text += QString(148, u'7') + QStringLiteral("\r\n");
    // The two chops take off the last LF and CR, and the "8" adds one: 150000 - 2 + 1 = 149999. If
    // breaks counted as one, the 999 left would make the length 149000.
    text.chop(1);
    text.chop(1);
    text += QStringLiteral("8");
    CTraceEdit edit;
    edit.SetLimitText(150000);
    Prepare(edit, text, 0, 0);
    QCOMPARE(edit.TextLength(), 149999);
    edit.moveCursor(QTextCursor::End);

    // Room for one character is left, so "a" goes in and "b" is refused.
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QCOMPARE(edit.TextLength(), 150000);
    QVERIFY(edit.toPlainText().endsWith(QStringLiteral("8a")));

    QApplication::clipboard()->setText(QStringLiteral("more"));
    edit.paste();
    QCOMPARE(edit.TextLength(), 150000);
}

void TestTraceEdit::longProgramTextShownWhole()
{
    const QString text = QString(199998, u'1') + QStringLiteral("\r\n");
    CTraceEdit edit;
    edit.SetLimitText(150000);
    Prepare(edit, text, 0, 0);
    // 199998 + 2 is 50000 over the limit: SetText is not bound by it and must not cut the text.
    QCOMPARE(edit.TextLength(), 200000);
    QSignalSpy changed(&edit, &CTraceEdit::Changed);

    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    QCOMPARE(edit.TextLength(), 200000);
    QCOMPARE(changed.count(), 0);

    // Over the limit the user can still delete. The caret is on the empty last line, so Backspace
    // joins it to the first and the length falls by two.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.TextLength(), 199998);
    QCOMPARE(changed.count(), 1);
}

void TestTraceEdit::undoAfterCutBackPaste()
{
    QApplication::clipboard()->setText(QStringLiteral("12345"));
    CTraceEdit edit;
    edit.SetLimitText(10);
    Prepare(edit, QStringLiteral("abcdefgh"), 4, 0);

    edit.paste();
    QCOMPARE(edit.toPlainText(), QStringLiteral("abcd12efgh"));
    QVERIFY(edit.CanUndo());
    // One undo must restore the text and leave no step behind. A paste that inserted "12345" and
    // then removed "345" as a separate edit would fail here.
    edit.undo();
    QCOMPARE(edit.toPlainText(), QStringLiteral("abcdefgh"));
    QVERIFY(!edit.CanUndo());
}

void TestTraceEdit::linesAreBlocksWhateverTheWrapping()
{
    const QString longLine = QStringLiteral("1.000000000e+009; +2.500000e-001; -1.000000e+000 ").repeated(6);
    CTraceEdit edit;
    edit.resize(200, 300);
    edit.show();
    Prepare(edit, longLine + QStringLiteral("\r\nshort\r\n"), 0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    // Makes sure the 294 characters really wrap at this width; otherwise the comparison of Lines
    // would say nothing about wrapping. The window is exposed first, so the layout has its real
    // width.
    QVERIFY(edit.document()->firstBlock().layout()->lineCount() > 1);
    QCOMPARE(edit.Lines(), QStringList({longLine, "short", ""}));
}

void TestTraceEdit::lineBreaksAreAlwaysBlocks()
{
    CTraceEdit edit;
    Prepare(edit, QStringLiteral("ab"), 1, 0);
    // Shift+Return in a Qt text control normally inserts a line separator inside the block. Here
    // it has to start a new block, as the pasted separator below must too.
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(edit.Lines(), QStringList({"a", "b"}));

    QApplication::clipboard()->setText(QStringLiteral("x") + QChar(QChar::LineSeparator) + QStringLiteral("y"));
    // The caret is before "b", so the pasted "y" joins it in "yb".
    edit.paste();
    QCOMPARE(edit.Lines(), QStringList({"a", "x", "yb"}));
}

void TestTraceEdit::appearance()
{
    CTraceEdit edit;
    // The expected family depends on the machine: where Courier New is not installed, the system's
    // fixed font is expected.
    const QString expectedFamily = QFontDatabase::hasFamily(QStringLiteral("Courier New"))
                                       ? QStringLiteral("Courier New")
                                       : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QCOMPARE(edit.font().family(), expectedFamily);
    QCOMPARE(edit.font().pointSize(), 10);
    QCOMPARE(edit.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(edit.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QCOMPARE(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(edit.LimitText(), CTraceEdit::kDefaultLimit);
}

// Supplies a main with a QApplication, which the widgets and the clipboard need. The moc output is
// included because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestTraceEdit)
#include "test_trace_edit.moc"
