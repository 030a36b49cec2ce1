#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CTraceData;
class QShowEvent;

namespace Ui {
class CTraceInfoDlg;
}

/// The trace information dialog: firmware version, point counts and stimulus
/// range of the open trace. The view fills the strings, then shows it.
class CTraceInfoDlg : public QDialog {
    Q_OBJECT

public:
    explicit CTraceInfoDlg(QWidget* parent = nullptr);
    ~CTraceInfoDlg() override;

    /// Fills the six strings from the open trace: the firmware version of the
    /// fixed header record, the two counts of the memTraceHeader, and the
    /// first and last stimulus values ("???" when there are none).
    void FillFrom(const CTraceData& data, const QString& tracePath);

    /// Puts the strings into the title and the controls 1000 to 1003 and gives
    /// OK the focus. Runs each time the dialog is shown.
    virtual void OnInitDialog();

    QString m_strFwVersion;
    QString m_strNofStim;
    QString m_strNofResp;
    QString m_strStimFirst;
    QString m_strStimLast;
    QString m_strTracePath;   // the file's name without its folder

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::CTraceInfoDlg> ui;
};
