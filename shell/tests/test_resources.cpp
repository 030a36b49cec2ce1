// The menu, the accelerators and the strings against the resource texts, and
// the frame built from them.

#include "res/accelerator_table.h"
#include "res/menu_table.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "shell/main_frame.h"
#include "shell_test_support.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

// Holds the expected menu, accelerators, strings and icon as literals and compares them with the
// resource tables and with the CMainFrame built from them. menuItems looks up the item at a given
// popup and position, and menuHasNothingElse fixes the counts, so together they catch missing,
// moved and extra items. The mnemonic and accelerator tests need no frame: they read the tables or
// call a static lookup. The others build a test::ShellHarness and inspect its frame. A change to
// the menu or the keys has to be repeated in the rows and counts here.
class TestResources : public QObject {
    Q_OBJECT

private slots:
    void menuItems_data();
    void menuItems();
    void menuHasNothingElse();
    void mnemonicsDoNotClash();
    void accelerators_data();
    void accelerators();
    void acceleratorTableHasTenKeys();
    void strings();
    void windowIcon();
};

namespace {

// Marks a separator row in menuItems_data. The rows for real items have nonzero command ids, so
// the two can't be confused.
constexpr int kSeparator = 0;

QMenu* Popup(CMainFrame& frame, int index)
{
    // value() gives null for an index past the end, and the result is used at once. Callers
    // therefore check the bar first: menuItems tests the action for null, menuHasNothingElse
    // compares the number of popups.
    return frame.menuBar()->actions().value(index)->menu();
}

} // namespace

void TestResources::menuItems_data()
{
    QTest::addColumn<int>("popup");
    QTest::addColumn<QString>("popupText");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("commandId");
    QTest::addColumn<QString>("text");

    // Has no position field, because the loop below derives it from the order of the rows.
    struct Row {
        int popup;
        const char* popupText;
        int commandId;
        const char* text;
    };
    // The rows follow the menu from top to bottom, and separators take up a position too. Key
    // hints belong to the text and must match to the character: they follow a tab in Edit but
    // plain spaces in File.
    const Row rows[] = {
        {0, "&File", 32771, "&Open..."},
        {0, "&File", 32772, "&Close"},
        {0, "&File", kSeparator, ""},
        {0, "&File", 32773, "&Save            Ctrl+S"},
        {0, "&File", 32775, "Save &As...   Ctrl+Shift+S"},
        {0, "&File", kSeparator, ""},
        {0, "&File", 34849, "&Import..."},
        {0, "&File", 34850, "&Export..."},
        {0, "&File", kSeparator, ""},
        {0, "&File", 34833, "Open &Recent"},
        {0, "&File", kSeparator, ""},
        {0, "&File", 57665, "E&xit"},
        {1, "&Edit", 57643, "&Undo\tCtrl+Z"},
        {1, "&Edit", kSeparator, ""},
        {1, "&Edit", 57635, "Cu&t\tCtrl+X"},
        {1, "&Edit", 57634, "&Copy\tCtrl+C"},
        {1, "&Edit", 57637, "&Paste\tCtrl+V"},
        {1, "&Edit", 32774, "&Delete"},
        {2, "&Trace", 34929, "D&ivide by Trace..."},
        {2, "&Trace", 34930, "S&ubtract Trace..."},
        {2, "&Trace", 34931, "&Add Trace..."},
        {2, "&Trace", 34932, "&Multiply by Trace..."},
        {2, "&Trace", kSeparator, ""},
        {2, "&Trace", 34933, "&Delay..."},
        {2, "&Trace", 34934, "Remove &Fitted Delay"},
        {2, "&Trace", 34935, "&Phase Offset..."},
        {2, "&Trace", 34936, "&Gain..."},
        {2, "&Trace", 34937, "&Smooth..."},
        {2, "&Trace", 34938, "&Resample..."},
        {2, "&Trace", kSeparator, ""},
        {2, "&Trace", 34939, "De-em&bed Fixture..."},
        {2, "&Trace", 34940, "&Embed Fixture..."},
        {3, "&View", 34865, "&Plot"},
        {3, "&View", kSeparator, ""},
        {3, "&View", 34866, "&Save Plot As..."},
        {3, "&View", 34867, "C&opy Plot"},
        {3, "&View", kSeparator, ""},
        {3, "&View", 34868, "&Reset Zoom"},
        {3, "&View", 34881, "S&cale..."},
        {3, "&View", kSeparator, ""},
        {3, "&View", 34897, "O&verlay Traces..."},
        {3, "&View", 34898, "Overlay Other &Memories"},
        {3, "&View", 34899, "Remove All Overla&ys"},
        {3, "&View", 34900, "Show &Difference To..."},
        {3, "&View", kSeparator, ""},
        {3, "&View", 34901, "&Limit Lines..."},
        {3, "&View", 34902, "Remove Limi&t Lines"},
        {4, "&Markers", 34903, "&Add Marker..."},
        {4, "&Markers", 34904, "&Delete Last Marker"},
        {4, "&Markers", 34905, "Delete A&ll Markers"},
        {4, "&Markers", 34906, "Last Marker &Relative to Marker 1"},
        {4, "&Markers", kSeparator, ""},
        {4, "&Markers", 34907, "Search Ma&ximum"},
        {4, "&Markers", 34908, "Search Mi&nimum"},
        {4, "&Markers", 34909, "Next Peak L&eft"},
        {4, "&Markers", 34910, "Next Peak Ri&ght"},
        {4, "&Markers", 34911, "&Bandwidth..."},
        {4, "&Markers", kSeparator, ""},
        {4, "&Markers", 34912, "Marker &Table"},
        {5, "&Help", 57664, "&About Corvane..."},
        {5, "&Help", kSeparator, ""},
        {5, "&Help", 32776, "About this &MemTrace..."},
    };
    int previousPopup = -1;
    int position = 0;
    for (const Row& row : rows) {
        // Counts on within a popup and starts again at 0 when the popup changes: the File rows get
        // 0 to 11, then Undo gets 0. Rows of one popup must stay together, or the count would
        // restart midway. The initial -1 matches no popup, so the first row starts at 0 as well.
        position = row.popup == previousPopup ? position + 1 : 0;
        previousPopup = row.popup;
        // The position makes the row name unique, since popupText repeats; the Save row is called
        // "&File 3".
        QTest::addRow("%s %d", row.popupText, position)
            << row.popup << QString::fromUtf8(row.popupText) << position << row.commandId << QString::fromUtf8(row.text);
    }
}

