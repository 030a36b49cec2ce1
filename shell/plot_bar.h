#pragma once

#include "plot/chart_kind.h"
#include "plot/chart_series.h"

#include <QWidget>

#include <array>

class QAbstractButton;
class QAction;
class QToolBar;
class QToolButton;

/// The small bar above the plot: one button per chart kind, the switch that
/// unwraps the phase (shown on the phase chart only) and the group delay's
/// aperture (on the group delay chart only; a click opens View > Scale...).
/// Its buttons never take the keyboard focus.
class CPlotBar : public QWidget {
    Q_OBJECT

public:
    explicit CPlotBar(QWidget* parent = nullptr);

    /// Shows the chart kind, the unwrap switch and the aperture as they are,
    /// without signals.
    void ShowState(ChartKind kind, bool unwrap, const DelayAperture& aperture);
    /// The button of a chart kind; the unwrap switch; the aperture's button.
    QAbstractButton* KindButton(ChartKind kind) const;
    QAbstractButton* UnwrapButton() const;
    QAbstractButton* ApertureButton() const;

signals:
    void KindChosen(ChartKind kind);
    void UnwrapToggled(bool unwrap);
    void ApertureClicked();

private:
    QToolBar* m_toolBar;  // a child: the widget owns it
    std::array<QToolButton*, std::size(kAllChartKinds)> m_kindButtons{};
    QToolButton* m_unwrap = nullptr;
    QAction* m_unwrapAction = nullptr;  // shows and hides the switch in the tool bar
    QToolButton* m_aperture = nullptr;
    QAction* m_apertureAction = nullptr;
};
