#pragma once

#include "analysis/operation_sequence.h"
#include "analysis/outcome.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QDialogButtonBox;
class QLabel;

/// What a dialog of the Trace menu asks of the window as its fields change:
/// the operation applied to the shown trace and its result drawn in the plot
/// (nullptr: the fields make no operation, there is no result to draw); the
/// answer is the refusal of the operation, empty when there is none.
using OperationPreview = std::function<std::wstring(const TraceOperation*)>;

/// What the Trace menu's dialogs share: the operation as the fields stand,
/// previewed in the plot at every change, and OK greyed, with the reason
/// beside it, while the fields make no operation or the shown trace refuses it.
class COperationDlg : public QDialog {
    Q_OBJECT

public:
    ~COperationDlg() override;

    /// The operation as the fields stand, or why they make none.
    virtual Outcome<TraceOperation> Operation() const = 0;
    /// What the dialog shows as wrong; empty while OK can be pressed.
    QString Problem() const;

protected:
    /// preview: may be empty (no plot to draw in).
    COperationDlg(OperationPreview preview, QWidget* parent);
    /// The layout's problem label and buttons; to be called once the fields
    /// are filled, it shows the state.
    void SetUpState(QLabel* problem, QDialogButtonBox* buttons);
    /// Reads the fields again: the preview, the problem, OK.
    void ShowState();

private:
    OperationPreview m_preview;
    QLabel* m_problem = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
