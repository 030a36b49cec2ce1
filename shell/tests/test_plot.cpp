// The plot beside the text: where points land in the painted chart (read back
// from an image at the places the chart's mapping gives), the marker and the
// cursor, the live refresh, zoom, the View menu and what Save Plot As writes.

#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/plot_pane.h"
#include "shell/plot_widget.h"
#include "shell/trace_edit.h"
#include "shell/trace_view.h"
#include "shell_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

using test::ShellHarness;
using Values = std::vector<std::complex<double>>;

Q_DECLARE_METATYPE(ChartKind)

class TestPlot : public QObject {
    Q_OBJECT

private slots:
    void pointsLandWhereTheMappingSays_data();
    void pointsLandWhereTheMappingSays();
    void twoValuesPerFrequencyDrawTwoCurves();
    void notFiniteLeavesAGapAndZeroIsMarkedAtTheBottom();
    void wheelAndRectangleZoomDoubleClickResets();
    void followsThePaletteAndThePixelRatio();
    void markerFollowsTheCursor();
    void clickMovesTheCursorToThePointsLine();
    void editsRefreshAfterTheTimerOpenAndCloseAtOnce();
    void viewPlotHidesShowsAndIsRemembered();
    void savePlotAs_data();
    void savePlotAs();
    void copyPlotPutsTheImageOnTheClipboard();

private:
    QTemporaryDir m_dir;
    QString File(const QString& name) const { return m_dir.filePath(name); }
};

namespace {

constexpr QSize kImageSize(600, 400);
constexpr double kStart = 1.0e9;
constexpr double kStep = 1.0e7;

/// One curve of values at 1 GHz, 1.01 GHz, ...; point i on line i.
TraceCurves CurvesOf(const Values& first, const Values& second = {})
{
    TraceCurves curves;
    curves.curveCount = second.empty() ? 1 : 2;
    for (std::size_t i = 0; i < first.size(); ++i)
        curves.curves[0].push_back({kStart + kStep * static_cast<double>(i), first[i], 2 * i});
    for (std::size_t i = 0; i < second.size(); ++i)
        curves.curves[1].push_back({kStart + kStep * static_cast<double>(i), second[i], 2 * i + 1});
    return curves;
}

Values Repeated(std::complex<double> value, std::size_t count)
{
    return Values(count, value);
}

/// A light palette as the tests paint with: white base, black text.
void UseLightPalette(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    widget.setPalette(palette);
}

/// Whether a pixel within radius of p (device-independent units, ratio 1) has
/// nearly colour: an antialiased line that falls between two pixel rows shows
/// three quarters of its colour in each, which still counts.
bool HasColourNear(const QImage& image, QPointF p, const QColor& colour, int radius = 2)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint at(static_cast<int>(std::lround(p.x())) + dx, static_cast<int>(std::lround(p.y())) + dy);
            if (!image.rect().contains(at))
                continue;
            const QColor seen = image.pixelColor(at);
            if (std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                    std::abs(seen.blue() - colour.blue()) < 130)
                return true;
        }
    }
    return false;
}

/// Where a data point lands in a chart of the widget painted at kImageSize.
QPointF Landing(const CPlotWidget& plot, double x, double y)
{
    const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    return {mapping.X(x), mapping.Y(y)};
}

double FrequencyOf(std::size_t index)
{
    return kStart + kStep * static_cast<double>(index);
}

/// Where the point of a line lands in the plot as the window shows it.
QPointF LandingOnScreen(const CPlotWidget& plot, std::size_t line)
{
    const PlotMapping mapping = plot.ChartMapping(QRectF(plot.rect()));
    for (const ChartSeries& series : plot.Series()) {
        for (const ChartSample& sample : series.samples) {
            if (sample.line == line)
                return {mapping.X(sample.x), mapping.Y(sample.y)};
        }
    }
    return {-1, -1};
}

void PutCursorOnLine(CTraceEdit& edit, int line)
{
    edit.setTextCursor(QTextCursor(edit.document()->findBlockByNumber(line)));
}

bool MenuItemChecked(CMainFrame& frame, int id)
{
    for (QAction* popup : frame.menuBar()->actions()) {
        QMenu* menu = popup->menu();
        emit menu->aboutToShow();
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator() && item->data().toInt() == id)
                return item->isChecked();
        }
    }
    return false;
}

