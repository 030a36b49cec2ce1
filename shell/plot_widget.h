#pragma once

#include "plot/chart_kind.h"
#include "plot/chart_series.h"
#include "plot/marker_readout.h"
#include "plot/plot_mapping.h"
#include "plot/polyline_builder.h"
#include "plot/trace_curves.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

class QPainter;

/// The chart of a trace, drawn with QPainter: one of the chart kinds over the
/// trace's curves, with a marker on the edit control's line and its readout,
/// the readout of the point under the mouse, and zoom by wheel or by a dragged
/// rectangle (a double click resets it). It never takes the keyboard focus; a
/// click on a point asks for that point's line.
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
    /// The edit control's line the marker stands on; nothing: no marker.
    void SetMarkerLine(std::optional<std::size_t> line);
    std::optional<std::size_t> MarkerLine() const { return m_markerLine; }

    void ResetZoom();
    bool IsZoomed() const { return m_zoom.has_value(); }

    /// The series the chart draws, in the chart's units.
    const std::vector<ChartSeries>& Series() const { return m_series; }
    /// Where data lands in a chart drawn over rect (the area inside the axes).
    PlotMapping ChartMapping(const QRectF& rect) const;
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

private:
    struct Zoom {
        AxisRange x;
        AxisRange y;
    };
    /// The parts of a chart drawn over a rect.
    struct Layout {
        QRectF readout;  // the marker's readout, above the chart
        QRectF chart;    // inside the axes (the Smith chart: its square)
    };
    struct Colours;
    /// What the backdrop of a chart was drawn for.
    struct BackdropKey {
        QSizeF size;
        qreal ratio = 0;
        ChartKind kind = ChartKind::LogMagnitude;
        double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
        QRgb background = 0;
        QRgb text = 0;
        QString font;

        bool operator==(const BackdropKey&) const = default;
    };

    void Recompute();
    Layout LayoutOf(const QRectF& rect) const;
    Colours ColoursOf() const;
    /// The full extent of the data in the chart's units, before any zoom.
    Zoom DataExtent(const QRectF& chart) const;
    /// The background, the grid, the axes and their labels.
    void PaintBackdrop(QPainter& painter, const QRectF& rect, const PlotMapping& mapping, const Colours& colours) const;
    void PaintFrequencyAxes(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    void PaintSmithGrid(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    void PaintCurves(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    void PaintMarker(QPainter& painter, const PlotMapping& mapping, const Colours& colours) const;
    void PaintLegend(QPainter& painter, const QRectF& chart, const Colours& colours) const;
    void PaintHover(QPainter& painter, const PlotMapping& mapping, const QRectF& rect, const Colours& colours) const;
    /// Where a sample is drawn: clipped ones on the edge of the value axis.
    QPointF SamplePoint(const ChartSample& sample, const PlotMapping& mapping) const;
    std::optional<SampleRef> SampleNear(QPointF position) const;
    void ZoomTo(const Zoom& zoom);

    TraceCurves m_curves;
    ChartKind m_kind = ChartKind::LogMagnitude;
    ChartOptions m_options;
    std::vector<ChartSeries> m_series;
    std::optional<std::size_t> m_markerLine;
    std::optional<Zoom> m_zoom;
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
};
