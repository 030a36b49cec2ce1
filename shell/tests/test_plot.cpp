// The plot beside the text: where points land in the painted chart (read back
// from an image at the places the chart's mapping gives), the marker and the
// cursor, the live refresh, zoom, the View menu and what Save Plot As writes;
// the axes and labels at any width and font, the text column's width at any
// scale, the plot bar's switches and the value scale set by hand.

#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/plot_bar.h"
#include "shell/plot_pane.h"
#include "shell/plot_widget.h"
#include "shell/scale_dlg.h"
#include "shell/trace_edit.h"
#include "shell/trace_view.h"
#include "shell_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgGenerator>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

using test::ShellHarness;
using Values = std::vector<std::complex<double>>;

// Lets ChartKind be the type of a test data column: addColumn and QFETCH pass values through Qt's
// meta-type system. It has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(ChartKind)

class TestPlot : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order they are declared. A slot whose name ends in
    // _data is not a test itself: it fills the table, and the test of the same name then runs once
    // per row. The two names must stay in step.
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
    void frequencyAxisHoldsPointsWithoutAValue_data();
    void frequencyAxisHoldsPointsWithoutAValue();
    void flatLinesStayFlatAndLabelsStayInside_data();
    void flatLinesStayFlatAndLabelsStayInside();
    void readoutNeverOverlapsTheChartsName_data();
    void readoutNeverOverlapsTheChartsName();
    void textKeepsTheWidthOfADataLine();
    void axesAreReadableWithTitlesAndSpan();
    void barShowsOnlyTheSwitchesThatApply();
    void homeOverTheZoomedPlotShowsItWhole();
    void scaleSetsTheValueAxisAndIsRemembered();
    void scaleDialogRefusesAnUnusableScale();

private:
    // One folder for the whole run, removed with its contents when the test object goes. The tests
    // share it, so each writes its trace under a name of its own.
    QTemporaryDir m_dir;
    // Builds a path inside the folder; nothing is created on disk.
    QString File(const QString& name) const { return m_dir.filePath(name); }
};

namespace {

// The size of most off-screen charts. A mapping fits an image only if both were made for the same
// size, so Landing uses this constant too.
constexpr QSize kImageSize(600, 400);
constexpr double kStart = 1.0e9;
// 10 MHz. It is also the tolerance when the zoom test compares frequency ranges.
constexpr double kStep = 1.0e7;

/// One curve of values at 1 GHz, 1.01 GHz, ...; point i on line 2 i (data
/// line i + 1); the second curve's points on the lines between (each pair's
/// second data line).
TraceCurves CurvesOf(const Values& first, const Values& second = {})
{
    TraceCurves curves;
    curves.curveCount = second.empty() ? 1 : 2;
    const std::size_t perFrequency = second.empty() ? 1 : 2;
    for (std::size_t i = 0; i < first.size(); ++i)
        curves.curves[0].push_back({kStart + kStep * static_cast<double>(i), first[i], 2 * i, perFrequency * i + 1});
    for (std::size_t i = 0; i < second.size(); ++i)
        curves.curves[1].push_back({kStart + kStep * static_cast<double>(i), second[i], 2 * i + 1, 2 * i + 2});
    return curves;
}

// Gives a flat run in the chart. A plain real number converts to complex: 1.0 has magnitude 1,
// thus 0 dB, and 0.1 gives -20 dB.
Values Repeated(std::complex<double> value, std::size_t count)
{
    return Values(count, value);
}

/// A light palette as the tests paint with: white base, black text.
void UseLightPalette(QWidget& widget)
{
    // Starts from the widget's own palette, so roles other than these two keep their colours.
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
    // Searches the square of 2 * radius + 1 pixels a side around the rounded place. A larger
    // radius makes a positive check more lenient and a negated check stricter.
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint at(static_cast<int>(std::lround(p.x())) + dx, static_cast<int>(std::lround(p.y())) + dy);
            // Places near or beyond the border are allowed: pixels outside the image are skipped,
            // and if none is left the answer is false.
            if (!image.rect().contains(at))
                continue;
            const QColor seen = image.pixelColor(at);
            // The three channel differences are summed. Pure blue covering three quarters of a
            // white pixel is seen as about (64, 64, 255), a difference of 128, just under the
            // limit; at half cover the difference is about 256 and the pixel does not count.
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
    // The mapping depends on the plot's present kind, curves and zoom, so ask for it after these
    // are set and compare with an image rendered in the same state.
    const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    return {mapping.X(x), mapping.Y(y)};
}

double FrequencyOf(std::size_t index)
{
    // The same expression as in CurvesOf, so the frequency looked up for an index is exactly the
    // one stored in the curve. Index 24 gives 1.24 GHz.
    return kStart + kStep * static_cast<double>(index);
}

/// Where the point of a line lands in the plot as the window shows it.
QPointF LandingOnScreen(const CPlotWidget& plot, std::size_t line)
{
    // Uses the widget's real size, not kImageSize: the window must have its final layout before
    // this is called, or the place is out of date by the time of a click.
    const PlotMapping mapping = plot.ChartMapping(QRectF(plot.rect()));
    for (const ChartSeries& series : plot.Series()) {
        for (const ChartSample& sample : series.samples) {
            // Searches the samples the plot made for its present chart kind, so x and y are
            // already in chart coordinates. The first sample on the line wins.
            if (sample.line == line)
                return {mapping.X(sample.x), mapping.Y(sample.y)};
        }
    }
    // No sample lies on that line: the answer is a place just outside the widget.
    return {-1, -1};
}

void PutCursorOnLine(CTraceEdit& edit, int line)
{
    // Lines count from 0, as in kFirstDataLine. The cursor lands at the start of the line with
    // nothing selected.
    edit.setTextCursor(QTextCursor(edit.document()->findBlockByNumber(line)));
}

bool MenuItemChecked(CMainFrame& frame, int id)
{
    // Looks through the top-level menus in turn; each entry of the menu bar is taken to have a
    // menu.
    for (QAction* popup : frame.menuBar()->actions()) {
        QMenu* menu = popup->menu();
        // Sending the signal by hand runs whatever is connected to it, so check marks brought up
        // to date on opening are current here without a menu appearing on the screen.
        emit menu->aboutToShow();
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator() && item->data().toInt() == id)
                return item->isChecked();
        }
    }
    // An id found in no menu also gives false. A test that expects an unchecked item should
    // therefore have seen it checked before, as the View menu test does.
    return false;
}

void Wheel(QWidget& widget, QPointF at, int notches)
{
    // Qt counts a wheel's turn in eighths of a degree, and a usual notch is 15 degrees: 15 * 8 =
    // 120. Positive notches turn the wheel away from the user, which zooms the plot in.
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivered directly, not queued: the plot has handled the wheel when this returns, and
    // callers test the zoom on the next line.
    QApplication::sendEvent(&widget, &event);
}

