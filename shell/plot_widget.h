#pragma once

#include "plot/chart_axes.h"
#include "plot/chart_kind.h"
#include "plot/chart_series.h"
#include "plot/chart_zoom.h"
#include "plot/marker_readout.h"
#include "plot/plot_mapping.h"
#include "plot/polyline_builder.h"
#include "plot/trace_curves.h"
#include "plot/value_scale.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

class QPainter;

/// The chart of a trace, drawn with QPainter: one of the chart kinds over the
/// trace's curves, with a marker on the edit control's line and its readout,
/// the readout of the point under the mouse, and zoom by wheel or by a dragged
/// rectangle (a double click resets it). What the axes span and how the zoom
/// moves are the plot library's rules (ChartAxesFor, ChartZoom); the widget
/// lays the chart out for its font, draws it and routes the mouse. It never
/// takes the keyboard focus; a click on a point asks for that point's line.
class CPlotWidget : public QWidget {
    Q_OBJECT

public:
    explicit CPlotWidget(QWidget* parent = nullptr);
    ~CPlotWidget() override;

    /// The trace to draw; the zoom stays.
    void SetCurves(const TraceCurves& curves);
    const TraceCurves& Curves() const { return m_curves; }
    void SetKind(ChartKind kind);
    ChartKind Kind() const { return m_kind; }
    void SetUnwrapPhase(bool unwrap);
    bool UnwrapPhase() const { return m_options.unwrapPhase; }
    /// The group delay's aperture.
    void SetDelayAperture(const DelayAperture& aperture);
    const DelayAperture& GetDelayAperture() const { return m_options.delayAperture; }
    /// How a chart kind's value axis is scaled; a new scale of the shown kind
    /// shows the whole chart again.
    void SetValueScale(ChartKind kind, const ValueScale& scale);
    const ValueScale& ValueScaleOf(ChartKind kind) const;
    /// The edit control's line the marker stands on; nothing: no marker.
    void SetMarkerLine(std::optional<std::size_t> line);
    std::optional<std::size_t> MarkerLine() const { return m_markerLine; }

    void ResetZoom();
    bool IsZoomed() const { return m_zoom.IsZoomed(); }

    /// The series the chart draws, in the chart's units.
    const std::vector<ChartSeries>& Series() const { return m_series; }
    /// Where data lands in a chart drawn over rect (the area inside the axes).
    PlotMapping ChartMapping(const QRectF& rect) const;
    /// The ticks of the frequency and the value axis of a chart drawn over
    /// rect, as their labels are drawn (none on the Smith chart).
    std::vector<AxisTick> FrequencyAxisTicks(const QRectF& rect) const;
    std::vector<AxisTick> ValueAxisTicks(const QRectF& rect) const;
    /// Where the marker's readout stands over rect, and the chart's name
    /// beside it (empty when there is no room for the name).
    QRectF ReadoutRect(const QRectF& rect) const;
    QRectF ChartNameRect(const QRectF& rect) const;
    /// What the plot tells of its mouse and keys (its tooltip where no point is near).
    static QString UsageText();
    /// The colour of a curve (0 or 1) and of the marker, from the palette.
    QColor CurveColour(int curve) const;
    QColor MarkerColour() const;
    /// The readout of the point under the mouse; empty when there is none.
    QString HoverReadout() const;

    /// Whether a curve of these points, thinned to half a pixel, is drawn with
    /// a plain one-pixel pen rather than a smoothed one: on a frequency chart
    /// past 2.5 points per pixel column of the area's width (a band of
    /// strokes), on the Smith chart where its points stand less than a pixel
    /// apart on average (smoothing then only costs).
    static bool DrawnPlainly(std::span<const QPointF> points, double areaWidth, bool frequencyChart);