void Wheel(QWidget& widget, QPointF at, int notches)
{
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

// The first lines of a trace as Open shows it: the factor line, a comment, then data.
constexpr int kFirstDataLine = 2;

} // namespace

void TestPlot::pointsLandWhereTheMappingSays_data()
{
    QTest::addColumn<ChartKind>("kind");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QPointF>("onCurve");   // data coordinates: x a point index (frequency charts) or Re(gamma)
    QTest::addColumn<QPointF>("offCurve");

    const std::complex<double> j(0.0, 1.0);
    // Half the points at one level, half at another: each level a flat run.
    Values levels = Repeated(1.0, 20);
    for (const auto value : Repeated(0.1, 20))
        levels.push_back(value);
    QTest::newRow("0 dB") << ChartKind::LogMagnitude << levels << QPointF(5, 0) << QPointF(5, -20);
    QTest::newRow("-20 dB") << ChartKind::LogMagnitude << levels << QPointF(30, -20) << QPointF(30, 0);
    Values phases = Repeated(j, 20);
    for (const auto value : Repeated(1.0, 20))
        phases.push_back(value);
    QTest::newRow("+90 degrees") << ChartKind::Phase << phases << QPointF(5, 90) << QPointF(5, 0);
    // On the Smith chart a short run of points through each place.
    QTest::newRow("Smith 0 at the centre") << ChartKind::Smith << Values{-0.1, 0.0, 0.1} << QPointF(0, 0) << QPointF(0, 0.5);
    QTest::newRow("Smith +1 at the right") << ChartKind::Smith << Values{1.0 - 0.1 * j, 1.0, 1.0 + 0.1 * j}
                                           << QPointF(1, 0) << QPointF(0.5, 0);
    QTest::newRow("Smith -1 at the left") << ChartKind::Smith << Values{-1.0 - 0.1 * j, -1.0, -1.0 + 0.1 * j}
                                          << QPointF(-1, 0) << QPointF(-0.5, 0);
    QTest::newRow("Smith +j at the top") << ChartKind::Smith << Values{-0.1 + j, j, 0.1 + j} << QPointF(0, 1)
                                         << QPointF(0, -1);
}

void TestPlot::pointsLandWhereTheMappingSays()
{
    QFETCH(ChartKind, kind);
    QFETCH(Values, values);
    QFETCH(QPointF, onCurve);
    QFETCH(QPointF, offCurve);

    CPlotWidget plot;
    UseLightPalette(plot);
    plot.SetKind(kind);
    plot.SetCurves(CurvesOf(values));
    const QImage image = plot.Render(kImageSize, 1.0);
    const auto place = [&](QPointF data) {
        const double x = kind == ChartKind::Smith ? data.x() : FrequencyOf(static_cast<std::size_t>(data.x()));
        return Landing(plot, x, data.y());
    };
    const QColor curve = plot.CurveColour(0);
    QVERIFY2(HasColourNear(image, place(onCurve), curve), "the curve is not where the mapping puts it");
    QVERIFY2(!HasColourNear(image, place(offCurve), curve, 3), "the curve is where it should not be");

    if (kind == ChartKind::Smith) {
        // The grid's frame: the unit circle spans the chart's square, centred.
        const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
        QCOMPARE(mapping.X(1.0) - mapping.X(0.0), mapping.Y(0.0) - mapping.Y(1.0));
    }
}

void TestPlot::twoValuesPerFrequencyDrawTwoCurves()
{
    CPlotWidget plot;
    UseLightPalette(plot);
    plot.SetCurves(CurvesOf(Repeated(1.0, 30), Repeated(0.1, 30)));
    QCOMPARE(plot.Series().size(), std::size_t{2});
    QVERIFY(plot.CurveColour(0) != plot.CurveColour(1));

    const QImage image = plot.Render(kImageSize, 1.0);
    const QPointF first = Landing(plot, FrequencyOf(8), 0.0);
    const QPointF second = Landing(plot, FrequencyOf(8), -20.0);
    QVERIFY(HasColourNear(image, first, plot.CurveColour(0)));
    QVERIFY(!HasColourNear(image, first, plot.CurveColour(1), 3));
    QVERIFY(HasColourNear(image, second, plot.CurveColour(1)));
    QVERIFY(!HasColourNear(image, second, plot.CurveColour(0), 3));
}

