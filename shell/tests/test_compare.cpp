// Traces compared in the plot: overlays and their legend, markers and their
// table, the searches, limit lines, the difference to an overlay and the
// original faded behind a preview.

#include "shell_test_support.h"

#include "plot/overlay_style.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/plot_pane.h"
#include "shell/plot_widget.h"
#include "shell/trace_edit.h"
#include "shell/trace_view.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"

#include <QFile>
#include <QInputDialog>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTextBlock>
#include <QStatusBar>
#include <QtTest>

#include <cmath>
#include <complex>

namespace {

// Render and ChartMapping must be given the same size, or the pixel rows worked out from the
// mapping would not be the rows of the image.
constexpr QSize kImageSize(600, 400);

/// A memory trace of count points from 1 GHz in 10 MHz steps, valued in dB by decibels(i).
void WriteTrace(const QString& path, std::size_t count, const std::function<double(std::size_t)>& decibels)
{
    std::vector<double> stimulus;
    std::vector<complexFloat> response;
    for (std::size_t i = 0; i < count; ++i) {
        stimulus.push_back(1e9 + 1e7 * static_cast<double>(i));
        // Decibels become a real amplitude with no imaginary part, so the phase is 0° throughout:
        // -20 dB gives 0.1 and -10 dB about 0.316. The cast to float is why values read back later
        // are compared with a tolerance.
        response.push_back({static_cast<float>(std::pow(10.0, decibels(i) / 20)), 0.0f});
    }
    test::WriteFile(path.toStdString(), test::MemTraceFile::Consistent(stimulus, response).Serialize());
}

double Flat(std::size_t)
{
    return -10.0;
}

/// Two peaks, at points 10 (-2 dB) and 30 (-6 dB), over a floor of -20 dB with its least at point 20.
double TwoPeaks(std::size_t i)
{
    const double x = static_cast<double>(i);
    // The highest of the floor and two slopes of 2 dB per point wins. At point 20 the floor drops
    // to -25 dB but the first peak's slope holds the value at -22 dB, still below the -20 dB of
    // points 19 and 21. Point 13 is at -8 dB, which the bandwidth test counts on.
    return std::max({-20.0 - (x == 20 ? 5.0 : 0.0), -2.0 - 2.0 * std::abs(x - 10), -6.0 - 2.0 * std::abs(x - 30)});
}

/// A white base and black text, as the plot tests paint with.
void UseLightPalette(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    widget.setPalette(palette);
}

int PixelsOf(const QImage& image, const QColor& colour)
{
    // One known 32-bit layout lets each scan line be read as QRgb, whatever format the image came
    // in.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // The three channel differences are added up and must stay below 60, so slightly
            // blended edge pixels still count while a pale mix with the background does not.
            if (std::abs(qRed(line[x]) - colour.red()) + std::abs(qGreen(line[x]) - colour.green()) +
                    std::abs(qBlue(line[x]) - colour.blue()) < 60)
                ++count;
        }
    }
    return count;
}

/// The pixels near colour in the rows around y.
int RowPixelsOf(const QImage& image, double y, const QColor& colour)
{
    const int row = static_cast<int>(std::lround(y));
    // Three rows are taken, from one above to one below, because a line's centre rarely falls
    // exactly on a pixel row.
    return PixelsOf(image.copy(0, row - 1, image.width(), 3), colour);
}

