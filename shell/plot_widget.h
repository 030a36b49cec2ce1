#pragma once

#include "plot/chart_axes.h"
#include "plot/chart_kind.h"
#include "plot/chart_series.h"
#include "plot/chart_zoom.h"
#include "plot/marker_readout.h"
#include "plot/marker_table.h"
#include "plot/plot_mapping.h"
#include "plot/polyline_builder.h"
#include "plot/trace_curves.h"
#include "plot/value_scale.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

class QPainter;

/// A trace the plot draws beside the edited one, read-only.
struct PlotOverlay {
    QString name;                      // the legend's text: its file's name
    const TraceCurves* curves = nullptr;
    std::size_t style = 0;             // OverlayStyleOf
    bool visible = true;               // hidden ones keep their legend entry
};

/// A marker after the first (which stands on the cursor's line): at a
/// frequency, read on each trace there.
struct PlotMarker {
    double frequency = 0.0;
    bool delta = false;  // its readout relative to marker 1
};

/// A stretch of the edited trace beyond a limit line: points first to last
/// of a curve.
struct FailingRun {
    int curve = 0;
    std::size_t first = 0;
    std::size_t last = 0;
};

/// The chart of a trace, drawn with QPainter: one of the chart kinds over the
/// trace's curves, overlaid traces beside it with a legend (click an entry to
/// hide or show it, its cross to remove it), up to kMaxMarkers markers (the
/// first on the edit control's line) and their readout,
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

    // What is drawn beside the edited trace.
    /// The overlays in legend order; their curves are copied. Hidden ones
    /// count for neither the axes nor the table.
    void SetOverlays(std::span<const PlotOverlay> overlays);
    std::size_t OverlayCount() const { return m_overlays.size(); }
    /// The edited trace's name in the legend (its file's name).
    void SetEditedName(const QString& name);
    /// A trace drawn faded behind the edited one (an operation's original
    /// beside its preview); nullptr: none.
    void SetFadedCurves(const TraceCurves* curves);
    bool FadedShown() const { return m_fadedShown; }
    /// Non-empty: the edited curves are the difference to the overlay of this
    /// name, which the value axis's title and the legend say; the overlays
    /// are not drawn meanwhile.
    void SetDifferenceName(const QString& name);
    const QString& DifferenceName() const { return m_differenceName; }
    /// The limit lines of a magnitude chart in dB, each run a series, and the
    /// edited trace's stretches beyond them, drawn in the error colour.
    void SetLimitLines(std::vector<ChartSeries> lines);
    void SetFailingRuns(std::vector<FailingRun> runs);
    bool HasLimitLines() const { return !m_limitSeries.empty(); }

    // The markers after the first.
    const std::vector<PlotMarker>& ExtraMarkers() const { return m_markers; }
    void SetExtraMarkers(std::vector<PlotMarker> markers);
    /// Adds a marker at frequency; false when kMaxMarkers stand already.
    bool AddMarker(double frequency);
    /// Marker number (2 or more) removed, the ones after it renumbered.
    void RemoveMarker(std::size_t number);
    void SetMarkerDelta(std::size_t number, bool delta);
    /// Where marker number (1 or more) stands; nothing when it does not.
    std::optional<double> MarkerFrequency(std::size_t number) const;
    /// The marker table: a row for each marker that stands (TableMarkers()
    /// numbers them), a column group per trace of TableTraceNames().
    const MarkerTable& Table() const { return m_table; }
    const std::vector<std::size_t>& TableMarkers() const { return m_tableMarkers; }
    QStringList TableTraceNames() const;
    /// The marker number near a pixel of the widget (its line or its point); 0: none.
    std::size_t MarkerNear(QPointF position) const;
    /// The legend's entries over rect: where each is, and its remove button
    /// (overlays only; index is the overlay's, -1 the edited trace's).
    struct LegendEntry {
        QRectF rect;
        QRectF remove;
        int overlay = -1;
    };
    std::vector<LegendEntry> LegendEntries(const QRectF& rect) const;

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
    /// The colour of an overlay style, and of the limit lines and the
    /// stretches beyond them.
    QColor OverlayColour(std::size_t style) const;
    QColor ErrorColour() const;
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
    /// A marker was added, moved or removed, or the values under them changed.
    void MarkersChanged();
    /// The legend's entry of an overlay was clicked: hide or show it.
    void OverlayToggled(std::size_t index);
    /// Its cross was clicked: remove it.
    void OverlayRemoveClicked(std::size_t index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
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
    struct LegendItem;
    std::vector<LegendItem> LegendItems(const Colours& colours) const;
    std::vector<LegendEntry> LegendLayout(const QRectF& chart, const QFontMetricsF& metrics,
                                          const std::vector<LegendItem>& items) const;
    /// Whether anything is drawn: the edited trace's points, a shown overlay's or the faded one's.
    bool HasPoints() const;
    /// What the backdrop of a chart was drawn for.
    struct BackdropKey {
        QSizeF size;
        qreal ratio = 0;
        ChartKind kind = ChartKind::LogMagnitude;
        bool unwrap = false;
        QString difference;
        std::size_t still = 0;   // m_stillVersion: the overlays and the faded trace drawn with it
        bool clipped = false;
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
    void RecomputeOverlays();
    /// The traces the axes and the table take: the edited one first.
    std::vector<ChartTrace> ShownTraces(bool withFaded) const;
    void UpdateTable();
    void PaintSeries(QPainter& painter, const PlotMapping& mapping, const std::vector<ChartSeries>& series,
                     const QColor* colour, const Colours& colours, const std::array<double, 6>* dashes) const;
    void PaintOverlays(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    void PaintFaded(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    void PaintLimits(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    void PaintExtraMarkers(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    /// The edited trace's point at a marker's frequency, in pixels.
    std::optional<QPointF> MarkerPoint(std::size_t number, const PlotMapping& mapping) const;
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
    /// Moves a marker to the edited trace's point nearest the mouse.
    void DragMarkerTo(std::size_t number, QPointF position);
    /// The edited trace's point of curve 0 nearest a pixel: by frequency on a
    /// frequency chart, by distance on the Smith chart.
    std::optional<std::size_t> PointNear(QPointF position) const;

    struct Overlay {
        QString name;
        TraceCurves curves;
        std::size_t style = 0;
        bool visible = true;
        std::vector<ChartSeries> series;
    };

    TraceCurves m_curves;
    std::vector<Overlay> m_overlays;
    QString m_editedName;
    bool m_fadedShown = false;
    TraceCurves m_faded;
    std::vector<ChartSeries> m_fadedSeries;
    QString m_differenceName;
    std::vector<ChartSeries> m_limitSeries;
    std::vector<FailingRun> m_failing;
    std::vector<PlotMarker> m_markers;
    MarkerTable m_table;
    std::vector<std::size_t> m_tableMarkers;
    std::vector<double> m_tableFrequencies;
    std::size_t m_stillVersion = 0;   // counts the changes of what is drawn with the backdrop
    std::size_t m_draggedMarker = 0;  // the marker under the press; 0: none
    bool m_markerDragging = false;    // and it is being dragged along the curve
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
