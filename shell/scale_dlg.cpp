/*
 * Lets the user edit a chart's value scale and, for the group delay, its aperture. The constructor
 * copies the given settings into the controls and only then connects the signals, ending with one
 * ShowState for the starting state. After that, each change of mode or scale value rebuilds the
 * scale with Scale() and checks it, which decides the message and the OK button. Nothing is
 * written back: the caller reads Scale() and Aperture().
 */
#include "shell/scale_dlg.h"

#include "ui_scale_dlg.h"

#include <QDoubleSpinBox>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <initializer_list>

namespace {

/// The decimals a kind's values are set with: as its readout shows them.
int DecimalsOf(ChartKind kind)
{
    // This also sets the precision of the result, as a spin box rounds what it is given: at 2
    // decimals 1.236 becomes 1.24, and Scale() returns that.
    switch (kind) {
    case ChartKind::LogMagnitude:
    case ChartKind::Phase: return 2;
    case ChartKind::Vswr: return 3;
    case ChartKind::GroupDelay:
    case ChartKind::RealImaginary:
    case ChartKind::Smith: return 4;
    }
    return 4;
}

/// The largest value a field takes.
constexpr double kLargest = 1e6;

} // namespace

CScaleDlg::CScaleDlg(ChartKind kind, const ValueScale& scale, const DelayAperture& aperture, QWidget* parent)
    : QDialog(parent), m_kind(kind), ui(std::make_unique<Ui::CScaleDlg>())
{
    ui->setupUi(this);
    ui->chartLabel->setText(tr("Chart: %1").arg(QString::fromStdWString(ChartKindName(kind))));

    // Numbers as the text writes them: a point, no group separators,
    // whatever the user's locale.
    const QString unit = QString::fromStdWString(ChartValueUnit(kind));
    // The degree sign joins the number ("45°"), other units follow a space, and a kind without a
    // unit gets no suffix instead of a lone space.
    const QString suffix = unit.isEmpty() ? QString() : unit == QStringLiteral("\u00B0") ? unit : QLatin1Char(' ') + unit;
    const int decimals = DecimalsOf(kind);
    for (QDoubleSpinBox* field : {ui->topSpin, ui->bottomSpin, ui->referenceSpin, ui->perDivisionSpin}) {
        field->setLocale(QLocale::c());
        field->setDecimals(decimals);
        // Decimals and range precede the values set below; in a spin box's default range of 0 to
        // 99.99 a bottom of -40 would turn into 0.
        field->setRange(-kLargest, kLargest);
        field->setSuffix(suffix);
    }
    // After the loop, which gave this field a negative minimum too; a division has no negative
    // size.
    ui->perDivisionSpin->setMinimum(0.0);
    ui->apertureSpin->setLocale(QLocale::c());

    ui->topSpin->setValue(scale.top);
    ui->bottomSpin->setValue(scale.bottom);
    ui->referenceSpin->setValue(scale.reference);
    ui->perDivisionSpin->setValue(scale.perDivision);
    // The entries of the box must stand in the order of ValueScale::Position, since Scale() casts
    // the index straight back.
    ui->positionCombo->setCurrentIndex(static_cast<int>(scale.position));
    switch (scale.mode) {
    case ValueScale::Mode::Automatic: ui->automaticButton->setChecked(true); break;
    case ValueScale::Mode::TopAndBottom: ui->topBottomButton->setChecked(true); break;
    case ValueScale::Mode::ReferenceLevel: ui->referenceButton->setChecked(true); break;
    }
    // Entry 0 is points and entry 1 percent of span; FitApertureField and Aperture() rely on the
    // same order.
    ui->apertureUnitCombo->setCurrentIndex(aperture.unit == DelayAperture::Unit::Points ? 0 : 1);
    // Called by hand because the unit's signal is not connected yet, and before the value is set,
    // so that 2.5 percent is not rounded or clamped by limits meant for another unit.
    FitApertureField();
    ui->apertureSpin->setValue(aperture.value);
    // Only the group delay has an aperture.
    ui->apertureGroup->setVisible(kind == ChartKind::GroupDelay);

    for (QRadioButton* mode : {ui->automaticButton, ui->topBottomButton, ui->referenceButton})
        connect(mode, &QAbstractButton::toggled, this, &CScaleDlg::ShowState);
    for (QDoubleSpinBox* field : {ui->topSpin, ui->bottomSpin, ui->referenceSpin, ui->perDivisionSpin})
        connect(field, &QDoubleSpinBox::valueChanged, this, &CScaleDlg::ShowState);
    connect(ui->apertureUnitCombo, &QComboBox::currentIndexChanged, this, &CScaleDlg::FitApertureField);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ShowState();
}

CScaleDlg::~CScaleDlg() = default;

ValueScale CScaleDlg::Scale() const
{
    ValueScale scale;
    // Automatic is what remains when neither other button is checked. The values below are read
    // whatever the mode, so those of the greyed fields are returned as well.
    scale.mode = ui->topBottomButton->isChecked()   ? ValueScale::Mode::TopAndBottom
                 : ui->referenceButton->isChecked() ? ValueScale::Mode::ReferenceLevel
                                                    : ValueScale::Mode::Automatic;
    scale.top = ui->topSpin->value();
    scale.bottom = ui->bottomSpin->value();
    scale.reference = ui->referenceSpin->value();
    scale.perDivision = ui->perDivisionSpin->value();
    scale.position = static_cast<ValueScale::Position>(ui->positionCombo->currentIndex());
    return scale;
}

DelayAperture CScaleDlg::Aperture() const
{
    return {ui->apertureUnitCombo->currentIndex() == 0 ? DelayAperture::Unit::Points : DelayAperture::Unit::PercentOfSpan,
            ui->apertureSpin->value()};
}

void CScaleDlg::FitApertureField()
{
    // The number is not converted when the unit changes, only fitted to the new limits: 250 points
    // become 100 percent, and 0.4 percent becomes 1 point.
    if (ui->apertureUnitCombo->currentIndex() == 0) {
        ui->apertureSpin->setDecimals(0);
        ui->apertureSpin->setRange(1, 10000);
    } else {
        // Decimals first, because setRange rounds its bounds to them: with none, 0.1 would round
        // to 0.
        ui->apertureSpin->setDecimals(1);
        ui->apertureSpin->setRange(0.1, 100);
    }
}

void CScaleDlg::ShowState()
{
    const bool topBottom = ui->topBottomButton->isChecked();
    const bool reference = ui->referenceButton->isChecked();
    for (QWidget* field : std::initializer_list<QWidget*>{ui->topLabel, ui->topSpin, ui->bottomLabel, ui->bottomSpin})
        field->setEnabled(topBottom);
    for (QWidget* field : std::initializer_list<QWidget*>{ui->referenceLabel, ui->referenceSpin, ui->perDivisionLabel,
                                                          ui->perDivisionSpin, ui->positionLabel, ui->positionCombo})
        field->setEnabled(reference);
    // An empty text means the scale is usable. The aperture needs no check here, as its field's
    // range already bounds it.
    const QString problem = QString::fromStdWString(ValueScaleProblem(Scale()));
    ui->problemLabel->setText(problem);
    ui->problemLabel->setVisible(!problem.isEmpty());
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}