void Click(QWidget& widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    // sendEvent delivers at once, without the event queue, so a signal spy can be checked on the
    // very next line. The release reports no buttons held, as the button is already up by then.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

void Drag(QWidget& widget, QPointF from, QPointF to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, widget.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // Four moves of a quarter of the way each; the fourth is exactly at the end point, so the
    // release adds no movement. A move names no button of its own but reports the left one as
    // held, which is what makes it a drag.
    for (int step = 1; step <= 4; ++step) {
        const QPointF at = from + (to - from) * step / 4.0;
        QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, widget.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

/// Answers the next input dialog with text.
std::function<int(QDialog&)> Answer(const QString& text)
{
    // The text is captured by value, as the function runs long after Answer has returned. A dialog
    // of another type is rejected, so the test fails on its checks and not on a bad cast.
    return [text](QDialog& dialog) {
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        if (input == nullptr)
            return int(QDialog::Rejected);
        input->setTextValue(text);
        return int(QDialog::Accepted);
    };
}

} // namespace

// Checks how the plot compares traces, partly on a bare CPlotWidget and mostly through a started
// shell whose menu commands are run with scripted answers. Qt Test calls the slots on one object,
// and a slot with a _data partner runs once for each row. The temporary folder is therefore shared
// by all of them: tests write the files they need afresh, and a name meant to be missing, such as
// gone.s1p, must not be written by another test. Each shell is local to its test, so overlays and
// markers do not carry over.
class TestCompare : public QObject {
    Q_OBJECT

private slots:
    void overlaysDrawInTheirStyleAndTheLegendHidesAndRemovesThem();
    void overlayColoursStayClearOfThePlotsOwn_data();
    void overlayColoursStayClearOfThePlotsOwn();
    void overlayOtherMemoriesIsRememberedWhileTheFilesExist();
    void overlayIsReadAgainWhenItsFileChanges();
    void multiPortOverlayTakesTheChosenParameter_data();
    void multiPortOverlayTakesTheChosenParameter();
    void overlayRefusals_data();
    void overlayRefusals();
    void markersAreAddedDraggedDeletedAndTabled();
    void rightClickAddsAMarkerAtThePointAndDeletesIt();
    void searchesMoveMarkerOne_data();
    void searchesMoveMarkerOne();
    void bandwidthMarksItsEdgesAndTellsItsQ();
    void limitLinesMarkTheFailingStretchAndTellPassOrFail();
    void differenceToAnOverlay_data();
    void differenceToAnOverlay();
    void previewShowsTheOriginalFaded();

private:
    QTemporaryDir m_dir;
    // Only builds the path; nothing is created.
    QString File(const QString& name) const { return m_dir.filePath(name); }
};

void TestCompare::overlaysDrawInTheirStyleAndTheLegendHidesAndRemovesThem()
{
    CPlotWidget plot;
    UseLightPalette(plot);
    plot.resize(kImageSize);
    TraceCurves edited;
    TraceCurves overlay;
    edited.curveCount = overlay.curveCount = 1;
    for (std::size_t i = 0; i < 50; ++i) {
        const double frequency = 1e9 + 1e7 * static_cast<double>(i);
        edited.curves[0].push_back({frequency, {0.1, 0.0}, i, i + 1});      // -20 dB
        // The overlay runs from 1.2 to 1.788 GHz and the edited trace from 1.0 to 1.49 GHz, so the
        // axes can hold both only if the overlay is counted in.
        overlay.curves[0].push_back({frequency * 1.2, {0.5, 0.0}, i, i + 1});  // -6 dB, reaching further up
    }
    plot.SetCurves(edited);
    plot.SetEditedName(QStringLiteral("edited.mt1"));
    // The entry carries a pointer to the curves, so overlay has to stay alive for as long as the
    // plot draws it.
    const PlotOverlay overlays[] = {{QStringLiteral("overlay.s1p"), &overlay, 3, true}};
    plot.SetOverlays(overlays);

    // The axes hold both traces; the overlay is drawn in its style's colour.
    const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    QVERIFY(mapping.XRange().high >= 1.2 * (1e9 + 49e7));
    QVERIFY(mapping.YRange().low <= -20 && mapping.YRange().high >= -6);
    const QColor colour = plot.OverlayColour(3);
    // The style's light colour is expected because the palette above has a white base.
    QCOMPARE(colour, QColor::fromRgb(OverlayStyleOf(3).lightRgb));
    const QImage shown = plot.Render(kImageSize, 1.0);
    QVERIFY(PixelsOf(shown, colour) > 40);

    // Its legend entry: a click asks to hide it, its cross to remove it.
    const std::vector<CPlotWidget::LegendEntry> legend = plot.LegendEntries(QRectF(plot.rect()));
    QCOMPARE(legend.size(), std::size_t(2));
    // Entry -1 stands for the edited trace, which has no cross; overlays are numbered from 0.
    QCOMPARE(legend[0].overlay, -1);
    QVERIFY(legend[0].remove.isEmpty());
    QCOMPARE(legend[1].overlay, 0);
    QSignalSpy toggled(&plot, &CPlotWidget::OverlayToggled);
    QSignalSpy removed(&plot, &CPlotWidget::OverlayRemoveClicked);
    // Close to the entry's top left corner, to be clear of the cross inside the same rectangle.
    Click(plot, legend[1].rect.topLeft() + QPointF(10, 4));
    QCOMPARE(toggled.size(), 1);
    Click(plot, legend[1].remove.center());
    QCOMPARE(removed.size(), 1);
    // Still one: a click on the cross must not also count as a click on the entry around it.
    QCOMPARE(toggled.size(), 1);

    // Hidden: no pixel of its colour; the axes back on the edited trace.
    const PlotOverlay hidden[] = {{QStringLiteral("overlay.s1p"), &overlay, 3, false}};
    plot.SetOverlays(hidden);
    QCOMPARE(PixelsOf(plot.Render(kImageSize, 1.0), colour), 0);
    // The edited trace ends at 1.49 GHz, so a limit under 1.5 GHz shows that the hidden overlay no
    // longer stretches the axis.
    QVERIFY(plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize))).XRange().high < 1.5e9);
    QCOMPARE(plot.TableTraceNames(), QStringList{QStringLiteral("edited.mt1")});
}

void TestCompare::overlayColoursStayClearOfThePlotsOwn_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("dark") << QColor(0x1e, 0x1e, 0x1e) << QColor(0xee, 0xee, 0xee);
}

void TestCompare::overlayColoursStayClearOfThePlotsOwn()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    CPlotWidget plot;
    QPalette palette = plot.palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    plot.setPalette(palette);
    // The sum of the three channel differences: black and white are 765 apart, and the 80 asked
    // for below is about a tenth of that.
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // The base is in the list as well, since an overlay too near the background would not be seen.
    const QList<QColor> own{plot.CurveColour(0), plot.CurveColour(1), plot.MarkerColour(), plot.ErrorColour(), base};
    for (std::size_t style = 0; style < kMaxOverlays; ++style) {
        const QColor colour = plot.OverlayColour(style);
        for (const QColor& other : own)
            QVERIFY2(distance(colour, other) >= 80, qPrintable(colour.name() + QLatin1Char(' ') + other.name()));
        // Starting at style + 1 compares each pair once and never a colour with itself.
        for (std::size_t next = style + 1; next < kMaxOverlays; ++next)
            QVERIFY2(distance(colour, plot.OverlayColour(next)) >= 80, qPrintable(colour.name()));
    }
}

