/*
 * Checks an about box and a trace info dialog: their controls, window titles, closing keys,
 * displayed values and layout. Helpers turn a dialog into comparable text: DescribeControls lists
 * its direct children, and LayoutFault names the first thing wrong with one control's placement.
 * For the trace info dialog the order matters: string members are filled first, by FillFrom or by
 * direct assignment, then show() is called, and the label texts are read after that. Before show()
 * the labels still hold the template's placeholder texts.
 */
#include "core/trace_data.h"
#include "shell/about_box.h"
#include "shell/trace_info_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

// What a control of a dialog template is: kind, id, text.
QString Describe(const QWidget* control)
{
    // A control without this property yields an empty id, so the mismatch shows up in the compared
    // text instead of going unnoticed.
    const QString id = control->property("controlId").toString();
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        return QStringLiteral("button %1 \"%2\"%3").arg(id, button->text(), button->isDefault() ? " default" : "");
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        // An icon is a QLabel too, so the pixmap is tested before the text; otherwise icon 133
        // would be described as a label with an empty text.
        if (!label->pixmap().isNull())
            return QStringLiteral("icon %1 %2x%3").arg(id).arg(label->pixmap().width()).arg(label->pixmap().height());
        return QStringLiteral("text %1 \"%2\"%3").arg(id, label->text(),
                                                      label->textFormat() == Qt::PlainText ? " plain" : "");
    }
    return QStringLiteral("other %1").arg(control->objectName());
}

// The dialog's controls in the order they were created, which is the template's order.
QStringList DescribeControls(const QDialog& dialog)
{
    QStringList controls;
    // Limiting the search to direct children keeps out widgets nested inside a control, which
    // would add entries the template does not have.
    for (const QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controls << Describe(child);
    return controls;
}

// Unrecognised kinds are not rejected: whatever is not "about" gives a trace info dialog, so
// "traceinfo" and "trace info" both yield an unfilled one. The values are set before the caller
// shows the dialog.
std::unique_ptr<QDialog> MakeDialog(const QString& kind)
{
    if (kind == "about")
        return std::make_unique<CAboutBox>();
    auto info = std::make_unique<CTraceInfoDlg>();
    if (kind == "widest trace info") {
        info->m_strTracePath = "x.mt1";
        info->m_strFwVersion = "3.52";
        // 65535 is the largest count that fits the 16-bit values the header is given in these
        // tests.
        info->m_strNofStim = info->m_strNofResp = "65535";
        // Sign, nine decimals and a three-digit exponent make 17 characters for each end, so the
        // range label has to hold 17 + 4 + 17 = 38 characters with the " .. " between them.
        info->m_strStimFirst = "-1.797693135e+308";
        info->m_strStimLast = "-2.225073859e-308";
    }
    return info;
}

// Why a control of a shown dialog cannot be read whole, or an empty text when it can.
QString LayoutFault(const QDialog& dialog, const QWidget* control)
{
    // A child's geometry is relative to its parent, so it can be compared directly with rect(),
    // which starts at 0,0.
    if (!dialog.rect().contains(control->geometry()))
        return control->objectName() + " reaches outside the dialog";
    // Controls that merely touch pass: one covering x 0 to 9 does not intersect a neighbour
    // starting at x 10.
    for (const QWidget* other : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != control && other->geometry().intersects(control->geometry()))
            return control->objectName() + " overlaps " + other->objectName();
    // The text check covers labels alone; buttons are checked just for position and overlap.
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const QFontMetrics metrics(label->font());
        if (label->width() < metrics.horizontalAdvance(label->text()) || label->height() < metrics.height())
            return control->objectName() + " cuts its text off";
    }
    return {};
}

} // namespace