    /// Draws the whole chart over rect, in device-independent units: the
    /// widget's paint, an image and an SVG file all draw through here.
    void Paint(QPainter& painter, const QRectF& rect) const;
    /// The chart as an image of size (device-independent) at a pixel ratio.
    QImage Render(QSize size, qreal devicePixelRatio) const;

signals:
    /// A click on a point: its edit control line.
    void PointClicked(std::size_t line);
    /// The zoom was set or reset.
    void ZoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    /// The parts of a chart drawn over a rect, for the widget's font.
    struct Layout {
        QRectF rect;          // what it was laid out over
        QString font;         // and for which font
        std::size_t version = 0;
        QRectF readout;       // the marker's readout, above the chart
        int readoutLines = 1;
        QRectF name;          // the chart's name at the readout's right; empty: left out
        QRectF valueTitle;    // the value axis's title, above its labels
        QRectF chart;         // inside the axes (the Smith chart: round its square)
        QRectF frequencyTitle;  // under the frequency axis's labels
        QRectF span;          // the line of start, centre, span and stop
        AxisRange spanRange;  // the frequencies that line tells
        PlotMapping mapping{{}, {}, {}};
        std::vector<AxisTick> xTicks;
        std::vector<AxisTick> yTicks;
        FrequencyAxisUnit unit;   // of the frequency axis's labels
    };
    struct Colours;
    /// What the backdrop of a chart was drawn for.
    struct BackdropKey {
        QSizeF size;
        qreal ratio = 0;
        ChartKind kind = ChartKind::LogMagnitude;
        bool unwrap = false;
        QRectF chart;
        double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
        double spanLow = 0, spanHigh = 0;
        double firstValueTick = 0, secondValueTick = 0;
        QRgb background = 0;
        QRgb text = 0;
        QString font;

        bool operator==(const BackdropKey&) const = default;
    };

    void Recompute();
    /// Something the layout depends on changed: it is made again when next needed.
    void Invalidate();
    const Layout& LayoutOf(const QRectF& rect) const;
    void MakeLayout(Layout& layout) const;
    /// The lines the readout above the chart keeps room for at width.
    int ReadoutLinesFor(double width) const;
    Colours ColoursOf() const;
    /// The background, the grid, the axes and their labels.
    void PaintBackdrop(QPainter& painter, const Layout& layout, const Colours& colours) const;
    void PaintFrequencyAxes(QPainter& painter, const Layout& layout, const Colours& colours) const;
    void PaintSmithGrid(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    /// "Start 1.000 GHz   Centre ...   Span ...   Stop ..." along the bottom, as many as fit.
    void PaintFrequencySpan(QPainter& painter, const QRectF& line, AxisRange range, const Colours& colours) const;
    void PaintReadout(QPainter& painter, const Layout& layout, const Colours& colours) const;
    void PaintCurves(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    void PaintMarker(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    void PaintLegend(QPainter& painter, const QRectF& chart, const Colours& colours) const;
    void PaintHover(QPainter& painter, const PlotMapping& mapping, const QRectF& rect, const Colours& colours) const;
    /// Where a sample is drawn: clipped ones on the edge of the value axis.
    QPointF SamplePoint(const ChartSample& sample, const PlotMapping& mapping) const;
    std::optional<SampleRef> SampleNear(QPointF position) const;
    /// After the zoom changed.
    void ZoomChangedTo();

    TraceCurves m_curves;
    ChartKind m_kind = ChartKind::LogMagnitude;
    ChartOptions m_options;
    std::vector<ChartSeries> m_series;
    std::optional<std::size_t> m_markerLine;
    ChartZoom m_zoom;
    std::array<ValueScale, std::size(kAllChartKinds)> m_scales{};
    std::size_t m_version = 1;  // counts the changes the layout depends on
    std::optional<SampleRef> m_hover;
    QPointF m_hoverPosition;
    std::optional<QPointF> m_pressPosition;  // the left button is down
    QPointF m_dragPosition;
    bool m_dragging = false;
    // Reused between paints: no allocation churn while typing.
    mutable std::vector<std::vector<PixelPoint>> m_polylines;
    mutable std::vector<QPointF> m_points;
    mutable QImage m_backdrop;
    mutable BackdropKey m_backdropKey;
    mutable Layout m_layout;
};