void TestPlot::notFiniteLeavesAGapAndZeroIsMarkedAtTheBottom()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Values values = Repeated(1.0, 40);
    values[10] = {nan, 0.0};
    values[30] = 0.0; // no magnitude: -inf dB
    CPlotWidget plot;
    UseLightPalette(plot);
    plot.SetCurves(CurvesOf(values));
    const QImage image = plot.Render(kImageSize, 1.0);
    const QColor curve = plot.CurveColour(0);

    QVERIFY(HasColourNear(image, Landing(plot, FrequencyOf(5), 0.0), curve));
    QVERIFY2(!HasColourNear(image, Landing(plot, FrequencyOf(10), 0.0), curve, 1), "no gap at the value that is not finite");
    QVERIFY(HasColourNear(image, Landing(plot, FrequencyOf(20), 0.0), curve));

    // The point without a magnitude sits on the bottom edge, under its mark;
    // the axis still scales to the finite points.
    const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    const double bottom = mapping.Area().top + mapping.Area().height;
    QVERIFY(mapping.YRange().low > -100.0);
    QVERIFY2(HasColourNear(image, QPointF(mapping.X(FrequencyOf(30)), bottom - 4), curve, 1),
             "no mark at the bottom edge for a magnitude of zero");
}

void TestPlot::wheelAndRectangleZoomDoubleClickResets()
{
    CPlotWidget plot;
    plot.resize(kImageSize);
    Values ramp;
    for (int i = 0; i < 50; ++i)
        ramp.push_back(std::polar(1.0 - i * 0.015, 0.0));
    plot.SetCurves(CurvesOf(ramp));
    const PlotMapping whole = plot.ChartMapping(QRectF(plot.rect()));

    // A wheel notch in: the point under the mouse stays, the span narrows.
    const QPointF centre(whole.X(FrequencyOf(25)), whole.Y(-3.0));
    Wheel(plot, centre, 1);
    QVERIFY(plot.IsZoomed());
    const PlotMapping wheeled = plot.ChartMapping(QRectF(plot.rect()));
    QVERIFY(wheeled.XRange().high - wheeled.XRange().low < whole.XRange().high - whole.XRange().low);
    QCOMPARE(std::round(wheeled.X(FrequencyOf(25))), std::round(centre.x()));
    QTest::mouseDClick(&plot, Qt::LeftButton, {}, centre.toPoint());
    QVERIFY(!plot.IsZoomed());

    // A dragged rectangle becomes the chart's ranges.
    const QPoint from(static_cast<int>(whole.X(FrequencyOf(10))), static_cast<int>(whole.Y(-1.0)));
    const QPoint to(static_cast<int>(whole.X(FrequencyOf(20))), static_cast<int>(whole.Y(-4.0)));
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, (from + to) / 2);
    QTest::mouseMove(&plot, to);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, to);
    QVERIFY(plot.IsZoomed());
    const PlotMapping dragged = plot.ChartMapping(QRectF(plot.rect()));
    QVERIFY(std::abs(dragged.XRange().low - FrequencyOf(10)) < kStep);
    QVERIFY(std::abs(dragged.XRange().high - FrequencyOf(20)) < kStep);
    QVERIFY(std::abs(dragged.YRange().low + 4.0) < 0.2);
    QVERIFY(std::abs(dragged.YRange().high + 1.0) < 0.2);
    // Another chart kind starts from its whole extent.
    plot.SetKind(ChartKind::Phase);
    QVERIFY(!plot.IsZoomed());
}

void TestPlot::followsThePaletteAndThePixelRatio()
{
    CPlotWidget plot;
    UseLightPalette(plot);
    plot.SetCurves(CurvesOf(Repeated(1.0, 20)));
    const QColor lightCurve = plot.CurveColour(0);
    QPalette dark = plot.palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    plot.setPalette(dark);
    QVERIFY(plot.CurveColour(0) != lightCurve);
    QVERIFY(plot.CurveColour(0).lightness() > lightCurve.lightness());

    // At twice the pixel ratio the same chart in twice the pixels: the point
    // lands at twice the place, the background is the palette's.
    const QImage image = plot.Render(kImageSize, 2.0);
    QCOMPARE(image.size(), kImageSize * 2);
    QCOMPARE(image.pixelColor(1, 1), QColor(0x20, 0x20, 0x20));
    const QPointF point = Landing(plot, FrequencyOf(10), 0.0);
    QImage pixels = image;
    pixels.setDevicePixelRatio(1.0);
    QVERIFY(HasColourNear(pixels, point * 2, plot.CurveColour(0)));
}