void TestCompare::overlayOtherMemoriesIsRememberedWhileTheFilesExist()
{
    QTemporaryDir settings;
    // Only dut.mt2 and DUT.MT5 should be taken up: they share the open file's base name, whatever
    // the case, and have a memory's extension. dut.txt holds the same kind of bytes but fails on
    // its extension, other.mt3 on its base name.
    for (const char* name : {"dut.mt1", "dut.mt2", "DUT.MT5", "dut.txt", "other.mt3"})
        WriteTrace(File(QLatin1String(name)), 20, Flat);
    {
        // Both shells use this one folder, and the inner scope ends the first before the second
        // starts, so the second finds what the first remembered.
        test::ShellHarness shell(true, settings.path());
        shell.Open(File(QStringLiteral("dut.mt1")));
        shell.frame().OnCommand(ID_PLOT_OVERLAY_MEMORIES);
        const COverlayTraces& overlays = shell.frame().PlotPane().Overlays();
        QCOMPARE(overlays.Count(), std::size_t(2));
        QCOMPARE(overlays.At(0).name, QStringLiteral("dut.mt2"));
        QCOMPARE(overlays.At(1).name, QStringLiteral("DUT.MT5"));
        // Styles must differ, or the two overlays would be drawn alike.
        QVERIFY(overlays.At(0).style != overlays.At(1).style);
        // Twice adds nothing.
        shell.frame().OnCommand(ID_PLOT_OVERLAY_MEMORIES);
        QCOMPARE(overlays.Count(), std::size_t(2));
        QVERIFY(shell.prompts.errors.isEmpty());
    }
    // Removed between the two runs: the remembered overlay whose file is gone should be dropped
    // without taking dut.mt2 with it.
    QVERIFY(QFile::remove(File(QStringLiteral("DUT.MT5"))));
    {
        test::ShellHarness shell(true, settings.path());
        shell.Open(File(QStringLiteral("dut.mt1")));
        const COverlayTraces& overlays = shell.frame().PlotPane().Overlays();
        QCOMPARE(overlays.Count(), std::size_t(1));
        QCOMPARE(overlays.At(0).name, QStringLiteral("dut.mt2"));
        // Another file has overlays of its own: none.
        shell.Open(File(QStringLiteral("other.mt3")));
        QCOMPARE(overlays.Count(), std::size_t(0));
        shell.frame().OnCommand(ID_PLOT_OVERLAY_MEMORIES);
        // With no sibling memory to add, the command tells the user so and reports no error.
        QCOMPARE(shell.prompts.informations.size(), 1);
    }
}

void TestCompare::overlayIsReadAgainWhenItsFileChanges()
{
    WriteTrace(File(QStringLiteral("shown.mt1")), 20, Flat);
    WriteTrace(File(QStringLiteral("watched.mt2")), 20, Flat);
    test::ShellHarness shell(true);
    shell.Open(File(QStringLiteral("shown.mt1")));
    CPlotPane& pane = shell.frame().PlotPane();
    QCOMPARE(pane.AddOverlay(File(QStringLiteral("watched.mt2"))), QString());
    QCOMPARE(pane.Overlays().At(0).trace.frequencies.size(), std::size_t(20));
    // The new length, 30 points in place of 20, is what shows that the file was read again.
    WriteTrace(File(QStringLiteral("watched.mt2")), 30, Flat);
    // The change is noticed through the event loop, so the check is repeated while events are
    // processed; a plain QCOMPARE would look too early.
    QTRY_COMPARE(pane.Overlays().At(0).trace.frequencies.size(), std::size_t(30));
    // Garbled on disk: the trace as read stays, and the bar says why.
    test::WriteFile(File(QStringLiteral("watched.mt2")).toStdString(), std::string_view("not a trace"));
    QTRY_VERIFY(!pane.Overlays().At(0).problem.isEmpty());
    // The 30 points of the last good read must survive the failed one.
    QCOMPARE(pane.Overlays().At(0).trace.frequencies.size(), std::size_t(30));
}

void TestCompare::multiPortOverlayTakesTheChosenParameter_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");      // the overlay's; empty: none added
    QTest::addColumn<double>("magnitude");  // its value's, or a part of the error
    QTest::addColumn<QString>("error");
    // The offered S11 leaves the file's name as it is, while another parameter is added to the
    // overlay's name, in capitals even when typed as "s21".
    QTest::newRow("as offered") << QStringLiteral("S11") << QStringLiteral("fixture.s2p") << 0.1 << QString();
    QTest::newRow("transmission") << QStringLiteral("s21") << QStringLiteral("fixture.s2p S21") << 0.9 << QString();
    QTest::newRow("no parameter") << QStringLiteral("Z11") << QString() << 0.0 << QStringLiteral("Z parameters");
    // A well-formed name, but a two-port file has no port 3.
    QTest::newRow("no such port") << QStringLiteral("S31") << QString() << 0.0 << QStringLiteral("S31");
}

