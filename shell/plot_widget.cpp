#include "shell/plot_widget.h"

#include "plot/axis_ticks.h"
#include "plot/smith_grid.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kClickSlop = 4.0;        // a press that moves less is a click, not a drag
constexpr double kNearestDistance = 16.0; // how far from a point the mouse still finds it
constexpr double kWheelStep = 0.85;       // the span one wheel notch leaves
constexpr double kMarkerRadius = 4.5;
constexpr double kDensePerColumn = 2.5;   // more points per pixel column: a band of strokes, drawn plainly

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

/// How many ticks an axis of a length has room for.
int TicksFor(double length, double perTick)
{
    return std::max(2, static_cast<int>(length / perTick));
}

bool IsDark(const QColor& background)
{
    return background.lightness() < 128;
}

/// A range of a zoom that keeps the Smith chart round: both spans the larger one.
std::pair<AxisRange, AxisRange> SquareRanges(AxisRange x, AxisRange y)
{
    const double span = std::max(x.high - x.low, y.high - y.low);
    const double cx = (x.low + x.high) / 2.0;
    const double cy = (y.low + y.high) / 2.0;
    return {{cx - span / 2.0, cx + span / 2.0}, {cy - span / 2.0, cy + span / 2.0}};
}

/// Draws one line of text aligned in rect (left, right or centred across;
/// top, bottom or centred down): plain text at a point, far cheaper than the
/// layout drawText makes of a rectangle.
void DrawLabel(QPainter& painter, const QFontMetricsF& metrics, const QRectF& rect, Qt::Alignment alignment,
               const QString& text)
{
    const double width = metrics.horizontalAdvance(text);
    double x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - width / 2;
    double baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    if (alignment & Qt::AlignTop)
        baseline = rect.top() + metrics.ascent();
    else if (alignment & Qt::AlignBottom)
        baseline = rect.bottom() - metrics.descent();
    painter.drawText(QPointF(x, baseline), text);
}

/// Lines of text from the top left of rect down, one label each.
void DrawLines(QPainter& painter, const QFontMetricsF& metrics, const QRectF& rect, const QString& text)
{
    double top = rect.top();
    for (const QString& line : text.split(u'\n')) {
        DrawLabel(painter, metrics, QRectF(rect.left(), top, rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                  line);
        top += metrics.height();
    }
}

} // namespace

struct CPlotWidget::Colours {
    QColor background;
    QColor text;
    QColor dimText;
    QColor axis;
    QColor grid;
    QColor curve[2];
    QColor marker;
};

CPlotWidget::CPlotWidget(QWidget* parent) : QWidget(parent)
{
    // The edit control keeps the keyboard: the plot is worked with the mouse.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
    Recompute();
}

CPlotWidget::~CPlotWidget() = default;

// ---- what is drawn ----

void CPlotWidget::SetCurves(const TraceCurves& curves)
{
    m_curves = curves;
    Recompute();
}

void CPlotWidget::SetKind(ChartKind kind)
{
    if (kind == m_kind)
        return;
    // The zoom of one chart's units means nothing in another's.
    m_kind = kind;
    m_zoom.reset();
    Recompute();
    emit ZoomChanged();
}

void CPlotWidget::SetUnwrapPhase(bool unwrap)
{
    if (unwrap == m_options.unwrapPhase)
        return;
    m_options.unwrapPhase = unwrap;
    if (m_kind == ChartKind::Phase && m_zoom) {
        m_zoom.reset();
        emit ZoomChanged();
    }
    Recompute();
}

void CPlotWidget::SetMarkerLine(std::optional<std::size_t> line)
{
    if (line == m_markerLine)
        return;
    m_markerLine = line;
    update();
}

void CPlotWidget::ResetZoom()
{
    if (!m_zoom)
        return;
    m_zoom.reset();
    update();
    emit ZoomChanged();
}

void CPlotWidget::Recompute()
{
    ComputeSeries(m_curves, m_kind, m_options, m_series);
    // Sample indices of the old series mean nothing now.
    m_hover.reset();
    update();
}

