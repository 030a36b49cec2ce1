// The prompts as the user sees them: texts, icons, buttons and dialog options.

#include "shell/qt_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// Checks the dialogs that CQtPrompts opens and the answers it gives back. The prompt calls block,
// so a test first queues an inspector through WhenModal and only then calls the prompt. The
// inspector runs inside the dialog's own event loop, compares what is on show and closes the
// dialog by button, Esc, accept or reject. That ends the blocking call, and the test compares its
// result. The _data functions supply the rows, and QFETCH reads them by column name.
class TestQtPrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void saveChangesQuestion_data();
    void saveChangesQuestion();
    void yesNoQuestion_data();
    void yesNoQuestion();
    void errorBoxes_data();
    void errorBoxes();
    void fileDialogs_data();
    void fileDialogs();
};

namespace {

/// Runs inspect on the modal dialog that the next call opens.
void WhenModal(std::function<void(QWidget*)> inspect)
{
    // A zero timer fires once an event loop runs, which here is the dialog's own, so WhenModal has
    // to come before the prompt call. The lambda copies inspect because WhenModal has returned by
    // then. Whatever inspect itself captures by reference must live until the dialog closes.
    QTimer::singleShot(0, [inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        inspect(modal);
    });
}

} // namespace

void TestQtPrompts::initTestCase()
{
    // initTestCase runs once, ahead of the other tests. yesNoQuestion and the critical and
    // information rows of errorBoxes expect this same text as the window title.
    QCoreApplication::setApplicationName(QStringLiteral("QelCorvane"));
}

void TestQtPrompts::saveChangesQuestion_data()
{
    QTest::addColumn<int>("button");  // 0: closed with Esc
    QTest::addColumn<CPrompts::SaveChangesAnswer>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes) << CPrompts::SaveChangesAnswer::Yes;
    QTest::newRow("no") << int(QMessageBox::No) << CPrompts::SaveChangesAnswer::No;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << CPrompts::SaveChangesAnswer::Cancel;
    // Esc counts as Cancel, not as No: leaving the question unanswered must not be taken as a wish
    // to drop the changes.
    QTest::newRow("escape") << 0 << CPrompts::SaveChangesAnswer::Cancel;
}

void TestQtPrompts::saveChangesQuestion()
{
    QFETCH(int, button);
    QFETCH(CPrompts::SaveChangesAnswer, answer);

    CQtPrompts prompts;
    // A failing QVERIFY or QCOMPARE inside the lambda returns from the lambda alone. The flag
    // tells the test body whether the checks ran through to the end.
    bool inspected = false;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("Data changed"));
        QCOMPARE(box->text(), QStringLiteral("Save changes?"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The default button is the one Enter presses, so Enter saves.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
        inspected = true;
        // No button in the rows has the value 0, which leaves it free to stand for the keyboard
        // route.
        if (button == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(button))->click();
    });
    // Returns only after the lambda above has closed the box.
    QCOMPARE(prompts.AskSaveChanges(nullptr), answer);
    QVERIFY(inspected);
}

void TestQtPrompts::yesNoQuestion_data()
{
    QTest::addColumn<int>("button");  // 0: closed with Esc
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
    // There is no Cancel button here, so QMessageBox takes the single No button as the one for
    // Esc, and the answer is false.
    QTest::newRow("escape") << 0 << false;
}

void TestQtPrompts::yesNoQuestion()
{
    QFETCH(int, button);
    QFETCH(bool, answer);

    CQtPrompts prompts;
    bool inspected = false;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("QelCorvane"));
        QCOMPARE(box->text(), QStringLiteral("a.mt1 has changed on disk. Reload it?"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
        inspected = true;
        if (button == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(button))->click();
    });
    // The same text is compared with box->text() above, so the message must reach the box
    // unaltered.
    QCOMPARE(prompts.AskYesNo(nullptr, QStringLiteral("a.mt1 has changed on disk. Reload it?")), answer);
    QVERIFY(inspected);
}