void TestCompare::multiPortOverlayTakesTheChosenParameter()
{
    QFETCH(QString, answer);
    QFETCH(QString, name);
    QFETCH(double, magnitude);
    QFETCH(QString, error);
    WriteTrace(File(QStringLiteral("shown.mt1")), 10, Flat);
    const QString fixture = File(QStringLiteral("fixture.s2p"));
    // A two-port line lists S11, S21, S12 and S22 as pairs of magnitude and angle, so 0.1 stands
    // for S11 and 0.9 for S21: the magnitude tells which column was taken.
    test::WriteFile(fixture.toStdString(), std::string_view("# Hz S MA R 50\n"
                                                            "1e9 0.1 0 0.9 -90 0.9 -90 0.2 0\n"
                                                            "2e9 0.1 0 0.9 -180 0.9 -180 0.2 0\n"));
    test::ShellHarness shell(true);
    shell.Open(File(QStringLiteral("shown.mt1")));
    CPlotPane& pane = shell.frame().PlotPane();
    shell.prompts.openAnswers = {fixture};
    shell.prompts.modalScript = Answer(answer);
    // The command asks twice, first for the file and then for the parameter, so both answers have
    // to be in place before it runs.
    shell.frame().OnCommand(ID_PLOT_OVERLAY_TRACES);
    QCOMPARE(shell.prompts.modalDialogs, QStringList{QStringLiteral("QInputDialog")});
    if (name.isEmpty()) {
        // A refused parameter adds nothing, not even the file's first one as a fallback.
        QCOMPARE(pane.Overlays().Count(), std::size_t(0));
        QCOMPARE(shell.prompts.errors.size(), 1);
        QVERIFY2(shell.prompts.errors.front().contains(error), qPrintable(shell.prompts.errors.front()));
        return;
    }
    QVERIFY(shell.prompts.errors.isEmpty());
    QCOMPARE(pane.Overlays().Count(), std::size_t(1));
    QCOMPARE(pane.Overlays().At(0).name, name);
    // These values are parsed from text and never pass through a memory file's floats, so a far
    // tighter tolerance holds than elsewhere.
    QVERIFY(std::abs(std::abs(pane.Overlays().At(0).trace.values[0][0]) - magnitude) < 1e-9);
}

void TestCompare::overlayRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("garbled Touchstone") << QStringLiteral("bad.s1p") << QByteArray("# Hz S RI R 50\n1e9 x y\n")
                                        << QStringLiteral("bad.s1p");
    QTest::newRow("gone") << QStringLiteral("gone.s1p") << QByteArray() << QStringLiteral("gone.s1p");
    // The content "trace" is a mark for the test body, which then fills all eight places and
    // writes a valid ninth file. Empty content, as in the row above, means that no file is
    // written.
    QTest::newRow("ninth") << QStringLiteral("ninth.mt1") << QByteArray("trace") << QStringLiteral("at most 8");
}

void TestCompare::overlayRefusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    WriteTrace(File(QStringLiteral("shown.mt1")), 10, Flat);
    test::ShellHarness shell(true);
    shell.Open(File(QStringLiteral("shown.mt1")));
    CPlotPane& pane = shell.frame().PlotPane();
    if (content == "trace") {
        for (int index = 0; index < 8; ++index) {
            const QString path = File(QStringLiteral("full%1.mt1").arg(index));
            WriteTrace(path, 10, Flat);
            // AddOverlay answers with an error text, so an empty string means that the overlay was
            // taken.
            QCOMPARE(pane.AddOverlay(path), QString());
        }
        WriteTrace(File(name), 10, Flat);
    } else if (!content.isEmpty()) {
        test::WriteFile(File(name).toStdString(), std::string_view(content.constData(), content.size()));
    }
    // 8 for the "ninth" row and 0 for the others; a refusal must leave the count as it was.
    const std::size_t before = pane.Overlays().Count();
    shell.prompts.openAnswers = {File(name)};
    shell.frame().OnCommand(ID_PLOT_OVERLAY_TRACES);
    QCOMPARE(shell.prompts.errors.size(), 1);
    QVERIFY2(shell.prompts.errors.front().contains(message), qPrintable(shell.prompts.errors.front()));
    QCOMPARE(pane.Overlays().Count(), before);
}

