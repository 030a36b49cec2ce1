/*
 * Draws the curves of a trace as a frequency chart or a Smith chart and turns mouse input on it
 * into zooming, markers and signals. Curves go through ComputeSeries into pixel-free series, a
 * cached layout supplies the mapping to pixels, and painting and hit testing both go through that
 * mapping, so what is seen is what is clicked. Changes that can move the axes or the layout bump a
 * version; lesser ones merely ask for a repaint. Overlays and the faded original have a version of
 * their own and are painted into a cached backdrop. Series must be recomputed before the marker
 * table is, because the table reads them.
 */
#include "shell/plot_widget.h"

#include "plot/axis_ticks.h"
#include "plot/overlay_style.h"
#include "plot/smith_grid.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QMenu>
#include <QPainterPath>
#include <QPolygonF>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kClickSlop = ChartZoom::kLeastDrag;  // a press that moves less is a click, not a drag
constexpr double kNearestDistance = 16.0; // how far from a point the mouse still finds it
constexpr double kMarkerRadius = 4.5;
// On a chart 400 pixels wide the limit is 400 * 2.5 = 1000 points; see DrawnPlainly().
constexpr double kDensePerColumn = 2.5;   // more points per pixel column: a band of strokes, drawn plainly
constexpr double kFrequencyLabelSpacing = 80.0;  // pixels between frequency labels, about
constexpr double kValueLabelSpacing = 48.0;      // and between value labels
constexpr double kEdge = 8.0;             // room between the widget's edge and what is drawn
constexpr double kMarkerGrip = 5.0;       // how far from a marker's line a press still takes it
constexpr double kFadedAlpha = 0.45;      // an operation's original behind its preview

/// The curves of no trace: the limit lines' stand-in in the axes' list.
const TraceCurves kNoCurves{};

PlotRect PlotRectOf(const QRectF& rect)
{
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

QRectF RectOf(const PlotRect& area)
{
    return {area.left, area.top, area.width, area.height};
}

QString Text(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

bool IsDark(const QColor& background)
{
    return background.lightness() < 128;
}

/// The widths of labels in a font, for the plot library's rules.
LabelWidth WidthsIn(const QFontMetricsF& metrics)
{
    // The returned function holds a reference to the metrics, not a copy: it must not outlive the
    // QFontMetricsF it was made from.
    return [&metrics](std::wstring_view text) {
        return metrics.horizontalAdvance(QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size())));
    };
}

/// A label's rectangle moved inside bounds, where it fits.
QRectF Inside(QRectF box, const QRectF& bounds)
{
    // The right edge is treated first and the left one last, so a box wider than the bounds ends
    // flush left and shows the start of its text.
    if (box.right() > bounds.right())
        box.moveRight(bounds.right());
    if (box.left() < bounds.left())
        box.moveLeft(bounds.left());
    return box;
}

/// Draws one line of text aligned in rect (left, right or centred across;
/// top, bottom or centred down): plain text at a point, far cheaper than the
/// layout drawText makes of a rectangle.
void DrawLabel(QPainter& painter, const QFontMetricsF& metrics, const QRectF& rect, Qt::Alignment alignment,
               const QString& text)
{
    // Neither elides nor clips: text wider than rect runs over its edge, so callers with little
    // room pass text through elidedText first.
    const double width = metrics.horizontalAdvance(text);
    double x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - width / 2;
    // Centres the span from ascent to descent, not the baseline. With a centre at 10, an ascent of
    // 12 and a descent of 4 the baseline is 14, and the text reaches from 2 to 18.
    double baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    if (alignment & Qt::AlignTop)
        baseline = rect.top() + metrics.ascent();
    else if (alignment & Qt::AlignBottom)
        baseline = rect.bottom() - metrics.descent();
    painter.drawText(QPointF(x, baseline), text);
}

} // namespace

// The colours of one paint, taken from the palette by ColoursOf(). They are made anew for each
// paint, so a palette change needs no update here.
struct CPlotWidget::Colours {
    QColor background;
    QColor text;
    QColor dimText;
    QColor axis;
    QColor grid;
    QColor curve[2];
    QColor marker;
    QColor limit;
    QColor error;
    bool dark = false;
};

// One row of the legend before it has a place: LegendItems() makes the rows, LegendLayout() gives
// each a rectangle at the same index.
struct CPlotWidget::LegendItem {
    QString text;
    QPen pen;
    int overlay = -1;   // the overlay's index; -1: the edited trace or the faded one
    bool hidden = false;
};

CPlotWidget::CPlotWidget(QWidget* parent) : QWidget(parent)
{
    // The edit control keeps the keyboard: the plot is worked with the mouse.
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events come only while a button is held, and the hover readout would
    // never appear.
    setMouseTracking(true);
    // Qt no longer clears the widget before a paint, so Paint() must fill the whole rectangle on
    // each of its paths, the one without points included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
    // Shown where no point is near (see event()).
    setToolTip(UsageText());
    // The scales are filled by position in kAllChartKinds but read by the numeric value of the
    // kind, so that list has to stand in the order of the enum's values.
    for (std::size_t index = 0; index < std::size(kAllChartKinds); ++index)
        m_scales[index] = DefaultValueScale(kAllChartKinds[index]);
    Recompute();
}

CPlotWidget::~CPlotWidget() = default;

QString CPlotWidget::UsageText()
{
    return tr("Drag a rectangle to zoom in; turn the wheel to zoom in or out around the mouse.\n"
              "Double-click, or press Home with the mouse over the plot, to see the whole chart again "
              "(View > Reset Zoom).\n"
              "Click a point to put the text cursor on its line. View > Scale... sets the value axis.");
}

// ---- what is drawn ----

void CPlotWidget::SetCurves(const TraceCurves& curves)
{
    // The widget keeps a copy, so the caller's curves may go away. The series made from it are
    // rebuilt at once, since their sample indices refer to these points.
    m_curves = curves;
    Recompute();
}

// Takes over the whole list of overlays. The edited trace's series are not touched, so the hover's
// indices stay good and need no reset.
void CPlotWidget::SetOverlays(std::span<const PlotOverlay> overlays)
{
    m_overlays.resize(overlays.size());
    for (std::size_t index = 0; index < overlays.size(); ++index) {
        Overlay& overlay = m_overlays[index];
        overlay.name = overlays[index].name;
        // The curves are copied; an overlay without any becomes an empty one that keeps its place,
        // so legend indices still match the caller's list.
        overlay.curves = overlays[index].curves != nullptr ? *overlays[index].curves : TraceCurves();
        overlay.style = overlays[index].style;
        overlay.visible = overlays[index].visible;
    }
    // The series come first: UpdateTable() reads those of the visible overlays and would otherwise
    // fill the table from the previous ones.
    RecomputeOverlays();
    UpdateTable();
    Invalidate();
}

// The name appears in the legend and the table, neither of which is part of the cached layout or
// backdrop, so a plain repaint does.
void CPlotWidget::SetEditedName(const QString& name)
{
    if (name == m_editedName)
        return;
    m_editedName = name;
    UpdateTable();
    update();
}

// Null takes the faded original away. The marker table is left alone because ShownTraces(false)
// never includes this trace, but the axes do include it, hence the Invalidate().
void CPlotWidget::SetFadedCurves(const TraceCurves* curves)
{
    m_fadedShown = curves != nullptr;
    m_faded = curves != nullptr ? *curves : TraceCurves();
    RecomputeOverlays();
    Invalidate();
}

// An empty name means no difference is shown. The name switches the display only: the difference's
// curves themselves have to come through SetCurves().
void CPlotWidget::SetDifferenceName(const QString& name)
{
    if (name == m_differenceName)
        return;
    // A difference has axes of its own: the zoom of the values means nothing there.
    m_differenceName = name;
    // Overlays are not painted while a difference is shown, so the backdrop that holds them is out
    // of date.
    ++m_stillVersion;
    if (m_zoom.Reset())
        emit ZoomChanged();
    UpdateTable();
    Invalidate();
}

// The limits count towards the value axis of the log magnitude chart, so the layout has to be made
// again, not just the picture.
void CPlotWidget::SetLimitLines(std::vector<ChartSeries> lines)
{
    m_limitSeries = std::move(lines);
    Invalidate();
}

// A run refers to samples by index. Runs and curves arrive in separate calls and may briefly
// disagree, so PaintCurves() checks each run against the series it finds.
void CPlotWidget::SetFailingRuns(std::vector<FailingRun> runs)
{
    m_failing = std::move(runs);
    update();
}

// Marker 1 is the one on the text cursor's line and is not in this list. The list therefore holds
// at most kMaxMarkers - 1 entries, and any beyond that are dropped from the end.
void CPlotWidget::SetExtraMarkers(std::vector<PlotMarker> markers)
{
    if (markers.size() + 1 > kMaxMarkers)
        markers.resize(kMaxMarkers - 1);
    m_markers = std::move(markers);
    UpdateTable();
    update();
}

// Returns false, with nothing changed, when the markers are used up or the frequency is infinite
// or not a number. The new marker starts as an ordinary one, not a delta.
bool CPlotWidget::AddMarker(double frequency)
{
    if (m_markers.size() + 1 >= kMaxMarkers || !std::isfinite(frequency))
        return false;
    m_markers.push_back({frequency, false});
    UpdateTable();
    update();
    return true;
}

// Markers are numbered from 1 and m_markers starts at number 2, so number 2 is index 0. The
// numbers above the removed one move down: without marker 3, the former 4 becomes 3. Marker 1 and
// unknown numbers are ignored.
void CPlotWidget::RemoveMarker(std::size_t number)
{
    if (number < 2 || number - 2 >= m_markers.size())
        return;
    m_markers.erase(m_markers.begin() + static_cast<std::ptrdiff_t>(number - 2));
    UpdateTable();
    update();
}

// Marker 1 is what the others are measured against and cannot be a delta itself, so numbers under
// 2 do nothing.
void CPlotWidget::SetMarkerDelta(std::size_t number, bool delta)
{
    if (number < 2 || number - 2 >= m_markers.size())
        return;
    m_markers[number - 2].delta = delta;
    UpdateTable();
    update();
}

