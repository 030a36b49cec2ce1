/*
 * Turns a menu command id into an operation on the trace text shown in the view. A routed id finds
 * its handler in a table. Apart from the fitted-delay removal, which applies at once, the handlers
 * parse the shown text, get a file or a number through a dialog that previews on the plot pane,
 * and pass the accepted operation to Apply. The preview works on the text parsed before the dialog
 * opened, whereas Apply takes the lines from the edit control again and is the one place that
 * rewrites them. A refusal before that rewrite leaves the text untouched.
 */
#include "shell/trace_menu.h"

#include "analysis/trace_operations.h"
#include "core/exchange_format.h"
#include "core/failure_text.h"
#include "core/file_kind.h"
#include "core/line_trim.h"
#include "core/trace_reader.h"
#include "res/resource_ids.h"
#include "shell/plot_pane.h"
#include "shell/reference_operation_dlg.h"
#include "shell/resample_dlg.h"
#include "shell/trace_view.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>
#include <span>
#include <utility>

namespace {

/// The index of a dialog of one number among the remembered values.
std::size_t IndexOf(CValueOperationDlg::Kind kind)
{
    // The enumerator's value is the slot, so the kinds must stay within 0 to 3, the four elements
    // of m_lastValues.
    return static_cast<std::size_t>(kind);
}

/// What a dialog of one number shows the first time.
QString FirstValue(CValueOperationDlg::Kind kind)
{
    switch (kind) {
    case CValueOperationDlg::Kind::Delay: return QStringLiteral("0ps");
    case CValueOperationDlg::Kind::Smooth: return QStringLiteral("1");
    case CValueOperationDlg::Kind::PhaseOffset:
    case CValueOperationDlg::Kind::Gain: break;
    }
    return QStringLiteral("0");
}

/// The delays removed, in the command line's words.
QString DelaysText(const std::array<double, 2>& seconds, int valuesPerFrequency)
{
    return QString::fromStdWString(RemovedDelayText(seconds, valuesPerFrequency));
}

/// The patterns of a file dialog's entry: "*.s?p *.ts" of "Touchstone files (*.s?p *.ts)".
QStringList PatternsOf(const QString& filter)
{
    // The last parentheses count, so a description may hold others before them. For "Touchstone
    // files (*.s?p *.ts)" open is 17 and close is 28, and mid takes the 10 characters from 18 on,
    // which split into two patterns.
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    // lastIndexOf gives -1 for a missing parenthesis; such an entry contributes no patterns.
    if (open < 0 || close < open)
        return {};
    return filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

/// Read while a dialog is open too, where nothing may cross Qt's event loop.
ImportResult CTraceMenu::ReadTraceFile(const QString& path, const std::string& parameter)
{
    try {
        ImportOptions options;
        options.parameter = parameter;
        return ReadTrace(path.toStdWString(), options);
    } catch (const std::exception& failure) {
        // The trace in this result stays as default-constructed, so callers must look at error
        // before they use it.
        ImportResult failed;
        failed.error = FailureText(failure);
        return failed;
    }
}

bool CTraceMenu::OffersParameters(const QString& path)
{
    // The ports are looked up only for a file that FileKindOf refuses. A count of 1 leaves a
    // single parameter and so no choice; any other result counts as offering one.
    return FileKindOf(path.toStdWString()) == FileKind::Refused &&
           PortsFromExtension(QFile::encodeName(path).toStdString()) != 1;
}

namespace {

/// Ends an operation's preview, however its dialog closes.
class PreviewEnd {
public:
    // Must be a named local: its destructor clears the preview at the end of the scope, on a
    // return and on an exception alike.
    explicit PreviewEnd(CPlotPane& pane) : m_pane(pane) { }
    ~PreviewEnd() { m_pane.ClearPreview(); }
    // A copy would clear the preview a second time, at the end of its own lifetime.
    PreviewEnd(const PreviewEnd&) = delete;
    PreviewEnd& operator=(const PreviewEnd&) = delete;

private:
    CPlotPane& m_pane;
};

}  // namespace

// CommandEnabled and RouteCommand both search this table, so one new entry makes a command both
// enabled and routed. A handler without an entry is not reached by id.
const CTraceMenu::CommandEntry CTraceMenu::kCommandMap[] = {
    {ID_TRACE_DIVIDE, &CTraceMenu::OnDivide},
    {ID_TRACE_SUBTRACT, &CTraceMenu::OnSubtract},
    {ID_TRACE_ADD, &CTraceMenu::OnAdd},
    {ID_TRACE_MULTIPLY, &CTraceMenu::OnMultiply},
    {ID_TRACE_DELAY, &CTraceMenu::OnDelay},
    {ID_TRACE_REMOVE_FITTED_DELAY, &CTraceMenu::OnRemoveFittedDelay},
    {ID_TRACE_PHASE_OFFSET, &CTraceMenu::OnPhaseOffset},
    {ID_TRACE_GAIN, &CTraceMenu::OnGain},
    {ID_TRACE_SMOOTH, &CTraceMenu::OnSmooth},
    {ID_TRACE_RESAMPLE, &CTraceMenu::OnResample},
    {ID_TRACE_DEEMBED, &CTraceMenu::OnDeembed},
    {ID_TRACE_EMBED, &CTraceMenu::OnEmbed},
};

CTraceMenu::CTraceMenu(CTraceView& view, CPlotPane& plotPane, CPrompts& prompts)
    : m_view(view), m_plotPane(plotPane), m_prompts(prompts)
{
    // Every kind needs its slot filled here, since RunWithValue hands the slot's text to the
    // dialog without checking for an empty one.
    for (const CValueOperationDlg::Kind kind : {CValueOperationDlg::Kind::Delay, CValueOperationDlg::Kind::PhaseOffset,
                                                CValueOperationDlg::Kind::Gain, CValueOperationDlg::Kind::Smooth})
        m_lastValues[IndexOf(kind)] = FirstValue(kind);
}

CTraceMenu::~CTraceMenu() = default;

// ---- command routing ----

CommandState CTraceMenu::CommandEnabled(int id) const
{
    // All entries share one rule: the state follows from whether the view has a trace loaded.
    for (const CommandEntry& entry : kCommandMap) {
        if (entry.id == id)
            return StateOf(m_view.IsLoaded());
    }
    return CommandState::NotMine;
}

bool CTraceMenu::RouteCommand(int id)
{
    for (const CommandEntry& entry : kCommandMap) {
        if (entry.id == id) {
            // Capturing entry by reference holds because the table is static. The true returned
            // next says that the id belongs to this menu, not that the operation succeeded.
            m_view.RunGuarded([this, &entry] { (this->*entry.handler)(); });
            return true;
        }
    }
    return false;
}

// ---- file dialogs ----

FileDialogRequest CTraceMenu::TraceFileDialogRequest()
{
    // The memory traces and texts Open reads, then what Import reads; one
    // entry first for all of them.
    QStringList filters = CTraceView::OpenDialogRequest().nameFilters;
    // Relies on the catch-all being the last of Open's entries; with another order this would drop
    // a real file type.
    filters.removeLast();  // "All Files (*)", which Import's list ends with
    filters += CTraceView::ImportDialogRequest().nameFilters;
    // Collects each pattern once, in the order of the entries. A bare "*" is left out, as it would
    // make the combined entry match every file.
    QStringList patterns;
    for (const QString& filter : filters) {
        for (const QString& pattern : PatternsOf(filter))
            if (pattern != QLatin1String("*") && !patterns.contains(pattern))
                patterns.append(pattern);
    }
    filters.prepend(tr("Trace files (%1)").arg(patterns.join(QLatin1Char(' '))));
    return {filters, QString(), QString()};
}

FileDialogRequest CTraceMenu::FixtureDialogRequest()
{
    return {{tr("Two-port files (*.s2p *.ts *.cti *.citi)"), QStringLiteral("All Files (*)")}, QString(), QString()};
}

// ---- the steps every command takes ----

std::vector<std::wstring> CTraceMenu::EditLines() const
{
    const QStringList lines = m_view.Edit().Lines();
    std::vector<std::wstring> texts;
    texts.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines)
        texts.push_back(line.toStdWString());
    return texts;
}

QString CTraceMenu::AskForFile(FileDialogRequest request)
{
    // Overrides any directory the request came with, which is why the two request builders leave
    // it empty.
    request.directory = m_view.DialogFolder();
    return m_prompts.GetOpenFileName(&m_view, request);
}

void CTraceMenu::ShowError(std::wstring_view text)
{
    m_view.ShowErrorBox(text);
}

std::optional<TraceText> CTraceMenu::ReadShownText()
{
    Outcome<TraceText> text = ReadTraceText(EditLines());
    if (!text) {
        ShowError(text.error());
        return std::nullopt;
    }
    return std::move(text).value();
}

OperationPreview CTraceMenu::PreviewOf(const TraceText& text)
{
    // The returned function keeps a reference to text, so the caller's TraceText must outlive the
    // dialog that holds the preview. The callers ensure this by declaring text before the dialog.
    return [this, &text](const TraceOperation* operation) -> std::wstring {
        if (operation == nullptr) {
            m_plotPane.ShowPreview(nullptr);
            return {};
        }
        // Run from the dialog's event loop, which nothing may cross: exhausted
        // memory is told as the refusal.
        try {
            // ApplyOperation needs somewhere to put the delays, but a preview drops them; they are
            // told only once Apply has changed the text.
            std::vector<std::array<double, 2>> removedDelays;
            const Outcome<ExchangeTrace> result = ApplyOperation(text.trace, *operation, removedDelays);
            // Joins two possible refusals into one verdict: the operation's own, or that of
            // CheckTextHolds on its result. A trace is thus drawn only if it passes both.
            const Verdict held = result ? CheckTextHolds(*result) : Verdict(Refusal{result.error()});
            if (held) {
                m_plotPane.ShowPreview(&*result);
                return {};
            }
            // Without this the plot would keep showing the result of the last accepted input
            // beside a refusal of the current one.
            m_plotPane.ShowPreview(nullptr);
            return held.error();
        } catch (const std::exception& failure) {
            m_plotPane.ShowPreview(nullptr);
            return FailureText(failure);
        }
    };
}

bool CTraceMenu::RunDialog(COperationDlg& dialog)
{
    const PreviewEnd previewEnd(m_plotPane);
    // Over the text, so that the plot beside it shows the preview.
    dialog.adjustSize();
    // Needs the size adjustSize has just set. A 401 by 301 dialog over a view whose centre is at
    // (1000, 600) on the screen goes to (800, 450).
    QRect placed(QPoint(0, 0), dialog.size());
    placed.moveCenter(m_view.mapToGlobal(m_view.rect().center()));
    dialog.move(placed.topLeft());
    // previewEnd is destroyed on the way out, so the preview is gone before the caller goes on to
    // Apply.
    return m_prompts.RunModal(dialog) == QDialog::Accepted;
}

void CTraceMenu::Apply(const Outcome<TraceOperation>& operation)
{
    if (!operation) {
        ShowError(operation.error());
        return;
    }
    // The operation is passed as a sequence of one, a span over the object inside the Outcome,
    // with no copy made.
    const Outcome<TransformedText> transformed = TransformText(EditLines(), std::span(&*operation, 1));
    if (!transformed) {
        ShowError(transformed.error());
        return;
    }
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(transformed->dataLines.size()));
    // The line ends come off because ReplaceLinesFrom puts a break after each line itself; keeping
    // them would double the breaks.
    for (const std::wstring& line : transformed->dataLines)
        lines.append(QString::fromStdWString(std::wstring(WithoutLineEnd(line))));
    // Lines before firstDataLine stay as they are. Everything that can be refused has been checked
    // by now, so the text changes in this one step or not at all.
    m_view.Edit().ReplaceLinesFrom(static_cast<int>(transformed->firstDataLine), lines);
    TellRemovedDelays(transformed->result.removedDelays, transformed->result.trace.valuesPerFrequency);
}