QString CPlotWidget::HoverReadout() const
{
    if (!m_hover)
        return {};
    return Text(MarkerReadout(m_curves, m_kind, m_options, m_series[m_hover->series].samples[m_hover->sample].line));
}

// ---- geometry ----

CPlotWidget::Layout CPlotWidget::LayoutOf(const QRectF& rect) const
{
    const QFontMetricsF metrics(font());
    const double line = metrics.height();
    const int readoutLines = std::max(1, m_curves.curveCount);
    Layout layout;
    layout.readout = QRectF(rect.left() + 8, rect.top() + 4, rect.width() - 16, readoutLines * line);
    const double top = layout.readout.bottom() + 4;
    if (m_kind == ChartKind::Smith) {
        // Room around the circle for the reactance labels.
        const double margin = metrics.horizontalAdvance(QStringLiteral("-j0.5")) + 4;
        layout.chart = QRectF(rect.left() + margin, top + line, rect.width() - 2 * margin,
                              rect.bottom() - top - line - margin);
        return layout;
    }
    const double left = metrics.horizontalAdvance(QStringLiteral("-0000.00")) + 10;
    const double right = metrics.horizontalAdvance(QStringLiteral("000.0 MHz")) / 2 + 6;
    const double chartTop = top + line * 1.5; // the value unit stands above the axis's top label
    const double bottom = line + 10;
    layout.chart = QRectF(rect.left() + left, chartTop, rect.width() - left - right, rect.bottom() - chartTop - bottom);
    return layout;
}

CPlotWidget::Zoom CPlotWidget::DataExtent(const QRectF& chart) const
{
    if (m_kind == ChartKind::Smith)
        return {{-1.0, 1.0}, {-1.0, 1.0}};
    AxisRange x = DataRange(m_series, true);
    // One frequency alone still gets an axis around it; otherwise the axis
    // ends where the trace does.
    if (!(x.high > x.low))
        x = RoundedRange(x.low, x.high, TicksFor(chart.width(), 90));
    const AxisRange y = DataRange(m_series, false);
    // A little room above and below, so that no curve runs along the frame;
    // values that are never negative (VSWR, a magnitude) keep a floor of 0.
    const double room = (y.high - y.low) * 0.04;
    const double low = y.low >= 0.0 ? std::max(0.0, y.low - room) : y.low - room;
    return {x, RoundedRange(low, y.high + room, TicksFor(chart.height(), 40))};
}

PlotMapping CPlotWidget::ChartMapping(const QRectF& rect) const
{
    const QRectF chart = LayoutOf(rect).chart;
    if (m_kind == ChartKind::Smith) {
        const PlotMapping whole = SmithMapping(PlotRectOf(chart));
        if (!m_zoom)
            return whole;
        return PlotMapping(whole.Area(), m_zoom->x, m_zoom->y);
    }
    const Zoom ranges = m_zoom ? *m_zoom : DataExtent(chart);
    return PlotMapping(PlotRectOf(chart), ranges.x, ranges.y);
}

QPointF CPlotWidget::SamplePoint(const ChartSample& sample, const PlotMapping& mapping) const
{
    if (!sample.clipped)
        return {mapping.X(sample.x), mapping.Y(sample.y)};
    const PlotRect& area = mapping.Area();
    return {mapping.X(sample.x), sample.y < 0 ? area.top + area.height : area.top};
}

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
    return result;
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