// Extra markers carry their frequency; marker 1 has to be looked up through its line in the text.
// The result is empty when that line holds no point or the number is not in use.
std::optional<double> CPlotWidget::MarkerFrequency(std::size_t number) const
{
    if (number >= 2)
        return number - 2 < m_markers.size() ? std::optional<double>(m_markers[number - 2].frequency) : std::nullopt;
    if (number != 1 || !m_markerLine)
        return std::nullopt;
    // The first series with a sample on the line decides. Samples and curve points share their
    // index, which is how a sample leads back to its frequency.
    for (const ChartSeries& series : m_series) {
        if (const std::optional<std::size_t> index = SampleOnLine(series, *m_markerLine)) {
            // The mask keeps the index within the two curves there are; the same is done wherever
            // a series picks a curve or a colour.
            const std::vector<CurvePoint>& points = m_curves.curves[series.curve & 1];
            if (*index < points.size() && std::isfinite(points[*index].frequency))
                return points[*index].frequency;
        }
    }
    return std::nullopt;
}

// The names have to follow the order of ShownTraces(false), since the table's columns are computed
// from that list: the edited trace, then the visible overlays, or the difference alone.
QStringList CPlotWidget::TableTraceNames() const
{
    QStringList names;
    names.append(m_differenceName.isEmpty() ? m_editedName
                                            : tr("%1 \u2212 %2").arg(m_editedName, m_differenceName));
    if (m_differenceName.isEmpty()) {
        for (const Overlay& overlay : m_overlays)
            if (overlay.visible)
                names.append(overlay.name);
    }
    return names;
}

// Lists the traces as pairs of pointers into the widget's own members, so the result is good only
// until the curves, overlays or series change. With forAxes it also takes in what shapes the axes
// without having a column in the marker table: limits and the faded original.
std::vector<ChartTrace> CPlotWidget::ShownTraces(bool forAxes) const
{
    std::vector<ChartTrace> traces;
    traces.push_back({&m_curves, &m_series});
    if (m_differenceName.isEmpty()) {
        for (const Overlay& overlay : m_overlays)
            if (overlay.visible)
                traces.push_back({&overlay.curves, &overlay.series});
        // The conditions match those in PaintLimits(): limits that are not drawn must not stretch
        // the value axis.
        if (forAxes && m_kind == ChartKind::LogMagnitude && !m_limitSeries.empty())
            traces.push_back({&kNoCurves, &m_limitSeries});
    }
    if (forAxes && m_fadedShown)
        traces.push_back({&m_faded, &m_fadedSeries});
    return traces;
}

// Follows the same rules as ShownTraces(): overlays count only while visible and while no
// difference is shown. Limit lines alone do not make a chart.
bool CPlotWidget::HasPoints() const
{
    if (m_curves.curveCount > 0 || (m_fadedShown && m_faded.curveCount > 0))
        return true;
    if (!m_differenceName.isEmpty())
        return false;
    return std::any_of(m_overlays.begin(), m_overlays.end(),
                       [](const Overlay& overlay) { return overlay.visible && overlay.curves.curveCount > 0; });
}

// Rebuilds the marker table from the present series and tells the listeners. It has to run after
// any change to series, markers, visible traces or chart kind.
void CPlotWidget::UpdateTable()
{
    // The two lists run in parallel. Marker 1 is missing when it has no frequency, so a row's
    // number must be read from m_tableMarkers and not derived from its position: the first row may
    // be marker 2.
    m_tableMarkers.clear();
    m_tableFrequencies.clear();
    if (const std::optional<double> first = MarkerFrequency(1)) {
        m_tableMarkers.push_back(1);
        m_tableFrequencies.push_back(*first);
    }
    for (std::size_t index = 0; index < m_markers.size(); ++index) {
        m_tableMarkers.push_back(index + 2);
        m_tableFrequencies.push_back(m_markers[index].frequency);
    }
    const std::vector<ChartTrace> traces = ShownTraces(false);
    ComputeMarkerTable(traces, m_kind, m_options, m_tableFrequencies, m_table);
    emit MarkersChanged();
}

// Switches the chart and drops the zoom. ZoomChanged goes out whether or not there was a zoom, and
// last, when the new series, layout version and table are in place.
void CPlotWidget::SetKind(ChartKind kind)
{
    if (kind == m_kind)
        return;
    // The zoom of one chart's units means nothing in another's.
    m_kind = kind;
    (void)m_zoom.Reset();
    // Overlays before the edited trace: Recompute() ends by filling the marker table, which needs
    // the overlays' series for the new chart as well.
    RecomputeOverlays();
    Recompute();
    emit ZoomChanged();
}

// The option is kept for all charts, but just the phase chart loses its zoom: wrapped phase stays
// within one turn, while unwrapped phase can run over many, so the old value range no longer fits.
void CPlotWidget::SetUnwrapPhase(bool unwrap)
{
    if (unwrap == m_options.unwrapPhase)
        return;
    m_options.unwrapPhase = unwrap;
    if (m_kind == ChartKind::Phase && m_zoom.Reset())
        emit ZoomChanged();
    RecomputeOverlays();
    Recompute();
}

// The zoom is kept, since a different aperture changes the values but not the units of the chart.
void CPlotWidget::SetDelayAperture(const DelayAperture& aperture)
{
    if (aperture == m_options.delayAperture)
        return;
    m_options.delayAperture = aperture;
    RecomputeOverlays();
    Recompute();
}

// Each chart kind has a scale of its own. One for a chart that is not on show is merely stored and
// takes effect when SetKind() brings that chart up.
void CPlotWidget::SetValueScale(ChartKind kind, const ValueScale& scale)
{
    ValueScale& stored = m_scales[static_cast<std::size_t>(kind)];
    if (scale == stored)
        return;
    stored = scale;
    if (kind != m_kind)
        return;
    // A zoom lies within the scale it was made in, so a new scale starts unzoomed. The series hold
    // unscaled values and need no recomputing.
    if (m_zoom.Reset())
        emit ZoomChanged();
    Invalidate();
}

const ValueScale& CPlotWidget::ValueScaleOf(ChartKind kind) const
{
    return m_scales[static_cast<std::size_t>(kind)];
}

// The room for the readout is measured on the first point and not on this line, so moving the
// marker leaves the layout valid and a repaint is enough.
void CPlotWidget::SetMarkerLine(std::optional<std::size_t> line)
{
    if (line == m_markerLine)
        return;
    m_markerLine = line;
    UpdateTable();
    update();
}

// Does nothing, and sends no signal, when the chart is already shown whole.
void CPlotWidget::ResetZoom()
{
    if (m_zoom.Reset())
        ZoomChangedTo();
}

// The common end of a zoom made in the widget. The hover is dropped because the points have moved
// away under a mouse that stands still; the next move finds the nearest one again.
void CPlotWidget::ZoomChangedTo()
{
    m_hover.reset();
    Invalidate();
    emit ZoomChanged();
}

// Brings all that depends on the edited trace up to date. The hover goes before UpdateTable(),
// whose signal may lead a listener to ask for HoverReadout() while the old indices would point
// into the new series.
void CPlotWidget::Recompute()
{
    ComputeSeries(m_curves, m_kind, m_options, m_series);
    // Sample indices of the old series mean nothing now.
    m_hover.reset();
    UpdateTable();
    Invalidate();
}

// Does not ask for a repaint or a new layout itself: each caller follows it with Invalidate(),
// directly or through Recompute().
void CPlotWidget::RecomputeOverlays()
{
    ++m_stillVersion;
    // Only when the overlays or the chart change: an edit of the text leaves them be.
    for (Overlay& overlay : m_overlays)
        ComputeSeries(overlay.curves, m_kind, m_options, overlay.series);
    ComputeSeries(m_faded, m_kind, m_options, m_fadedSeries);
}

// For changes that may move axes, labels or margins. LayoutOf() compares this version and makes
// its layout anew on the next use, so several changes in a row cost one layout.
void CPlotWidget::Invalidate()
{
    ++m_version;
    update();
}

// The hover's indices are used without a check. That holds because m_series is refilled only in
// Recompute(), which clears the hover.
QString CPlotWidget::HoverReadout() const
{
    if (!m_hover)
        return {};
    const std::size_t line = m_series[m_hover->series].samples[m_hover->sample].line;
    return Text(MarkerReadout(m_curves, m_kind, m_options, line, m_series));
}

// ---- geometry ----

const CPlotWidget::Layout& CPlotWidget::LayoutOf(const QRectF& rect) const
{
    // Keeps one layout, the latest. Rendering into another size replaces it, and the widget's next
    // paint makes its own again. The returned reference is to that one entry, so it must not be
    // held across a call with a different rectangle.
    const QString fontKey = font().key();
    if (m_layout.version != m_version || m_layout.rect != rect || m_layout.font != fontKey) {
        m_layout.rect = rect;
        m_layout.font = fontKey;
        m_layout.version = m_version;
        MakeLayout(m_layout);
    }
    return m_layout;
}

// Returns how many lines of text to reserve above the chart: at least one, at least one per curve,
// and more where the readout wraps at this width.
int CPlotWidget::ReadoutLinesFor(double width) const
{
    const int least = std::max(1, m_curves.curveCount);
    if (m_curves.curveCount == 0 || m_curves.curves[0].empty())
        return least;
    // The readout of the first point stands for all: the room stays put as
    // the marker moves.
    const QFontMetricsF metrics(font());
    const std::wstring readout = MarkerReadout(m_curves, m_kind, m_options, m_curves.curves[0].front().line, m_series);
    const int lines = static_cast<int>(WrapReadout(readout, width, WidthsIn(metrics)).size());
    return std::max(least, lines);
}