// The first lines of a trace as Open shows it: the factor line, a comment, then data.
constexpr int kFirstDataLine = 2;

/// The values as a memory trace stores them: each part the nearest float.
Values AsFloats(Values values)
{
    // Going through float and back leaves the rounding error of about seven digits in the doubles.
    // The flat line test needs that noise: the chart must not blow it up to fill the axis.
    for (auto& value : values)
        value = {static_cast<float>(value.real()), static_cast<float>(value.imag())};
    return values;
}

/// A delay line of count points: 1 GHz in steps of kStep, delay in seconds.
Values DelayLine(std::size_t count, double delay)
{
    Values values;
    // A pure delay turns the phase in proportion to frequency, so its group delay is the same at
    // each point. With 1 ns a step of 10 MHz turns it by 0.01 of a circle, 3.6 degrees.
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(std::polar(1.0, -2.0 * std::numbers::pi * FrequencyOf(i) * delay));
    return AsFloats(values);
}

/// The pixels of an image (ratio 1) whose colour is near colour, as
/// HasColourNear tells, inside or outside a rectangle.
int PixelsNear(const QImage& image, const QColor& colour, const QRectF& rect, bool inside)
{
    // With one known format of 32 bits a pixel, the rows can be read as QRgb below, whatever
    // format the image came in.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // A pixel belongs to the rectangle if its centre does. Comparing with inside serves
            // both uses: for one rectangle, the inside and the outside count together cover the
            // image once.
            if (rect.contains(QPointF(x + 0.5, y + 0.5)) != inside)
                continue;
            const QRgb seen = line[x];
            // The same limit as in HasColourNear; the two have to change together, or a line one
            // of them sees is missed by the other.
            if (std::abs(qRed(seen) - colour.red()) + std::abs(qGreen(seen) - colour.green()) +
                    std::abs(qBlue(seen) - colour.blue()) < 130)
                ++count;
        }
    }
    return count;
}

/// The chart as an SVG drawing: its texts can be read.
QString SvgOf(const CPlotWidget& plot, QSize size)
{
    // The generator writes into this buffer, so the buffer must be open first and must outlive the
    // painting.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // The view box equals the size, so one drawing unit is one unit of the rectangle passed to
    // Paint.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&svg);
    plot.Paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // The generator writes the document out when painting ends. Read before this call, the buffer
    // would not hold the drawing.
    painter.end();
    return QString::fromUtf8(buffer.data());
}

/// A plot on the light palette in its font made larger by scale.
void UseLightPaletteAndFont(CPlotWidget& plot, double scale)
{
    UseLightPalette(plot);
    // Scales the size in points, so the font must have been set in points: for one set in pixels,
    // pointSizeF gives -1.
    QFont font = plot.font();
    font.setPointSizeF(font.pointSizeF() * scale);
    plot.setFont(font);
}

/// Whether the first data line of the edit control is laid out on one line.
bool DataLineUnwrapped(CTraceEdit& edit)
{
    // A line not laid out yet has a line count of 0 and also gives false, so callers can poll this
    // with QTRY_VERIFY2 until the layout has settled.
    const QTextBlock block = edit.document()->findBlockByNumber(kFirstDataLine);
    return block.isValid() && block.layout() != nullptr && block.layout()->lineCount() == 1;
}

} // namespace

void TestPlot::pointsLandWhereTheMappingSays_data()
{
    QTest::addColumn<ChartKind>("kind");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QPointF>("onCurve");   // data coordinates: x a point index (frequency charts) or Re(gamma)
    QTest::addColumn<QPointF>("offCurve");

    // The imaginary unit, to write reflection values as they are spoken of: 1.0 - 0.1 * j.
    const std::complex<double> j(0.0, 1.0);
    // Half the points at one level, half at another: each level a flat run.
    Values levels = Repeated(1.0, 20);
    // Points 0 to 19 have magnitude 1, 0 dB; points 20 to 39 have 0.1, and 20 * log10(0.1) = -20
    // dB.
    for (const auto value : Repeated(0.1, 20))
        levels.push_back(value);
    // The place off the curve has the same frequency but the other half's level. A chart that drew
    // both levels everywhere, or swapped them, would fail here or in the next row.
    QTest::newRow("0 dB") << ChartKind::LogMagnitude << levels << QPointF(5, 0) << QPointF(5, -20);
    QTest::newRow("-20 dB") << ChartKind::LogMagnitude << levels << QPointF(30, -20) << QPointF(30, 0);
    // j has a phase of 90 degrees and 1 a phase of 0, so the phase chart shows two flat runs as
    // well.
    Values phases = Repeated(j, 20);
    for (const auto value : Repeated(1.0, 20))
        phases.push_back(value);
    QTest::newRow("+90 degrees") << ChartKind::Phase << phases << QPointF(5, 90) << QPointF(5, 0);
    // On the Smith chart a short run of points through each place.
    QTest::newRow("Smith 0 at the centre") << ChartKind::Smith << Values{-0.1, 0.0, 0.1} << QPointF(0, 0) << QPointF(0, 0.5);
    // The points step across the place being tested, so a piece of curve passes through it and the
    // check does not hang on how a single point is drawn.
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

    // A fresh widget for each row, never shown: Render paints it into an image, so neither window
    // nor layout is needed.
    CPlotWidget plot;
    UseLightPalette(plot);
    plot.SetKind(kind);
    plot.SetCurves(CurvesOf(values));
    const QImage image = plot.Render(kImageSize, 1.0);
    // The rows give a point index as x for the frequency charts, which becomes a frequency here;
    // on the Smith chart x is the real part and is used as it stands.
    const auto place = [&](QPointF data) {
        const double x = kind == ChartKind::Smith ? data.x() : FrequencyOf(static_cast<std::size_t>(data.x()));
        return Landing(plot, x, data.y());
    };
    // The colour follows the palette, so it is asked for after the light palette is set.
    const QColor curve = plot.CurveColour(0);
    QVERIFY2(HasColourNear(image, place(onCurve), curve), "the curve is not where the mapping puts it");
    // Radius 3 here against 2 above: the curve has to keep a little further away than it may miss
    // its place by.
    QVERIFY2(!HasColourNear(image, place(offCurve), curve, 3), "the curve is where it should not be");

    if (kind == ChartKind::Smith) {
        // The grid's frame: the unit circle spans the chart's square, centred.
        const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
        // One unit to the right is as long as one unit up, though the image is 600 by 400, so the
        // circle is not stretched. Y falls as values rise in the image, hence the reversed order
        // of the second difference.
        QCOMPARE(mapping.X(1.0) - mapping.X(0.0), mapping.Y(0.0) - mapping.Y(1.0));
    }
}