// Qt Test runs the private slots as test cases, in the order declared. A slot with the suffix
// _data is not a test itself but supplies the rows for the slot of the same name, which then runs
// once per row.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void aboutBoxShowsTemplate100();
    void traceInfoShowsTemplate134BeforeOpening();
    void dialogsCloseOnOkEnterAndEsc_data();
    void dialogsCloseOnOkEnterAndEsc();
    void traceInfoShowsCountsAndStimulusRange_data();
    void traceInfoShowsCountsAndStimulusRange();
    void traceInfoShowsFirmwareVersion_data();
    void traceInfoShowsFirmwareVersion();
    void dialogsShowEveryTextWhole_data();
    void dialogsShowEveryTextWhole();
    void traceInfoKeepsItsSizeForLongValues();
};

void TestDialogs::aboutBoxShowsTemplate100()
{
    CAboutBox about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About Corvane"));
    QCOMPARE(about.property("templateId").toInt(), 100);
    QCOMPARE(DescribeControls(about), QStringList({
        QStringLiteral("text -1 \"QelCorvane Version 1.0\" plain"),
        QStringLiteral("text -1 \"Copyright (C) 2026 QelCorvane developers\" plain"),
        QStringLiteral("button 1 \"OK\" default"),
        QStringLiteral("icon 133 32x32"),
    }));
    // Icon 133 holds the picture in both sizes.
    QCOMPARE(QPixmap(":/icons/icon133-32.png").size(), QSize(32, 32));
    // A missing resource gives a null pixmap of size 0x0, so these comparisons also prove that the
    // icons are built in.
    QCOMPARE(QPixmap(":/icons/icon133-16.png").size(), QSize(16, 16));
}

void TestDialogs::traceInfoShowsTemplate134BeforeOpening()
{
    CTraceInfoDlg info;
    QCOMPARE(info.windowTitle(), QStringLiteral("Original Mem Trace"));
    QCOMPARE(info.property("templateId").toInt(), 134);
    QCOMPARE(DescribeControls(info), QStringList({
        QStringLiteral("button 1 \"OK\" default"),
        QStringLiteral("text -1 \"Firmware Version: \" plain"),
        QStringLiteral("text 1000 \"Fwversion\" plain"),
        QStringLiteral("text -1 \"Number of stimulus values:\" plain"),
        QStringLiteral("text -1 \"Number of response values:\" plain"),
        QStringLiteral("text -1 \"Stimulus:\" plain"),
        QStringLiteral("text 1001 \"NofStim\" plain"),
        QStringLiteral("text 1002 \"X .. Y\" plain"),
        QStringLiteral("text 1003 \"NofResp\" plain"),
    }));
    // The list above shows ids but not object names. These lines tie the two together, because the
    // later tests look labels up by name.
    QCOMPARE(info.findChild<QLabel*>("m_ctlFwVersion")->property("controlId").toInt(), 1000);
    QCOMPARE(info.findChild<QLabel*>("m_ctlNofStim")->property("controlId").toInt(), 1001);
    QCOMPARE(info.findChild<QLabel*>("m_ctlStimRange")->property("controlId").toInt(), 1002);
    QCOMPARE(info.findChild<QLabel*>("m_ctlNofResp")->property("controlId").toInt(), 1003);
    const QStringList strings = {info.m_strFwVersion, info.m_strNofStim,   info.m_strNofResp,
                                 info.m_strStimFirst, info.m_strStimLast, info.m_strTracePath};
    // A null and an empty QString compare equal, so either is accepted for the six unfilled
    // members.
    QCOMPARE(strings, QStringList(6, QString()));
}

void TestDialogs::dialogsCloseOnOkEnterAndEsc_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    for (const char* kind : {"about", "traceinfo"}) {
        // The cast is needed because a value must have exactly its column's type, here int, and
        // not the enum type.
        QTest::addRow("%s OK", kind) << kind << "ok" << int(QDialog::Accepted);
        QTest::addRow("%s Enter", kind) << kind << "enter" << int(QDialog::Accepted);
        QTest::addRow("%s Esc", kind) << kind << "esc" << int(QDialog::Rejected);
    }
}