void TestCompare::markersAreAddedDraggedDeletedAndTabled()
{
    WriteTrace(File(QStringLiteral("shown.mt1")), 41, TwoPeaks);
    WriteTrace(File(QStringLiteral("flat.mt2")), 41, Flat);
    test::ShellHarness shell(true);
    // The window is sized and shown because this test needs real plot geometry for the drag and a
    // table that can be visible.
    shell.frame().resize(1000, 700);
    shell.frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    shell.Open(File(QStringLiteral("shown.mt1")));
    CPlotPane& pane = shell.frame().PlotPane();
    CPlotWidget& plot = pane.Plot();
    QCOMPARE(pane.AddOverlay(File(QStringLiteral("flat.mt2"))), QString());

    // A typed frequency: a unit is needed.
    shell.prompts.modalScript = Answer(QStringLiteral("1.1"));
    shell.frame().OnCommand(ID_MARKER_ADD);
    QCOMPARE(shell.prompts.errors.size(), 1);
    shell.prompts.modalScript = Answer(QStringLiteral("1.1GHz"));
    shell.frame().OnCommand(ID_MARKER_ADD);
    // ExtraMarkers leaves out marker 1, which follows the text cursor, so its first entry is
    // marker 2.
    QCOMPARE(plot.ExtraMarkers().size(), std::size_t(1));
    QCOMPARE(plot.MarkerFrequency(2), 1.1e9);

    // The table: a row per marker, the value of each trace and the overlay's difference.
    QVERIFY(pane.TableWidget().isVisible());
    QCOMPARE(pane.TableWidget().columnCount(), 4);
    // The marker just added is in the last row.
    const int row = pane.TableWidget().rowCount() - 1;
    QCOMPARE(pane.TableWidget().item(row, 0)->text(), QStringLiteral("2"));
    // 1.1 GHz is point 10, the -2 dB peak. The flat overlay is at -10 dB there, and the difference
    // is overlay minus trace: -10 - (-2) = -8 dB.
    QCOMPARE(pane.TableWidget().item(row, 2)->text(), QStringLiteral("-2.00 dB"));
    QCOMPARE(pane.TableWidget().item(row, 3)->text(), QStringLiteral("-10.00 dB  (\u0394 -8.00 dB)"));

    // Dragged along the curve: it lands on a point.
    const PlotMapping mapping = plot.ChartMapping(QRectF(plot.rect()));
    const double y = mapping.Area().top + mapping.Area().height / 2;
    // The drag ends one pixel past 1.2 GHz on purpose: the exact frequency checked next can come
    // only from snapping to the trace's point. It runs at half the chart's height, away from the
    // curve, so the marker is taken hold of by its frequency.
    Drag(plot, QPointF(mapping.X(1.1e9), y), QPointF(mapping.X(1.2e9) + 1, y));
    QCOMPARE(plot.MarkerFrequency(2), 1.2e9);

    // Relative to marker 1, then up to eight in all, then deleted.
    shell.frame().OnCommand(ID_MARKER_DELTA);
    QVERIFY(plot.ExtraMarkers().back().delta);
    QVERIFY(pane.TableWidget().item(pane.TableWidget().rowCount() - 1, 0)->text().contains(QStringLiteral("\u0394")));
    // Marker 1, marker 2 and these six make eight, the most there can be; the next call has to be
    // refused.
    for (int added = 0; added < 6; ++added)
        QVERIFY(plot.AddMarker(1.3e9));
    QVERIFY(!plot.AddMarker(1.3e9));
    QVERIFY(!shell.frame().IsCommandEnabled(ID_MARKER_ADD));
    shell.frame().OnCommand(ID_MARKER_DELETE);
    // Seven extra markers less the one deleted.
    QCOMPARE(plot.ExtraMarkers().size(), std::size_t(6));
    shell.frame().OnCommand(ID_MARKER_DELETE_ALL);
    QVERIFY(plot.ExtraMarkers().empty());
}

void TestCompare::rightClickAddsAMarkerAtThePointAndDeletesIt()
{
    WriteTrace(File(QStringLiteral("shown.mt1")), 41, TwoPeaks);
    test::ShellHarness shell(true);
    shell.frame().resize(1000, 700);
    shell.frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    shell.Open(File(QStringLiteral("shown.mt1")));
    CPlotWidget& plot = shell.frame().PlotPane().Plot();
    const PlotMapping mapping = plot.ChartMapping(QRectF(plot.rect()));
    // The context menu's item of that text, chosen once the menu is up.
    const auto choose = [](const QString& text) {
        // The timer has to be set before the right click, because the menu runs its own event loop
        // and the click does not return until the menu closes. The text is copied, as the timer
        // fires after choose has returned.
        QTimer::singleShot(50, [text] {
            QMenu* menu = nullptr;
            // The menu is not handed out by the plot, so it is looked for among the application's
            // visible top-level widgets.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMenu*>(widget); shown != nullptr && shown->isVisible())
                    menu = shown;
            if (menu == nullptr)
                return;
            for (QAction* action : menu->actions()) {
                if (action->text() == text)
                    menu->setActiveAction(action);
            }
            // Chosen as a user does: exec() answers with the item taken.
            QTest::keyClick(menu, Qt::Key_Return);
        });
    };
    const auto rightClick = [&plot](QPointF at) {
        // The event needs both positions: the one in the plot decides which point or marker is
        // meant, the one on the screen where the menu opens.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at.toPoint(), plot.mapToGlobal(at.toPoint()));
        QApplication::sendEvent(&plot, &event);
    };
    // Near the point at 1.25 GHz (-20 dB): a marker there.
    const QPointF point(mapping.X(1.25e9) + 2, mapping.Y(-20));
    choose(QStringLiteral("Add Marker Here"));
    rightClick(point);
    QCOMPARE(plot.ExtraMarkers().size(), std::size_t(1));
    QCOMPARE(plot.MarkerFrequency(2), 1.25e9);
    // Asked at another height than the click: a marker is found along its whole vertical line. The
    // answer is the marker's number, not an index.
    QCOMPARE(plot.MarkerNear(QPointF(mapping.X(1.25e9), mapping.Y(-10))), std::size_t(2));
    choose(QStringLiteral("Marker 2 Relative to Marker 1"));
    // The same spot as before, but marker 2 is now there, so the menu offers that marker's own
    // items.
    rightClick(point);
    QVERIFY(plot.ExtraMarkers().front().delta);
    choose(QStringLiteral("Delete Marker 2"));
    rightClick(point);
    QVERIFY(plot.ExtraMarkers().empty());
}