void TestPlot::markerFollowsTheCursor()
{
    const QString path = File(QStringLiteral("marker.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9, 4.0e9});
    ShellHarness shell(true);
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    shell.Open(path);
    CPlotWidget& plot = shell.frame().PlotPane().Plot();
    UseLightPalette(plot);

    for (const int line : {kFirstDataLine + 1, kFirstDataLine + 3, kFirstDataLine}) {
        PutCursorOnLine(shell.edit(), line);
        QCOMPARE(plot.MarkerLine(), std::optional<std::size_t>(line));
        const QImage image = plot.Render(plot.size(), 1.0);
        QVERIFY2(HasColourNear(image, LandingOnScreen(plot, static_cast<std::size_t>(line)), plot.MarkerColour(), 5),
                 "no marker on the cursor's point");
    }
    // Off the data lines there is no point to mark and no readout.
    PutCursorOnLine(shell.edit(), 0);
    QCOMPARE(plot.MarkerLine(), std::optional<std::size_t>(0));
    shell.frame().OnCommand(ID_FILE_CLOSE_TRACE);
    QCOMPARE(plot.MarkerLine(), std::nullopt);
    QCOMPARE(plot.Curves().curveCount, 0);
}

void TestPlot::clickMovesTheCursorToThePointsLine()
{
    const QString path = File(QStringLiteral("click.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9, 4.0e9, 5.0e9});
    ShellHarness shell(true);
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    shell.Open(path);
    shell.edit().setFocus();
    CPlotWidget& plot = shell.frame().PlotPane().Plot();
    QCOMPARE(plot.focusPolicy(), Qt::NoFocus);

    const std::size_t line = kFirstDataLine + 3;
    // A little beside the point: the nearest one is found.
    const QPoint at = (LandingOnScreen(plot, line) + QPointF(3, 2)).toPoint();
    QTest::mouseMove(&plot, at);
    QVERIFY(!plot.HoverReadout().isEmpty());
    QTest::mouseClick(&plot, Qt::LeftButton, {}, at);
    QCOMPARE(shell.edit().textCursor().blockNumber(), static_cast<int>(line));
    QCOMPARE(plot.MarkerLine(), std::optional<std::size_t>(line));
    QCOMPARE(QApplication::focusWidget(), &shell.edit());
    // Far from every point nothing moves.
    QTest::mouseClick(&plot, Qt::LeftButton, {}, QPoint(2, plot.height() - 2));
    QCOMPARE(shell.edit().textCursor().blockNumber(), static_cast<int>(line));
}

void TestPlot::editsRefreshAfterTheTimerOpenAndCloseAtOnce()
{
    const QString path = File(QStringLiteral("live.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9});
    ShellHarness shell(true);
    CPlotPane& pane = shell.frame().PlotPane();
    CPlotWidget& plot = pane.Plot();
    QCOMPARE(plot.Curves().curveCount, 0);
    // Open draws the trace at once.
    shell.Open(path);
    QCOMPARE(plot.Curves().curves[0].size(), std::size_t{3});
    QVERIFY(!pane.RefreshPending());

    // Typing waits for the timer, however many keys come before it fires.
    CTraceEdit& edit = shell.edit();
    const int line = kFirstDataLine + 1;
    QTextCursor cursor(edit.document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit.setTextCursor(cursor);
    edit.setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral("002"));
    QVERIFY(pane.RefreshPending());
    QCOMPARE(plot.Curves().curves[0][1].value.imag(), -1.0);
    QTRY_COMPARE(plot.Curves().curves[0][1].value.imag(), -1.0e2);
    QVERIFY(!pane.RefreshPending());

    // A line that cannot be read is left out.
    const QTextBlock block = edit.document()->findBlockByNumber(line);
    QTextCursor imaginary(block);
    imaginary.setPosition(block.position() + static_cast<int>(block.text().lastIndexOf(u';')));
    imaginary.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit.setTextCursor(imaginary);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTRY_COMPARE(plot.Curves().curves[0].size(), std::size_t{2});

    shell.prompts.saveChangesAnswers.append(CPrompts::SaveChangesAnswer::No);
    shell.frame().OnCommand(ID_FILE_CLOSE_TRACE);
    QCOMPARE(plot.Curves().curveCount, 0);
}

void TestPlot::viewPlotHidesShowsAndIsRemembered()
{
    QTemporaryDir settings;
    {
        ShellHarness shell(true, settings.path());
        CMainFrame& frame = shell.frame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CPlotPane& pane = frame.PlotPane();
        QVERIFY(pane.isVisible());
        QVERIFY(MenuItemChecked(frame, ID_VIEW_PLOT));
        frame.OnCommand(ID_PLOT_KIND_SMITH);
        QVERIFY(pane.Bar().KindButton(ChartKind::Smith)->isChecked());
        frame.OnCommand(ID_VIEW_PLOT);
        QVERIFY(!pane.isVisible());
        QVERIFY(!MenuItemChecked(frame, ID_VIEW_PLOT));
        // The text takes the whole client area again.
        QTRY_COMPARE(shell.view().width(), frame.Splitter().width());
        QVERIFY(!frame.IsCommandEnabled(ID_PLOT_SAVE_AS));
    }
    {
        ShellHarness shell(true, settings.path());
        CPlotPane& pane = shell.frame().PlotPane();
        QVERIFY(pane.isHidden());
        QCOMPARE(pane.Plot().Kind(), ChartKind::Smith);
        shell.frame().OnCommand(ID_VIEW_PLOT);
        QVERIFY(!pane.isHidden());
    }
    ShellHarness shell(true, settings.path());
    QVERIFY(!shell.frame().PlotPane().isHidden());
}

void TestPlot::savePlotAs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");  // empty: written

    QTest::newRow("PNG") << QStringLiteral("plot.png") << QString();
    QTest::newRow("SVG, upper case") << QStringLiteral("plot.SVG") << QString();
    QTest::newRow("other extension") << QStringLiteral("plot.jpg")
                                     << QStringLiteral("The plot is saved as a PNG image (.png) or an SVG drawing (.svg): %1 names neither.");
    QTest::newRow("missing folder") << QStringLiteral("gone/plot.png") << QStringLiteral("Cannot write %1: ");
}

void TestPlot::savePlotAs()
{
    QFETCH(QString, name);
    QFETCH(QString, error);

    const QString trace = File(QStringLiteral("save.mt1"));
    test::WriteMemTraceFile(trace, {1.0e9, 2.0e9, 3.0e9});
    const QString path = File(name);
    QFile::remove(path);
    ShellHarness shell(true);
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    QVERIFY(!shell.frame().IsCommandEnabled(ID_PLOT_SAVE_AS));  // nothing loaded yet
    shell.Open(trace);
    shell.prompts.saveAnswers.append(path);
    shell.frame().OnCommand(ID_PLOT_SAVE_AS);
    QCOMPARE(shell.prompts.lastSaveRequest.nameFilters, CPlotPane::SavePlotDialogRequest().nameFilters);

    if (!error.isEmpty()) {
        QCOMPARE(shell.prompts.errors.size(), 1);
        QVERIFY2(shell.prompts.errors.front().startsWith(error.arg(path)), qPrintable(shell.prompts.errors.front()));
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(shell.prompts.errors, QStringList());
    const CPlotWidget& plot = shell.frame().PlotPane().Plot();
    if (name.endsWith(QStringLiteral(".png"))) {
        const QImage image(path);
        QCOMPARE(image.size(), plot.size() * plot.devicePixelRatioF());
    } else {
        QSvgRenderer svg(path);
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), plot.size()));
    }
}

void TestPlot::copyPlotPutsTheImageOnTheClipboard()
{
    const QString trace = File(QStringLiteral("copy.mt1"));
    test::WriteMemTraceFile(trace, {1.0e9, 2.0e9, 3.0e9});
    ShellHarness shell(true);
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    shell.Open(trace);
    QApplication::clipboard()->clear();
    shell.frame().OnCommand(ID_PLOT_COPY);
    const CPlotWidget& plot = shell.frame().PlotPane().Plot();
    QCOMPARE(QApplication::clipboard()->image().size(), plot.size() * plot.devicePixelRatioF());
}

QTEST_MAIN(TestPlot)
#include "test_plot.moc"