// Fills in every rectangle, tick and mapping for the rectangle and font already set in layout. The
// order matters: the readout's height sets the top, that sets the chart's height, the height
// decides the value ticks, and their labels' width sets the left margin.
void CPlotWidget::MakeLayout(Layout& layout) const
{
    const QRectF& rect = layout.rect;
    const QFontMetricsF metrics(font());
    const LabelWidth widths = WidthsIn(metrics);
    const double line = metrics.height();

    // The readout at the top left, the chart's name at its right while the
    // name leaves the readout two thirds of the width.
    const double inner = std::max(0.0, rect.width() - 2 * kEdge);
    const double nameWidth = metrics.horizontalAdvance(Text(ChartKindName(m_kind)));
    const double gap = 2 * metrics.averageCharWidth();
    // In a widget 616 wide, inner is 600, so name and gap may take up to 200. A name of 150 with a
    // gap of 14 leaves 436 for the readout; a longer one is not shown at all.
    const bool named = nameWidth + gap <= inner / 3;
    const double readoutWidth = named ? inner - nameWidth - gap : inner;
    layout.readoutLines = ReadoutLinesFor(readoutWidth);
    layout.readout = QRectF(rect.left() + kEdge, rect.top() + 4, readoutWidth, layout.readoutLines * line);
    layout.name = named ? QRectF(rect.right() - kEdge - nameWidth, rect.top() + 4, nameWidth, line) : QRectF();
    const double top = layout.readout.bottom() + 4;
    if (m_kind == ChartKind::Smith) {
        const std::vector<ChartTrace> traces = ShownTraces(true);
        const AxisRange frequencies = FrequencyExtentOf(traces);
        // Room around the circle for the reactance labels, the start and stop below.
        const double margin = metrics.horizontalAdvance(QStringLiteral("-j0.5")) + 4;
        layout.span = QRectF(rect.left() + kEdge, rect.bottom() - 4 - line, inner, line);
        // One more line is kept above and a margin below, since the reactance labels stand outside
        // the circle on all sides.
        layout.chart = QRectF(rect.left() + margin, top + line, rect.width() - 2 * margin,
                              layout.span.top() - 4 - top - line - margin);
        layout.valueTitle = layout.frequencyTitle = QRectF();
        // SmithMapping() supplies the area within the chart's rectangle; the ranges then come from
        // the axes, which take the zoom into account. A zoom thus changes what is shown in the
        // area, not the area.
        const PlotMapping whole = SmithMapping(PlotRectOf(layout.chart));
        const ChartAxes axes = ChartAxesFor(traces, m_kind, {}, m_zoom, 0, {});
        layout.mapping = PlotMapping(whole.Area(), axes.x.range, axes.y.range);
        // The layout object is reused, so the ticks of a frequency chart shown before would
        // otherwise stay in it.
        layout.xTicks.clear();
        layout.yTicks.clear();
        layout.unit = FrequencyAxisUnitOf(frequencies);
        layout.spanRange = frequencies;
        return;
    }

    // Top down: the value axis's title, half a line for the top label, the
    // chart; under it the frequency labels, the axis's title and the span.
    layout.valueTitle = QRectF(rect.left() + kEdge, top, inner, line);
    // With a line height of 16 and a one-line readout in a widget 400 high: the title runs from 24
    // to 40 and the chart starts at 50. The span starts at 380, the frequency title at 364, so the
    // chart ends at 342 and is 292 high.
    const double chartTop = layout.valueTitle.bottom() + line / 2 + 2;
    layout.span = QRectF(rect.left() + kEdge, rect.bottom() - 4 - line, inner, line);
    layout.frequencyTitle = QRectF(rect.left() + kEdge, layout.span.top() - line, inner, line);
    const double chartBottom = layout.frequencyTitle.top() - line - 6;
    // A widget too low for all its text gives a negative height here; one pixel is the least,
    // which keeps the mapping from dividing by zero.
    const double height = std::max(1.0, chartBottom - chartTop);

    // Two demands on the labels: about 48 pixels from one to the next, and at least one and a half
    // lines so that they do not run together in a large font.
    const TickSpacing valueSpacing{kValueLabelSpacing, line * 1.5};
    const ChartAxes axes = ChartAxesFor(ShownTraces(true), m_kind, m_scales[static_cast<std::size_t>(m_kind)], m_zoom,
                                        height, valueSpacing);
    // The ticks take over the step and origin the axes were made with, so that grid lines fall
    // where the chosen scale puts them.
    layout.yTicks = ReadableTicks(axes.y.range, height, valueSpacing, 1.0, {}, axes.y.step, axes.y.origin);
    double labelsWidth = 0.0;
    for (const AxisTick& tick : layout.yTicks)
        labelsWidth = std::max(labelsWidth, metrics.horizontalAdvance(Text(tick.label)));

    // The frequency labels: about kFrequencyLabelSpacing apart, a blank of
    // two characters at least between them. The first and the last are
    // centred on their ticks and may need more room at the sides than the
    // value labels leave: a second pass makes it.
    layout.unit = FrequencyAxisUnitOf(axes.x.range);
    const TickSpacing frequencySpacing{kFrequencyLabelSpacing, gap};
    // Margins that common labels leave as they are, so that the chart stays
    // put while a zoom or an edit changes the labels; wider labels widen them.
    const double usualLabel = metrics.horizontalAdvance(QStringLiteral("-000.00"));
    // The extra 10 pixels include the 6 that PaintFrequencyAxes() leaves between a value label and
    // the frame.
    double left = rect.left() + std::max(usualLabel, labelsWidth) + 10;
    double right = rect.right() - std::max(kEdge, metrics.horizontalAdvance(QStringLiteral("000.00")) / 2 + 4);
    // Ticks depend on the width and the width on the outer labels, so this could go round for
    // ever; two passes bound it. A pass that needs no more room ends the loop with ticks and
    // margins that agree.
    for (int pass = 0; pass < 2; ++pass) {
        const double width = std::max(1.0, right - left);
        layout.xTicks = ReadableTicks(axes.x.range, width, frequencySpacing, layout.unit.hertz, widths);
        const PlotMapping mapping({left, chartTop, width, height}, axes.x.range, axes.y.range);
        double needLeft = 0.0;
        double needRight = 0.0;
        for (const AxisTick& tick : layout.xTicks) {
            // An outer label 60 wide centred 20 pixels from the widget's left edge would start at
            // -10. With 2 pixels kept free, needLeft is 2 + 10 = 12, and the chart moves right by
            // that much.
            const double half = widths(tick.label) / 2;
            needLeft = std::max(needLeft, rect.left() + 2 - (mapping.X(tick.value) - half));
            needRight = std::max(needRight, mapping.X(tick.value) + half - (rect.right() - 2));
        }
        if (needLeft <= 0.0 && needRight <= 0.0)
            break;
        left += std::max(0.0, needLeft);
        right -= std::max(0.0, needRight);
    }
    // The loop's mappings were made for trial widths; the final one has to be built from the
    // margins as they ended up.
    layout.chart = QRectF(left, chartTop, std::max(1.0, right - left), height);
    layout.mapping = PlotMapping(PlotRectOf(layout.chart), axes.x.range, axes.y.range);
    layout.spanRange = axes.x.range;
}

// Returns a copy, so unlike the reference from LayoutOf() it stays good when the layout is
// replaced.
PlotMapping CPlotWidget::ChartMapping(const QRectF& rect) const
{
    return LayoutOf(rect).mapping;
}

std::vector<AxisTick> CPlotWidget::FrequencyAxisTicks(const QRectF& rect) const
{
    return LayoutOf(rect).xTicks;
}

// Empty for the Smith chart, which has no value axis; the frequency ticks are empty there too.
std::vector<AxisTick> CPlotWidget::ValueAxisTicks(const QRectF& rect) const
{
    return LayoutOf(rect).yTicks;
}

QRectF CPlotWidget::ReadoutRect(const QRectF& rect) const
{
    return LayoutOf(rect).readout;
}

QRectF CPlotWidget::ChartNameRect(const QRectF& rect) const
{
    return LayoutOf(rect).name;
}

// A clipped sample has no value that can be placed on the axis. It is pinned to the frame by its
// sign: minus infinity in dB goes to the bottom edge, an infinite VSWR to the top.
QPointF CPlotWidget::SamplePoint(const ChartSample& sample, const PlotMapping& mapping) const
{
    if (!sample.clipped)
        return {mapping.X(sample.x), mapping.Y(sample.y)};
    const PlotRect& area = mapping.Area();
    return {mapping.X(sample.x), sample.y < 0 ? area.top + area.height : area.top};
}

// Text, axis and grid shades are all the palette's text colour at different opacities, so they
// keep their contrast on any base colour.
CPlotWidget::Colours CPlotWidget::ColoursOf() const
{
    const QPalette& colours = palette();
    Colours result;
    result.background = colours.color(QPalette::Base);
    result.text = colours.color(QPalette::Text);
    result.dimText = result.text;
    result.dimText.setAlphaF(0.6f);
    result.axis = result.text;
    result.axis.setAlphaF(0.55f);
    result.grid = result.text;
    result.grid.setAlphaF(0.16f);
    // Two hues that read on the base colour, a lighter pair on a dark one.
    const bool dark = IsDark(result.background);
    result.curve[0] = dark ? QColor(0x64, 0xb5, 0xf6) : QColor(0x15, 0x65, 0xc0);
    result.curve[1] = dark ? QColor(0xff, 0xb7, 0x4d) : QColor(0xd8, 0x43, 0x15);
    result.marker = dark ? QColor(0xf0, 0x62, 0x92) : QColor(0xc2, 0x18, 0x5b);
    result.limit = result.text;
    result.limit.setAlphaF(0.75f);
    result.error = dark ? QColor(0xff, 0x52, 0x52) : QColor(0xd5, 0x00, 0x00);
    result.dark = dark;
    return result;
}

// Takes the dark or light variant by the same test as ColoursOf(), so that colours shown outside
// the plot match the lines inside it.
QColor CPlotWidget::OverlayColour(std::size_t style) const
{
    const OverlayStyle& chosen = OverlayStyleOf(style);
    return QColor::fromRgb(IsDark(palette().color(QPalette::Base)) ? chosen.darkRgb : chosen.lightRgb);
}

QColor CPlotWidget::ErrorColour() const
{
    return ColoursOf().error;
}

QColor CPlotWidget::CurveColour(int curve) const
{
    return ColoursOf().curve[curve & 1];
}

QColor CPlotWidget::MarkerColour() const
{
    return ColoursOf().marker;
}

// ---- painting ----

void CPlotWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter, rect());
}

