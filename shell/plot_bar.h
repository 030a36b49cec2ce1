#pragma once

#include "plot/chart_kind.h"

#include <QWidget>

#include <array>

class QAbstractButton;
class QToolButton;

/// The small bar above the plot: one button per chart kind, and the switch
/// that unwraps the phase. Its buttons never take the keyboard focus.
class CPlotBar : public QWidget {
    Q_OBJECT

public:
    explicit CPlotBar(QWidget* parent = nullptr);

    /// Shows the chart kind and the unwrap switch as they are, without signals.
    void ShowState(ChartKind kind, bool unwrap);
    /// The button of a chart kind; the unwrap switch.
    QAbstractButton* KindButton(ChartKind kind) const;
    QAbstractButton* UnwrapButton() const;

signals:
    void KindChosen(ChartKind kind);
    void UnwrapToggled(bool unwrap);

private:
    std::array<QToolButton*, std::size(kAllChartKinds)> m_kindButtons{};
    QToolButton* m_unwrap = nullptr;
};