void TestCompare::searchesMoveMarkerOne_data()
{
    QTest::addColumn<int>("command");
    // A point's index, turned into a line of the text by the test body.
    QTest::addColumn<int>("from");      // the point marker 1 starts on
    QTest::addColumn<int>("expected");  // the point it lands on; -1: it stays, with a note
    QTest::newRow("maximum") << ID_MARKER_MAXIMUM << 0 << 10;
    // Point 20 is the least value of TwoPeaks at -22 dB, just under the floor around it.
    QTest::newRow("minimum") << ID_MARKER_MINIMUM << 0 << 20;
    QTest::newRow("peak right") << ID_MARKER_PEAK_RIGHT << 10 << 30;
    QTest::newRow("peak left") << ID_MARKER_PEAK_LEFT << 30 << 10;
    // Starting on the peak itself must not find that peak again.
    QTest::newRow("no peak left") << ID_MARKER_PEAK_LEFT << 10 << -1;
    QTest::newRow("no peak right") << ID_MARKER_PEAK_RIGHT << 35 << -1;
}

void TestCompare::searchesMoveMarkerOne()
{
    QFETCH(int, command);
    QFETCH(int, from);
    QFETCH(int, expected);
    WriteTrace(File(QStringLiteral("peaks.mt1")), 41, TwoPeaks);
    test::ShellHarness shell(true);
    shell.Open(File(QStringLiteral("peaks.mt1")));
    CPlotWidget& plot = shell.frame().PlotPane().Plot();
    // The points carry their line in the text, which links a place on the curve to the cursor and
    // to MarkerLine.
    const std::vector<CurvePoint>& points = plot.Curves().curves[0];
    QCOMPARE(points.size(), std::size_t(41));
    // Marker 1 sits where the text cursor is, so moving the cursor is how the search gets its
    // starting point.
    shell.edit().setTextCursor(
        QTextCursor(shell.edit().document()->findBlockByNumber(static_cast<int>(points[from].line))));
    QSignalSpy notes(&shell.frame().PlotPane(), &CPlotPane::Note);
    shell.frame().OnCommand(command);
    // A search that finds nothing leaves the marker where it was and gives exactly one note; a
    // successful one gives none.
    const int landed = expected < 0 ? from : expected;
    QCOMPARE(plot.MarkerLine(), std::optional<std::size_t>(points[landed].line));
    QCOMPARE(notes.size(), expected < 0 ? 1 : 0);
}

void TestCompare::bandwidthMarksItsEdgesAndTellsItsQ()
{
    WriteTrace(File(QStringLiteral("peaks.mt1")), 41, TwoPeaks);
    test::ShellHarness shell(true);
    shell.Open(File(QStringLiteral("peaks.mt1")));
    CPlotPane& pane = shell.frame().PlotPane();
    // A level that is no number is refused; 6 dB below the peak at 1.1 GHz
    // falls 3 points either side: 1.07 to 1.13 GHz.
    shell.prompts.modalScript = Answer(QStringLiteral("six"));
    shell.frame().OnCommand(ID_MARKER_BANDWIDTH);
    // "six" gives the only error of this test; the count is checked again after the valid level to
    // show that none was added.
    QCOMPARE(shell.prompts.errors.size(), 1);
    shell.prompts.modalScript = Answer(QStringLiteral("6"));
    shell.frame().OnCommand(ID_MARKER_BANDWIDTH);
    QCOMPARE(shell.prompts.errors.size(), 1);
    // Marker 1 was never put on the peak by the test: the command moves it there before measuring.
    QCOMPARE(pane.Plot().MarkerFrequency(1), 1.1e9);
    // One marker for each edge, the lower frequency first.
    QCOMPARE(pane.Plot().ExtraMarkers().size(), std::size_t(2));
    // The values are stored as floats: the crossings within a few hertz.
    QVERIFY(std::abs(pane.Plot().ExtraMarkers()[0].frequency - 1.07e9) < 1e3);
    QVERIFY(std::abs(pane.Plot().ExtraMarkers()[1].frequency - 1.13e9) < 1e3);
    // The edges at 1.07 and 1.13 GHz are 60 MHz apart, and Q is the peak's frequency over that
    // width: 1100 / 60 = 18.33.
    QVERIFY2(pane.MarkerNote().text().startsWith(QStringLiteral("peak at 1.100 GHz: 6 dB bandwidth 60.000 MHz")) &&
                 pane.MarkerNote().text().contains(QStringLiteral("Q 18.33")),
             qPrintable(pane.MarkerNote().text()));
}