// Paints through the same path as the screen. Although const, it writes the shared layout,
// backdrop and scratch buffers, so two calls must not overlap.
QImage CPlotWidget::Render(QSize size, qreal devicePixelRatio) const
{
    // Rounded up so that no part of the picture is lost: 101 units at a ratio of 1.5 are 151.5
    // pixels and get 152. Paint() goes on working in unscaled units.
    QImage image(QSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    Paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// Paints from back to front: backdrop with the read-only traces, limits, curves, markers, then
// legend, readout, hover and zoom rectangle. The painter may belong to the widget, an image or a
// vector device, and its state is put back on both ways out.
void CPlotWidget::Paint(QPainter& painter, const QRectF& rect) const
{
    const Colours colours = ColoursOf();
    painter.save();
    painter.setFont(font());
    // Leaves early, before a layout is made: without points there is no range to build axes from.
    // Readout, legend and hover are left out too.
    if (!HasPoints()) {
        painter.fillRect(rect, colours.background);
        painter.setPen(colours.dimText);
        painter.drawText(rect, Qt::AlignCenter, tr("No points to plot"));
        painter.restore();
        return;
    }

    const Layout& layout = LayoutOf(rect);
    const PlotMapping& mapping = layout.mapping;
    // On pixels (the screen, an image) the backdrop (background, grid, axes
    // and their labels) is drawn once per size, range and palette and copied
    // after that: typing changes the curves, seldom the axes. An SVG gets it
    // drawn as lines and text.
    const QPaintDevice* device = painter.device();
    const bool pixels = device != nullptr && (device->devType() == QInternal::Image ||
                                              device->devType() == QInternal::Widget ||
                                              device->devType() == QInternal::Pixmap);
    // Unzoomed and autoscaled, every point lies in the chart (those off the
    // axis by nature are pinned to its edge); a clip would only slow the
    // stroking down. A zoom or a scale set by hand leaves points outside.
    const bool manual = ChartHasFrequencyAxis(m_kind) &&
                        m_scales[static_cast<std::size_t>(m_kind)].mode != ValueScale::Mode::Automatic;
    const bool clipped = m_zoom.IsZoomed() || manual;
    // The Smith chart's clip is two pixels larger, because curves along the unit circle lie on the
    // edge and half their stroke would be cut away.
    const QRectF clip = m_kind == ChartKind::Smith ? layout.chart.adjusted(-2, -2, 2, 2) : RectOf(mapping.Area());
    // The read-only traces (overlays, an operation's original) stand still
    // while the text is edited: drawn with the backdrop, once.
    const auto paintStill = [&](QPainter& target) {
        // Save and restore keep the clip to these traces; the target may be the caller's painter,
        // which goes on to draw outside the chart.
        target.save();
        if (clipped)
            target.setClipRect(clip);
        PaintOverlays(target, mapping, colours);
        PaintFaded(target, mapping, colours);
        target.restore();
    };
    if (pixels) {
        // The backdrop is made in device pixels, so the ratio is part of its key: moving the
        // window to a screen of another density makes a sharp new one.
        const qreal ratio = device->devicePixelRatioF();
        // Whatever PaintBackdrop() or paintStill() comes to depend on has to be added to this key,
        // or the old picture stays up after a change. The first two value ticks tell grids apart
        // that cover the same range with another step or offset.
        const BackdropKey key{rect.size(),
                              ratio,
                              m_kind,
                              m_options.unwrapPhase,
                              m_differenceName,
                              m_stillVersion,
                              clipped,
                              layout.chart,
                              mapping.XRange().low,
                              mapping.XRange().high,
                              mapping.YRange().low,
                              mapping.YRange().high,
                              layout.spanRange.low,
                              layout.spanRange.high,
                              layout.yTicks.empty() ? 0.0 : layout.yTicks.front().value,
                              layout.yTicks.size() < 2 ? 0.0 : layout.yTicks[1].value,
                              colours.background.rgba(),
                              colours.text.rgba(),
                              painter.font().toString()};
        if (m_backdrop.isNull() || !(key == m_backdropKey)) {
            // This format has no transparency, and its pixels start out undefined; PaintBackdrop()
            // fills the whole picture first.
            m_backdrop = QImage((rect.size() * ratio).toSize(), QImage::Format_RGB32);
            m_backdrop.setDevicePixelRatio(ratio);
            QPainter backdrop(&m_backdrop);
            backdrop.setFont(painter.font());
            // The image begins at (0, 0) while the layout is in the coordinates of rect. The shift
            // back is made by drawing the image at the rectangle's top left corner.
            backdrop.translate(-rect.topLeft());
            PaintBackdrop(backdrop, layout, colours);
            paintStill(backdrop);
            m_backdropKey = key;
        }
        painter.drawImage(rect.topLeft(), m_backdrop);
    } else {
        PaintBackdrop(painter, layout, colours);
        paintStill(painter);
    }

    painter.save();
    if (clipped)
        painter.setClipRect(clip);
    // Within the clip the order decides what covers what: the curves lie over the limits, the
    // cursor's marker over the curves, and the numbered markers on top.
    PaintLimits(painter, mapping, colours);
    PaintCurves(painter, mapping, colours);
    PaintMarker(painter, mapping, colours);
    PaintExtraMarkers(painter, mapping, colours);
    painter.restore();

    // From here on without the clip: the readout stands above the chart, and a hover box may reach
    // beyond its frame.
    PaintLegend(painter, layout.chart, colours);
    PaintReadout(painter, layout, colours);
    PaintHover(painter, mapping, rect, colours);

    // The rectangle is normalized because a drag may go up or to the left, which gives a negative
    // width or height.
    if (m_dragging && m_pressPosition) {
        QColor fill = colours.marker;
        fill.setAlphaF(0.12f);
        painter.setPen(QPen(colours.marker, 1, Qt::DashLine));
        painter.setBrush(fill);
        painter.drawRect(QRectF(*m_pressPosition, m_dragPosition).normalized());
    }
    painter.restore();
}

void CPlotWidget::PaintReadout(QPainter& painter, const Layout& layout, const Colours& colours) const
{
    // The marker's readout above the chart, the chart's name at its right;
    // a readout too long for its room wraps where its parts meet, and what
    // still does not fit is cut short with an ellipsis.
    const QFontMetricsF metrics(painter.font());
    if (!layout.name.isEmpty()) {
        painter.setPen(colours.dimText);
        DrawLabel(painter, metrics, layout.name, Qt::AlignRight | Qt::AlignTop, Text(ChartKindName(m_kind)));
    }
    if (!m_markerLine)
        return;
    const std::vector<std::wstring> lines = WrapReadout(MarkerReadout(m_curves, m_kind, m_options, *m_markerLine, m_series),
                                                        layout.readout.width(), WidthsIn(metrics));
    painter.setPen(colours.text);
    const double line = metrics.height();
    // The layout reserved its lines for the first point's readout; another point's may wrap into
    // more. Those beyond the reserved lines are not drawn, as they would run into the chart.
    for (std::size_t index = 0; index < lines.size() && static_cast<int>(index) < layout.readoutLines; ++index) {
        QString text = Text(lines[index]);
        // With three wrapped lines and room for two, the second row gets the second and third
        // joined. The joined text is too long and so ends in an ellipsis, which shows that
        // something is missing.
        if (static_cast<int>(index) + 1 == layout.readoutLines && index + 1 < lines.size())
            text += QStringLiteral("   ") + Text(lines[index + 1]);  // more than the room: the next is cut short here
        text = metrics.elidedText(text, Qt::ElideRight, layout.readout.width());
        DrawLabel(painter, metrics,
                  QRectF(layout.readout.left(), layout.readout.top() + line * static_cast<double>(index),
                         layout.readout.width(), line),
                  Qt::AlignLeft | Qt::AlignTop, text);
    }
}

// Draws what stays the same while the curves change. It reads its geometry from the layout and
// must not depend on the hover, the markers or the mouse, which are not in the backdrop's key.
void CPlotWidget::PaintBackdrop(QPainter& painter, const Layout& layout, const Colours& colours) const
{
    // This fill has to cover the whole rectangle and come first: neither the widget nor the cached
    // image is cleared beforehand.
    painter.fillRect(layout.rect, colours.background);
    if (m_kind == ChartKind::Smith)
        PaintSmithGrid(painter, layout.mapping, colours);
    else
        PaintFrequencyAxes(painter, layout, colours);
    PaintFrequencySpan(painter, layout.span, layout.spanRange, colours);
}

void CPlotWidget::PaintFrequencyAxes(QPainter& painter, const Layout& layout, const Colours& colours) const
{
    const PlotMapping& mapping = layout.mapping;
    const QRectF area = RectOf(mapping.Area());
    const QFontMetricsF metrics(painter.font());
    const double line = metrics.height();

    // Grid lines one device pixel wide on whole pixels: crisp at any ratio.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colours.grid, 0));
    for (const AxisTick& tick : layout.xTicks) {
        const double x = std::round(mapping.X(tick.value));
        // Rounding can move a tick at the edge just outside: with the area starting at 50.4, a
        // tick there rounds to 50 and is skipped. The frame drawn below covers that place anyway.
        if (x >= area.left() && x <= area.right())
            painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (const AxisTick& tick : layout.yTicks) {
        const double y = std::round(mapping.Y(tick.value));
        if (y >= area.top() && y <= area.bottom())
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter.setPen(QPen(colours.axis, 0));
    painter.drawRect(area);

    // The labels, each kept inside the widget.
    painter.setPen(colours.text);
    const QRectF bounds = layout.rect.adjusted(1, 0, -1, 0);
    for (const AxisTick& tick : layout.xTicks) {
        const double x = mapping.X(tick.value);
        // Half a pixel of tolerance keeps the label of a tick exactly on the edge, which the
        // mapping may place a hair outside.
        if (x < area.left() - 0.5 || x > area.right() + 0.5)
            continue;
        const QString label = Text(tick.label);
        const double width = metrics.horizontalAdvance(label);
        DrawLabel(painter, metrics, Inside(QRectF(x - width / 2, area.bottom() + 4, width, line), bounds),
                  Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    // Must fit the 10 pixels MakeLayout() adds to the widest label: 6 are the gap to the frame and
    // 4 are left at the widget's edge.
    const double labelRight = area.left() - 6;
    for (const AxisTick& tick : layout.yTicks) {
        const double y = mapping.Y(tick.value);
        if (y < area.top() - 0.5 || y > area.bottom() + 0.5)
            continue;
        DrawLabel(painter, metrics, QRectF(bounds.left(), y - line / 2, labelRight - bounds.left(), line),
                  Qt::AlignRight | Qt::AlignVCenter, Text(tick.label));
    }

    // The axes' titles with their units.
    painter.setPen(colours.dimText);
    QString valueTitle = Text(ChartValueTitle(m_kind, m_options.unwrapPhase));
    if (!m_differenceName.isEmpty())
        valueTitle = tr("Difference to %1: %2").arg(m_differenceName, valueTitle);
    // A difference's title contains a trace name of any length, so it is cut to the room there is.
    DrawLabel(painter, metrics, layout.valueTitle, Qt::AlignLeft | Qt::AlignVCenter,
              metrics.elidedText(valueTitle, Qt::ElideRight, layout.valueTitle.width()));
    const QString frequencyTitle = tr("Frequency (%1)").arg(Text(std::wstring(layout.unit.name)));
    DrawLabel(painter, metrics, layout.frequencyTitle, Qt::AlignHCenter | Qt::AlignVCenter,
              metrics.elidedText(frequencyTitle, Qt::ElideRight, layout.frequencyTitle.width()));
}

// Writes the range under the chart in as much detail as fits. It is also used for the Smith chart,
// where no axis tells the frequencies.
void CPlotWidget::PaintFrequencySpan(QPainter& painter, const QRectF& line, AxisRange range,
                                     const Colours& colours) const
{
    // Written as a negation so that it also catches a range whose ends are not numbers, not just a
    // reversed one. A range of a single frequency passes.
    if (line.isEmpty() || !(range.high >= range.low))
        return;
    const QFontMetricsF metrics(painter.font());
    const FrequencySpanTexts texts = FrequencySpanTextsOf(range);
    const QString start = Text(texts.start);
    const QString stop = Text(texts.stop);
    const QString middle = Text(texts.centre) + QStringLiteral("   ") + Text(texts.span);
    const double gap = 3 * metrics.averageCharWidth();
    const double startWidth = metrics.horizontalAdvance(start);
    const double stopWidth = metrics.horizontalAdvance(stop);
    const double middleWidth = metrics.horizontalAdvance(middle);
    painter.setPen(colours.dimText);
    // Start at the left, stop at the right, centre and span between them
    // while they fit; start and stop alone otherwise; then the bare range,
    // cut short at last.
    if (startWidth + stopWidth + gap > line.width()) {
        DrawLabel(painter, metrics, line, Qt::AlignLeft | Qt::AlignVCenter,
                  metrics.elidedText(Text(texts.startToStop), Qt::ElideRight, line.width()));
        return;
    }
    DrawLabel(painter, metrics, line, Qt::AlignLeft | Qt::AlignVCenter, start);
    DrawLabel(painter, metrics, line, Qt::AlignRight | Qt::AlignVCenter, stop);
    const double middleLeft = line.center().x() - middleWidth / 2;
    if (middleLeft >= line.left() + startWidth + gap && middleLeft + middleWidth <= line.right() - stopWidth - gap)
        DrawLabel(painter, metrics, line, Qt::AlignHCenter | Qt::AlignVCenter, middle);
}

// Draws the grid in the plane of the reflection coefficient, where the unit circle is the rim, and
// lets the mapping place it. A zoom therefore needs nothing special here: the same circles come
// out larger.
void CPlotWidget::PaintSmithGrid(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const
{
    const QFontMetricsF metrics(painter.font());
    // Measured along x and used for heights too, so the mapping has to have the same scale in both
    // directions; otherwise the circles would not fit the curves.
    const double scale = mapping.X(1.0) - mapping.X(0.0); // pixels per unit of gamma
    const auto point = [&mapping](double x, double y) { return QPointF(mapping.X(x), mapping.Y(y)); };
    const auto circleRect = [&](double cx, double cy, double r) {
        // Data y grows upwards and pixel y downwards, so the top of the box is at cy + r.
        return QRectF(mapping.X(cx - r), mapping.Y(cy + r), 2 * r * scale, 2 * r * scale);
    };

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.grid, 1));
    for (const double value : SmithGridValues()) {
        const GridCircle resistance = ConstantResistanceCircle(value);
        // Resistance circles lie wholly inside the unit circle, so unlike the reactance circles
        // they can be drawn whole.
        painter.drawEllipse(circleRect(resistance.cx, resistance.cy, resistance.r));
        // A reactance circle inside the unit circle: the short arc from
        // gamma = 1 to where it meets the unit circle (its centre lies outside).
        for (const double sign : {1.0, -1.0}) {
            const GridCircle reactance = ConstantReactanceCircle(sign * value);
            const std::complex<double> end = SmithLabelPosition(false, sign * value);
            // For a reactance of 1 the centre is (1, 1) with radius 1. The arc starts at gamma =
            // 1, which is -90 degrees, and ends at (0, 1), which is 180 degrees. The difference of
            // 270 is brought to -90 below, the short way round.
            const double start = std::atan2(0.0 - reactance.cy, 1.0 - reactance.cx);
            double sweep = std::atan2(end.imag() - reactance.cy, end.real() - reactance.cx) - start;
            while (sweep > std::numbers::pi)
                sweep -= 2 * std::numbers::pi;
            while (sweep <= -std::numbers::pi)
                sweep += 2 * std::numbers::pi;
            QPainterPath arc;
            const QRectF box = circleRect(reactance.cx, reactance.cy, reactance.r);
            const double degrees = 180.0 / std::numbers::pi;
            // Qt counts arc angles anticlockwise as seen on the screen, as the data plane does
            // with y upwards, so the angles go in without a change of sign.
            arc.arcMoveTo(box, start * degrees);
            arc.arcTo(box, start * degrees, sweep * degrees);
            painter.drawPath(arc);
        }
    }
    painter.drawLine(point(-1.0, 0.0), point(1.0, 0.0));
    painter.setPen(QPen(colours.axis, 1.2));
    // The rim comes after the grid so that the grid's lines end under it.
    painter.drawEllipse(circleRect(0.0, 0.0, 1.0));

    // The labels: resistances on the real axis, reactances outside the circle.
    painter.setPen(colours.dimText);
    const double line = metrics.height();
    const auto label = [](double value) { return QString::number(value, 'g', 3); };
    for (const double value : SmithGridValues()) {
        const std::complex<double> at = SmithLabelPosition(true, value);
        const QPointF p = point(at.real(), at.imag());
        DrawLabel(painter, metrics, QRectF(p.x() + 2, p.y() - line - 1, line * 3, line), Qt::AlignLeft | Qt::AlignBottom,
                  label(value));
        for (const double sign : {1.0, -1.0}) {
            const std::complex<double> edge = SmithLabelPosition(false, sign * value);
            const QString text = (sign > 0 ? QStringLiteral("+j") : QStringLiteral("-j")) + label(value);
            const double width = metrics.horizontalAdvance(text);
            // Outside the circle along the radius, centred on that point.
            const QPointF q = point(edge.real(), edge.imag());
            const QPointF centre = point(0.0, 0.0);
            const QPointF out = q - centre;
            const double length = std::hypot(out.x(), out.y());
            // The label's centre moves out by half its larger side and 3 pixels more, enough to
            // clear the circle in any direction. The length cannot be zero, since these points lie
            // on the rim and not at the centre.
            const QPointF c = q + out / length * (std::max(width, line) / 2 + 3);
            DrawLabel(painter, metrics, QRectF(c.x() - width / 2, c.y() - line / 2, width, line), Qt::AlignCenter, text);
        }
    }
    const QRectF circle = circleRect(0.0, 0.0, 1.0);
    // The box reaches one line below the circle, and bottom alignment puts the text into that
    // lower half, clear of the curve area.
    DrawLabel(painter, metrics, QRectF(circle.left(), circle.bottom() - line, line * 6, line * 2),
              Qt::AlignLeft | Qt::AlignBottom, tr("Z0 = %1 Ω").arg(m_options.referenceImpedance));
}

// Decides whether a run is dense enough to be drawn without antialiasing, which is much slower and
// makes no visible difference to a solid band.
bool CPlotWidget::DrawnPlainly(std::span<const QPointF> points, double areaWidth, bool frequencyChart)
{
    // In a frequency chart the points spread over the width, so their number alone tells: from 2.5
    // per pixel column on, the run is a band.
    if (frequencyChart)
        return static_cast<double>(points.size()) >= areaWidth * kDensePerColumn;
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    // A Smith path can wind over itself, so here the mean step counts. For 101 points there are
    // 100 steps: a path of 80 pixels is dense, one of 300 is not. A single point never is.
    return points.size() > 1 && length < static_cast<double>(points.size() - 1);
}

// Strokes every series of one trace. Without colourOf each series takes its curve's colour;
// without dashes it is solid unless the series itself asks for dashes. It uses the shared buffers
// m_polylines and m_points, so it must not be called while their contents are still needed.
void CPlotWidget::PaintSeries(QPainter& painter, const PlotMapping& mapping, const std::vector<ChartSeries>& seriesList,
                              const QColor* colourOf, const Colours& colours, const std::array<double, 6>* dashes) const
{
    painter.setBrush(Qt::NoBrush);
    // Frequency charts have BuildPolylines() reduce the points. The Smith chart has no frequency
    // axis and relies on the thinning by distance below.
    const bool decimate = ChartHasFrequencyAxis(m_kind);
    const double width = mapping.Area().width;
    QList<qreal> pattern;
    if (dashes != nullptr) {
        // DashCount() takes a whole style, so one is put together around the dashes to find how
        // many of the six entries are in use.
        OverlayStyle style;
        style.dashes = *dashes;
        for (std::size_t index = 0; index < DashCount(style); ++index)
            pattern.append((*dashes)[index]);
    }
    for (const ChartSeries& series : seriesList) {
        const QColor& colour = colourOf != nullptr ? *colourOf : colours.curve[series.curve & 1];
        QPen pen(colour, 1.5);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::BevelJoin);
        if (!pattern.isEmpty())
            pen.setDashPattern(pattern);
        else if (series.dashed)
            pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        BuildPolylines(series, mapping, decimate, m_polylines);
        for (const std::vector<PixelPoint>& run : m_polylines) {
            // A point closer than half a pixel to the one before adds nothing
            // to the line: a long trace on the Smith chart draws as many
            // points as its path has pixels.
            m_points.clear();
            for (const PixelPoint& p : run) {
                // Compared with the last point kept, not the last one seen, so slow movement adds
                // up: from 0, 0.3 is dropped but 0.6 is kept.
                if (!m_points.empty() && std::abs(p.x - m_points.back().x()) < 0.5 &&
                    std::abs(p.y - m_points.back().y()) < 0.5)
                    continue;
                m_points.emplace_back(p.x, p.y);
            }
            // A run of several points that all fell together keeps its last one as well. It is
            // then drawn as a tiny line and not mistaken for a lone point, which gets a dot.
            if (run.size() > 1 && m_points.size() == 1)
                m_points.emplace_back(run.back().x, run.back().y);
            // Judged for each run on the points left after thinning, so one trace may have a dense
            // stretch drawn plainly and a sparse one drawn smoothly.
            const bool dense = DrawnPlainly(m_points, width, decimate);
            painter.setRenderHint(QPainter::Antialiasing, !dense);
            // An overlay's dashes are a pixel wide: the edited trace's wider
            // line stands out beside them, and thin dashes stroke three
            // times as fast as wide ones.
            pen.setWidthF(dense || !pattern.isEmpty() ? 1.0 : 1.5);
            painter.setPen(pen);
            if (m_points.size() == 1) {
                // A point alone between gaps is still seen.
                painter.setBrush(colour);
                painter.drawEllipse(m_points.front(), 1.5, 1.5);
                painter.setBrush(Qt::NoBrush);
            } else if (!m_points.empty()) {
                painter.drawPolyline(m_points.data(), static_cast<int>(m_points.size()));
            }
        }
        // A point off the axis by nature (no magnitude in dB, no finite VSWR)
        // is marked where it is pinned: a small triangle pointing off the
        // edge, one per few pixels however many points stand there, its
        // base cut at the frame's sides so that it never leaves the frame.
        const double left = mapping.Area().left;
        const double right = left + mapping.Area().width;
        QPainterPath marks;
        double lastMark = -1e9;
        for (const ChartSample& sample : series.samples) {
            // Gaps are not marked: they have no value at all, while a clipped sample has one
            // beyond the axis.
            if (!sample.clipped || sample.gap)
                continue;
            const QPointF p = SamplePoint(sample, mapping);
            // Counted from the last mark drawn: samples at 10, 11 and 13 give marks at 10 and 13.
            // Those outside the frame, as when zoomed, give none.
            if (std::abs(p.x() - lastMark) < 3.0 || p.x() < left || p.x() > right)
                continue;
            lastMark = p.x();
            // At the bottom edge the base lies 7 pixels above the point, at the top edge 7 below,
            // so the triangle stays inside and its tip touches the frame.
            const double base = p.y() - 7 * (sample.y < 0 ? 1.0 : -1.0); // pointing down at the bottom, up at the top
            const double baseLeft = std::max(left, p.x() - 4);
            const double baseRight = std::min(right, p.x() + 4);
            marks.addPolygon(QPolygonF({{baseLeft, base}, {baseRight, base}, {p.x(), p.y()}, {baseLeft, base}}));
        }
        if (!marks.isEmpty()) {
            // The last run may have switched antialiasing off.
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.fillPath(marks, colour);
        }
    }
}

// PaintSeries() takes one colour for its whole list, so the series go in one at a time, each with
// its own curve's colour made translucent.
void CPlotWidget::PaintFaded(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const
{
    if (!m_fadedShown)
        return;
    // The original behind the preview: its own colours, faded.
    for (const ChartSeries& series : m_fadedSeries) {
        QColor faded = colours.curve[series.curve & 1];
        faded.setAlphaF(kFadedAlpha);
        PaintSeries(painter, mapping, std::vector<ChartSeries>{series}, &faded, colours, nullptr);
    }
}

// Strokes the edited trace and then the failing stretches on top. Those apply to the log magnitude
// of the trace itself, so other charts and differences stop after the first step.
void CPlotWidget::PaintCurves(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const
{
    PaintSeries(painter, mapping, m_series, nullptr, colours, nullptr);
    if (m_failing.empty() || m_kind != ChartKind::LogMagnitude || !m_differenceName.isEmpty())
        return;
    // The stretches beyond a limit over the curve, wider, in the error colour.
    ChartSeries stretch;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(colours.error, 3.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    for (const FailingRun& run : m_failing) {
        const ChartSeries* series = nullptr;
        for (const ChartSeries& one : m_series)
            if (one.curve == run.curve)
                series = &one;
        // Guards against runs left from other curves: a run that is reversed or reaches past the
        // series is skipped, as its indices would leave the array.
        if (series == nullptr || run.first > run.last || run.last >= series->samples.size())
            continue;
        // The last index belongs to the run, hence the + 1: a run from 3 to 5 copies three
        // samples.
        stretch.samples.assign(series->samples.begin() + static_cast<std::ptrdiff_t>(run.first),
                               series->samples.begin() + static_cast<std::ptrdiff_t>(run.last) + 1);
        BuildPolylines(stretch, mapping, true, m_polylines);
        for (const std::vector<PixelPoint>& line : m_polylines) {
            m_points.clear();
            for (const PixelPoint& p : line)
                m_points.emplace_back(p.x, p.y);
            if (m_points.size() == 1) {
                // A point alone beyond a limit is still seen.
                painter.setBrush(colours.error);
                painter.drawEllipse(m_points.front(), 3.0, 3.0);
                painter.setBrush(Qt::NoBrush);
            } else {
                painter.drawPolyline(m_points.data(), static_cast<int>(m_points.size()));
            }
        }
    }
}

// Later overlays are painted over earlier ones, in the order of the legend. With a difference on
// show none are painted, in keeping with ShownTraces().
void CPlotWidget::PaintOverlays(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const
{
    if (!m_differenceName.isEmpty())
        return;
    for (const Overlay& overlay : m_overlays) {
        if (!overlay.visible)
            continue;
        const QColor colour = QColor::fromRgb(colours.dark ? OverlayStyleOf(overlay.style).darkRgb
                                                           : OverlayStyleOf(overlay.style).lightRgb);
        PaintSeries(painter, mapping, overlay.series, &colour, colours, &OverlayStyleOf(overlay.style).dashes);
    }
}

// Applies the same conditions under which ShownTraces() lets the limits into the axes, so limits
// that are drawn have been allowed for in the range.
void CPlotWidget::PaintLimits(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const
{
    if (m_limitSeries.empty() || m_kind != ChartKind::LogMagnitude || !m_differenceName.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(colours.limit, 2.0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (const ChartSeries& line : m_limitSeries) {
        BuildPolylines(line, mapping, false, m_polylines);
        for (const std::vector<PixelPoint>& run : m_polylines) {
            m_points.clear();
            for (const PixelPoint& p : run)
                m_points.emplace_back(p.x, p.y);
            if (m_points.size() == 1)  // a limit at one frequency only: a short tick
                painter.drawLine(m_points.front() - QPointF(4, 0), m_points.front() + QPointF(4, 0));
            else
                painter.drawPolyline(m_points.data(), static_cast<int>(m_points.size()));
        }
    }
}

// Places a marker on the first series by its frequency, which need not be one of the trace's
// points. Empty when there is no such marker or no place for it on this chart.
std::optional<QPointF> CPlotWidget::MarkerPoint(std::size_t number, const PlotMapping& mapping) const
{
    const std::optional<double> frequency = MarkerFrequency(number);
    if (!frequency || m_series.empty())
        return std::nullopt;
    const std::optional<SeriesReading> at =
        SeriesAt(m_series.front(), m_curves.curves[m_series.front().curve & 1], *frequency);
    if (!at) {
        // Without a reading there, a frequency chart can still show where the frequency is, so the
        // marker goes to the top edge. On a Smith chart a frequency alone has no place.
        if (!ChartHasFrequencyAxis(m_kind))
            return std::nullopt;
        return QPointF(mapping.X(*frequency), mapping.Area().top);
    }
    ChartSample sample{at->x, at->y};
    // An infinite reading is treated like a clipped sample, and SamplePoint() pins it to the edge
    // its sign points to.
    sample.clipped = std::isinf(at->y);
    return SamplePoint(sample, mapping);
}

// Draws markers 2 and up, and the numbers of all of them. Marker 1 therefore carries a number only
// while there are others to tell it from.
void CPlotWidget::PaintExtraMarkers(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const
{
    if (m_markers.empty())
        return;
    const QFontMetricsF metrics(painter.font());
    painter.setRenderHint(QPainter::Antialiasing, true);
    const PlotRect& area = mapping.Area();
    // Number 1 takes part for its label alone; PaintMarker() has already drawn its ring and line.
    for (std::size_t number = 1; number <= m_markers.size() + 1; ++number) {
        const std::optional<QPointF> point = MarkerPoint(number, mapping);
        if (!point)
            continue;
        if (number > 1) {
            if (ChartHasFrequencyAxis(m_kind)) {
                painter.setPen(QPen(colours.marker, 1, Qt::DotLine));
                painter.drawLine(QPointF(point->x(), area.top), QPointF(point->x(), area.top + area.height));
            }
            // A delta marker is a triangle, the others a diamond.
            QPolygonF shape;
            const double r = kMarkerRadius + 0.5;
            if (m_markers[number - 2].delta)
                shape << *point + QPointF(0, -r) << *point + QPointF(r, r * 0.8) << *point + QPointF(-r, r * 0.8);
            else
                shape << *point + QPointF(0, -r) << *point + QPointF(r, 0) << *point + QPointF(0, r)
                      << *point + QPointF(-r, 0);
            painter.setPen(QPen(colours.marker, 2));
            painter.setBrush(colours.background);
            painter.drawPolygon(shape);
            painter.setBrush(Qt::NoBrush);
        }
        // Its number above the point, inside the chart.
        const QString label = QString::number(number);
        const double width = metrics.horizontalAdvance(label) + 4;
        QRectF box(point->x() - width / 2, point->y() - kMarkerRadius - 3 - metrics.height(), width, metrics.height());
        // A point near the top has no room for the number above it, so the number goes below.
        if (box.top() < area.top)
            box.moveTop(point->y() + kMarkerRadius + 3);
        painter.setPen(colours.marker);
        DrawLabel(painter, metrics, box, Qt::AlignCenter, label);
    }
}

// Puts a ring on each series that has a point on the cursor's line, so with two curves there are
// two rings.
void CPlotWidget::PaintMarker(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const
{
    if (!m_markerLine)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    bool lineDrawn = false;
    for (const ChartSeries& series : m_series) {
        const std::optional<std::size_t> index = SampleOnLine(series, *m_markerLine);
        if (!index || series.samples[*index].gap)
            continue;
        const QPointF p = SamplePoint(series.samples[*index], mapping);
        // The series share the frequency, so one vertical line serves all; a second dashed line
        // over it would fill the gaps of the first.
        if (ChartHasFrequencyAxis(m_kind) && !lineDrawn) {
            painter.setPen(QPen(colours.marker, 1, Qt::DashLine));
            painter.drawLine(QPointF(p.x(), mapping.Area().top), QPointF(p.x(), mapping.Area().top + mapping.Area().height));
            lineDrawn = true;
        }
        painter.setPen(QPen(colours.marker, 2));
        painter.setBrush(colours.background);
        painter.drawEllipse(p, kMarkerRadius, kMarkerRadius);
        painter.setBrush(Qt::NoBrush);
    }
}

// Decides what the legend says. A single curve without other traces needs none, and the list is
// empty.
std::vector<CPlotWidget::LegendItem> CPlotWidget::LegendItems(const Colours& colours) const
{
    std::vector<LegendItem> items;
    const bool traces = !m_overlays.empty() || m_fadedShown || !m_differenceName.isEmpty();
    if (!traces && m_series.size() < 2)
        return items;
    // Without other traces the legend names the edited trace's curves; with
    // them it names the traces, the edited one first.
    QString edited = m_editedName.isEmpty() ? tr("Trace") : m_editedName;
    if (!m_differenceName.isEmpty())
        edited = tr("%1 \u2212 %2").arg(edited, m_differenceName);
    for (const ChartSeries& series : m_series) {
        QPen pen(colours.curve[series.curve & 1], 2);
        if (series.dashed)
            pen.setStyle(Qt::DashLine);
        const QString name = Text(series.name);
        // Three cases: the series' name where nothing else is shown, the trace's name where it has
        // one curve, and both where it has two, as in "Trace: " followed by the series' name.
        items.push_back({!traces ? name : m_series.size() < 2 ? edited : edited + QStringLiteral(": ") + name, pen});
    }
    if (m_fadedShown && m_faded.curveCount > 0) {
        QColor faded = colours.curve[0];
        faded.setAlphaF(kFadedAlpha);
        items.push_back({tr("Before the operation"), QPen(faded, 2)});
    }
    if (!m_differenceName.isEmpty())
        return items;
    // Hidden overlays stay in the legend, dimmed, since a click on their row is what brings them
    // back.
    for (std::size_t index = 0; index < m_overlays.size(); ++index) {
        const Overlay& overlay = m_overlays[index];
        const OverlayStyle& style = OverlayStyleOf(overlay.style);
        QPen pen(QColor::fromRgb(colours.dark ? style.darkRgb : style.lightRgb), 2);
        QList<qreal> pattern;
        for (std::size_t dash = 0; dash < DashCount(style); ++dash)
            pattern.append(style.dashes[dash]);
        pen.setDashPattern(pattern);
        items.push_back({overlay.name, pen, static_cast<int>(index), !overlay.visible});
    }
    return items;
}

// Works out the rows' places in the chart's top right corner. Painting and clicking both use it,
// so a row is hit where it is seen. The entries match the items one to one.
std::vector<CPlotWidget::LegendEntry> CPlotWidget::LegendLayout(const QRectF& chart, const QFontMetricsF& metrics,
                                                                const std::vector<LegendItem>& items) const
{
    std::vector<LegendEntry> entries;
    if (items.empty())
        return entries;
    const double line = metrics.height() + 2;
    const double sample = 26;
    const double cross = metrics.height();
    double width = 0;
    bool removable = false;
    for (const LegendItem& item : items) {
        width = std::max(width, metrics.horizontalAdvance(item.text));
        // A single removable row is enough to reserve room for the cross in all of them, which
        // keeps the box's right edge straight.
        removable = removable || item.overlay >= 0;
    }
    // Long file names are cut short: the legend keeps to under half the chart.
    const double most = std::max(60.0, chart.width() / 2 - sample - cross - 24);
    width = std::min(width, most);
    // In a chart 600 wide with a font 16 high, a text gets at most 300 - 26 - 16 - 24 = 234. The
    // box is then 234 + 26 + 16 + 22 = 298, just under half. In very narrow charts the least width
    // of 60 takes over.
    const double boxWidth = width + sample + 16 + (removable ? cross + 6 : 0);
    const double left = chart.right() - boxWidth - 6;
    double y = chart.top() + 6 + 4;
    for (const LegendItem& item : items) {
        LegendEntry entry;
        entry.rect = QRectF(left, y, boxWidth, line);
        entry.overlay = item.overlay;
        // Without an overlay the remove rectangle stays empty, which is how PaintLegend() knows to
        // draw no cross.
        if (item.overlay >= 0)
            entry.remove = QRectF(left + boxWidth - cross - 4, y + (line - cross) / 2, cross, cross);
        entries.push_back(entry);
        y += line;
    }
    return entries;
}

// The legend for hit testing. It measures with the widget's font, which Paint() also sets on its
// painter; with another font the clicks would miss the rows.
std::vector<CPlotWidget::LegendEntry> CPlotWidget::LegendEntries(const QRectF& rect) const
{
    if (!HasPoints())
        return {};
    const Colours colours = ColoursOf();
    return LegendLayout(LayoutOf(rect).chart, QFontMetricsF(font()), LegendItems(colours));
}

void CPlotWidget::PaintLegend(QPainter& painter, const QRectF& chart, const Colours& colours) const
{
    const std::vector<LegendItem> items = LegendItems(colours);
    if (items.empty())
        return;
    const QFontMetricsF metrics(painter.font());
    const std::vector<LegendEntry> entries = LegendLayout(chart, metrics, items);
    // The entries cannot be empty here, since there is one for each item. The first and last rows
    // span the whole box.
    const QRectF box = entries.front().rect.united(entries.back().rect).adjusted(0, -4, 0, 4);
    QColor fill = colours.background;
    fill.setAlphaF(0.85f);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colours.grid, 0));
    painter.setBrush(fill);
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Has to equal the sample width in LegendLayout(), or the text would not start where room was
    // left for it.
    const double sample = 26;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const LegendItem& item = items[index];
        const LegendEntry& entry = entries[index];
        const double middle = entry.rect.center().y();
        QPen pen = item.pen;
        if (item.hidden) {
            QColor dim = pen.color();
            dim.setAlphaF(0.3f);
            pen.setColor(dim);
        }
        painter.setPen(pen);
        painter.drawLine(QPointF(entry.rect.left() + 6, middle), QPointF(entry.rect.left() + 6 + sample, middle));
        const double textLeft = entry.rect.left() + sample + 12;
        const double textRight = entry.remove.isEmpty() ? entry.rect.right() - 4 : entry.remove.left() - 6;
        painter.setPen(item.hidden ? colours.dimText : colours.text);
        // The strike-out is set on the painter's font for this row and taken off again below, so
        // that the next rows and the readout are not struck through.
        QFont font = painter.font();
        font.setStrikeOut(item.hidden);
        painter.setFont(font);
        DrawLabel(painter, metrics, QRectF(textLeft, entry.rect.top(), textRight - textLeft, entry.rect.height()),
                  Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(item.text, Qt::ElideMiddle, textRight - textLeft));
        font.setStrikeOut(false);
        painter.setFont(font);
        if (!entry.remove.isEmpty()) {
            // The remove button: a cross.
            const QRectF cross = entry.remove.adjusted(3, 3, -3, -3);
            painter.setPen(QPen(colours.dimText, 1.5));
            painter.drawLine(cross.topLeft(), cross.bottomRight());
            painter.drawLine(cross.topRight(), cross.bottomLeft());
        }
    }
}

// Rings the point near the mouse and puts its readout in a box beside it. It is left out during a
// zoom drag, where it would cover the rectangle.
void CPlotWidget::PaintHover(QPainter& painter, const PlotMapping& mapping, const QRectF& rect,
                             const Colours& colours) const
{
    if (!m_hover || m_dragging)
        return;
    const ChartSample& sample = m_series[m_hover->series].samples[m_hover->sample];
    const QPointF p = SamplePoint(sample, mapping);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colours.text, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(p, kMarkerRadius + 2, kMarkerRadius + 2);

    const QString readout = HoverReadout();
    if (readout.isEmpty())
        return;
    // The readout in a box beside the point, wrapped and cut short to the
    // widget's width, kept inside the widget.
    const QFontMetricsF metrics(painter.font());
    const double most = std::max(1.0, rect.width() - 16);
    QStringList lines;
    double width = 0;
    for (const std::wstring& line : WrapReadout(readout.toStdWString(), most, WidthsIn(metrics))) {
        lines.append(metrics.elidedText(Text(line), Qt::ElideRight, most));
        width = std::max(width, metrics.horizontalAdvance(lines.back()));
    }
    // The box starts below and to the right of the point and changes sides where it does not fit.
    // With a point at 390 in a widget 400 wide, a box of 120 would end at 522, so it is moved to
    // end at 378.
    QRectF box(0, 0, width + 12, metrics.height() * static_cast<double>(lines.size()) + 8);
    box.moveTopLeft(p + QPointF(12, 12));
    if (box.right() > rect.right() - 2)
        box.moveRight(p.x() - 12);
    if (box.bottom() > rect.bottom() - 2)
        box.moveBottom(p.y() - 12);
    // The left and top limits come last and win: a box too large for either side still shows the
    // beginning of its text.
    box.moveLeft(std::max(box.left(), rect.left() + 2));
    box.moveTop(std::max(box.top(), rect.top() + 2));
    QColor fill = colours.background;
    fill.setAlphaF(0.92f);
    painter.setPen(QPen(colours.axis, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(colours.text);
    double top = box.top() + 4;
    for (const QString& line : lines) {
        DrawLabel(painter, metrics, QRectF(box.left() + 6, top, box.width() - 12, metrics.height()),
                  Qt::AlignLeft | Qt::AlignTop, line);
        top += metrics.height();
    }
}

// ---- the mouse ----

std::optional<SampleRef> CPlotWidget::SampleNear(QPointF position) const
{
    // Overlays are not searched, so a hover or a click can only find a point of the edited trace.
    if (m_curves.curveCount == 0)
        return std::nullopt;
    return NearestSample(m_series, ChartMapping(rect()), position.x(), position.y(), kNearestDistance);
}

// Only notes where the left button went down and which marker is there; whether it is a click, a
// marker drag or a zoom shows in the moves that follow.
void CPlotWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF position = event->position();
    // The legend's entries of the overlays: a click hides or shows one, its cross removes it.
    const std::vector<LegendEntry> legend = LegendEntries(rect());
    for (const LegendEntry& entry : legend) {
        // The rows of the edited and the faded trace do nothing, so a press on them counts as one
        // on the chart beneath.
        if (entry.overlay < 0)
            continue;
        // The cross lies inside the row's rectangle, so it has to be tested first or it would
        // merely toggle the overlay.
        if (entry.remove.contains(position)) {
            emit OverlayRemoveClicked(static_cast<std::size_t>(entry.overlay));
            // Leaving before m_pressPosition is set means that the moves and the release after a
            // legend click start nothing on the chart.
            return;
        }
        if (entry.rect.contains(position)) {
            emit OverlayToggled(static_cast<std::size_t>(entry.overlay));
            return;
        }
    }
    m_pressPosition = position;
    m_dragPosition = position;
    m_dragging = false;
    m_markerDragging = false;
    // Zero stands for no marker, as the numbers start at 1.
    m_draggedMarker = MarkerNear(position);
}

// Serves three states: dragging a marker, dragging a zoom rectangle, and moving about with the
// hover following.
void CPlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    if (m_pressPosition) {
        const QPointF moved = position - *m_pressPosition;
        const bool beyond = std::hypot(moved.x(), moved.y()) > kClickSlop;
        // A marker under the press takes precedence over a zoom. Once the slop has been passed the
        // drag goes on, even if the mouse comes back to where it started.
        if (m_draggedMarker != 0 && (m_markerDragging || beyond)) {
            m_markerDragging = true;
            DragMarkerTo(m_draggedMarker, position);
            return;
        }
        // Kept once set, for the same reason: returning to the start must not turn a drag into a
        // click.
        m_dragging = m_dragging || beyond;
        m_dragPosition = position;
        if (m_dragging) {
            update();
            return;
        }
    }
    const std::optional<SampleRef> hover = SampleNear(position);
    // Repaints only when another point is found, since the mouse sends far more moves than there
    // are changes.
    const bool changed = hover.has_value() != m_hover.has_value() ||
                         (hover && (hover->series != m_hover->series || hover->sample != m_hover->sample));
    m_hover = hover;
    m_hoverPosition = position;
    if (changed)
        update();
}

// Ends what the press began. A release without a recorded press, as after a click in the legend or
// a double-click, is passed on.
void CPlotWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressPosition) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF press = *m_pressPosition;
    const bool dragged = m_dragging;
    // The state is cleared before any signal goes out, so a listener that causes a repaint or
    // another event finds no drag in progress.
    m_pressPosition.reset();
    m_dragging = false;
    m_draggedMarker = 0;
    // A marker drag has been applied move by move already; leaving here keeps it from also
    // counting as a click.
    if (m_markerDragging) {
        m_markerDragging = false;
        update();
        return;
    }
    if (!dragged) {
        if (const std::optional<SampleRef> near = SampleNear(event->position()))
            emit PointClicked(m_series[near->series].samples[near->sample].line);
        update();
        return;
    }
    update();
    if (!HasPoints())
        return;
    const QPointF release = event->position();
    // Returns false for a rectangle it does not accept, and the view then stays as it is without a
    // signal.
    if (m_zoom.ZoomToRectangle(ChartMapping(rect()), {press.x(), press.y()}, {release.x(), release.y()},
                               m_kind == ChartKind::Smith))
        ZoomChangedTo();
}

// Finds the marker a press takes hold of, or 0. It relies on MarkerPoint(), the same places the
// markers are painted at.
std::size_t CPlotWidget::MarkerNear(QPointF position) const
{
    if (m_curves.curveCount == 0)
        return 0;
    const PlotMapping mapping = ChartMapping(rect());
    const PlotRect& area = mapping.Area();
    const bool frequencyChart = ChartHasFrequencyAxis(m_kind);
    // The later markers stand over the earlier ones: they are found first.
    for (std::size_t number = m_markers.size() + 1; number >= 1; --number) {
        const std::optional<QPointF> point = MarkerPoint(number, mapping);
        if (!point)
            continue;
        if (frequencyChart) {
            // In a frequency chart the whole vertical line can be gripped, 5 pixels to either
            // side, but not outside the frame, where the labels are.
            if (std::abs(position.x() - point->x()) <= kMarkerGrip && position.y() >= area.top &&
                position.y() <= area.top + area.height)
                return number;
        } else if (std::hypot(position.x() - point->x(), position.y() - point->y()) <= kMarkerGrip + kMarkerRadius) {
            return number;
        }
    }
    return 0;
}

// Finds the point of the first curve closest to the mouse, at any distance, so that a dragged
// marker keeps following. SampleNear() in contrast gives up beyond 16 pixels.
std::optional<std::size_t> CPlotWidget::PointNear(QPointF position) const
{
    if (m_curves.curveCount == 0 || m_curves.curves[0].empty() || m_series.empty())
        return std::nullopt;
    const PlotMapping mapping = ChartMapping(rect());
    const std::vector<CurvePoint>& points = m_curves.curves[0];
    std::optional<std::size_t> nearest;
    double best = INFINITY;
    const bool frequencyChart = ChartHasFrequencyAxis(m_kind);
    const double frequency = mapping.DataX(position.x());
    // Bounded by both lists, as points and samples are used under one index.
    for (std::size_t index = 0; index < points.size() && index < m_series.front().samples.size(); ++index) {
        double distance = 0;
        if (frequencyChart) {
            // Only the frequency counts here: the marker follows the mouse sideways, whatever its
            // height above the curve.
            distance = std::abs(points[index].frequency - frequency);
        } else {
            const ChartSample& sample = m_series.front().samples[index];
            if (sample.gap)
                continue;
            const QPointF p = SamplePoint(sample, mapping);
            distance = std::hypot(p.x() - position.x(), p.y() - position.y());
        }
        // Distances that are not finite are passed over. With equal distances the first point
        // wins, so of two points at one frequency the earlier is taken.
        if (std::isfinite(distance) && distance < best) {
            best = distance;
            nearest = index;
        }
    }
    return nearest;
}

// Moves a marker from point to point of the first curve, never between them.
void CPlotWidget::DragMarkerTo(std::size_t number, QPointF position)
{
    const std::optional<std::size_t> index = PointNear(position);
    if (!index)
        return;
    const CurvePoint& point = m_curves.curves[0][*index];
    // Nothing is moved here: the signal gives the line, and marker 1 follows when SetMarkerLine()
    // is called with it.
    if (number == 1) {
        // Marker 1 is the cursor's: the text cursor goes along.
        emit PointClicked(point.line);
        return;
    }
    // The list may have been replaced during the drag, so the number is checked again. An
    // unchanged frequency is skipped, which spares a new table for each small movement.
    if (number - 2 < m_markers.size() && m_markers[number - 2].frequency != point.frequency) {
        m_markers[number - 2].frequency = point.frequency;
        UpdateTable();
        update();
    }
}

void CPlotWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // Without curves of the edited trace there is nothing to put a marker on, and the event goes
    // to the base class.
    if (m_curves.curveCount == 0) {
        QWidget::contextMenuEvent(event);
        return;
    }
    const QPointF position = event->pos();
    const std::size_t near = MarkerNear(position);
    std::optional<double> frequency;
    // A point close to the mouse gives the frequency; failing that, the nearest point of the first
    // curve does, so the menu can add a marker anywhere in the chart.
    if (const std::optional<SampleRef> sample = SampleNear(position)) {
        const ChartSeries& series = m_series[sample->series];
        frequency = m_curves.curves[series.curve & 1][sample->sample].frequency;
    } else if (const std::optional<std::size_t> index = PointNear(position)) {
        frequency = m_curves.curves[0][*index].frequency;
    }
    QMenu menu(this);
    QAction* add = menu.addAction(tr("Add Marker Here"));
    // The same limit as in AddMarker(), so the entry is greyed out where the call would be
    // refused.
    add->setEnabled(frequency.has_value() && m_markers.size() + 1 < kMaxMarkers);
    QAction* remove = nullptr;
    QAction* delta = nullptr;
    if (near >= 2) {
        remove = menu.addAction(tr("Delete Marker %1").arg(near));
        delta = menu.addAction(tr("Marker %1 Relative to Marker 1").arg(near));
        delta->setCheckable(true);
        delta->setChecked(m_markers[near - 2].delta);
    }
    // Null when the menu is dismissed. The pointers remove and delta are null too when no marker
    // is near, so chosen has to be tested for null before it is compared with them.
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == add && frequency)
        (void)AddMarker(*frequency);
    else if (chosen != nullptr && chosen == remove)
        RemoveMarker(near);
    else if (chosen != nullptr && chosen == delta)
        SetMarkerDelta(near, delta->isChecked());
}

// Qt sends this in place of the second press, so no press is recorded and the release that follows
// does nothing. The first click has already acted as an ordinary click.
void CPlotWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ResetZoom();
}

void CPlotWidget::wheelEvent(QWheelEvent* event)
{
    // Ignored events go on to the parent, so sideways scrolling, or a wheel over an empty plot,
    // can still scroll what surrounds it.
    if (!HasPoints() || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    // A usual wheel reports 120 for each notch: 240 gives two steps, and a fine-grained one
    // reporting 30 gives a quarter step.
    if (m_zoom.ZoomByWheel(ChartMapping(rect()), {at.x(), at.y()}, event->angleDelta().y() / 120.0,
                           m_kind == ChartKind::Smith))
        ZoomChangedTo();
    // Accepted even when the zoom has reached its end, so that the surroundings do not suddenly
    // start to scroll.
    event->accept();
}

bool CPlotWidget::event(QEvent* event)
{
    // Where no point is near, the tooltip tells how the plot is worked; near
    // a point the chart shows the point's readout instead.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Uses the same search as the hover, so the tooltip and the hover box do not appear
        // together.
        if (m_curves.curveCount == 0 || SampleNear(help->pos()))
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), toolTip(), this);
        // The event is dealt with in both cases; passed on, QWidget would show the tooltip by
        // itself, near a point as well.
        return true;
    }
    return QWidget::event(event);
}

void CPlotWidget::leaveEvent(QEvent* event)
{
    // No move event reports that the mouse has left, so the ring and its box would stay on the
    // chart.
    if (m_hover) {
        m_hover.reset();
        update();
    }
    QWidget::leaveEvent(event);
}

void CPlotWidget::changeEvent(QEvent* event)
{
    // Both change the look but not the values, so the series and the marker table are kept and
    // just the layout is made anew.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        Invalidate();
    QWidget::changeEvent(event);
}
