/*
 * Keeps a dialog's problem label and OK button in step with what Operation() returns; ShowState
 * does nothing until SetUpState has handed over both widgets.
 */
#include "shell/operation_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include <utility>

COperationDlg::COperationDlg(OperationPreview preview, QWidget* parent)
    : QDialog(parent), m_preview(std::move(preview))
{
}

COperationDlg::~COperationDlg() = default;

QString COperationDlg::Problem() const
{
    return m_problem != nullptr ? m_problem->text() : QString();
}

// Runs Operation() at once through ShowState, so whatever that reads must be ready; buttons must
// hold an Ok button.
void COperationDlg::SetUpState(QLabel* problem, QDialogButtonBox* buttons)
{
    m_problem = problem;
    m_buttons = buttons;
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ShowState();
}

void COperationDlg::ShowState()
{
    if (m_problem == nullptr)
        return;
    const Outcome<TraceOperation> operation = Operation();
    std::wstring problem = operation ? std::wstring() : operation.error();
    if (m_preview) {
        // The preview is told of an invalid operation too, by null; its answer is then dropped and
        // the error from Operation() stays.
        std::wstring refusal = m_preview(operation ? &*operation : nullptr);
        if (operation)
            problem = std::move(refusal);
    }
    m_problem->setText(QString::fromStdWString(problem));
    m_problem->setVisible(!problem.empty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.empty());
}