void TestCompare::limitLinesMarkTheFailingStretchAndTellPassOrFail()
{
    WriteTrace(File(QStringLiteral("peaks.mt1")), 41, TwoPeaks);
    const QString mask = File(QStringLiteral("mask.csv"));
    // A flat mask across the trace's whole span of 1.0 to 1.4 GHz. Only point 10 at -2 dB breaks
    // the upper limit; its neighbours at -4 dB stay under -3.5 dB, and the lowest value, -22 dB,
    // is well above the lower limit.
    test::WriteFile(mask.toStdString(), std::string_view("frequency_hz,upper_db,lower_db\n1e9,-3.5,-30\n1.4e9,-3.5,-30\n"));
    // A header without the expected column names and without rows, to be refused before any limit
    // is set.
    test::WriteFile(File(QStringLiteral("bad.csv")).toStdString(), std::string_view("frequency,upper\n"));
    test::ShellHarness shell(true);
    shell.Open(File(QStringLiteral("peaks.mt1")));
    CPlotPane& pane = shell.frame().PlotPane();
    CPlotWidget& plot = pane.Plot();
    UseLightPalette(plot);

    shell.prompts.openAnswers = {File(QStringLiteral("bad.csv"))};
    shell.frame().OnCommand(ID_PLOT_LIMIT_LINES);
    QCOMPARE(shell.prompts.errors.size(), 1);
    QVERIFY(pane.LimitStatus().isEmpty());

    shell.prompts.openAnswers = {mask};
    // The margin is the limit less the value at the worst point: -3.5 - (-2) = -1.5 dB, negative
    // because it fails.
    shell.frame().OnCommand(ID_PLOT_LIMIT_LINES);
    // The peak at -2 dB is above -3.5 dB: failing, drawn in the error colour.
    QVERIFY2(pane.LimitStatus().startsWith(QStringLiteral("Limits: FAIL, margin -1.50 dB at 1.1")),
             qPrintable(pane.LimitStatus()));
    auto* status = shell.frame().statusBar()->findChild<QLabel*>(QStringLiteral("limitStatus"));
    QVERIFY(status != nullptr);
    QCOMPARE(status->text(), pane.LimitStatus());
    const QImage image = plot.Render(kImageSize, 1.0);
    QVERIFY(PixelsOf(image, plot.ErrorColour()) > 10);
    // Not on the phase chart.
    shell.frame().OnCommand(ID_PLOT_KIND_PHASE);
    // The limits are in decibels, so no part of a phase curve may be marked as failing. The chart
    // is switched back afterwards for the checks that follow.
    QCOMPARE(PixelsOf(plot.Render(kImageSize, 1.0), plot.ErrorColour()), 0);
    shell.frame().OnCommand(ID_PLOT_KIND_LOG_MAGNITUDE);

    // An edit that brings the peak down passes.
    const std::size_t line = plot.Curves().curves[0][10].line;
    // The line comes from the curve's point 10, so the edit hits the peak wherever the data begins
    // in the text.
    QTextCursor cursor(shell.edit().document()->findBlockByNumber(static_cast<int>(line)));
    cursor.select(QTextCursor::LineUnderCursor);
    const QString text = cursor.selectedText();
    const QStringList parts = text.split(QLatin1Char(';'));
    // Inserting replaces the selected line. The first field, the frequency, is kept, and 0.1 + 0j
    // puts the point at -20 dB. The worst points are then its neighbours at -4 dB, which gives the
    // margin of +0.50 dB below.
    cursor.insertText(parts[0] + QStringLiteral("; 1.000000e-001; 0.000000e+000"));
    // Called directly so that the curves and the limit status match the edited text before they
    // are checked.
    pane.Refresh();
    QVERIFY2(pane.LimitStatus().startsWith(QStringLiteral("Limits: pass, margin +0.50 dB")), qPrintable(pane.LimitStatus()));
    QCOMPARE(PixelsOf(plot.Render(kImageSize, 1.0), plot.ErrorColour()), 0);

    shell.frame().OnCommand(ID_PLOT_REMOVE_LIMIT_LINES);
    QVERIFY(pane.LimitStatus().isEmpty());
    QVERIFY(status->isHidden());
}

void TestCompare::differenceToAnOverlay_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("expected");  // the chart's value at every point
    // The trace at -10 dB, 0°; the overlay at -16 dB, -90°.
    QTest::newRow("dB") << ID_PLOT_KIND_LOG_MAGNITUDE << 6.0;
    // 0° less -90° is +90°.
    QTest::newRow("phase, wrapped") << ID_PLOT_KIND_PHASE << 90.0;
    // 0.3162 - (-0.1585 j): the real part of the complex difference.
    QTest::newRow("real part") << ID_PLOT_KIND_REAL_IMAGINARY << std::pow(10.0, -0.5);
}

