#include "shell/trace_info_dlg.h"

#include "core/number_format.h"
#include "core/trace_data.h"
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
    m_strTracePath = tracePath;
    m_strFwVersion = QString::fromStdWString(FirmwareVersion(data.m_hdr));
    m_strNofStim = QString::fromStdWString(FormatDecimal(data.m_traceHeader.m_uNofStimPoints));
    m_strNofResp = QString::fromStdWString(FormatDecimal(data.m_traceHeader.m_uNofRespPoints));
    // The range comes from the values themselves; the header's count may differ.
    if (data.m_aStimulus.empty()) {
        m_strStimFirst = QStringLiteral("???");
        m_strStimLast = QStringLiteral("???");
    } else {
        m_strStimFirst = QString::fromStdWString(FormatStimulus(data.m_aStimulus.front()));
        m_strStimLast = QString::fromStdWString(FormatStimulus(data.m_aStimulus.back()));
    }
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
