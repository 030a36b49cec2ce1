/*
 * Lets one dialog class ask for the single value of a delay, a phase offset, a gain or a
 * smoothing, with the Kind given at construction choosing both the wording and the way the text is
 * read. The typed text is the only input: Operation() parses it afresh on every call and returns
 * either a TraceOperation or a refusal with its reason. Each edit first refreshes the note, then
 * calls ShowState() of the base class, which also received the preview callback.
 */
#include "shell/value_operation_dlg.h"

#include "analysis/quantity_text.h"
#include "analysis/trace_check.h"
#include "analysis/trace_operations.h"

#include "ui_value_operation_dlg.h"

#include <QLineEdit>

#include <string>

namespace {

// Wording for one kind. The pointers refer to string literals, so copies stay valid; the texts
// hold non-ASCII characters and are decoded with fromUtf8.
struct KindTexts {
    const char* title;
    const char* label;
    const char* unit;
    const char* hint;
};

KindTexts TextsOf(CValueOperationDlg::Kind kind)
{
    switch (kind) {
    case CValueOperationDlg::Kind::Delay:
        return {"Delay", "&Delay:", "",
                "A time joined to its unit (s, ms, us, ns or ps), such as -85.2ps. Each value x becomes "
                "x\u00B7exp(\u2212j2\u03C0f\u00B7T): a positive time adds a line's delay, a negative one takes "
                "it out; magnitudes stay."};
    case CValueOperationDlg::Kind::PhaseOffset:
        return {"Phase Offset", "&Phase offset:", "\u00B0",
                "Each value x becomes x\u00B7exp(j\u03C6): its phase turned by \u03C6 degrees, its magnitude kept."};
    case CValueOperationDlg::Kind::Gain:
        return {"Gain", "&Gain:", "dB",
                "Each value x becomes x\u00B710^(G/20): its magnitude changed by G dB, its phase kept."};
    case CValueOperationDlg::Kind::Smooth:
        return {"Smooth", "&Smoothing:", "% of the points",
                "Each value becomes the mean of the complex values in a window centred on it; near the ends the "
                "window shrinks so that it stays centred. Above 0 % and at most 25 %."};
    }
    return {"", "", "", ""};
}

}  // namespace

CValueOperationDlg::CValueOperationDlg(Kind kind, const QString& value, std::size_t pointCount, const QString& note,
                                       OperationPreview preview, QWidget* parent)
    : COperationDlg(std::move(preview), parent), m_kind(kind), m_pointCount(pointCount), m_note(note),
      ui(std::make_unique<Ui::CValueOperationDlg>())
{
    ui->setupUi(this);
    const KindTexts texts = TextsOf(kind);
    setWindowTitle(QString::fromUtf8(texts.title));
    ui->valueLabel->setText(QString::fromUtf8(texts.label));
    ui->unitLabel->setText(QString::fromUtf8(texts.unit));
    // Delay has an empty unit because its unit is typed with the value, so the label is hidden.
    ui->unitLabel->setVisible(!ui->unitLabel->text().isEmpty());
    ui->hintLabel->setText(QString::fromUtf8(texts.hint));
    ui->valueEdit->setText(value);
    ui->valueEdit->selectAll();
    // The initial text was set before the connection below exists, so the note needs this explicit
    // call.
    ShowNote();
    connect(ui->valueEdit, &QLineEdit::textChanged, this, [this] {
        ShowNote();
        ShowState();
    });
    SetUpState(ui->problemLabel, ui->buttonBox);
}

CValueOperationDlg::~CValueOperationDlg() = default;

QString CValueOperationDlg::ValueText() const
{
    return ui->valueEdit->text();
}

// Blank input is refused before any parsing. Delay goes through ParseDuration and returns early;
// the other kinds share ParseNumber, and only Smooth adds a range check.
Outcome<TraceOperation> CValueOperationDlg::Operation() const
{
    QString text = ui->valueEdit->text().trimmed();
    if (text.isEmpty())
        return Refusal{L"Type a value."};
    if (m_kind == Kind::Delay) {
        // "-85.2 ps" as the command line's -85.2ps.
        text.remove(QLatin1Char(' '));
        const Outcome<double> seconds = ParseDuration(text.toStdString());
        if (!seconds)
            return Refusal{seconds.error()};
        return TraceOperation(DelayOperation{*seconds});
    }
    const Outcome<double> number = ParseNumber(text.toStdString());
    if (!number)
        return Refusal{number.error()};
    switch (m_kind) {
    case Kind::PhaseOffset: return TraceOperation(PhaseOperation{*number});
    case Kind::Gain: return TraceOperation(GainOperation{*number});
    case Kind::Smooth: {
        const Verdict usable = CheckSmoothingPercent(*number);
        if (!usable)
            return Refusal{usable.error()};
        return TraceOperation(SmoothOperation{*number});
    }
    case Kind::Delay: break;
    }
    // The kinds handled above have all returned by now, so only a Kind without its own branch ends
    // here.
    return Refusal{L"no operation"};
}

void CValueOperationDlg::ShowNote()
{
    QString note = m_note;
    // The window width replaces the caller's note only while the percentage parses and passes the
    // check Operation() also uses; otherwise, or with no points, m_note stays.
    if (m_kind == Kind::Smooth && m_pointCount > 0) {
        const Outcome<double> percent = ParseNumber(ui->valueEdit->text().trimmed().toStdString());
        if (percent && CheckSmoothingPercent(*percent)) {
            const std::size_t width = SmoothingWidth(*percent, m_pointCount);
            note = tr("The window: %1 of the trace's %2 points.").arg(width).arg(m_pointCount);
        }
    }
    ui->noteLabel->setText(note);
    ui->noteLabel->setVisible(!note.isEmpty());
}