void TestCompare::differenceToAnOverlay()
{
    QFETCH(int, kind);
    QFETCH(double, expected);
    // 21 points from 1.0 to 1.2 GHz in steps of 10 MHz; the overlay covers the same span in steps
    // of 5 MHz.
    WriteTrace(File(QStringLiteral("flat.mt1")), 21, Flat);
    const QString overlay = File(QStringLiteral("turned.s1p"));
    QByteArray text = "# Hz S DB R 50\n";
    for (int i = 0; i <= 40; ++i)  // twice as dense, interpolated onto the trace's points
        text += QByteArray::number(1e9 + 5e6 * i, 'g', 12) + " -16 -90\n";
    test::WriteFile(overlay.toStdString(), std::string_view(text.constData(), text.size()));
    test::ShellHarness shell(true);
    shell.Open(File(QStringLiteral("flat.mt1")));
    CPlotPane& pane = shell.frame().PlotPane();
    QCOMPARE(pane.AddOverlay(overlay), QString());
    // The chart kind is set first, as the difference is worked out in that chart's terms:
    // decibels, wrapped degrees or complex parts.
    shell.frame().OnCommand(kind);
    // The list offered to the user counts from 1, while DifferenceIndex counts from 0.
    shell.prompts.modalScript = Answer(QStringLiteral("1: turned.s1p"));
    shell.frame().OnCommand(ID_PLOT_SHOW_DIFFERENCE);
    QCOMPARE(pane.DifferenceIndex(), std::optional<std::size_t>(0));
    QCOMPARE(pane.Plot().DifferenceName(), QStringLiteral("turned.s1p"));
    const std::vector<ChartSeries>& series = pane.Plot().Series();
    QVERIFY(!series.empty());
    // 21 samples and not 41: the difference is taken at the edited trace's points.
    QCOMPARE(series[0].samples.size(), std::size_t(21));
    for (const ChartSample& sample : series[0].samples)
        QVERIFY2(std::abs(sample.y - expected) < 1e-3, qPrintable(QString::number(sample.y)));
    // Back to the trace itself; an overlay removed takes its difference along.
    shell.prompts.modalScript = Answer(pane.Plot().DifferenceName().isEmpty() ? QString() : QStringLiteral("None: the trace itself"));
    shell.frame().OnCommand(ID_PLOT_SHOW_DIFFERENCE);
    QVERIFY(pane.Plot().DifferenceName().isEmpty());
    // The difference is switched on again without the dialog, so that there is one to lose when
    // its overlay is removed.
    QCOMPARE(pane.ShowDifferenceTo(0), QString());
    pane.Overlays().Remove(0);
    QVERIFY(!pane.DifferenceIndex().has_value());
    QVERIFY(pane.Plot().DifferenceName().isEmpty());
}

void TestCompare::previewShowsTheOriginalFaded()
{
    WriteTrace(File(QStringLiteral("flat.mt1")), 21, Flat);
    test::ShellHarness shell(true);
    shell.Open(File(QStringLiteral("flat.mt1")));
    CPlotPane& pane = shell.frame().PlotPane();
    CPlotWidget& plot = pane.Plot();
    UseLightPalette(plot);
    ExchangeTrace result;
    for (int i = 0; i < 21; ++i) {
        result.frequencies.push_back(1e9 + 1e7 * i);
        // At 0.1 the result lies 10 dB below the original, far enough apart for each to be looked
        // for in rows of its own.
        result.values[0].push_back({0.1, 0.0});  // -20 dB, below the original's -10 dB
    }
    pane.ShowPreview(&result);
    QVERIFY(plot.FadedShown());
    // Both lie on the chart: the original's -10 dB faded, the result's -20 dB in full colour.
    const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    // The axis has to span both traces, or one of the two rows examined below would lie outside
    // the chart.
    QVERIFY(mapping.YRange().low <= -20 && mapping.YRange().high >= -10);
    // Along the original's row a pale blue, never the curve's own; along the result's the colour itself.
    const QColor full = plot.CurveColour(0);
    const QImage image = plot.Render(kImageSize, 1.0);
    const int width = static_cast<int>(mapping.Area().width);
    // Cut out and converted here because the faded line has to be judged pixel by pixel:
    // RowPixelsOf looks for the full colour, which is just what must be missing.
    const QImage band = image.copy(0, static_cast<int>(std::lround(mapping.Y(-10))) - 1, image.width(), 3)
                            .convertToFormat(QImage::Format_RGB32);
    // White and grey have equal blue and red, so grid lines and background do not count; a blue
    // excess of more than 15 marks even a pale blue.
    int pale = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            pale += qBlue(band.pixel(x, y)) - qRed(band.pixel(x, y)) > 15 ? 1 : 0;
    QVERIFY2(pale > width / 2, qPrintable(QString::number(pale)));
    QCOMPARE(RowPixelsOf(image, mapping.Y(-10), full), 0);
    // More than half the chart's width, so that a few stray pixels of that colour are not taken
    // for the curve.
    QVERIFY(RowPixelsOf(image, mapping.Y(-20), full) > width / 2);
    pane.ClearPreview();
    QVERIFY(!plot.FadedShown());
    // Looked at in the row where the preview had drawn the result; with the preview cleared, the
    // full colour must be gone from there.
    QCOMPARE(RowPixelsOf(plot.Render(kImageSize, 1.0), mapping.Y(-20), full), 0);
}

// Supplies main() with a QApplication and runs the slots. The .moc file is included below because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCompare)
#include "test_compare.moc"