void CTraceMenu::TellRemovedDelays(const std::vector<std::array<double, 2>>& delays, int valuesPerFrequency)
{
    // An operation that removed no delay leaves the list empty, and no note is sent.
    for (const std::array<double, 2>& removed : delays)
        emit Note(tr("Removed a fitted delay of %1.").arg(DelaysText(removed, valuesPerFrequency)));
}

// ---- the commands ----

void CTraceMenu::OnDivide()
{
    RunWithReference(ReferenceArithmetic::Divide);
}

void CTraceMenu::OnSubtract()
{
    RunWithReference(ReferenceArithmetic::Subtract);
}

void CTraceMenu::OnAdd()
{
    RunWithReference(ReferenceArithmetic::Add);
}

void CTraceMenu::OnMultiply()
{
    RunWithReference(ReferenceArithmetic::Multiply);
}

void CTraceMenu::OnDelay()
{
    RunWithValue(CValueOperationDlg::Kind::Delay);
}

void CTraceMenu::OnPhaseOffset()
{
    RunWithValue(CValueOperationDlg::Kind::PhaseOffset);
}

void CTraceMenu::OnGain()
{
    RunWithValue(CValueOperationDlg::Kind::Gain);
}

void CTraceMenu::OnSmooth()
{
    RunWithValue(CValueOperationDlg::Kind::Smooth);
}