enum class BoxKind { Error, Critical, Information };
// Lets addColumn and QFETCH carry the enum as a test column. The macro has to stand at namespace
// scope, which is why BoxKind is not local to a function.
Q_DECLARE_METATYPE(BoxKind)

void TestQtPrompts::errorBoxes_data()
{
    QTest::addColumn<BoxKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QMessageBox::Icon>("icon");
    // ShowError is the one that differs: its title is "Error" and its icon is Warning, while the
    // other two carry the application's name and the icon of their own kind.
    QTest::newRow("error") << BoxKind::Error << "Error" << QMessageBox::Warning;
    QTest::newRow("critical") << BoxKind::Critical << "QelCorvane" << QMessageBox::Critical;
    QTest::newRow("information") << BoxKind::Information << "QelCorvane" << QMessageBox::Information;
}

void TestQtPrompts::errorBoxes()
{
    QFETCH(BoxKind, kind);
    QFETCH(QString, title);
    QFETCH(QMessageBox::Icon, icon);

    CQtPrompts prompts;
    bool inspected = false;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(box->text(), QStringLiteral("No appropriate file type!"));
        QCOMPARE(box->icon(), icon);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        inspected = true;
        box->button(QMessageBox::Ok)->click();
    });
    // The inspector is already queued, so whichever method the row picks opens the box that it
    // examines.
    switch (kind) {
    case BoxKind::Error:
        prompts.ShowError(nullptr, QStringLiteral("No appropriate file type!"));
        break;
    case BoxKind::Critical:
        prompts.ShowCritical(nullptr, QStringLiteral("No appropriate file type!"));
        break;
    case BoxKind::Information:
        prompts.ShowInformation(nullptr, QStringLiteral("No appropriate file type!"));
        break;
    }
    QVERIFY(inspected);
}

void TestQtPrompts::fileDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

void TestQtPrompts::fileDialogs()
{
    QFETCH(bool, save);

    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("picked.mt1"));
    // The file must exist on disk: the open dialog accepts existing files only, and in the save
    // row it shows that picking an existing name goes through without an overwrite question.
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    FileDialogRequest request{{QStringLiteral("First (*.mt?)"), QStringLiteral("All Files (*)")},
                              QStringLiteral("mt1"), QString()};

    CQtPrompts prompts;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(dialog->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Overwrite confirmation is switched off for saving only; the open row expects the option
        // unset.
        QCOMPARE(dialog->testOption(QFileDialog::DontConfirmOverwrite), save);
        QCOMPARE(dialog->nameFilters(), request.nameFilters);
        QCOMPARE(dialog->selectedNameFilter(), request.nameFilters.front());
        QCOMPARE(dialog->defaultSuffix(), request.defaultSuffix);
        // Rejecting must give the caller an empty name, which is checked right after the call.
        dialog->reject();
    });
    const QString cancelled =
        save ? prompts.GetSaveFileName(nullptr, request) : prompts.GetOpenFileName(nullptr, request);
    QVERIFY(cancelled.isEmpty());

    // A file picked in one dialog decides where the next one starts.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        dialog->selectFile(existing);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const QString picked = save ? prompts.GetSaveFileName(nullptr, request) : prompts.GetOpenFileName(nullptr, request);
    QCOMPARE(picked, existing);
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->directory().absolutePath(), dir.path());
        dialog->reject();
    });
    // Both rows use the open dialog here. In the save row this proves that the folder remembered
    // from saving also serves opening.
    prompts.GetOpenFileName(nullptr, request);

    // A folder asked for wins over the last one picked.
    QTemporaryDir asked;
    // The new folder differs from the remembered one, so a dialog that still started in dir would
    // fail the comparison.
    request.directory = asked.path();
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->directory().absolutePath(), asked.path());
        dialog->reject();
    });
    save ? prompts.GetSaveFileName(nullptr, request) : prompts.GetOpenFileName(nullptr, request);
}

// Creates the QApplication that the dialogs need, then runs the tests.
QTEST_MAIN(TestQtPrompts)
#include "test_qt_prompts.moc"
