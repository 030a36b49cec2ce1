/*
 * Turns one of three ways of choosing new frequencies into a TraceOperation: a number of points,
 * the frequencies of another trace, or an equally spaced range. The radio buttons decide which
 * fields are enabled and which branch Operation() takes. Every change of way, field or chosen
 * trace ends in ShowState. Input that cannot be used comes back from Operation() as a refusal
 * carrying its reason.
 */
#include "shell/resample_dlg.h"

#include "analysis/frequency_grid.h"
#include "analysis/quantity_text.h"

#include "ui_resample_dlg.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

/// A frequency as the fields take it: the unit joined to the number ("1.2GHz").
QString FrequencyField(double hertz)
{
    return QString::fromStdWString(FrequencyText(hertz)).remove(QLatin1Char(' '));
}

/// A frequency field's value; "1.2 GHz" reads as the command line's 1.2GHz.
Outcome<double> FrequencyOfField(const QLineEdit& field)
{
    return ParseFrequency(field.text().trimmed().remove(QLatin1Char(' ')).toStdString());
}

}  // namespace

CResampleDlg::CResampleDlg(const ExchangeTrace& trace, GridChooser chooser, OperationPreview preview, QWidget* parent)
    : COperationDlg(std::move(preview), parent), m_chooser(std::move(chooser)), ui(std::make_unique<Ui::CResampleDlg>())
{
    ui->setupUi(this);
    ui->hintLabel->setText(
        tr("The values are interpolated keeping their phase: the trace's fitted delay is taken out, the real and "
           "imaginary parts are interpolated between neighbouring points, and the delay is put back. No frequency "
           "may lie outside the trace's range."));
    // Clamped while still a std::size_t, so the cast to int gets a value the fields can hold: a
    // trace of 0 or 1 points offers 2, and one beyond MaxGridPoints() offers that maximum.
    const int points = static_cast<int>(std::min(std::max<std::size_t>(trace.frequencies.size(), 2), MaxGridPoints()));
    for (QSpinBox* field : {ui->pointsSpin, ui->rangePointsSpin}) {
        field->setLocale(QLocale::c());
        // The range has to come before the value: a spin box starts with 0 to 99 and would cut 201
        // points down to 99.
        field->setRange(2, static_cast<int>(MaxGridPoints()));
        field->setValue(points);
    }
    // front() and back() are undefined on an empty vector; without frequencies the two fields are
    // left alone.
    if (!trace.frequencies.empty()) {
        ui->startEdit->setText(FrequencyField(trace.frequencies.front()));
        ui->stopEdit->setText(FrequencyField(trace.frequencies.back()));
    }
    // Checked before the signals are connected, so ShowFields is called by hand below to set the
    // first state.
    ui->pointsButton->setChecked(true);

    for (QRadioButton* way : {ui->pointsButton, ui->gridButton, ui->rangeButton})
        connect(way, &QAbstractButton::toggled, this, &CResampleDlg::ShowFields);
    for (QSpinBox* field : {ui->pointsSpin, ui->rangePointsSpin})
        connect(field, &QSpinBox::valueChanged, this, &CResampleDlg::ShowState);
    for (QLineEdit* field : {ui->startEdit, ui->stopEdit})
        connect(field, &QLineEdit::textChanged, this, &CResampleDlg::ShowState);
    connect(ui->browseButton, &QPushButton::clicked, this, &CResampleDlg::ChooseGrid);
    ShowFields();
    SetUpState(ui->problemLabel, ui->buttonBox);
}

CResampleDlg::~CResampleDlg() = default;

void CResampleDlg::ChooseGrid()
{
    // Calling an empty std::function would throw.
    if (!m_chooser)
        return;
    std::optional<ChosenGrid> chosen = m_chooser();
    // Cancelling keeps the trace chosen before, if there was one.
    if (!chosen)
        return;
    // Stored even when it carries an error, so that Operation() can refuse with the reader's
    // message.
    m_grid = std::move(chosen);
    ui->gridFileLabel->setText(m_grid->fileName);
    // Checking a button that is already checked emits no toggled signal, so ShowState is called
    // directly. Otherwise the check itself leads there through ShowFields, and choosing a trace
    // also selects its way.
    if (ui->gridButton->isChecked())
        ShowState();
    else
        ui->gridButton->setChecked(true);
}

void CResampleDlg::ShowFields()
{
    ui->pointsSpin->setEnabled(ui->pointsButton->isChecked());
    ui->gridFileLabel->setEnabled(ui->gridButton->isChecked());
    const bool range = ui->rangeButton->isChecked();
    for (QWidget* field : std::initializer_list<QWidget*>{ui->startLabel, ui->startEdit, ui->stopLabel, ui->stopEdit,
                                                          ui->rangePointsLabel, ui->rangePointsSpin})
        field->setEnabled(range);
    ShowState();
}

Outcome<TraceOperation> CResampleDlg::Operation() const
{
    if (ui->pointsButton->isChecked())
        return TraceOperation(ResamplePointsOperation{static_cast<std::size_t>(ui->pointsSpin->value())});
    if (ui->gridButton->isChecked()) {
        if (!m_grid)
            return Refusal{L"Choose the trace whose frequencies to take (Browse...)."};
        if (!m_grid->error.empty())
            return Refusal{m_grid->error};
        // Copied rather than moved, because m_grid must still be there for the next call.
        return TraceOperation(ResampleOntoOperation{m_grid->frequencies});
    }
    // Neither other way is checked, so the range applies. The start is parsed first, and when both
    // fields are wrong its message is the one returned.
    const Outcome<double> start = FrequencyOfField(*ui->startEdit);
    if (!start)
        return Refusal{start.error()};
    const Outcome<double> stop = FrequencyOfField(*ui->stopEdit);
    if (!stop)
        return Refusal{stop.error()};
    Outcome<std::vector<double>> grid =
        EquallySpacedGrid(*start, *stop, static_cast<std::size_t>(ui->rangePointsSpin->value()));
    if (!grid)
        return Refusal{grid.error()};
    // The grid is local to this call, so its vector can be moved out.
    return TraceOperation(ResampleOntoOperation{std::move(grid).value()});
}
