#include "shell/plot_bar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

/// The short text on a kind's button; its tooltip names it in full.
QString ButtonText(ChartKind kind)
{
    switch (kind) {
    case ChartKind::LogMagnitude:
        return QStringLiteral("dB");
    case ChartKind::Phase:
        return QStringLiteral("Phase");
    case ChartKind::GroupDelay:
        return QStringLiteral("Delay");
    case ChartKind::RealImaginary:
        return QStringLiteral("Re/Im");
    case ChartKind::Vswr:
        return QStringLiteral("VSWR");
    case ChartKind::Smith:
        return QStringLiteral("Smith");
    }
    return {};
}

QToolButton* BarButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

CPlotBar::CPlotBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (std::size_t index = 0; index < std::size(kAllChartKinds); ++index) {
        const ChartKind kind = kAllChartKinds[index];
        QToolButton* button = BarButton(ButtonText(kind), this);
        button->setToolTip(QString::fromStdWString(ChartKindName(kind)));
        button->setObjectName(QStringLiteral("chartKind%1").arg(index));
        group->addButton(button);
        layout->addWidget(button);
        m_kindButtons[index] = button;
        connect(button, &QToolButton::clicked, this, [this, kind] { emit KindChosen(kind); });
    }
    layout->addStretch(1);
    m_unwrap = BarButton(tr("Unwrap"), this);
    m_unwrap->setObjectName(QStringLiteral("unwrapPhase"));
    m_unwrap->setToolTip(tr("Unwrap the phase: no jumps at ±180°"));
    layout->addWidget(m_unwrap);
    connect(m_unwrap, &QToolButton::toggled, this, &CPlotBar::UnwrapToggled);
}

void CPlotBar::ShowState(ChartKind kind, bool unwrap)
{
    for (std::size_t index = 0; index < std::size(kAllChartKinds); ++index) {
        const QSignalBlocker blocker(m_kindButtons[index]);
        m_kindButtons[index]->setChecked(kAllChartKinds[index] == kind);
    }
    const QSignalBlocker blocker(m_unwrap);
    m_unwrap->setChecked(unwrap);
    // Only the phase chart is drawn wrapped or not; group delay always uses the unwrapped phase.
    m_unwrap->setEnabled(kind == ChartKind::Phase);
}

QAbstractButton* CPlotBar::KindButton(ChartKind kind) const
{
    for (std::size_t index = 0; index < std::size(kAllChartKinds); ++index) {
        if (kAllChartKinds[index] == kind)
            return m_kindButtons[index];
    }
    return nullptr;
}

QAbstractButton* CPlotBar::UnwrapButton() const
{
    return m_unwrap;
}