void CTraceMenu::OnDeembed()
{
    RunWithFixture(false);
}

void CTraceMenu::OnEmbed()
{
    RunWithFixture(true);
}

void CTraceMenu::OnRemoveFittedDelay()
{
    // Nothing to choose: applied at once, the delay told in the status bar.
    Apply(TraceOperation(RemoveFittedDelayOperation{}));
}

void CTraceMenu::RunWithReference(ReferenceArithmetic arithmetic)
{
    // A text that does not read as a Save reads it is refused before anything is asked.
    const std::optional<TraceText> text = ReadShownText();
    if (!text)
        return;
    const QString chosen = AskForFile(TraceFileDialogRequest());
    if (chosen.isEmpty())
        return;
    // The first read uses the default parameter; the dialog can read the file again with another
    // through the reader below.
    ImportResult reference = ReadTraceFile(chosen, ImportOptions().parameter);
    if (!reference.error.empty()) {
        ShowError(reference.error);
        return;
    }
    // Stays empty when there is no parameter to choose. Otherwise it holds its own copy of the
    // path for the dialog's later calls.
    CReferenceOperationDlg::ReferenceReader reader;
    if (OffersParameters(chosen))
        reader = [chosen](const std::string& parameter) { return ReadTraceFile(chosen, parameter); };
    CReferenceOperationDlg dialog(arithmetic, QFileInfo(chosen).fileName(), std::move(reference.trace),
                                  std::move(reader), PreviewOf(*text), m_view.window());
    if (RunDialog(dialog))
        Apply(dialog.Operation());
}

