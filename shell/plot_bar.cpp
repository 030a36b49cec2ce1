/*
 * Builds the row of chart buttons above the plot and mirrors the plot's state in it. Clicks leave
 * as KindChosen, UnwrapToggled and ApertureClicked; the owner applies the choice and calls
 * ShowState, which sets the buttons without sending signals back. m_kindButtons runs parallel to
 * kAllChartKinds, and both ShowState and KindButton rely on that order.
 */
#include "shell/plot_bar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

namespace {

/// The short text on a kind's button; its tooltip names it in full.
QString ButtonText(ChartKind kind)
{
    // There is no default case, so that a compiler can warn when a new ChartKind has no text here;
    // a value outside the enumeration gets an empty one.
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

CPlotBar::CPlotBar(QWidget* parent) : QWidget(parent), m_toolBar(new QToolBar(this))
{
    // A tool bar: past its width, the buttons that do not fit are reached
    // through its extension button, so the plot may be narrow and the text
    // keep its width.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    auto* group = new QButtonGroup(this);
    // Exclusive: checking one kind releases the one before, and a click on the checked button
    // cannot release it.
    group->setExclusive(true);
    for (std::size_t index = 0; index < std::size(kAllChartKinds); ++index) {
        const ChartKind kind = kAllChartKinds[index];
        QToolButton* button = BarButton(ButtonText(kind), m_toolBar);
        button->setToolTip(QString::fromStdWString(ChartKindName(kind)));
        button->setObjectName(QStringLiteral("chartKind%1").arg(index));
        group->addButton(button);
        m_toolBar->addWidget(button);
        m_kindButtons[index] = button;
        // clicked rather than toggled: setChecked does not send it, and a click on the kind
        // already shown sends it again.
        connect(button, &QToolButton::clicked, this, [this, kind] { emit KindChosen(kind); });
    }
    // The empty stretching widget pushes the unwrap switch and the aperture to the far end of the
    // bar.
    auto* stretch = new QWidget(m_toolBar);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(stretch);
    m_unwrap = BarButton(tr("Unwrap"), m_toolBar);
    m_unwrap->setObjectName(QStringLiteral("unwrapPhase"));
    m_unwrap->setToolTip(tr("Unwrap the phase: no jumps at ±180°"));
    // A widget in a tool bar is shown and hidden through the action addWidget returns; setVisible
    // on the button itself would not hold.
    m_unwrapAction = m_toolBar->addWidget(m_unwrap);
    connect(m_unwrap, &QToolButton::toggled, this, &CPlotBar::UnwrapToggled);
    m_aperture = new QToolButton(m_toolBar);
    m_aperture->setAutoRaise(true);
    m_aperture->setFocusPolicy(Qt::NoFocus);
    m_aperture->setObjectName(QStringLiteral("delayAperture"));
    m_aperture->setToolTip(tr("The stretch of the trace each group delay is taken over (View > Scale...)"));
    m_apertureAction = m_toolBar->addWidget(m_aperture);
    connect(m_aperture, &QToolButton::clicked, this, &CPlotBar::ApertureClicked);
}

void CPlotBar::ShowState(ChartKind kind, bool unwrap, const DelayAperture& aperture)
{
    // The exclusive group refuses to uncheck its checked button, so setChecked(false) on the old
    // kind does nothing until the new one is checked, which releases it. The result is the same
    // whichever of the two the loop meets first.
    for (std::size_t index = 0; index < std::size(kAllChartKinds); ++index) {
        const QSignalBlocker blocker(m_kindButtons[index]);
        m_kindButtons[index]->setChecked(kAllChartKinds[index] == kind);
    }
    // Without the blocker a changed switch would emit UnwrapToggled, and the pane would take the
    // plot's own state for a click and save it.
    const QSignalBlocker blocker(m_unwrap);
    m_unwrap->setChecked(unwrap);
    // Only the phase chart is drawn wrapped or not (group delay always uses
    // the unwrapped phase): elsewhere the switch is not shown at all, rather
    // than pressed and greyed.
    m_unwrapAction->setVisible(kind == ChartKind::Phase);
    // At most six significant digits and no trailing zeros: 11 points reads "Aperture 11 points",
    // half a percent reads "Aperture 0.5% of span".
    const QString value = QString::number(aperture.value, 'g', 6);
    m_aperture->setText(aperture.unit == DelayAperture::Unit::Points ? tr("Aperture %1 points").arg(value)
                                                                     : tr("Aperture %1% of span").arg(value));
    m_apertureAction->setVisible(kind == ChartKind::GroupDelay);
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

QAbstractButton* CPlotBar::ApertureButton() const
{
    return m_aperture;
}