QImage CPlotWidget::Render(QSize size, qreal devicePixelRatio) const
{
    QImage image(QSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    Paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

void CPlotWidget::Paint(QPainter& painter, const QRectF& rect) const
{
    const Colours colours = ColoursOf();
    painter.save();
    painter.setFont(font());
    if (m_curves.curveCount == 0) {
        painter.fillRect(rect, colours.background);
        painter.setPen(colours.dimText);
        painter.drawText(rect, Qt::AlignCenter, tr("No points to plot"));
        painter.restore();
        return;
    }

    const Layout layout = LayoutOf(rect);
    const PlotMapping mapping = ChartMapping(rect);
    // On pixels (the screen, an image) the backdrop (background, grid, axes
    // and their labels) is drawn once per size, range and palette and copied
    // after that: typing changes the curves, seldom the axes. An SVG gets it
    // drawn as lines and text.
    const QPaintDevice* device = painter.device();
    const bool pixels = device != nullptr && (device->devType() == QInternal::Image ||
                                              device->devType() == QInternal::Widget ||
                                              device->devType() == QInternal::Pixmap);
    if (pixels) {
        const qreal ratio = device->devicePixelRatioF();
        const BackdropKey key{rect.size(), ratio, m_kind, mapping.XRange().low, mapping.XRange().high,
                              mapping.YRange().low, mapping.YRange().high, colours.background.rgba(),
                              colours.text.rgba(), painter.font().toString()};
        if (m_backdrop.isNull() || !(key == m_backdropKey)) {
            m_backdrop = QImage((rect.size() * ratio).toSize(), QImage::Format_RGB32);
            m_backdrop.setDevicePixelRatio(ratio);
            QPainter backdrop(&m_backdrop);
            backdrop.setFont(painter.font());
            backdrop.translate(-rect.topLeft());
            PaintBackdrop(backdrop, rect, mapping, colours);
            m_backdropKey = key;
        }
        painter.drawImage(rect.topLeft(), m_backdrop);
    } else {
        PaintBackdrop(painter, rect, mapping, colours);
    }

    painter.save();
    // Unzoomed, every point lies in the chart (those off the axis are pinned
    // to its edge); a clip would only slow the stroking down.
    if (m_zoom)
        painter.setClipRect(m_kind == ChartKind::Smith ? layout.chart.adjusted(-2, -2, 2, 2) : RectOf(mapping.Area()));
    PaintCurves(painter, mapping, colours);
    PaintMarker(painter, mapping, colours);
    painter.restore();

    PaintLegend(painter, layout.chart, colours);

    // The marker's readout above the chart, the chart's name at its right.
    const QFontMetricsF metrics(painter.font());
    painter.setPen(colours.dimText);
    DrawLabel(painter, metrics, layout.readout, Qt::AlignRight | Qt::AlignTop, Text(ChartKindName(m_kind)));
    if (m_markerLine) {
        painter.setPen(colours.text);
        DrawLines(painter, metrics, layout.readout, Text(MarkerReadout(m_curves, m_kind, m_options, *m_markerLine)));
    }
    PaintHover(painter, mapping, rect, colours);

    if (m_dragging && m_pressPosition) {
        QColor fill = colours.marker;
        fill.setAlphaF(0.12f);
        painter.setPen(QPen(colours.marker, 1, Qt::DashLine));
        painter.setBrush(fill);
        painter.drawRect(QRectF(*m_pressPosition, m_dragPosition).normalized());
    }
    painter.restore();
}

void CPlotWidget::PaintBackdrop(QPainter& painter, const QRectF& rect, const PlotMapping& mapping,
                                const Colours& colours) const
{
    painter.fillRect(rect, colours.background);
    if (m_kind == ChartKind::Smith)
        PaintSmithGrid(painter, mapping, colours);
    else
        PaintFrequencyAxes(painter, mapping, colours);
}

void CPlotWidget::PaintFrequencyAxes(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const
{
    const QRectF area = RectOf(mapping.Area());
    const QFontMetricsF metrics(painter.font());
    const double line = metrics.height();
    const std::vector<AxisTick> xTicks = FrequencyTicks(mapping.XRange(), TicksFor(area.width(), 90));
    const std::vector<AxisTick> yTicks = ValueTicks(mapping.YRange(), TicksFor(area.height(), 40));

    // Grid lines one device pixel wide on whole pixels: crisp at any ratio.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colours.grid, 0));
    for (const AxisTick& tick : xTicks) {
        const double x = std::round(mapping.X(tick.value));
        if (x >= area.left() && x <= area.right())
            painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (const AxisTick& tick : yTicks) {
        const double y = std::round(mapping.Y(tick.value));
        if (y >= area.top() && y <= area.bottom())
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter.setPen(QPen(colours.axis, 0));
    painter.drawRect(area);

    painter.setPen(colours.text);
    for (const AxisTick& tick : xTicks) {
        const double x = mapping.X(tick.value);
        if (x < area.left() - 0.5 || x > area.right() + 0.5)
            continue;
        const QString label = Text(tick.label);
        const double width = metrics.horizontalAdvance(label);
        DrawLabel(painter, metrics, QRectF(x - width / 2 - 2, area.bottom() + 4, width + 4, line), Qt::AlignCenter, label);
    }
    const double labelWidth = area.left() - 6;
    for (const AxisTick& tick : yTicks) {
        const double y = mapping.Y(tick.value);
        if (y < area.top() - 0.5 || y > area.bottom() + 0.5)
            continue;
        DrawLabel(painter, metrics, QRectF(0, y - line / 2, labelWidth, line), Qt::AlignRight | Qt::AlignVCenter,
                  Text(tick.label));
    }
    const QString unit = Text(ChartValueUnit(m_kind));
    if (!unit.isEmpty()) {
        painter.setPen(colours.dimText);
        DrawLabel(painter, metrics, QRectF(0, area.top() - line * 1.5 - 1, labelWidth, line),
                  Qt::AlignRight | Qt::AlignBottom, unit);
    }
}

void CPlotWidget::PaintSmithGrid(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const
{
    const QFontMetricsF metrics(painter.font());
    const double scale = mapping.X(1.0) - mapping.X(0.0); // pixels per unit of gamma
    const auto point = [&mapping](double x, double y) { return QPointF(mapping.X(x), mapping.Y(y)); };
    const auto circleRect = [&](double cx, double cy, double r) {
        return QRectF(mapping.X(cx - r), mapping.Y(cy + r), 2 * r * scale, 2 * r * scale);
    };

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.grid, 1));
    for (const double value : SmithGridValues()) {
        const GridCircle resistance = ConstantResistanceCircle(value);
        painter.drawEllipse(circleRect(resistance.cx, resistance.cy, resistance.r));
        // A reactance circle inside the unit circle: the short arc from
        // gamma = 1 to where it meets the unit circle (its centre lies outside).
        for (const double sign : {1.0, -1.0}) {
            const GridCircle reactance = ConstantReactanceCircle(sign * value);
            const std::complex<double> end = SmithLabelPosition(false, sign * value);
            const double start = std::atan2(0.0 - reactance.cy, 1.0 - reactance.cx);
            double sweep = std::atan2(end.imag() - reactance.cy, end.real() - reactance.cx) - start;
            while (sweep > std::numbers::pi)
                sweep -= 2 * std::numbers::pi;
            while (sweep <= -std::numbers::pi)
                sweep += 2 * std::numbers::pi;
            QPainterPath arc;
            const QRectF box = circleRect(reactance.cx, reactance.cy, reactance.r);
            const double degrees = 180.0 / std::numbers::pi;
            arc.arcMoveTo(box, start * degrees);
            arc.arcTo(box, start * degrees, sweep * degrees);
            painter.drawPath(arc);
        }
    }
    painter.drawLine(point(-1.0, 0.0), point(1.0, 0.0));
    painter.setPen(QPen(colours.axis, 1.2));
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
            const QPointF c = q + out / length * (std::max(width, line) / 2 + 3);
            DrawLabel(painter, metrics, QRectF(c.x() - width / 2, c.y() - line / 2, width, line), Qt::AlignCenter, text);
        }
    }
    const QRectF circle = circleRect(0.0, 0.0, 1.0);
    DrawLabel(painter, metrics, QRectF(circle.left(), circle.bottom() - line, line * 6, line * 2),
              Qt::AlignLeft | Qt::AlignBottom, tr("Z0 = %1 Ω").arg(m_options.referenceImpedance));
}

bool CPlotWidget::DrawnPlainly(std::span<const QPointF> points, double areaWidth, bool frequencyChart)
{
    if (frequencyChart)
        return static_cast<double>(points.size()) >= areaWidth * kDensePerColumn;
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    return points.size() > 1 && length < static_cast<double>(points.size() - 1);
}

void CPlotWidget::PaintCurves(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const
{
    painter.setBrush(Qt::NoBrush);
    const bool decimate = ChartHasFrequencyAxis(m_kind);
    const double width = mapping.Area().width;
    for (const ChartSeries& series : m_series) {
        const QColor& colour = colours.curve[series.curve & 1];
        QPen pen(colour, 1.5);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::BevelJoin);
        if (series.dashed)
            pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        BuildPolylines(series, mapping, decimate, m_polylines);
        for (const std::vector<PixelPoint>& run : m_polylines) {
            // A point closer than half a pixel to the one before adds nothing
            // to the line: a long trace on the Smith chart draws as many
            // points as its path has pixels.
            m_points.clear();
            for (const PixelPoint& p : run) {
                if (!m_points.empty() && std::abs(p.x - m_points.back().x()) < 0.5 &&
                    std::abs(p.y - m_points.back().y()) < 0.5)
                    continue;
                m_points.emplace_back(p.x, p.y);
            }
            if (run.size() > 1 && m_points.size() == 1)
                m_points.emplace_back(run.back().x, run.back().y);
            const bool dense = DrawnPlainly(m_points, width, decimate);
            painter.setRenderHint(QPainter::Antialiasing, !dense);
            pen.setWidthF(dense ? 1.0 : 1.5);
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
        // edge, one per few pixels however many points stand there.
        QPainterPath marks;
        double lastMark = -1e9;
        for (const ChartSample& sample : series.samples) {
            if (!sample.clipped || sample.gap)
                continue;
            const QPointF p = SamplePoint(sample, mapping);
            if (std::abs(p.x() - lastMark) < 3.0)
                continue;
            lastMark = p.x();
            const double d = sample.y < 0 ? 1.0 : -1.0; // down at the bottom, up at the top
            marks.addPolygon(QPolygonF({{p.x() - 4, p.y() - 7 * d}, {p.x() + 4, p.y() - 7 * d}, {p.x(), p.y()}, {p.x() - 4, p.y() - 7 * d}}));
        }
        if (!marks.isEmpty()) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.fillPath(marks, colour);
        }
    }
}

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

void CPlotWidget::PaintLegend(QPainter& painter, const QRectF& chart, const Colours& colours) const
{
    if (m_series.size() < 2)
        return;
    const QFontMetricsF metrics(painter.font());
    const double line = metrics.height();
    const double sample = 22;
    double width = 0;
    for (const ChartSeries& series : m_series)
        width = std::max(width, metrics.horizontalAdvance(Text(series.name)));
    const QRectF box(chart.right() - width - sample - 20, chart.top() + 6, width + sample + 14,
                     line * static_cast<double>(m_series.size()) + 8);
    QColor fill = colours.background;
    fill.setAlphaF(0.85f);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colours.grid, 0));
    painter.setBrush(fill);
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    double y = box.top() + 4;
    for (const ChartSeries& series : m_series) {
        QPen pen(colours.curve[series.curve & 1], 2);
        if (series.dashed)
            pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(box.left() + 6, y + line / 2), QPointF(box.left() + 6 + sample, y + line / 2));
        painter.setPen(colours.text);
        DrawLabel(painter, metrics, QRectF(box.left() + sample + 10, y, width + 2, line), Qt::AlignLeft | Qt::AlignVCenter,
                  Text(series.name));
        y += line;
    }
}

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
    const QFontMetricsF metrics(painter.font());
    QRectF box = metrics.boundingRect(QRectF(0, 0, rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignTop, readout);
    box.adjust(-6, -4, 6, 4);
    // Beside the point, kept inside the chart.
    box.moveTopLeft(p + QPointF(12, 12));
    if (box.right() > rect.right() - 2)
        box.moveRight(p.x() - 12);
    if (box.bottom() > rect.bottom() - 2)
        box.moveBottom(p.y() - 12);
    box.moveLeft(std::max(box.left(), rect.left() + 2));
    box.moveTop(std::max(box.top(), rect.top() + 2));
    QColor fill = colours.background;
    fill.setAlphaF(0.92f);
    painter.setPen(QPen(colours.axis, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(colours.text);
    painter.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, readout);
}

// ---- the mouse ----

std::optional<SampleRef> CPlotWidget::SampleNear(QPointF position) const
{
    if (m_curves.curveCount == 0)
        return std::nullopt;
    return NearestSample(m_series, ChartMapping(rect()), position.x(), position.y(), kNearestDistance);
}

void CPlotWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressPosition = event->position();
    m_dragPosition = event->position();
    m_dragging = false;
}

void CPlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    if (m_pressPosition) {
        const QPointF moved = position - *m_pressPosition;
        m_dragging = m_dragging || std::hypot(moved.x(), moved.y()) > kClickSlop;
        m_dragPosition = position;
        if (m_dragging) {
            update();
            return;
        }
    }
    const std::optional<SampleRef> hover = SampleNear(position);
    const bool changed = hover.has_value() != m_hover.has_value() ||
                         (hover && (hover->series != m_hover->series || hover->sample != m_hover->sample));
    m_hover = hover;
    m_hoverPosition = position;
    if (changed)
        update();
}

void CPlotWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressPosition) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF press = *m_pressPosition;
    const bool dragged = m_dragging;
    m_pressPosition.reset();
    m_dragging = false;
    if (!dragged) {
        if (const std::optional<SampleRef> near = SampleNear(event->position()))
            emit PointClicked(m_series[near->series].samples[near->sample].line);
        update();
        return;
    }
    const QRectF band = QRectF(press, event->position()).normalized();
    update();
    if (band.width() < kClickSlop || band.height() < kClickSlop || m_curves.curveCount == 0)
        return;
    const PlotMapping mapping = ChartMapping(rect());
    ZoomTo({{mapping.DataX(band.left()), mapping.DataX(band.right())},
            {mapping.DataY(band.bottom()), mapping.DataY(band.top())}});
}

void CPlotWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ResetZoom();
}

void CPlotWidget::wheelEvent(QWheelEvent* event)
{
    if (m_curves.curveCount == 0 || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    // Around the point under the mouse, which stays where it is.
    const PlotMapping mapping = ChartMapping(rect());
    const double factor = std::pow(kWheelStep, event->angleDelta().y() / 120.0);
    const double x = mapping.DataX(event->position().x());
    const double y = mapping.DataY(event->position().y());
    const AxisRange& xr = mapping.XRange();
    const AxisRange& yr = mapping.YRange();
    ZoomTo({{x + (xr.low - x) * factor, x + (xr.high - x) * factor},
            {y + (yr.low - y) * factor, y + (yr.high - y) * factor}});
    event->accept();
}

void CPlotWidget::ZoomTo(const Zoom& zoom)
{
    Zoom next = zoom;
    if (m_kind == ChartKind::Smith)
        std::tie(next.x, next.y) = SquareRanges(zoom.x, zoom.y);
    // Past what a double resolves, a zoom shows nothing more.
    const auto usable = [](const AxisRange& range) {
        return std::isfinite(range.low) && std::isfinite(range.high) &&
               range.high - range.low > 1e-9 * std::max(std::abs(range.low), std::abs(range.high));
    };
    if (!usable(next.x) || !usable(next.y))
        return;
    m_zoom = next;
    m_hover.reset();
    update();
    emit ZoomChanged();
}

void CPlotWidget::leaveEvent(QEvent* event)
{
    if (m_hover) {
        m_hover.reset();
        update();
    }
    QWidget::leaveEvent(event);
}

void CPlotWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}