void TestDialogs::dialogsCloseOnOkEnterAndEsc()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(int, result);
    const auto dialog = MakeDialog(kind);
    // A new dialog's result is already 0, the value of Rejected, so the Esc rows could pass
    // without the key setting anything. Starting from -1 makes the comparison depend on how the
    // dialog closed.
    dialog->setResult(-1);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* ok = dialog->findChild<QPushButton*>("okButton");
    QVERIFY(ok);
    if (action == "ok")
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        QTest::keyClick(dialog.get(), action == "esc" ? Qt::Key_Escape : Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), result);
}

void TestDialogs::traceInfoShowsCountsAndStimulusRange_data()
{
    QTest::addColumn<QList<double>>("stimulus");
    QTest::addColumn<int>("nofStim");
    QTest::addColumn<int>("nofResp");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedNofStim");
    QTest::addColumn<QString>("expectedRange");
    QTest::addColumn<QString>("expectedNofResp");

    QTest::newRow("no stimulus values, counts of 0")
        << QList<double>{} << 0 << 0 << "x.mt1" << "0" << "??? .. ???" << "0";
    QTest::newRow("one stimulus value on both sides")
        << QList<double>{1.5e9} << 1 << 1 << "x.mt1" << "1" << "1.500000000e+009 .. 1.500000000e+009" << "1";
    QTest::newRow("several values: first and last")
        << QList<double>{1e9, 2e9, 3e9} << 3 << 3 << "trace.mt8" << "3"
        << "1.000000000e+009 .. 3.000000000e+009" << "3";
    // The counts come from the memTraceHeader, the range from the values.
    QTest::newRow("counts disagreeing with the values")
        << QList<double>{-2e-3, 7.0, 0.0} << 65535 << 2001 << "run 1.txt" << "65535"
        << "-2.000000000e-003 .. 0.000000000e+000" << "2001";
}

void TestDialogs::traceInfoShowsCountsAndStimulusRange()
{
    QFETCH(QList<double>, stimulus);
    QFETCH(int, nofStim);
    QFETCH(int, nofResp);
    QFETCH(QString, path);
    QFETCH(QString, expectedNofStim);
    QFETCH(QString, expectedRange);
    QFETCH(QString, expectedNofResp);

    CTraceData data;
    // The values and the header counts are set independently, which lets a row make them disagree.
    // In the last row three values go with counts of 65535 and 2001, and the range ends at the
    // last value 0.0, although 7.0 is the largest.
    data.m_aStimulus.assign(stimulus.begin(), stimulus.end());
    data.m_traceHeader.m_uNofStimPoints = static_cast<std::uint16_t>(nofStim);
    data.m_traceHeader.m_uNofRespPoints = static_cast<std::uint16_t>(nofResp);
    CTraceInfoDlg info;
    info.FillFrom(data, path);
    QCOMPARE(info.m_strTracePath, path);
    QCOMPARE(info.m_strNofStim, expectedNofStim);
    QCOMPARE(info.m_strNofResp, expectedNofResp);
    QCOMPARE(info.m_strStimFirst + " .. " + info.m_strStimLast, expectedRange);

    info.show();
    // The title with a path is spelled "MemTrace", while the title before filling is "Original Mem
    // Trace".
    QCOMPARE(info.windowTitle(), "Original MemTrace: " + path);
    QCOMPARE(info.findChild<QLabel*>("m_ctlNofStim")->text(), expectedNofStim);
    QCOMPARE(info.findChild<QLabel*>("m_ctlStimRange")->text(), expectedRange);
    QCOMPARE(info.findChild<QLabel*>("m_ctlNofResp")->text(), expectedNofResp);
    // focusWidget() names the child that gets the focus once the window is active, so there is no
    // need to wait for activation here.
    QCOMPARE(info.focusWidget(), info.findChild<QPushButton*>("okButton"));
}