void TestResources::menuItems()
{
    QFETCH(int, popup);
    QFETCH(QString, popupText);
    QFETCH(int, position);
    QFETCH(int, commandId);
    QFETCH(QString, text);

    test::ShellHarness shell;
    QAction* popupAction = shell.frame().menuBar()->actions().value(popup);
    // Must come before Popup(), which would follow the null pointer.
    QVERIFY(popupAction != nullptr);
    QCOMPARE(popupAction->text(), popupText);
    QAction* item = Popup(shell.frame(), popup)->actions().value(position);
    QVERIFY(item != nullptr);
    // A separator has no text or command to compare, so its row ends here.
    if (commandId == kSeparator) {
        QVERIFY(item->isSeparator());
        return;
    }
    QCOMPARE(item->text(), text);
    // The action carries its command id as data. An action without data would give 0 here and
    // fail, as the ids in these rows are nonzero.
    QCOMPARE(item->data().toInt(), commandId);
    // The accelerators are the only keys: no item carries a shortcut of its own.
    QVERIFY(item->shortcuts().isEmpty());
}

void TestResources::menuHasNothingElse()
{
    test::ShellHarness shell;
    // Guards the Popup() calls below, which use indexes 0 to 5. The sizes equal the number of rows
    // per popup in menuItems_data, separators included, so a new item needs a new row and a higher
    // count.
    QCOMPARE(shell.frame().menuBar()->actions().size(), 6);
    // The menu's items, Import and Export with their separator, and the Open
    // Recent submenu with its separator.
    QCOMPARE(Popup(shell.frame(), 0)->actions().size(), 7 + 3 + 2);
    QCOMPARE(Popup(shell.frame(), 1)->actions().size(), 6);
    QCOMPARE(Popup(shell.frame(), 2)->actions().size(), 14);
    QCOMPARE(Popup(shell.frame(), 3)->actions().size(), 7 + 8);
    QCOMPARE(Popup(shell.frame(), 4)->actions().size(), 12);
    QCOMPARE(Popup(shell.frame(), 5)->actions().size(), 3);
}

void TestResources::mnemonicsDoNotClash()
{
    // The letter after "&" (not "&&"), in each popup and in the bar.
    const auto mnemonic = [](const char* text) {
        const QString item = QString::fromUtf8(text);
        // Stopping one short of the end keeps index + 1 in range. A lone "&" at the end of the
        // text is ignored, and an empty text skips the loop.
        for (qsizetype index = 0; index + 1 < item.size(); ++index) {
            if (item[index] != QLatin1Char('&'))
                continue;
            // Lower case makes "&A" and "&a" clash, as the keyboard does not tell them apart.
            if (item[index + 1] != QLatin1Char('&'))
                return item[index + 1].toLower();
            // Steps over the second "&" of a pair, so that it isn't read as the start of a
            // mnemonic: "A&&&B" yields b.
            ++index;
        }
        return QChar();
    };
    QString bar;
    for (const MenuPopupResource& popup : MainMenuResource()) {
        const QChar popupLetter = mnemonic(popup.text);
        QVERIFY2(!bar.contains(popupLetter), popup.text);
        bar += popupLetter;
        // Starts empty for each popup, because a letter need only be unique among items shown
        // together: c serves both Close in File and Copy in Edit.
        QString letters;
        for (const MenuItemResource& item : popup.items) {
            if (item.text == nullptr)
                continue;
            const QChar letter = mnemonic(item.text);
            // An item with text must have a mnemonic at all, besides not sharing it. On failure
            // the item's text is printed.
            QVERIFY2(!letter.isNull() && !letters.contains(letter), item.text);
            letters += letter;
        }
    }
}