void TestPlot::twoValuesPerFrequencyDrawTwoCurves()
{
    CPlotWidget plot;
    UseLightPalette(plot);
    // Two flat curves, at 0 dB and at -20 dB. No kind is set: the test relies on a new widget
    // showing magnitude in dB.
    plot.SetCurves(CurvesOf(Repeated(1.0, 30), Repeated(0.1, 30)));
    QCOMPARE(plot.Series().size(), std::size_t{2});
    // The negated checks below need more than this: the colours must also differ by more than
    // HasColourNear tolerates, or one curve would pass for the other.
    QVERIFY(plot.CurveColour(0) != plot.CurveColour(1));

    const QImage image = plot.Render(kImageSize, 1.0);
    const QPointF first = Landing(plot, FrequencyOf(8), 0.0);
    // Point 8 is well inside the run, away from the ends of the curves and the chart's frame.
    const QPointF second = Landing(plot, FrequencyOf(8), -20.0);
    QVERIFY(HasColourNear(image, first, plot.CurveColour(0)));
    QVERIFY(!HasColourNear(image, first, plot.CurveColour(1), 3));
    QVERIFY(HasColourNear(image, second, plot.CurveColour(1)));
    QVERIFY(!HasColourNear(image, second, plot.CurveColour(0), 3));
}

void TestPlot::notFiniteLeavesAGapAndZeroIsMarkedAtTheBottom()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A flat line at 0 dB with two special points. They are 20 apart, so that points 5 and 20 show
    // ordinary curve before and after the gap.
    Values values = Repeated(1.0, 40);
    // Not a number in one part is enough to make the whole value undrawable.
    values[10] = {nan, 0.0};
    values[30] = 0.0; // no magnitude: -inf dB
    CPlotWidget plot;
    UseLightPalette(plot);
    plot.SetCurves(CurvesOf(values));
    const QImage image = plot.Render(kImageSize, 1.0);
    const QColor curve = plot.CurveColour(0);

    QVERIFY(HasColourNear(image, Landing(plot, FrequencyOf(5), 0.0), curve));
    // The segments on both sides of point 10 must be missing. The 40 points share less than 600
    // pixels, so a step is at most about 15 pixels wide, and radius 1 stays well inside the gap.
    QVERIFY2(!HasColourNear(image, Landing(plot, FrequencyOf(10), 0.0), curve, 1), "no gap at the value that is not finite");
    QVERIFY(HasColourNear(image, Landing(plot, FrequencyOf(20), 0.0), curve));

    // The point without a magnitude sits on the bottom edge, under its mark;
    // the axis still scales to the finite points.
    const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    const double bottom = mapping.Area().top + mapping.Area().height;
    QVERIFY(mapping.YRange().low > -100.0);
    // Looks 4 pixels above the edge: the mark has height, and the frame's own line must not be
    // taken for it.
    QVERIFY2(HasColourNear(image, QPointF(mapping.X(FrequencyOf(30)), bottom - 4), curve, 1),
             "no mark at the bottom edge for a magnitude of zero");
}

void TestPlot::wheelAndRectangleZoomDoubleClickResets()
{
    CPlotWidget plot;
    plot.resize(kImageSize);
    Values ramp;
    // Magnitudes from 1.0 down to 1 - 49 * 0.015 = 0.265, which is 0 to about -11.5 dB. The levels
    // used below, -1, -3 and -4 dB, thus lie within the chart.
    for (int i = 0; i < 50; ++i)
        ramp.push_back(std::polar(1.0 - i * 0.015, 0.0));
    plot.SetCurves(CurvesOf(ramp));
    // Kept from before any zoom: places for the mouse are worked out with it, and the zoomed
    // ranges are compared with it.
    const PlotMapping whole = plot.ChartMapping(QRectF(plot.rect()));

    // A wheel notch in: the point under the mouse stays, the span narrows.
    const QPointF centre(whole.X(FrequencyOf(25)), whole.Y(-3.0));
    Wheel(plot, centre, 1);
    QVERIFY(plot.IsZoomed());
    const PlotMapping wheeled = plot.ChartMapping(QRectF(plot.rect()));
    QVERIFY(wheeled.XRange().high - wheeled.XRange().low < whole.XRange().high - whole.XRange().low);
    // Compared in whole pixels: the zoom recomputes the range, and small rounding differences do
    // not matter.
    QCOMPARE(std::round(wheeled.X(FrequencyOf(25))), std::round(centre.x()));
    // The plot is zoomed at this point, so the double click has something to undo, and the drag
    // below starts from the whole chart on which its corners were computed.
    QTest::mouseDClick(&plot, Qt::LeftButton, {}, centre.toPoint());
    QVERIFY(!plot.IsZoomed());

    // A dragged rectangle becomes the chart's ranges.
    const QPoint from(static_cast<int>(whole.X(FrequencyOf(10))), static_cast<int>(whole.Y(-1.0)));
    const QPoint to(static_cast<int>(whole.X(FrequencyOf(20))), static_cast<int>(whole.Y(-4.0)));
    // Press, move, release, as a user drags. The stop halfway makes it a real movement before the
    // final corner is reached.
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, (from + to) / 2);
    QTest::mouseMove(&plot, to);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, to);
    QVERIFY(plot.IsZoomed());
    const PlotMapping dragged = plot.ChartMapping(QRectF(plot.rect()));
    // The corners were cut to whole pixels, so the ranges agree only to about a pixel. One step of
    // 10 MHz, and 0.2 dB below, leave room for that.
    QVERIFY(std::abs(dragged.XRange().low - FrequencyOf(10)) < kStep);
    QVERIFY(std::abs(dragged.XRange().high - FrequencyOf(20)) < kStep);
    // The rectangle runs from -1 dB at its top to -4 dB at its bottom, so -4 is the low end of the
    // range and -1 the high end; adding 4 and 1 gives the deviations.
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
    // Changes the same plot instead of making a new one, so a colour remembered from the light
    // palette would show.
    QPalette dark = plot.palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    plot.setPalette(dark);
    QVERIFY(plot.CurveColour(0) != lightCurve);
    // On the dark base the curve has to be lighter than on white to stand out.
    QVERIFY(plot.CurveColour(0).lightness() > lightCurve.lightness());

    // At twice the pixel ratio the same chart in twice the pixels: the point
    // lands at twice the place, the background is the palette's.
    const QImage image = plot.Render(kImageSize, 2.0);
    // The size asked for is in device-independent units: 600 by 400 at ratio 2 gives 1200 by 800
    // pixels.
    QCOMPARE(image.size(), kImageSize * 2);
    // The corner lies outside the chart and shows the bare background.
    QCOMPARE(image.pixelColor(1, 1), QColor(0x20, 0x20, 0x20));
    const QPointF point = Landing(plot, FrequencyOf(10), 0.0);
    // HasColourNear counts in pixels, while Landing answers in device-independent units. The place
    // is therefore doubled below: (300, 50) would be looked for at (600, 100).
    QImage pixels = image;
    pixels.setDevicePixelRatio(1.0);
    QVERIFY(HasColourNear(pixels, point * 2, plot.CurveColour(0)));
}