void TestDialogs::traceInfoShowsFirmwareVersion_data()
{
    // Bytes written into the header record at offset 41; none leaves the default record.
    QTest::addColumn<QByteArray>("bytesAt41");
    QTest::addColumn<QString>("expected");

    QTest::newRow("default record") << QByteArray() << "3.52";
    // Just the first byte of "3.52" is overwritten, so ".52" remains behind the NUL; the expected
    // empty text shows that reading stops at the NUL.
    QTest::newRow("NUL at offset 41") << QByteArray(1, '\0') << "";
    // The explicit length 12 takes in the NUL after the 11 visible characters; without it the
    // constructor would stop before the NUL and nothing would end the text in the record.
    QTest::newRow("markup stays text") << QByteArray("<b>4.10</b>\0", 12) << "<b>4.10</b>";

    // No NUL up to the record's end: all 866 bytes, and not one beyond.
    QByteArray toTheEnd(int(sizeof(versionIndependentQelHdr) - kFirmwareVersionOffset), '\0');
    // The letters repeat A to Z, so index 26 is A again and the last index, 865, is H. A text that
    // is shifted by one or cut short therefore differs from the expected one.
    for (int i = 0; i < toTheEnd.size(); ++i)
        toTheEnd[i] = char('A' + i % 26);
    QTest::newRow("no NUL up to the record's end") << toTheEnd << QString::fromLatin1(toTheEnd);
}

void TestDialogs::traceInfoShowsFirmwareVersion()
{
    QFETCH(QByteArray, bytesAt41);
    QFETCH(QString, expected);

    CTraceData data;
    auto* record = reinterpret_cast<std::uint8_t*>(&data.m_hdr);
    // Nothing checks the length here, so a row must not be longer than the record's remainder
    // after the offset. The longest row fills it exactly, and an empty row copies nothing.
    std::memcpy(record + kFirmwareVersionOffset, bytesAt41.constData(), bytesAt41.size());
    // Whatever follows the record in memory is not part of the text.
    data.m_traceHeader.m_uNofStimPoints = 0x5A5A;
    CTraceInfoDlg info;
    info.FillFrom(data, "x.mt1");
    QCOMPARE(info.m_strFwVersion, expected);
    info.show();
    QCOMPARE(info.findChild<QLabel*>("m_ctlFwVersion")->text(), expected);
}

void TestDialogs::dialogsShowEveryTextWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("about") << "about";
    QTest::newRow("trace info template") << "trace info";
    QTest::newRow("trace info with the widest values") << "widest trace info";
}

void TestDialogs::dialogsShowEveryTextWhole()
{
    QFETCH(QString, kind);
    const auto dialog = MakeDialog(kind);
    dialog->show();
    // Comparing with an empty text, rather than verifying a bool, puts the name of the control and
    // its fault into the failure message.
    for (const QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QCOMPARE(LayoutFault(*dialog, control), QString());
}

void TestDialogs::traceInfoKeepsItsSizeForLongValues()
{
    CTraceInfoDlg plain;
    // The temporary CTraceData is gone before show(), so FillFrom must already have taken over
    // what the dialog displays.
    plain.FillFrom(CTraceData(), "x.mt1");
    plain.show();

    // A header record full of text, line breaks included, is clipped to one line.
    CTraceInfoDlg crowded;
    crowded.m_strFwVersion = QString(400, 'W') + "\nsecond line\nthird line";
    crowded.show();

    QCOMPARE(crowded.size(), plain.size());
    // The version label is left out because its text is meant to be cut off. It is still covered
    // indirectly: LayoutFault compares each other control with all its siblings, so a version
    // label grown over one of them is reported.
    for (const QWidget* control : crowded.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->objectName() != "m_ctlFwVersion")
            QCOMPARE(LayoutFault(crowded, control), QString());
}

// Supplies main() with an application object, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
