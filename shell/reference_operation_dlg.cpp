/*
 * Builds the TraceOperation for combining a trace with a reference trace, or for embedding or
 * de-embedding a fixture. The constructor used settles which of the two the dialog serves, and
 * m_fixtureOperation records it for Operation(). Both constructors end in SetUp, which fills the
 * shared labels and connects the controls. For a reference, a change of parameter reads the file
 * again and leaves either a new m_reference or an m_readError, which Operation() hands on as its
 * refusal.
 */
#include "shell/reference_operation_dlg.h"

#include "core/exchange_format.h"

#include "ui_reference_operation_dlg.h"

#include <QCheckBox>
#include <QComboBox>

#include <utility>

namespace {

struct ArithmeticTexts {
    const char* title;
    const char* formula;
};

ArithmeticTexts TextsOf(ReferenceArithmetic arithmetic)
{
    switch (arithmetic) {
    case ReferenceArithmetic::Divide:
        return {"Divide by Trace", "Each value x becomes x / r, r the reference's value at its frequency."};
    case ReferenceArithmetic::Subtract:
        return {"Subtract Trace", "Each value x becomes x \u2212 r, r the reference's value at its frequency."};
    case ReferenceArithmetic::Add:
        return {"Add Trace", "Each value x becomes x + r, r the reference's value at its frequency."};
    case ReferenceArithmetic::Multiply:
        return {"Multiply by Trace", "Each value x becomes x\u00B7r, r the reference's value at its frequency."};
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new enumerator lacks its texts.
    return {"", ""};
}

}  // namespace

// reference and reader are moved into members before the body runs, so the body must use
// m_reference and m_reader, not the parameters.
CReferenceOperationDlg::CReferenceOperationDlg(ReferenceArithmetic arithmetic, const QString& fileName,
                                               ExchangeTrace reference, ReferenceReader reader,
                                               OperationPreview preview, QWidget* parent)
    : COperationDlg(std::move(preview), parent), m_arithmetic(arithmetic),
      m_reference(std::make_shared<const ExchangeTrace>(std::move(reference))), m_reader(std::move(reader)),
      ui(std::make_unique<Ui::CReferenceOperationDlg>())
{
    ui->setupUi(this);
    const ArithmeticTexts texts = TextsOf(arithmetic);
    setWindowTitle(QString::fromUtf8(texts.title));
    // The formulas hold a minus sign and a middle dot from beyond ASCII, hence the decoding as
    // UTF-8.
    ui->formulaLabel->setText(QString::fromUtf8(texts.formula));
    // A file of one parameter offers no other.
    ui->parameterLabel->setEnabled(static_cast<bool>(m_reader));
    ui->parameterCombo->setEnabled(static_cast<bool>(m_reader));
    // Connected after setupUi, so filling the box there starts no reading; the reference passed in
    // serves until another parameter is picked.
    connect(ui->parameterCombo, &QComboBox::currentTextChanged, this, &CReferenceOperationDlg::ReadParameter);
    SetUp(fileName, m_reference->notes);
}

// Leaves m_reference null and m_reader empty, so Operation() has to test m_fixtureOperation before
// it looks at the reference.
CReferenceOperationDlg::CReferenceOperationDlg(bool embed, const QString& fileName, TwoPortFixture fixture,
                                               OperationPreview preview, QWidget* parent)
    : COperationDlg(std::move(preview), parent), m_fixtureOperation(true), m_embed(embed),
      m_fixture(std::make_shared<const TwoPortFixture>(std::move(fixture))),
      ui(std::make_unique<Ui::CReferenceOperationDlg>())
{
    ui->setupUi(this);
    setWindowTitle(embed ? tr("Embed Fixture") : tr("De-embed Fixture"));
    // The two formulas undo each other. With S11 = S22 = 0, S21 = S12 = 0.5 and x = 0.4, embedding
    // gives 0.25 · 0.4 = 0.1, and de-embedding gives 0.1 / 0.25 = 0.4.
    ui->formulaLabel->setText(
        embed ? tr("The reflection x seen through the fixture, its port 2 on the device: "
                   "S11 + S21\u00B7S12\u00B7x / (1 \u2212 S22\u00B7x).")
              : tr("The reflection x measured at port 1 of the fixture, its port 2 on the device, becomes the "
                   "device's: (x \u2212 S11) / (S22\u00B7(x \u2212 S11) + S21\u00B7S12)."));
    // A fixture is its two-port whole.
    ui->parameterLabel->hide();
    ui->parameterCombo->hide();
    SetUp(fileName, m_fixture->notes);
}

CReferenceOperationDlg::~CReferenceOperationDlg() = default;

void CReferenceOperationDlg::SetUp(const QString& fileName, const std::vector<std::wstring>& notes)
{
    ui->fileLabel->setText(fileName);
    ShowNotes(notes);
    connect(ui->interpolateCheck, &QCheckBox::toggled, this, &CReferenceOperationDlg::ShowState);
    SetUpState(ui->problemLabel, ui->buttonBox);
}

void CReferenceOperationDlg::ShowNotes(const std::vector<std::wstring>& notes)
{
    QStringList lines;
    for (const std::wstring& note : notes)
        lines.append(QString::fromStdWString(note));
    ui->notesLabel->setText(lines.join(QLatin1Char('\n')));
    // Hidden when there are no notes, so that no empty row is left in the dialog.
    ui->notesLabel->setVisible(!lines.isEmpty());
}

void CReferenceOperationDlg::ReadParameter()
{
    if (!m_reader)
        return;
    // Dropped before anything is read, so a failure cannot leave the old parameter's values in use
    // under the new name. Only the dialog's share goes: an operation handed out earlier keeps its
    // trace alive.
    m_reference.reset();
    m_readError.clear();
    SParameter parameter;
    std::wstring error;
    const std::string text = ui->parameterCombo->currentText().toStdString();
    // A text that is no S parameter stops here with the parser's message, and the reader is not
    // called.
    if (!ParseSParameter(text, parameter, error)) {
        m_readError = std::move(error);
    } else {
        ImportResult read = m_reader(text);
        if (read.error.empty())
            m_reference = std::make_shared<const ExchangeTrace>(std::move(read.trace));
        else
            m_readError = std::move(read.error);
    }
    // A failed reading passes an empty list, which clears the notes of the previous parameter.
    ShowNotes(m_reference ? m_reference->notes : std::vector<std::wstring>());
    ShowState();
}

ReferenceFrequencies CReferenceOperationDlg::Rule() const
{
    return ui->interpolateCheck->isChecked() ? ReferenceFrequencies::Interpolate : ReferenceFrequencies::MustMatch;
}

Outcome<TraceOperation> CReferenceOperationDlg::Operation() const
{
    if (m_fixtureOperation)
        return TraceOperation(FixtureOperation{m_embed, m_fixture, Rule()});
    // Null only after a failed ReadParameter, which has then set the reason returned here.
    if (!m_reference)
        return Refusal{m_readError};
    // The operation shares the trace through the pointer, so asking for it repeatedly copies no
    // values.
    return TraceOperation(ReferenceOperation{m_arithmetic, m_reference, Rule()});
}
