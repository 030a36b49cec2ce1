#pragma once

#include "shell/operation_dlg.h"

#include <QString>

#include <cstddef>
#include <memory>

namespace Ui {
class CValueOperationDlg;
}

/// Trace > Delay..., Phase Offset..., Gain... and Smooth...: one number
/// (a time joined to its unit for the delay, as the command line takes it)
/// and what it does to each value, the result previewed in the plot.
class CValueOperationDlg : public COperationDlg {
    Q_OBJECT

public:
    enum class Kind { Delay, PhaseOffset, Gain, Smooth };

    /// value: the field's text at first. pointCount: the shown trace's
    /// frequencies, for the smoothing window's width. note: what the window
    /// tells beside the hint (the trace's fitted delay), or nothing.
    CValueOperationDlg(Kind kind, const QString& value, std::size_t pointCount, const QString& note,
                       OperationPreview preview, QWidget* parent = nullptr);
    ~CValueOperationDlg() override;

    Outcome<TraceOperation> Operation() const override;
    /// The field's text, to be offered the next time.
    QString ValueText() const;

private:
    /// The note, with the smoothing window's width as the field stands.
    void ShowNote();

    Kind m_kind;
    std::size_t m_pointCount;
    QString m_note;
    std::unique_ptr<Ui::CValueOperationDlg> ui;
};
