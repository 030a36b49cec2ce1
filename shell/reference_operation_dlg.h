#pragma once

#include "analysis/trace_operations.h"
#include "analysis/two_port_fixture.h"
#include "core/exchange_reader.h"
#include "shell/operation_dlg.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class CReferenceOperationDlg;
}

/// Trace > Divide by, Subtract, Add, Multiply by Trace... and De-embed,
/// Embed Fixture...: the file chosen, the formula, whether the reference (or
/// fixture) is interpolated onto the trace's frequencies, for a reference of
/// an exchange file the S parameter it is read as, what its reader noted, and
/// the result previewed in the plot.
class CReferenceOperationDlg : public COperationDlg {
    Q_OBJECT

public:
    /// The reference read again as another S parameter ("S21"); the result's
    /// error names the file as the readers' messages do.
    using ReferenceReader = std::function<ImportResult(const std::string& parameter)>;

    /// A reference trace, read as S11. reader: empty when the file has no
    /// other parameter to offer (a memory trace, a text, a one-port file).
    CReferenceOperationDlg(ReferenceArithmetic arithmetic, const QString& fileName, ExchangeTrace reference,
                           ReferenceReader reader, OperationPreview preview, QWidget* parent = nullptr);
    /// A two-port fixture, to be removed (de-embedded) or added (embedded).
    CReferenceOperationDlg(bool embed, const QString& fileName, TwoPortFixture fixture, OperationPreview preview,
                           QWidget* parent = nullptr);
    ~CReferenceOperationDlg() override;

    Outcome<TraceOperation> Operation() const override;

private:
    void SetUp(const QString& fileName, const std::vector<std::wstring>& notes);
    void ShowNotes(const std::vector<std::wstring>& notes);
    /// The reference read again as the parameter the field names.
    void ReadParameter();
    ReferenceFrequencies Rule() const;

    bool m_fixtureOperation = false;
    ReferenceArithmetic m_arithmetic = ReferenceArithmetic::Divide;
    bool m_embed = false;
    std::shared_ptr<const ExchangeTrace> m_reference;  // null while the parameter cannot be read
    std::shared_ptr<const TwoPortFixture> m_fixture;
    std::wstring m_readError;  // why the parameter cannot be read
    ReferenceReader m_reader;
    std::unique_ptr<Ui::CReferenceOperationDlg> ui;
};
