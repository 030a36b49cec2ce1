#pragma once

#include "plot/chart_kind.h"
#include "plot/chart_series.h"
#include "plot/value_scale.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CScaleDlg;
}

/// View > Scale...: how the shown chart kind's value axis is scaled
/// (automatically, from a bottom to a top, or by a reference level and the
/// size of its divisions) and, on the group delay chart, the delay's
/// aperture. OK stays greyed while the scale is unusable, and the dialog
/// says why.
class CScaleDlg : public QDialog {
    Q_OBJECT

public:
    CScaleDlg(ChartKind kind, const ValueScale& scale, const DelayAperture& aperture, QWidget* parent = nullptr);
    ~CScaleDlg() override;

    /// The scale and the aperture as the controls stand.
    ValueScale Scale() const;
    DelayAperture Aperture() const;

private:
    /// Greys the fields of the modes not chosen, says what is wrong, and
    /// enables OK only when nothing is.
    void ShowState();
    /// The aperture's field for its unit: whole points, or tenths of a percent.
    void FitApertureField();

    ChartKind m_kind;
    std::unique_ptr<Ui::CScaleDlg> ui;
};