void CTraceMenu::RunWithFixture(bool embed)
{
    const std::optional<TraceText> text = ReadShownText();
    if (!text)
        return;
    const QString chosen = AskForFile(FixtureDialogRequest());
    if (chosen.isEmpty())
        return;
    // Unlike a reference trace, the fixture is read once, and the dialog gets no reader to fetch
    // it again.
    Outcome<TwoPortFixture> fixture = ReadTwoPortFixture(QFile::encodeName(chosen).toStdString());
    if (!fixture) {
        ShowError(fixture.error());
        return;
    }
    CReferenceOperationDlg dialog(embed, QFileInfo(chosen).fileName(), std::move(fixture).value(), PreviewOf(*text),
                                  m_view.window());
    if (RunDialog(dialog))
        Apply(dialog.Operation());
}

void CTraceMenu::RunWithValue(CValueOperationDlg::Kind kind)
{
    const std::optional<TraceText> text = ReadShownText();
    if (!text)
        return;
    // Stays empty for the other kinds, and also when no delay can be fitted: that refusal is not
    // shown, since the user can still type a delay.
    QString note;
    if (kind == CValueOperationDlg::Kind::Delay) {
        // What Remove Fitted Delay would take out, for a delay typed by hand.
        if (const Outcome<DelayRemoval> fitted = WithoutFittedDelay(text->trace))
            note = tr("The trace's fitted delay: %1.").arg(DelaysText(fitted->seconds, text->trace.valuesPerFrequency));
    }
    CValueOperationDlg dialog(kind, m_lastValues[IndexOf(kind)], text->trace.frequencies.size(), note,
                              PreviewOf(*text), m_view.window());
    if (!RunDialog(dialog))
        return;
    // Stored only after OK, so a cancelled dialog leaves the remembered text alone. It comes
    // before Apply, so a value that Apply refuses is still offered next time.
    m_lastValues[IndexOf(kind)] = dialog.ValueText();
    Apply(dialog.Operation());
}

void CTraceMenu::OnResample()
{
    const std::optional<TraceText> text = ReadShownText();
    if (!text)
        return;
    // Runs while the dialog is open. An empty optional means that the user cancelled the file
    // dialog, while a failed read comes back as a grid with its error text filled in, left to the
    // dialog instead of the error box.
    const auto chooseGrid = [this]() -> std::optional<CResampleDlg::ChosenGrid> {
        const QString chosen = AskForFile(TraceFileDialogRequest());
        if (chosen.isEmpty())
            return std::nullopt;
        ImportResult read = ReadTraceFile(chosen, ImportOptions().parameter);
        return CResampleDlg::ChosenGrid{QFileInfo(chosen).fileName(), std::move(read.trace.frequencies),
                                        std::move(read.error)};
    };
    CResampleDlg dialog(text->trace, chooseGrid, PreviewOf(*text), m_view.window());
    if (RunDialog(dialog))
        Apply(dialog.Operation());
}