void TestResources::accelerators_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<int>("commandId");

    // Several keys may lead to one command: Ctrl+C and Ctrl+Insert both give 57634, the id of Copy
    // in the menu rows.
    QTest::newRow("Ctrl+C") << QKeyCombination(Qt::ControlModifier, Qt::Key_C) << 57634;
    QTest::newRow("Ctrl+Insert") << QKeyCombination(Qt::ControlModifier, Qt::Key_Insert) << 57634;
    QTest::newRow("Shift+Delete") << QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete) << 57635;
    QTest::newRow("Ctrl+X") << QKeyCombination(Qt::ControlModifier, Qt::Key_X) << 57635;
    QTest::newRow("Ctrl+V") << QKeyCombination(Qt::ControlModifier, Qt::Key_V) << 57637;
    QTest::newRow("Shift+Insert") << QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert) << 57637;
    QTest::newRow("Alt+Backspace") << QKeyCombination(Qt::AltModifier, Qt::Key_Backspace) << 57643;
    QTest::newRow("Ctrl+Z") << QKeyCombination(Qt::ControlModifier, Qt::Key_Z) << 57643;
    QTest::newRow("Ctrl+S") << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << 32773;
    QTest::newRow("Ctrl+Shift+S") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S) << 32775;
    // Modifiers count exactly, and no other key is an accelerator.
    QTest::newRow("Ctrl+Shift+C") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C) << 0;
    QTest::newRow("Alt+S") << QKeyCombination(Qt::AltModifier, Qt::Key_S) << 0;
    QTest::newRow("S") << QKeyCombination(Qt::Key_S) << 0;
    QTest::newRow("Ctrl+O") << QKeyCombination(Qt::ControlModifier, Qt::Key_O) << 0;
    QTest::newRow("Ctrl+Y") << QKeyCombination(Qt::ControlModifier, Qt::Key_Y) << 0;
    QTest::newRow("Delete") << QKeyCombination(Qt::Key_Delete) << 0;
}

void TestResources::accelerators()
{
    QFETCH(QKeyCombination, keys);
    QFETCH(int, commandId);
    // The lookup is static, so no frame is built. It returns 0 for a combination that is no
    // accelerator.
    QCOMPARE(CMainFrame::AcceleratorCommand(keys), commandId);
}

void TestResources::acceleratorTableHasTenKeys()
{
    // Matches the ten rows with a nonzero command in accelerators_data, so an eleventh key added
    // to the table fails here. QCOMPARE wants the same type on both sides, hence the std::size_t.
    QCOMPARE(MainAcceleratorResource().size(), std::size_t{10});
}

void TestResources::strings()
{
    QCOMPARE(LoadResourceString(128), QStringLiteral("QelCorvane"));
    QCOMPARE(LoadResourceString(57344), QStringLiteral("QelCorvane"));
    // An id without a string gives an empty result.
    QCOMPARE(LoadResourceString(129), QString());

    test::ShellHarness shell;
    QCOMPARE(shell.frame().windowTitle(), QStringLiteral("QelCorvane"));
    // Read after the harness has been built; this test does not set the name itself.
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("QelCorvane"));
}

void TestResources::windowIcon()
{
    test::ShellHarness shell;
    const QIcon icon = shell.frame().windowIcon();
    QVERIFY(!icon.isNull());
    // Smallest first, because comparing the lists also compares their order.
    const QList<QSize> sizes{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    QCOMPARE(icon.availableSizes(), sizes);
    for (const QSize& size : sizes) {
        // Each size is its own drawing, not another one scaled.
        const QImage drawn(QStringLiteral(":/icons/app-icon-%1.png").arg(size.width()));
        // Also catches a missing resource file, since an image that failed to load has size 0 by
        // 0.
        QCOMPARE(drawn.size(), size);
        // QImage's comparison takes images of different formats as unequal, so the pixmap is first
        // brought to the format of the file.
        const QImage shown = icon.pixmap(size).toImage().convertToFormat(drawn.format());
        QCOMPARE(shown, drawn);
    }
    // QIcon has no equality operator. Equal cache keys show that the application and the frame
    // share one icon, not two that look alike.
    QCOMPARE(QGuiApplication::windowIcon().cacheKey(), icon.cacheKey());
    // Linux desktops use this name to match a window with its desktop entry; it is given without
    // the .desktop suffix.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.qelcorvane.QelCorvane"));
}

QTEST_MAIN(TestResources)
#include "test_resources.moc"
