#include "shell/trace_info_dlg.h"

#include "core/number_format.h"
#include "core/trace_data.h"
#include "core/trace_summary.h"
#include "ui_trace_info_dlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QShowEvent>

#include <algorithm>

CTraceInfoDlg::CTraceInfoDlg(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CTraceInfoDlg>())
{
    ui->setupUi(this);

    // The value texts come from the file, so they must not resize the dialog:
    // each keeps one line of its template width and clips what does not fit,
    // except the stimulus range, which always gets room for two full values.
    const QFontMetrics metrics(font());
    const int widestRange = metrics.horizontalAdvance(QStringLiteral("-8.888888888e-888 .. -8.888888888e-888"));
    ui->m_ctlStimRange->setFixedWidth(std::max(ui->m_ctlStimRange->maximumWidth(), widestRange));
    for (QLabel* value : {ui->m_ctlFwVersion, ui->m_ctlNofStim, ui->m_ctlStimRange, ui->m_ctlNofResp})
        value->setFixedHeight(metrics.height());
}

CTraceInfoDlg::~CTraceInfoDlg() = default;

void CTraceInfoDlg::FillFrom(const CTraceData& data, const QString& tracePath)
{
    // The header record the data set holds, also after a text open, which
    // reads none.
    const TraceSummary summary = SummarizeTrace(data, FirmwareSource::HeaderRecord);
    m_strTracePath = tracePath;
    m_strFwVersion = QString::fromStdWString(summary.firmwareVersion);
    m_strNofStim = QString::fromStdWString(FormatDecimal(summary.stimulusCount));
    m_strNofResp = QString::fromStdWString(FormatDecimal(summary.responseCount));
    m_strStimFirst = QString::fromStdWString(summary.stimulusFirst);
    m_strStimLast = QString::fromStdWString(summary.stimulusLast);
}

void CTraceInfoDlg::OnInitDialog()
{
    setWindowTitle(QStringLiteral("Original MemTrace: ") + m_strTracePath);
    ui->m_ctlFwVersion->setText(m_strFwVersion);
    ui->m_ctlNofStim->setText(m_strNofStim);
    ui->m_ctlStimRange->setText(m_strStimFirst + QStringLiteral(" .. ") + m_strStimLast);
    ui->m_ctlNofResp->setText(m_strNofResp);
    ui->okButton->setFocus();
}

void CTraceInfoDlg::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system restoring the dialog, not a new opening.
    if (!event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}