void TestPlot::markerFollowsTheCursor()
{
    const QString path = File(QStringLiteral("marker.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9, 4.0e9});
    ShellHarness shell(true);
    // The plot gets its final size once the window is laid out and shown; the places computed
    // below depend on it.
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    shell.Open(path);
    CPlotWidget& plot = shell.frame().PlotPane().Plot();
    UseLightPalette(plot);

    for (const int line : {kFirstDataLine + 1, kFirstDataLine + 3, kFirstDataLine}) {
        PutCursorOnLine(shell.edit(), line);
        QCOMPARE(plot.MarkerLine(), std::optional<std::size_t>(line));
        // Rendered at the widget's own size, as LandingOnScreen works from the widget's rectangle.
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
    // The text has the focus before the click, so that the check further down can tell whether the
    // click took it away.
    shell.edit().setFocus();
    CPlotWidget& plot = shell.frame().PlotPane().Plot();
    QCOMPARE(plot.focusPolicy(), Qt::NoFocus);

    // The fourth data line, at 4 GHz: neither the first line, where a fresh cursor could be, nor
    // the last.
    const std::size_t line = kFirstDataLine + 3;
    // A little beside the point: the nearest one is found.
    const QPoint at = (LandingOnScreen(plot, line) + QPointF(3, 2)).toPoint();
    // Moving the mouse first fills the hover readout, which shows that the plot found the point
    // before anything was clicked.
    QTest::mouseMove(&plot, at);
    QVERIFY(!plot.HoverReadout().isEmpty());
    QTest::mouseClick(&plot, Qt::LeftButton, {}, at);
    QCOMPARE(shell.edit().textCursor().blockNumber(), static_cast<int>(line));
    QCOMPARE(plot.MarkerLine(), std::optional<std::size_t>(line));
    // Typing can go on after a click in the plot: the cursor has moved but the keys still go to
    // the text.
    QCOMPARE(QApplication::focusWidget(), &shell.edit());
    // Far from every point nothing moves.
    QTest::mouseClick(&plot, Qt::LeftButton, {}, QPoint(2, plot.height() - 2));
    // The cursor stays on the line chosen by the first click; a far click neither moves nor resets
    // it.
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
    // Opening must not also leave the timer running, or the check for a pending refresh after
    // typing would prove nothing.
    QVERIFY(!pane.RefreshPending());

    // Typing waits for the timer, however many keys come before it fires.
    CTraceEdit& edit = shell.edit();
    // The second data line, point 1 of the curve. Its imaginary part is -1 in the file.
    const int line = kFirstDataLine + 1;
    QTextCursor cursor(edit.document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit.setTextCursor(cursor);
    edit.setFocus();
    // Takes off the last three characters, the digits of the exponent, and types 002 in their
    // place: the imaginary part goes from -1 to -100. In between, the line passes through several
    // half-typed states.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral("002"));
    QVERIFY(pane.RefreshPending());
    // Checked before events are handled again: the plot still draws the old value, so no key
    // caused a redraw of its own.
    QCOMPARE(plot.Curves().curves[0][1].value.imag(), -1.0);
    // Polls while handling events, which lets the timer fire. A plain QCOMPARE here would read the
    // old value.
    QTRY_COMPARE(plot.Curves().curves[0][1].value.imag(), -1.0e2);
    QVERIFY(!pane.RefreshPending());

    // A line that cannot be read is left out.
    const QTextBlock block = edit.document()->findBlockByNumber(line);
    QTextCursor imaginary(block);
    // Selects from the last semicolon to the end of the line. Deleting that takes away the
    // separator along with the imaginary part, so the line can no longer be read as a data line.
    imaginary.setPosition(block.position() + static_cast<int>(block.text().lastIndexOf(u';')));
    imaginary.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit.setTextCursor(imaginary);
    QTest::keyClick(&edit, Qt::Key_Delete);
    // Three points become two; the remaining ones are still drawn.
    QTRY_COMPARE(plot.Curves().curves[0].size(), std::size_t{2});

    // The text has been changed, so closing asks whether to save. The answer has to be queued
    // before the command runs.
    shell.prompts.saveChangesAnswers.append(CPrompts::SaveChangesAnswer::No);
    shell.frame().OnCommand(ID_FILE_CLOSE_TRACE);
    QCOMPARE(plot.Curves().curveCount, 0);
}

void TestPlot::viewPlotHidesShowsAndIsRemembered()
{
    // Declared outside the blocks: the three harnesses stand for three runs of the program that
    // share these settings, each gone before the next starts.
    QTemporaryDir settings;
    {
        ShellHarness shell(true, settings.path());
        CMainFrame& frame = shell.frame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CPlotPane& pane = frame.PlotPane();
        QVERIFY(pane.isVisible());
        QVERIFY(MenuItemChecked(frame, ID_VIEW_PLOT));
        // The kind is changed while the plot is still visible, so the second run can show that it
        // is remembered along with the hidden state.
        frame.OnCommand(ID_PLOT_KIND_SMITH);
        QVERIFY(pane.Bar().KindButton(ChartKind::Smith)->isChecked());
        frame.OnCommand(ID_VIEW_PLOT);
        QVERIFY(!pane.isVisible());
        QVERIFY(!MenuItemChecked(frame, ID_VIEW_PLOT));
        // The text takes the whole client area again.
        QTRY_COMPARE(shell.view().width(), frame.Splitter().width());
        // With the plot hidden there is nothing to save; the command has to follow the pane's
        // state.
        QVERIFY(!frame.IsCommandEnabled(ID_PLOT_SAVE_AS));
    }
    {
        ShellHarness shell(true, settings.path());
        CPlotPane& pane = shell.frame().PlotPane();
        // isHidden tells whether the pane itself was hidden, whatever the state of the window
        // around it. This run does not wait for the window, so isVisible could be false for
        // another reason.
        QVERIFY(pane.isHidden());
        QCOMPARE(pane.Plot().Kind(), ChartKind::Smith);
        // Shown again here, so that the third run proves the setting is written in both
        // directions.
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
    // The extension must be recognised whatever its case.
    QTest::newRow("SVG, upper case") << QStringLiteral("plot.SVG") << QString();
    // The test puts the full path in place of %1 before it compares.
    QTest::newRow("other extension") << QStringLiteral("plot.jpg")
                                     << QStringLiteral("The plot is saved as a PNG image (.png) or an SVG drawing (.svg): %1 names neither.");
    // The folder is never made, so writing fails. The expected text ends before the reason the
    // system gives, which differs between platforms; that is why the test compares the start of
    // the message only.
    QTest::newRow("missing folder") << QStringLiteral("gone/plot.png") << QStringLiteral("Cannot write %1: ");
}

void TestPlot::savePlotAs()
{
    QFETCH(QString, name);
    QFETCH(QString, error);

    const QString trace = File(QStringLiteral("save.mt1"));
    test::WriteMemTraceFile(trace, {1.0e9, 2.0e9, 3.0e9});
    const QString path = File(name);
    // The folder is shared between rows, so an old file of this name could stand in for a result
    // the command did not produce.
    QFile::remove(path);
    ShellHarness shell(true);
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    QVERIFY(!shell.frame().IsCommandEnabled(ID_PLOT_SAVE_AS));  // nothing loaded yet
    shell.Open(trace);
    // Queued before the command, which asks for the file name while it runs.
    shell.prompts.saveAnswers.append(path);
    shell.frame().OnCommand(ID_PLOT_SAVE_AS);
    // The request reached the prompt with the plot's own filters, not those of saving a trace.
    QCOMPARE(shell.prompts.lastSaveRequest.nameFilters, CPlotPane::SavePlotDialogRequest().nameFilters);

    if (!error.isEmpty()) {
        QCOMPARE(shell.prompts.errors.size(), 1);
        QVERIFY2(shell.prompts.errors.front().startsWith(error.arg(path)), qPrintable(shell.prompts.errors.front()));
        // A refused or failed save leaves no file behind, not even an empty one.
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(shell.prompts.errors, QStringList());
    const CPlotWidget& plot = shell.frame().PlotPane().Plot();
    // Compares case as it stands, so plot.SVG goes to the other branch, as it should.
    if (name.endsWith(QStringLiteral(".png"))) {
        const QImage image(path);
        // The PNG has the screen's pixels: at ratio 2 a plot of 500 by 300 gives 1000 by 600. The
        // SVG below keeps the device-independent size.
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
    // Emptied first, so an image left by something else cannot satisfy the check.
    QApplication::clipboard()->clear();
    shell.frame().OnCommand(ID_PLOT_COPY);
    const CPlotWidget& plot = shell.frame().PlotPane().Plot();
    QCOMPARE(QApplication::clipboard()->image().size(), plot.size() * plot.devicePixelRatioF());
}

void TestPlot::frequencyAxisHoldsPointsWithoutAValue_data()
{
    QTest::addColumn<ChartKind>("kind");
    QTest::addColumn<int>("index");  // the point whose value cannot be drawn
    QTest::addColumn<std::complex<double>>("value");

    // A magnitude of 0 is minus infinity in dB. It stands at the start, where dropping the point
    // would make the axis begin at 1.01 GHz.
    QTest::newRow("no magnitude first, in dB") << ChartKind::LogMagnitude << 0 << std::complex<double>(0, 0);
    // VSWR is (1 + |r|) / (1 - |r|), which divides by zero at magnitude 1. Point 24 is the last,
    // so the axis's upper end is tested.
    QTest::newRow("total reflection last, VSWR") << ChartKind::Vswr << 24 << std::complex<double>(1, 0);
    // -1 also has magnitude 1: the phase makes no difference to the VSWR.
    QTest::newRow("a short first, VSWR") << ChartKind::Vswr << 0 << std::complex<double>(-1, 0);
}

void TestPlot::frequencyAxisHoldsPointsWithoutAValue()
{
    QFETCH(ChartKind, kind);
    QFETCH(int, index);
    QFETCH(std::complex<double>, value);

    // 1.00 to 1.24 GHz.
    Values values = Repeated({0.3, 0.1}, 25);
    // The other points have magnitude 0.316, about -10 dB or a VSWR of 1.92, so the special point
    // is the sole one without a drawable value.
    values[static_cast<std::size_t>(index)] = value;
    CPlotWidget plot;
    UseLightPalette(plot);
    plot.SetKind(kind);
    plot.SetCurves(CurvesOf(values));
    const QImage image = plot.Render(kImageSize, 1.0);
    const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    // The frequency is valid even where the value is not, so the axis still runs from the first to
    // the last point.
    QCOMPARE(mapping.XRange().low, FrequencyOf(0));
    QCOMPARE(mapping.XRange().high, FrequencyOf(24));

    // The point's mark on the frame's edge, nothing of the curve outside the frame.
    const QRectF area(mapping.Area().left, mapping.Area().top, mapping.Area().width, mapping.Area().height);
    // Minus infinity dB is marked at the bottom and an infinite VSWR at the top. The check looks 3
    // pixels inside the frame, at the mark and not the frame's line.
    const double edge = kind == ChartKind::LogMagnitude ? area.bottom() - 3 : area.top() + 3;
    QVERIFY2(HasColourNear(image, QPointF(mapping.X(FrequencyOf(static_cast<std::size_t>(index))), edge),
                           plot.CurveColour(0), 2),
             "no mark at the frame's edge");
    // One pixel of margin allows for the antialiased edge. Beyond it not a single pixel may have
    // the curve's colour, which a segment drawn towards infinity would break.
    QCOMPARE(PixelsNear(image, plot.CurveColour(0), area.adjusted(-1, -1, 1, 1), false), 0);
}

void TestPlot::flatLinesStayFlatAndLabelsStayInside_data()
{
    QTest::addColumn<ChartKind>("kind");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("fontScale");
    QTest::addColumn<double>("flatAt");  // the value of a flat line; NaN: not flat

    // 201 points in steps of 10 MHz, from 1 to 3 GHz.
    const Values delay = DelayLine(201, 1e-9);
    // The delay chart's values are in nanoseconds, so a delay of 1e-9 seconds is expected at 1.0.
    QTest::newRow("1 ns of delay") << ChartKind::GroupDelay << delay << kImageSize << 1.0 << 1.0;
    QTest::newRow("1 ns of delay, large font") << ChartKind::GroupDelay << delay << kImageSize << 2.0 << 1.0;
    QTest::newRow("1 ns of delay, narrow") << ChartKind::GroupDelay << delay << QSize(260, 300) << 1.0 << 1.0;
    // -1 has magnitude 1, which is 0 dB at each point.
    QTest::newRow("a short, 0 dB") << ChartKind::LogMagnitude << Repeated(-1.0, 201) << kImageSize << 1.0 << 0.0;
    // (1 + 0.5) / (1 - 0.5) = 3.
    QTest::newRow("a flat VSWR") << ChartKind::Vswr << Repeated(0.5, 201) << kImageSize << 1.0 << 3.0;
    QTest::newRow("a long delay's phase, large font, narrow")
        << ChartKind::Phase << DelayLine(201, 50e-9) << QSize(300, 300) << 2.0 << std::nan("");
}

void TestPlot::flatLinesStayFlatAndLabelsStayInside()
{
    QFETCH(ChartKind, kind);
    QFETCH(Values, values);
    QFETCH(QSize, size);
    QFETCH(double, fontScale);
    QFETCH(double, flatAt);

    CPlotWidget plot;
    UseLightPaletteAndFont(plot, fontScale);
    plot.SetKind(kind);
    // Set for all rows to keep the test simple; it is meant for the phase row.
    plot.SetUnwrapPhase(true);
    plot.SetCurves(CurvesOf(values));
    const QImage image = plot.Render(size, 1.0);

    // No label touches the widget's edges: they hold the background alone.
    const QColor background = image.pixelColor(0, 0);
    // The left and right columns over the full height, then the bottom row: the sides where axis
    // labels and titles could be cut off.
    for (int y = 0; y < image.height(); ++y) {
        QCOMPARE(image.pixelColor(0, y), background);
        QCOMPARE(image.pixelColor(image.width() - 1, y), background);
    }
    for (int x = 0; x < image.width(); ++x)
        QCOMPARE(image.pixelColor(x, image.height() - 1), background);

    // The phase row ends here: its curve is not flat, so just the edges are tested.
    if (std::isnan(flatAt))
        return;
    // A flat line lies on its value, drawn one line high, in a range that
    // is not float noise.
    const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(size)));
    const QRectF area(mapping.Area().left, mapping.Area().top, mapping.Area().width, mapping.Area().height);
    const double y = mapping.Y(flatAt);
    // The line must lie in the middle three fifths of the chart, so the range has to leave room
    // above and below a constant value.
    QVERIFY(y > area.top() + area.height() / 5 && y < area.bottom() - area.height() / 5);
    // The band reaches 3 pixels to either side of the line. More than half the chart's width in
    // curve colour means the line is really drawn across it.
    QVERIFY(PixelsNear(image, plot.CurveColour(0), QRectF(area.left(), y - 3, area.width(), 6), true) > area.width() / 2);
    // Equal counts for the whole chart and for the band mean that no curve pixel lies outside the
    // band: noise stretched over the axis would put some there.
    QCOMPARE(PixelsNear(image, plot.CurveColour(0), area.adjusted(0, 0, 0, 0), true),
             PixelsNear(image, plot.CurveColour(0), QRectF(area.left(), y - 3, area.width(), 6), true));
}

void TestPlot::readoutNeverOverlapsTheChartsName_data()
{
    QTest::addColumn<ChartKind>("kind");
    QTest::addColumn<bool>("twoValues");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("fontScale");

    // Two widths and two font sizes for each of two charts make eight rows. Narrow with a large
    // font is the hardest, as the readout and the name then compete for the least room.
    for (const int width : {600, 420}) {
        for (const double fontScale : {1.0, 1.8}) {
            QTest::addRow("Smith chart, %d pixels, font x%.1f", width, fontScale)
                << ChartKind::Smith << false << width << fontScale;
            QTest::addRow("two values in dB, %d pixels, font x%.1f", width, fontScale)
                << ChartKind::LogMagnitude << true << width << fontScale;
        }
    }
}

void TestPlot::readoutNeverOverlapsTheChartsName()
{
    QFETCH(ChartKind, kind);
    QFETCH(bool, twoValues);
    QFETCH(int, width);
    QFETCH(double, fontScale);

    CPlotWidget plot;
    UseLightPaletteAndFont(plot, fontScale);
    plot.SetKind(kind);
    const Values values = Repeated({0.2, 0.1}, 20);
    plot.SetCurves(twoValues ? CurvesOf(values, Repeated({-0.3, 0.05}, 20)) : CurvesOf(values));
    const QSize size(width, 400);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    // The rooms the plot sets aside for the two texts. The pixels compared below show whether the
    // painting keeps to them.
    const QRectF readout = plot.ReadoutRect(rect);
    const QRectF name = plot.ChartNameRect(rect);

    // The readout's pixels: what the marker's line adds above the chart.
    plot.SetMarkerLine(std::nullopt);
    // The two images differ in the marker alone, so a pixel that changed belongs to the marker or
    // its readout.
    const QImage without = plot.Render(size, 1.0);
    plot.SetMarkerLine(std::size_t{10});
    const QImage with = plot.Render(size, 1.0);
    int readoutPixels = 0;
    // Stops just below the readout's room: further down the marker in the chart differs too and
    // would be taken for text.
    for (int y = 0; y < static_cast<int>(readout.bottom()) + 2; ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (with.pixelColor(x, y) == without.pixelColor(x, y))
                continue;
            ++readoutPixels;
            const QPointF pixel(x + 0.5, y + 0.5);
            // Two pixels of distance are asked for on all sides of the name, while the readout may
            // exceed its own room by one pixel of antialiasing.
            QVERIFY2(!name.adjusted(-2, -2, 2, 2).contains(pixel), "the readout runs over the chart's name");
            QVERIFY2(readout.adjusted(-1, -1, 1, 1).contains(pixel), "the readout runs out of its room");
        }
    }
    // Without this the test would pass when no readout is drawn, since no pixel would have been
    // checked.
    QVERIFY(readoutPixels > 100);
    // An empty rectangle means the name has no room in this chart, so there is nothing to overlap.
    if (!name.isEmpty())
        QVERIFY(!readout.intersects(name));
}

void TestPlot::textKeepsTheWidthOfADataLine()
{
    // Run at the screen's scale and again with QT_SCALE_FACTOR=2.
    const QString path = File(QStringLiteral("width.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9, 4.0e9});
    ShellHarness shell(true);
    CMainFrame& frame = shell.frame();
    frame.resize(700, 500);
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    shell.Open(path);
    CPlotPane& pane = frame.PlotPane();
    // The layout settles over several events, so this is polled. The widths are read after it,
    // when they are final.
    QTRY_VERIFY2(DataLineUnwrapped(shell.edit()), "a data line wraps in a narrow window");
    const int textWidth = shell.view().width();
    const int plotWidth = pane.width();

    // Narrower than the text and the plot need: the text gives way. Grown
    // again, it gets its width back before the plot takes what is left.
    frame.resize(400, 500);
    QTRY_VERIFY(shell.view().width() < textWidth);
    frame.resize(1400, 800);
    // The window grows by 700 pixels over its first width. The text keeps its own, so the plot
    // should take nearly all of that; 500 leaves room for the layout.
    QTRY_VERIFY(pane.width() > plotWidth + 500);
    // The exact width from before: shrinking the window must not replace the remembered width with
    // the smaller one.
    QTRY_COMPARE(shell.view().width(), textWidth);
    QVERIFY(DataLineUnwrapped(shell.edit()));

    // The plot hidden and shown again: the text as wide as before.
    frame.OnCommand(ID_VIEW_PLOT);
    QTRY_COMPARE(shell.view().width(), frame.Splitter().width());
    frame.OnCommand(ID_VIEW_PLOT);
    QTRY_COMPARE(shell.view().width(), textWidth);
}

void TestPlot::axesAreReadableWithTitlesAndSpan()
{
    // 1 to 5.9 GHz.
    Values values;
    // The phase advances by one radian a point and wraps round, so the chart covers the whole
    // range of angles. The magnitude plays no part in a phase chart.
    for (std::size_t i = 0; i < 50; ++i)
        values.push_back(std::polar(0.5, static_cast<double>(i)));
    TraceCurves curves = CurvesOf(values);
    // Replaces the 10 MHz steps by 100 MHz, which gives round numbers to expect: the last point is
    // 1 + 49 * 0.1 = 5.9 GHz, the centre (1 + 5.9) / 2 = 3.45 and the span 4.9.
    for (std::size_t i = 0; i < curves.curves[0].size(); ++i)
        curves.curves[0][i].frequency = 1e9 + 1e8 * static_cast<double>(i);
    CPlotWidget plot;
    plot.SetKind(ChartKind::Phase);
    plot.SetCurves(curves);

    const QRectF rect(QPointF(0, 0), QSizeF(kImageSize));
    const std::vector<AxisTick> ticks = plot.FrequencyAxisTicks(rect);
    const PlotMapping mapping = plot.ChartMapping(rect);
    QVERIFY2(ticks.size() >= 5, qPrintable(QString::number(ticks.size())));
    // The distance between the first two ticks in pixels. The limits keep labels from running
    // together and the axis from being nearly bare.
    const double spacing = mapping.X(ticks[1].value) - mapping.X(ticks[0].value);
    QVERIFY2(spacing >= 40 && spacing <= 130, qPrintable(QString::number(spacing)));
    QCOMPARE(QString::fromStdWString(ticks.front().label), QStringLiteral("1"));  // the unit is in the title

    // The texts are searched in the SVG, as an image would tell only that something was painted.
    const QString svg = SvgOf(plot, kImageSize);
    for (const QString& text : {QStringLiteral("Frequency (GHz)"), QStringLiteral("Phase (\u00B0)"),
                                QStringLiteral("Start 1.000 GHz"), QStringLiteral("Stop 5.900 GHz"),
                                QStringLiteral("Centre 3.450 GHz"), QStringLiteral("Span 4.900 GHz")})
        QVERIFY2(svg.contains(text), qPrintable(text));
    // The title must tell which of the two phases is drawn, so the switch changes it.
    plot.SetUnwrapPhase(true);
    QVERIFY(SvgOf(plot, kImageSize).contains(QStringLiteral("Unwrapped phase (\u00B0)")));
    // The Smith chart has no frequency axis, but tells the trace's start and stop.
    plot.SetKind(ChartKind::Smith);
    const QString smith = SvgOf(plot, kImageSize);
    QVERIFY(smith.contains(QStringLiteral("Start 1.000 GHz")));
    QVERIFY(smith.contains(QStringLiteral("Stop 5.900 GHz")));
}

void TestPlot::barShowsOnlyTheSwitchesThatApply()
{
    ShellHarness shell(true);
    CMainFrame& frame = shell.frame();
    frame.resize(1200, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CPlotBar& bar = frame.PlotPane().Bar();
    frame.OnCommand(ID_PLOT_KIND_PHASE);
    // Switched on while the phase chart is shown, where the button applies. It must stay on
    // through all the kinds in the loop.
    frame.OnCommand(ID_PLOT_UNWRAP_PHASE);
    QVERIFY(bar.UnwrapButton()->isChecked());
    for (const ChartKind kind : kAllChartKinds) {
        // The command of a kind is found by adding its number, so the ids must follow one another
        // in the order of ChartKind. A new kind needs its id at the matching place.
        frame.OnCommand(ID_PLOT_KIND_LOG_MAGNITUDE + static_cast<int>(kind));
        const QAbstractButton* unwrap = bar.UnwrapButton();
        // Never drawn pressed but greyed: shown and usable, or not shown.
        // (The tool bar lays itself out when the events are next handled.)
        QTRY_COMPARE(unwrap->isVisibleTo(&bar), kind == ChartKind::Phase);
        if (kind == ChartKind::Phase)
            QVERIFY(unwrap->isEnabled() && unwrap->isChecked());
        // The same rule for the group delay's aperture, which has no meaning on the other charts.
        QTRY_COMPARE(bar.ApertureButton()->isVisibleTo(&bar), kind == ChartKind::GroupDelay);
    }
    // Hiding the button must not switch the setting off: the phase chart finds it as it was left.
    QVERIFY(frame.PlotPane().Plot().UnwrapPhase());
}

void TestPlot::homeOverTheZoomedPlotShowsItWhole()
{
    const QString path = File(QStringLiteral("home.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9, 4.0e9, 5.0e9});
    ShellHarness shell(true);
    QVERIFY(QTest::qWaitForWindowExposed(&shell.frame()));
    shell.Open(path);
    CPlotWidget& plot = shell.frame().PlotPane().Plot();
    // The keys are told where no point is near: the text keeps Home elsewhere.
    QVERIFY(plot.toolTip().contains(QStringLiteral("Home")));
    QVERIFY(plot.toolTip().contains(QStringLiteral("wheel")));

    // The middle of the plot serves both as the place to zoom at and as the place to rest the
    // mouse on.
    const QPointF centre = QRectF(plot.rect()).center();
    Wheel(plot, centre, 2);
    QVERIFY(plot.IsZoomed());
    // Home in the text, the mouse over the text: the text's Home.
    QTest::mouseMove(&plot, centre.toPoint());
    QTest::mouseMove(shell.edit().viewport(), QPoint(20, 20));
    // Whether the mouse is over the plot is updated by enter and leave events, so it is polled
    // before a key is sent.
    QTRY_VERIFY(!plot.underMouse());
    PutCursorOnLine(shell.edit(), kFirstDataLine);
    // The cursor is put at the end of the line first, so that Home has a visible effect: position
    // 0 afterwards proves the text handled the key.
    QTextCursor cursor = shell.edit().textCursor();
    cursor.movePosition(QTextCursor::EndOfBlock);
    shell.edit().setTextCursor(cursor);
    QTest::keyClick(&shell.edit(), Qt::Key_Home);
    QCOMPARE(shell.edit().textCursor().positionInBlock(), 0);
    // The key was used by the text alone; the plot keeps its zoom.
    QVERIFY(plot.IsZoomed());
    // With the mouse over the plot, Home shows the whole chart.
    QTest::mouseMove(&plot, centre.toPoint());
    QTRY_VERIFY(plot.underMouse());
    // Sent to the text again, which has the focus in both cases. The place of the mouse is the
    // sole difference.
    QTest::keyClick(&shell.edit(), Qt::Key_Home);
    QVERIFY(!plot.IsZoomed());
}

void TestPlot::scaleSetsTheValueAxisAndIsRemembered()
{
    const QString path = File(QStringLiteral("scale.mt1"));
    test::WriteMemTraceFile(path, {1.0e9, 2.0e9, 3.0e9, 4.0e9, 5.0e9});
    // Outlives both harnesses, so the second one reads what the first stored.
    QTemporaryDir settings;
    {
        ShellHarness shell(true, settings.path());
        CMainFrame& frame = shell.frame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        shell.Open(path);
        CPlotWidget& plot = frame.PlotPane().Plot();
        UseLightPalette(plot);
        QVERIFY(frame.IsCommandEnabled(ID_PLOT_SCALE));

        // 20 dB at the top, 10 dB a division.
        shell.prompts.modalScript = [](QDialog& dialog) {
            // The script plays the user: it finds the controls by their object names, so renaming
            // one in the dialog means changing it here too.
            dialog.findChild<QRadioButton*>(QStringLiteral("referenceButton"))->setChecked(true);
            dialog.findChild<QDoubleSpinBox*>(QStringLiteral("referenceSpin"))->setValue(20);
            dialog.findChild<QDoubleSpinBox*>(QStringLiteral("perDivisionSpin"))->setValue(10);
            dialog.findChild<QComboBox*>(QStringLiteral("positionCombo"))->setCurrentIndex(0);
            // The dialog is accepted as its OK button would do, and the same result is returned to
            // the command as the outcome of the modal run.
            dialog.accept();
            return int(QDialog::Accepted);
        };
        frame.OnCommand(ID_PLOT_SCALE);
        QCOMPARE(shell.prompts.modalDialogs, QStringList{QStringLiteral("CScaleDlg")});
        const PlotMapping mapping = plot.ChartMapping(QRectF(plot.rect()));
        // The axis has ten divisions: with 20 dB at the top and 10 dB each, the bottom is 20 - 10
        // * 10 = -80 dB.
        QCOMPARE(mapping.YRange().low, -80.0);
        QCOMPARE(mapping.YRange().high, 20.0);
        // The points where that scale puts them: response i is (i + 0.5, -i).
        const QImage image = plot.Render(plot.size(), 1.0);
        // 3 GHz is response 2, (2.5, -2). Its magnitude is the root of 10.25, about 3.2, which
        // gives 10.1 dB and lies within the new range.
        const double db = 20 * std::log10(std::abs(std::complex<double>(2.5, -2.0)));
        QVERIFY(HasColourNear(image, QPointF(mapping.X(3.0e9), mapping.Y(db)), plot.CurveColour(0)));

        // The group delay's aperture, on its chart.
        frame.OnCommand(ID_PLOT_KIND_GROUP_DELAY);
        shell.prompts.modalScript = [](QDialog& dialog) {
            // The first unit is points, as the button's text shows below.
            dialog.findChild<QComboBox*>(QStringLiteral("apertureUnitCombo"))->setCurrentIndex(0);
            dialog.findChild<QDoubleSpinBox*>(QStringLiteral("apertureSpin"))->setValue(4);
            dialog.accept();
            return int(QDialog::Accepted);
        };
        frame.OnCommand(ID_PLOT_SCALE);
        QCOMPARE(plot.GetDelayAperture().value, 4.0);
        // The bar has to follow a change made in the dialog, not just one made through its own
        // button.
        QCOMPARE(frame.PlotPane().Bar().ApertureButton()->text(), QStringLiteral("Aperture 4 points"));
        // Cancelled: nothing changes.
        shell.prompts.modalScript = [](QDialog& dialog) {
            dialog.findChild<QDoubleSpinBox*>(QStringLiteral("apertureSpin"))->setValue(9);
            dialog.reject();
            return int(QDialog::Rejected);
        };
        frame.OnCommand(ID_PLOT_SCALE);
        // The dialog had 9 in its box when it was dismissed, so it must work on a copy and leave
        // the plot alone until accepted.
        QCOMPARE(plot.GetDelayAperture().value, 4.0);
        // No value axis, no scale.
        frame.OnCommand(ID_PLOT_KIND_SMITH);
        QVERIFY(!frame.IsCommandEnabled(ID_PLOT_SCALE));
    }
    ShellHarness shell(true, settings.path());
    const CPlotWidget& plot = shell.frame().PlotPane().Plot();
    const ValueScale& scale = plot.ValueScaleOf(ChartKind::LogMagnitude);
    // The first run ended on the Smith chart, which has no scale. The magnitude's scale is kept by
    // kind and must survive that.
    QCOMPARE(scale.mode, ValueScale::Mode::ReferenceLevel);
    QCOMPARE(scale.perDivision, 10.0);
    QCOMPARE(scale.position, ValueScale::Position::Top);
    QCOMPARE(plot.GetDelayAperture().value, 4.0);
    // The phase chart's scale was never touched: setting one kind's scale must not spread to the
    // others.
    QCOMPARE(plot.ValueScaleOf(ChartKind::Phase).mode, ValueScale::Mode::Automatic);
}

void TestPlot::scaleDialogRefusesAnUnusableScale()
{
    ValueScale scale = DefaultValueScale(ChartKind::Phase);
    // The dialog is never shown; its controls react to values set by code, which is enough to test
    // the rules between them.
    CScaleDlg dialog(ChartKind::Phase, scale, {}, nullptr);
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    auto* problem = dialog.findChild<QLabel*>(QStringLiteral("problemLabel"));
    QVERIFY(ok->isEnabled());
    // isVisibleTo asks whether the group would be seen if the dialog were shown. isVisible would
    // be false for any control here and prove nothing.
    QVERIFY(!dialog.findChild<QWidget*>(QStringLiteral("apertureGroup"))->isVisibleTo(&dialog));

    dialog.findChild<QRadioButton*>(QStringLiteral("topBottomButton"))->setChecked(true);
    // Top -90 and bottom 90 are each allowed alone; it is their order that is refused, so the
    // check must look at the pair.
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("topSpin"))->setValue(-90);
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("bottomSpin"))->setValue(90);
    QVERIFY(!ok->isEnabled());
    QCOMPARE(problem->text(), QStringLiteral("The top must be above the bottom."));
    // Choosing one way to set the scale greys the boxes of the other, so a value that has no
    // effect cannot be typed.
    QVERIFY(!dialog.findChild<QDoubleSpinBox*>(QStringLiteral("referenceSpin"))->isEnabled());

    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("topSpin"))->setValue(180);
    // OK comes back as soon as the pair is valid, 180 above 90, without the dialog being reopened.
    QVERIFY(ok->isEnabled());
    QCOMPARE(dialog.Scale().mode, ValueScale::Mode::TopAndBottom);
    QCOMPARE(dialog.Scale().top, 180.0);
    QCOMPARE(dialog.Scale().bottom, 90.0);
}

// Supplies main with a QApplication, which widgets need. The class is declared in this source
// file, so the generated meta-object code has to be included after it.
QTEST_MAIN(TestPlot)
#include "test_plot.moc"
