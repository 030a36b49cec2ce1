/*
 * Joins the text view to the plot and runs the plot and marker commands. Edits reach Refresh
 * through a timer; it turns the checked data lines into m_textCurves, which ShowCurves draws as
 * they are or less an overlay, and which the limit check reads. Marker 1 follows the text cursor:
 * clicks and searches move the cursor through GoToLine, and its signal moves the marker. While the
 * pane is hidden or a dialog's preview is shown, Refresh only marks the drawing stale; showEvent
 * or ClearPreview makes up for it.
 */
#include "shell/plot_pane.h"

#include "analysis/decibel_curve.h"
#include "analysis/limit_check.h"
#include "analysis/marker_search.h"
#include "analysis/quantity_text.h"
#include "analysis/trace_measurement.h"
#include "analysis/trace_operations.h"
#include "core/exchange_format.h"
#include "core/failure_text.h"
#include "core/number_format.h"
#include "plot/marker_table.h"
#include "plot/overlay_style.h"
#include "plot/trace_curves.h"
#include "res/resource_ids.h"
#include "shell/trace_menu.h"
#include "shell/scale_dlg.h"
#include "shell/trace_edit.h"
#include "shell/trace_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QInputDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QSettings>
#include <QSvgGenerator>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <iterator>

namespace {

const QString kVisibleKey = QStringLiteral("Plot/visible");
const QString kKindKey = QStringLiteral("Plot/kind");
const QString kUnwrapKey = QStringLiteral("Plot/unwrap");
// Each kind's scale under Plot/scale/<kind key>/, the aperture under Plot/delayAperture/.
const QString kScaleGroup = QStringLiteral("Plot/scale/");
const QString kApertureValueKey = QStringLiteral("Plot/delayAperture/value");
const QString kApertureUnitKey = QStringLiteral("Plot/delayAperture/unit");
const QString kMarkerTableKey = QStringLiteral("Plot/markerTable");

/// The words the settings keep a scale's mode, position and the aperture's unit by.
constexpr const char* kModeKeys[] = {"automatic", "topAndBottom", "referenceLevel"};
// In these word tables the index is the enumerator's value: LoadSettings casts the index to the
// enumeration and SaveSettings indexes by it. Reordering one side alone would change what stored
// settings mean.
constexpr const char* kPositionKeys[] = {"top", "centre", "bottom"};
constexpr const char* kApertureUnitKeys[] = {"points", "percentOfSpan"};

/// The index of word among words, or nullopt.
template <std::size_t N>
std::optional<std::size_t> IndexOfWord(const QString& word, const char* const (&words)[N])
{
    for (std::size_t index = 0; index < N; ++index) {
        if (word == QLatin1String(words[index]))
            return index;
    }
    return std::nullopt;
}

/// A number of the settings, or fallback when it is none.
double NumberOr(const QSettings& settings, const QString& key, double fallback)
{
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

/// A plot written while hidden has this size.
constexpr QSize kDefaultImageSize(1200, 800);

/// The chart kinds in the settings: names that stay when the bar changes.
constexpr const char* kKindKeys[] = {"logMagnitude", "phase", "groupDelay", "realImaginary", "vswr", "smith"};
// Checks the lengths only. The order has to be kept by hand, since a key is matched to its kind by
// its index in kAllChartKinds.
static_assert(std::size(kKindKeys) == std::size(kAllChartKinds));

/// The command ids of the kinds, in the order of kAllChartKinds.
constexpr int kKindCommands[] = {ID_PLOT_KIND_LOG_MAGNITUDE, ID_PLOT_KIND_PHASE,  ID_PLOT_KIND_GROUP_DELAY,
                                 ID_PLOT_KIND_REAL_IMAGINARY, ID_PLOT_KIND_VSWR, ID_PLOT_KIND_SMITH};
static_assert(std::size(kKindCommands) == std::size(kAllChartKinds));

std::optional<ChartKind> KindOfCommand(int id)
{
    for (std::size_t index = 0; index < std::size(kKindCommands); ++index) {
        if (kKindCommands[index] == id)
            return kAllChartKinds[index];
    }
    return std::nullopt;
}

std::size_t IndexOfKind(ChartKind kind)
{
    for (std::size_t index = 0; index < std::size(kAllChartKinds); ++index) {
        if (kAllChartKinds[index] == kind)
            return index;
    }
    return 0;
}

// A missing or unknown key, as on a first run, gives the magnitude chart.
ChartKind KindFromKey(const QString& key)
{
    for (std::size_t index = 0; index < std::size(kKindKeys); ++index) {
        if (key == QLatin1String(kKindKeys[index]))
            return kAllChartKinds[index];
    }
    return ChartKind::LogMagnitude;
}

} // namespace

// Each row holds an id, its handler and the test that enables it. A null test means enabled at any
// time, which ID_VIEW_PLOT needs to bring back a hidden pane. The chart kinds and the unwrap
// switch are not listed, as the routing methods deal with them before they look in the table.
const CPlotPane::CommandEntry CPlotPane::kCommandMap[] = {
    {ID_VIEW_PLOT, &CPlotPane::OnViewPlot, nullptr},
    {ID_PLOT_SAVE_AS, &CPlotPane::OnSavePlotAs, &CPlotPane::OnUpdatePlotShown},
    {ID_PLOT_COPY, &CPlotPane::OnCopyPlot, &CPlotPane::OnUpdatePlotShown},
    {ID_PLOT_RESET_ZOOM, &CPlotPane::OnResetZoom, &CPlotPane::OnUpdateZoomed},
    {ID_PLOT_SCALE, &CPlotPane::OnScale, &CPlotPane::OnUpdateScalable},
    {ID_PLOT_OVERLAY_TRACES, &CPlotPane::OnOverlayTraces, &CPlotPane::OnUpdateLoaded},
    {ID_PLOT_OVERLAY_MEMORIES, &CPlotPane::OnOverlayMemories, &CPlotPane::OnUpdateOtherMemories},
    {ID_PLOT_REMOVE_OVERLAYS, &CPlotPane::OnRemoveOverlays, &CPlotPane::OnUpdateHasOverlays},
    {ID_PLOT_SHOW_DIFFERENCE, &CPlotPane::OnShowDifference, &CPlotPane::OnUpdateHasOverlays},
    {ID_PLOT_LIMIT_LINES, &CPlotPane::OnLimitLines, &CPlotPane::OnUpdateLoaded},
    {ID_PLOT_REMOVE_LIMIT_LINES, &CPlotPane::OnRemoveLimitLines, &CPlotPane::OnUpdateHasMask},
    {ID_MARKER_ADD, &CPlotPane::OnAddMarker, &CPlotPane::OnUpdateMarkerRoom},
    {ID_MARKER_DELETE, &CPlotPane::OnDeleteMarker, &CPlotPane::OnUpdateHasMarkers},
    {ID_MARKER_DELETE_ALL, &CPlotPane::OnDeleteAllMarkers, &CPlotPane::OnUpdateHasMarkers},
    {ID_MARKER_DELTA, &CPlotPane::OnDeltaMarker, &CPlotPane::OnUpdateHasMarkers},
    {ID_MARKER_MAXIMUM, &CPlotPane::OnSearchMaximum, &CPlotPane::OnUpdateLoaded},
    {ID_MARKER_MINIMUM, &CPlotPane::OnSearchMinimum, &CPlotPane::OnUpdateLoaded},
    {ID_MARKER_PEAK_LEFT, &CPlotPane::OnPeakLeft, &CPlotPane::OnUpdateLoaded},
    {ID_MARKER_PEAK_RIGHT, &CPlotPane::OnPeakRight, &CPlotPane::OnUpdateLoaded},
    {ID_MARKER_BANDWIDTH, &CPlotPane::OnBandwidth, &CPlotPane::OnUpdateLoaded},
    {ID_MARKER_TABLE, &CPlotPane::OnMarkerTable, &CPlotPane::OnUpdatePlotShown},
};

// The bar, plot, table and note are members as well as child widgets. They are destroyed before
// the QWidget base, and each then takes itself off the parent's list, so the parent does not
// delete them a second time.
CPlotPane::CPlotPane(CTraceView& view, CPrompts& prompts, QWidget* parent)
    : QWidget(parent), m_view(view), m_prompts(prompts), m_bar(this), m_plot(this)
{
    setObjectName(QStringLiteral("plotPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&m_bar);
    layout->addWidget(&m_plot, 1);
    layout->addWidget(&m_table);
    layout->addWidget(&m_note);
    m_table.setObjectName(QStringLiteral("markerTable"));
    m_table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table.setSelectionMode(QAbstractItemView::NoSelection);
    m_table.setFocusPolicy(Qt::NoFocus);
    m_table.verticalHeader()->hide();
    m_table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table.horizontalHeader()->setStretchLastSection(true);
    m_table.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table.hide();
    m_note.setObjectName(QStringLiteral("markerNote"));
    m_note.setTextFormat(Qt::PlainText);
    m_note.setWordWrap(true);
    m_note.setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note.setContentsMargins(6, 2, 6, 2);
    m_note.hide();

    // LoadSettings sets the plot directly: going through SetKind would call SaveSettings and
    // overwrite stored values not loaded yet. The bar is told afterwards, from the plot.
    LoadSettings();
    ShowState();

    connect(&m_bar, &CPlotBar::KindChosen, this, &CPlotPane::SetKind);
    connect(&m_bar, &CPlotBar::UnwrapToggled, this, &CPlotPane::SetUnwrapPhase);
    connect(&m_bar, &CPlotBar::ApertureClicked, this, &CPlotPane::OnScale);

    // Typing draws again at most every kRefreshIntervalMs: the first edit
    // starts the timer, the ones before it fires ride along.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CPlotPane::Refresh);
    connect(&m_view.Edit(), &CTraceEdit::ProblemsChanged, this, &CPlotPane::ScheduleRefresh);
    connect(&m_view, &CTraceView::TraceReplaced, this, &CPlotPane::OnTraceReplaced);
    connect(&m_view.Edit(), &QPlainTextEdit::cursorPositionChanged, this, &CPlotPane::UpdateMarker);
    connect(&m_plot, &CPlotWidget::PointClicked, this, &CPlotPane::GoToLine);
    connect(&m_plot, &CPlotWidget::MarkersChanged, this, &CPlotPane::FillTable);
    connect(&m_plot, &CPlotWidget::OverlayToggled, this,
            [this](std::size_t index) {
                // The index comes from the plot, so it is checked against the list as it is now.
                // Only the overlay's flag is flipped here; the plot learns of it through Changed
                // and PushOverlays.
                if (index < m_overlays.Count())
                    m_overlays.SetVisible(index, !m_overlays.At(index).visible);
            });
    connect(&m_plot, &CPlotWidget::OverlayRemoveClicked, this, [this](std::size_t index) { m_overlays.Remove(index); });
    connect(&m_overlays, &COverlayTraces::Changed, this, &CPlotPane::PushOverlays);
    connect(&m_overlays, &COverlayTraces::Problem, this, &CPlotPane::Note);
    m_plot.installEventFilter(this);
}

// The view's signals are cut here because the pane's members are destroyed before the QObject base
// would cut the connections. A cursor move in between would otherwise run UpdateMarker on a
// destroyed plot.
CPlotPane::~CPlotPane()
{
    m_plot.removeEventFilter(this);
    disconnect(&m_view.Edit(), nullptr, this, nullptr);
    disconnect(&m_view, nullptr, this, nullptr);
}

// ---- command routing ----

const CPlotPane::CommandEntry* CPlotPane::FindCommand(int id)
{
    for (const CommandEntry& entry : kCommandMap) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// Kinds and the unwrap switch come first because the table does not know them. An id found nowhere
// is NotMine, which is not the same as a command of the pane that is greyed just now.
CommandState CPlotPane::CommandEnabled(int id) const
{
    if (KindOfCommand(id))
        return StateOf(!isHidden());
    if (id == ID_PLOT_UNWRAP_PHASE)
        return StateOf(!isHidden() && m_plot.Kind() == ChartKind::Phase);
    const CommandEntry* entry = FindCommand(id);
    if (entry == nullptr)
        return CommandState::NotMine;
    return StateOf(entry->isEnabled == nullptr || (this->*entry->isEnabled)());
}

// nullopt says the command has no check mark at all, as against false, an unchecked one. The mark
// of ID_MARKER_DELTA stands for the last extra marker, the one OnDeltaMarker switches.
std::optional<bool> CPlotPane::CommandChecked(int id) const
{
    if (id == ID_VIEW_PLOT)
        return !isHidden();
    if (const std::optional<ChartKind> kind = KindOfCommand(id))
        return *kind == m_plot.Kind();
    if (id == ID_PLOT_UNWRAP_PHASE)
        return m_plot.UnwrapPhase();
    if (id == ID_MARKER_TABLE)
        return m_tableWanted;
    if (id == ID_MARKER_DELTA)
        return !m_plot.ExtraMarkers().empty() && m_plot.ExtraMarkers().back().delta;
    return std::nullopt;
}

// True says that the id is the pane's own, even when its handler changed nothing, as after a
// cancelled dialog.
bool CPlotPane::RouteCommand(int id)
{
    if (const std::optional<ChartKind> kind = KindOfCommand(id)) {
        SetKind(*kind);
        return true;
    }
    if (id == ID_PLOT_UNWRAP_PHASE) {
        SetUnwrapPhase(!m_plot.UnwrapPhase());
        return true;
    }
    const CommandEntry* entry = FindCommand(id);
    if (entry == nullptr)
        return false;
    (this->*entry->handler)();
    return true;
}

// isHidden() tells whether the pane itself is hidden; isVisible() would also be false while the
// window around it is not on screen.
bool CPlotPane::OnUpdatePlotShown() const
{
    return !isHidden() && m_view.IsLoaded();
}

bool CPlotPane::OnUpdateZoomed() const
{
    return !isHidden() && m_plot.IsZoomed();
}

bool CPlotPane::OnUpdateLoaded() const
{
    return !isHidden() && m_view.IsLoaded();
}

bool CPlotPane::OnUpdateHasOverlays() const
{
    return !isHidden() && m_overlays.Count() > 0;
}

bool CPlotPane::OnUpdateHasMask() const
{
    return !isHidden() && m_mask.has_value();
}

bool CPlotPane::OnUpdateHasMarkers() const
{
    return !isHidden() && !m_plot.ExtraMarkers().empty();
}

// Marker 1, the text cursor's, takes one of the kMaxMarkers places but is not in ExtraMarkers:
// three extras use four places.
bool CPlotPane::OnUpdateMarkerRoom() const
{
    return OnUpdateLoaded() && m_plot.ExtraMarkers().size() + 1 < kMaxMarkers;
}

// Only a trace with a path has a folder to look in. The folder is not searched here;
// OnOverlayMemories tells the user when it holds no other memory.
bool CPlotPane::OnUpdateOtherMemories() const
{
    return OnUpdateLoaded() && !m_view.FullPath().empty();
}

bool CPlotPane::OnUpdateScalable() const
{
    // The Smith chart has no value axis and no aperture.
    return !isHidden() && m_plot.Kind() != ChartKind::Smith;
}

// ---- the commands ----

void CPlotPane::OnViewPlot()
{
    // Toggles the pane. Showing it runs showEvent, which draws what was missed, and the settings
    // are saved after the change so that they hold the new state.
    setVisible(isHidden());
    SaveSettings();
}

void CPlotPane::OnResetZoom()
{
    m_plot.ResetZoom();
}

void CPlotPane::OnScale()
{
    const ChartKind kind = m_plot.Kind();
    CScaleDlg dialog(kind, m_plot.ValueScaleOf(kind), m_plot.GetDelayAperture(), this);
    if (m_prompts.RunModal(dialog) != QDialog::Accepted)
        return;
    SetScale(kind, dialog.Scale(), dialog.Aperture());
}

// The aperture is taken over for the group delay chart only, so that a scale set on another chart
// leaves it alone.
void CPlotPane::SetScale(ChartKind kind, const ValueScale& scale, const DelayAperture& aperture)
{
    m_plot.SetValueScale(kind, scale);
    if (kind == ChartKind::GroupDelay)
        m_plot.SetDelayAperture(aperture);
    ShowState();
    SaveSettings();
}

// Reached from the bar and from the menu alike. A shown difference is computed again because its
// arithmetic depends on the kind; during a preview the plot's curves belong to the dialog, and
// ClearPreview draws the difference anew.
void CPlotPane::SetKind(ChartKind kind)
{
    m_plot.SetKind(kind);
    // A difference is a quotient on magnitude and phase charts, a difference elsewhere.
    if (m_difference && !m_previewShown)
        ShowCurves(m_textCurves);
    ShowState();
    SaveSettings();
}

// The bar's ShowState blocks the switch's signal, so setting the switch there does not call this
// method again.
void CPlotPane::SetUnwrapPhase(bool unwrap)
{
    m_plot.SetUnwrapPhase(unwrap);
    ShowState();
    SaveSettings();
}

FileDialogRequest CPlotPane::SavePlotDialogRequest(const QString& directory)
{
    return {{QStringLiteral("PNG images (*.png)"), QStringLiteral("SVG images (*.svg)")}, QStringLiteral("png"),
            directory};
}

void CPlotPane::OnSavePlotAs()
{
    const QString chosen = m_prompts.GetSaveFileName(this, SavePlotDialogRequest(m_view.DialogFolder()));
    if (chosen.isEmpty())
        return;
    QString error;
    if (!SavePlot(chosen, error))
        m_prompts.ShowError(this, error);
}

void CPlotPane::OnCopyPlot()
{
    QApplication::clipboard()->setImage(PlotImage());
}

// The size on screen while the plot is drawn there, otherwise the default, so that an image never
// has an empty size.
QSize CPlotPane::ImageSize() const
{
    return m_plot.isVisible() && !m_plot.size().isEmpty() ? m_plot.size() : kDefaultImageSize;
}

QImage CPlotPane::PlotImage() const
{
    return m_plot.Render(ImageSize(), m_plot.devicePixelRatioF());
}

// The suffix alone picks the format, whatever its case, and is checked before a file is opened.
// error is set whenever the result is false and left untouched otherwise.
bool CPlotPane::SavePlot(const QString& path, QString& error) const
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
        error = tr("The plot is saved as a PNG image (.png) or an SVG drawing (.svg): %1 names neither.").arg(path);
        return false;
    }
    // Written beside the target and renamed over it once whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = tr("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    bool written = false;
    if (suffix == QLatin1String("png")) {
        written = PlotImage().save(&file, "PNG");
    } else {
        const QSize size = ImageSize();
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QString::fromStdWString(ChartKindName(m_plot.Kind())));
        QPainter painter;
        written = painter.begin(&svg);
        if (written) {
            m_plot.Paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
            // Ending the painter makes the generator write the drawing to the file, so this must
            // come before commit.
            written = painter.end();
        }
    }
    // A failed drawing skips commit, which would put the incomplete file in place of the target.
    if (!written || !file.commit()) {
        // Read before cancelWriting, which sets an error of its own and would hide the cause.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : tr("the image was not written");
        file.cancelWriting();
        error = tr("Cannot write %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

// ---- live refresh ----

void CPlotPane::ScheduleRefresh()
{
    // A hidden pane only notes that it is behind. A running timer is not started again: that would
    // put the redraw off for as long as typing goes on.
    if (isHidden()) {
        m_stale = true;
        return;
    }
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void CPlotPane::OnTraceReplaced()
{
    // A new text: its chart at once, from its whole extent, with the overlays
    // remembered for its file.
    m_plot.ResetZoom();
    // The difference is dropped before ShowFor, whose Changed leads to PushOverlays; that would
    // otherwise look for the old difference among the new file's overlays.
    m_difference.reset();
    m_differencePath.clear();
    m_note.hide();  // a bandwidth found on the trace before
    const QString path = QString::fromStdWString(m_view.FullPath());
    m_plot.SetEditedName(path.isEmpty() ? tr("Trace") : QFileInfo(path).fileName());
    m_overlays.ShowFor(m_view.IsLoaded() ? path : QString());
    Refresh();
}

void CPlotPane::Refresh()
{
    // Refresh is also called directly, and a timer still pending would only draw the same text
    // again.
    m_refreshTimer.stop();
    if (isHidden() || m_previewShown) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const TextCheck& check = m_view.Edit().Check();
    const std::vector<DataLineValues> lines = check.DataLines();
    // m_textCurves stays the text's own trace whatever the plot shows. The limit check, the
    // difference and the faded curves of a preview all read it, so it is filled before anything is
    // drawn or checked.
    CurvesFromDataLines(lines, check.Summary().factor, m_textCurves);
    ShowCurves(m_textCurves);
    CheckLimitsNow();
    UpdateMarker();
}

// Draws the curves as they are, or less the overlay m_difference points to. An empty difference
// name marks the plain drawing, and ShowDifferenceTo reads it to learn of a refusal, so each path
// through here sets the name as well as the curves.
void CPlotPane::ShowCurves(const TraceCurves& curves)
{
    if (!m_difference || *m_difference >= m_overlays.Count()) {
        m_plot.SetDifferenceName(QString());
        m_plot.SetCurves(curves);
        return;
    }
    const COverlayTraces::Overlay& overlay = m_overlays.At(*m_difference);
    // Magnitude and phase charts: the quotient, whose dB and angle are the
    // differences of dB and of phase; elsewhere the complex difference.
    const ChartKind kind = m_plot.Kind();
    // With the trace at -10 dB and the overlay at -4 dB, dividing gives -6 dB, the difference read
    // off the chart. Subtracting the complex values would give a magnitude that also depends on
    // their phases.
    const ReferenceArithmetic arithmetic = kind == ChartKind::LogMagnitude || kind == ChartKind::Phase
                                               ? ReferenceArithmetic::Divide
                                               : ReferenceArithmetic::Subtract;
    QString refusal;
    try {
        TraceOfCurves(curves, m_textTrace);
        const Outcome<ExchangeTrace> difference = CombinedWithReference(
            m_textTrace, overlay.trace, arithmetic, ReferenceFrequencies::Interpolate);
        if (difference) {
            // The text's points keep their lines: the cursor's marker stays on them.
            m_shownCurves = curves;
            // The result may hold fewer values per frequency than the text. The curve count
            // follows the result, and with a single value the second curve is emptied so that the
            // text's own is not left in it.
            m_shownCurves.curveCount = difference->valuesPerFrequency;
            if (difference->valuesPerFrequency == 1)
                m_shownCurves.curves[1].clear();
            for (int value = 0; value < difference->valuesPerFrequency; ++value) {
                std::vector<CurvePoint>& points = m_shownCurves.curves[value];
                for (std::size_t index = 0; index < points.size() && index < difference->values[value].size(); ++index)
                    points[index].value = difference->values[value][index];
            }
            m_plot.SetDifferenceName(overlay.name);
            m_plot.SetCurves(m_shownCurves);
            return;
        }
        refusal = QString::fromStdWString(difference.error());
    } catch (const std::exception& failure) {
        // An exception becomes a refusal too, as it must not leave a slot and pass through Qt's
        // event loop.
        refusal = QString::fromStdWString(FailureText(failure));
    }
    // Drawn as it is meanwhile; the difference comes back once the text allows it.
    m_plot.SetDifferenceName(QString());
    m_plot.SetCurves(curves);
    emit Note(tr("No difference to %1: %2").arg(overlay.name, refusal));
}

// nullopt turns the difference off. The path and parameter are kept beside the index because the
// list may change, and the index alone would then name another overlay; PushOverlays finds the
// right one by them.
QString CPlotPane::ShowDifferenceTo(std::optional<std::size_t> index)
{
    if (index && *index >= m_overlays.Count())
        return tr("There is no such overlay.");
    m_difference = index;
    m_differencePath = index ? m_overlays.At(*index).path : QString();
    m_differenceParameter = index ? m_overlays.At(*index).parameter : std::string();
    if (!m_previewShown)
        ShowCurves(m_textCurves);
    // ShowCurves returns no refusal, so the empty name is what shows it. The choice is given up
    // here, whereas a difference refused during later edits is kept and tried again at each
    // refresh. The combination is run once more for its error text.
    if (index && m_plot.DifferenceName().isEmpty()) {
        // Refused: said in the status bar by ShowCurves, and here for the box.
        m_difference.reset();
        m_differencePath.clear();
        TraceOfCurves(m_textCurves, m_textTrace);
        const Outcome<ExchangeTrace> difference = CombinedWithReference(
            m_textTrace, m_overlays.At(*index).trace, ReferenceArithmetic::Subtract, ReferenceFrequencies::Interpolate);
        return difference ? tr("No difference can be drawn.") : QString::fromStdWString(difference.error());
    }
    return {};
}

// The list handed to the plot points to the curves inside the overlays, so this runs on every
// Changed, before the plot draws again.
void CPlotPane::PushOverlays()
{
    std::vector<PlotOverlay> overlays;
    overlays.reserve(m_overlays.Count());
    for (std::size_t index = 0; index < m_overlays.Count(); ++index) {
        const COverlayTraces::Overlay& overlay = m_overlays.At(index);
        overlays.push_back({overlay.name, &overlay.curves, overlay.style, overlay.visible});
    }
    m_plot.SetOverlays(overlays);
    // The difference stays with its overlay, wherever the list moved it.
    if (m_difference) {
        // Looked up afresh by path and parameter: with the difference on index 2 and overlay 0
        // removed, it is found at index 1. If its overlay is gone, m_difference stays empty and
        // ShowCurves draws the plain trace.
        m_difference.reset();
        for (std::size_t index = 0; index < m_overlays.Count(); ++index) {
            if (m_overlays.At(index).path == m_differencePath &&
                m_overlays.At(index).parameter == m_differenceParameter)
                m_difference = index;
        }
        if (!m_previewShown)
            ShowCurves(m_textCurves);
    }
    FillTable();
}

QString CPlotPane::AddOverlay(const QString& path, const std::string& parameter)
{
    return m_overlays.Add(path, parameter);
}

// value is both the text offered and the answer; Cancel leaves it as it was. With choices the box
// still takes typed text, so the caller has to check the answer.
bool CPlotPane::AskText(const QString& title, const QString& label, QString& value, const QStringList& choices)
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    if (!choices.isEmpty()) {
        dialog.setComboBoxItems(choices);
        dialog.setComboBoxEditable(true);
    }
    dialog.setTextValue(value);
    if (m_prompts.RunModal(dialog) != QDialog::Accepted)
        return false;
    value = dialog.textValue().trimmed();
    return true;
}

void CPlotPane::OnOverlayTraces()
{
    FileDialogRequest request = CTraceMenu::TraceFileDialogRequest();
    request.directory = m_view.DialogFolder();
    const QString chosen = m_prompts.GetOpenFileName(this, request);
    if (chosen.isEmpty())
        return;
    std::string parameter = "S11";
    if (CTraceMenu::OffersParameters(chosen)) {
        QString text = QStringLiteral("S11");
        if (!AskText(tr("Overlay %1").arg(QFileInfo(chosen).fileName()), tr("The S parameter to overlay:"), text,
                     {QStringLiteral("S11"), QStringLiteral("S21"), QStringLiteral("S12"), QStringLiteral("S22")}))
            return;
        SParameter checked;
        std::wstring error;
        if (!ParseSParameter(text.toStdString(), checked, error)) {
            m_prompts.ShowError(this, QString::fromStdWString(error));
            return;
        }
        // Upper case, so that s21 and S21 count as the same overlay when Add compares parameters.
        parameter = text.toUpper().toStdString();
    }
    const QString refusal = AddOverlay(chosen, parameter);
    if (!refusal.isEmpty())
        m_prompts.ShowError(this, refusal);
}

void CPlotPane::OnOverlayMemories()
{
    const QString shown = QString::fromStdWString(m_view.FullPath());
    const QStringList others = COverlayTraces::OtherMemories(shown);
    if (others.isEmpty()) {
        m_prompts.ShowInformation(
            this, tr("The folder of %1 holds no other memory trace of its name (.mt1 to .mt8).").arg(QFileInfo(shown).fileName()));
        return;
    }
    QStringList refusals;
    // A file that is refused does not stop the rest; the refusals are shown together at the end,
    // one to a line.
    for (const QString& other : others) {
        const QString refusal = AddOverlay(other);
        if (!refusal.isEmpty())
            refusals.append(refusal);
    }
    if (!refusals.isEmpty())
        m_prompts.ShowError(this, refusals.join(QLatin1Char('\n')));
}

void CPlotPane::OnRemoveOverlays()
{
    m_overlays.RemoveAll();
}

void CPlotPane::OnShowDifference()
{
    QStringList choices{tr("None: the trace itself")};
    // The number in front keeps two overlays of the same name apart, as the answer is found by its
    // text. Choice 0 is the trace itself, so overlay 0 is choice 1: hence + 1 when the current
    // choice is looked up and - 1 when the answer is turned back into an index.
    for (std::size_t index = 0; index < m_overlays.Count(); ++index)
        choices.append(QStringLiteral("%1: %2").arg(index + 1).arg(m_overlays.At(index).name));
    QString chosen = m_difference ? choices[static_cast<qsizetype>(*m_difference) + 1] : choices.front();
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Show Difference To"));
    dialog.setLabelText(tr("Draw the trace less this overlay:"));
    dialog.setComboBoxItems(choices);
    dialog.setTextValue(chosen);
    if (m_prompts.RunModal(dialog) != QDialog::Accepted)
        return;
    const qsizetype picked = choices.indexOf(dialog.textValue());
    if (picked < 0)
        return;
    const QString refusal =
        ShowDifferenceTo(picked == 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(picked - 1)));
    if (!refusal.isEmpty())
        m_prompts.ShowError(this, refusal);
}

// ---- limit lines ----

void CPlotPane::OnLimitLines()
{
    FileDialogRequest request{{tr("Limit masks (*.csv)"), QStringLiteral("All Files (*)")}, QString(),
                              m_view.DialogFolder()};
    const QString chosen = m_prompts.GetOpenFileName(this, request);
    if (chosen.isEmpty())
        return;
    const QString refusal = LoadLimitMask(chosen);
    if (!refusal.isEmpty())
        m_prompts.ShowError(this, refusal);
}

// m_mask is replaced only after a successful read, so a refused file leaves the former mask and
// its lines in force. The return is the refusal, empty on success.
QString CPlotPane::LoadLimitMask(const QString& path)
{
    try {
        Outcome<LimitMask> mask = ReadLimitMaskFile(std::filesystem::path(QFile::encodeName(path).toStdString()));
        if (!mask)
            return QString::fromStdWString(mask.error());
        m_mask = std::move(mask).value();
    } catch (const std::exception& failure) {
        return QString::fromStdWString(FailureText(failure));
    }
    std::vector<ChartSeries> lines;
    // Each run becomes a series of its own, so that no line is drawn from the end of one run to
    // the start of the next.
    for (const bool upper : {true, false}) {
        for (const std::vector<LimitPoint>& run : LimitLineRuns(*m_mask, upper)) {
            ChartSeries line;
            line.name = upper ? L"upper limit" : L"lower limit";
            for (const LimitPoint& point : run)
                line.samples.push_back({point.frequency, point.decibels});
            lines.push_back(std::move(line));
        }
    }
    m_plot.SetLimitLines(std::move(lines));
    CheckLimitsNow();
    return {};
}

void CPlotPane::OnRemoveLimitLines()
{
    m_mask.reset();
    m_plot.SetLimitLines({});
    CheckLimitsNow();
}

// Checks the text's own trace, even when the plot shows a difference or a preview. Without a mask
// the status is empty, and a refused check says why; in both cases the failing runs of the last
// check are cleared, so that the plot does not go on marking them.
void CPlotPane::CheckLimitsNow()
{
    if (!m_mask) {
        m_plot.SetFailingRuns({});
        SetLimitStatus(QString());
        return;
    }
    TraceOfCurves(m_textCurves, m_textTrace);
    const Outcome<LimitCheck> check = CheckLimits(m_textTrace, *m_mask);
    if (!check) {
        m_plot.SetFailingRuns({});
        SetLimitStatus(tr("Limits: not checked, %1").arg(QString::fromStdWString(check.error())));
        return;
    }
    std::vector<FailingRun> runs;
    for (const FailingStretch& stretch : check->failing)
        runs.push_back({stretch.value, stretch.first, stretch.last});
    m_plot.SetFailingRuns(std::move(runs));
    QString status = check->pass ? tr("Limits: pass") : tr("Limits: FAIL");
    if (check->worstMarginDb)
        status += tr(", margin %1 at %2")
                      .arg(QString::fromStdWString(ChartValueText(ChartKind::LogMagnitude, *check->worstMarginDb, true)),
                           QString::fromStdWString(FormatFrequencyWithUnit(check->worstMarginFrequency)));
    SetLimitStatus(status);
}

void CPlotPane::SetLimitStatus(const QString& status)
{
    // Every refresh runs the check, but listeners hear only of a status that differs from the
    // last.
    if (status == m_limitStatus)
        return;
    m_limitStatus = status;
    emit LimitStatusChanged(status);
}

// ---- markers ----

void CPlotPane::OnAddMarker()
{
    QString text = m_lastMarkerFrequency;
    if (!AskText(tr("Add Marker"), tr("The marker's frequency, a number and its unit (1.5GHz):"), text))
        return;
    const Outcome<double> frequency = ParseFrequency(text.toStdString());
    if (!frequency) {
        m_prompts.ShowError(this, QString::fromStdWString(frequency.error()));
        return;
    }
    // Remembered once it parses, so that a typing mistake is not offered the next time.
    m_lastMarkerFrequency = text;
    if (!m_plot.AddMarker(*frequency))
        m_prompts.ShowError(this, tr("The plot shows at most %1 markers.").arg(kMaxMarkers));
}

void CPlotPane::OnDeleteMarker()
{
    // Extra markers count from 2, so size() + 1 is the number of the last one: with three extras,
    // marker 4 goes.
    m_plot.RemoveMarker(m_plot.ExtraMarkers().size() + 1);
}

void CPlotPane::OnDeleteAllMarkers()
{
    m_plot.SetExtraMarkers({});
    m_note.hide();
}

void CPlotPane::OnDeltaMarker()
{
    const std::size_t last = m_plot.ExtraMarkers().size() + 1;
    // Below 2 there are no extra markers, and back() must not be called on an empty list.
    if (last >= 2)
        m_plot.SetMarkerDelta(last, !m_plot.ExtraMarkers().back().delta);
}

void CPlotPane::OnSearchMaximum()
{
    (void)SearchMarker(Search::Maximum);
}

void CPlotPane::OnSearchMinimum()
{
    (void)SearchMarker(Search::Minimum);
}

void CPlotPane::OnPeakLeft()
{
    (void)SearchMarker(Search::PeakLeft);
}

void CPlotPane::OnPeakRight()
{
    (void)SearchMarker(Search::PeakRight);
}

// The result goes to the text cursor, not straight to the plot: GoToLine moves the cursor, and its
// signal brings marker 1 along. The search reads the plot's curves rather than m_textCurves, so it
// works on what is drawn.
bool CPlotPane::SearchMarker(Search search)
{
    const TraceCurves& curves = m_plot.Curves();
    if (curves.curveCount == 0 || curves.curves[0].empty()) {
        emit Note(tr("No points to search."));
        return false;
    }
    // The search runs on the magnitude in dB of the trace's first value, as `measure` does.
    ExchangeTrace trace;
    TraceOfCurves(curves, trace);
    const DecibelCurve curve = DecibelCurveOf(trace, 0);
    const std::vector<CurvePoint>& points = curves.curves[0];
    // Where marker 1 stands among the points: first by its text line, then, when no point has that
    // line, by an exactly equal frequency. The searches to the left and right start from this
    // index.
    std::optional<std::size_t> here;
    const std::optional<double> markerFrequency = m_plot.MarkerFrequency(1);
    for (std::size_t index = 0; index < points.size() && !here; ++index) {
        if (m_plot.MarkerLine() && points[index].line == *m_plot.MarkerLine())
            here = index;
    }
    for (std::size_t index = 0; index < points.size() && !here && markerFrequency; ++index) {
        if (points[index].frequency == *markerFrequency)
            here = index;
    }
    std::optional<std::size_t> found;
    switch (search) {
    case Search::Maximum: found = MaximumIndex(curve); break;
    case Search::Minimum: found = MinimumIndex(curve); break;
    // Without a marker on a point, the search to the left starts past the last point and the one
    // to the right at the first, so that each has the whole trace ahead of it.
    case Search::PeakLeft: found = NextPeakLeft(curve, here.value_or(points.size())); break;
    case Search::PeakRight: found = NextPeakRight(curve, here.value_or(0)); break;
    }
    if (!found || *found >= points.size()) {
        emit Note(search == Search::PeakLeft    ? tr("No peak left of marker 1.")
                  : search == Search::PeakRight ? tr("No peak right of marker 1.")
                                                : tr("No points to search."));
        return false;
    }
    GoToLine(points[*found].line);
    return true;
}

void CPlotPane::OnBandwidth()
{
    QString text = m_lastBandwidth;
    if (!AskText(tr("Bandwidth"), tr("The bandwidth N dB below the peak or above the notch; N:"), text))
        return;
    const QString refusal = [&]() -> QString {
        const Outcome<double> decibels = ParseNumber(text.toStdString());
        if (!decibels)
            return QString::fromStdWString(decibels.error());
        return MarkBandwidth(*decibels);
    }();
    if (!refusal.isEmpty()) {
        m_prompts.ShowError(this, refusal);
        return;
    }
    // Kept only after the measurement succeeded, so the next box offers a value that worked.
    m_lastBandwidth = text;
}

// Replaces all extra markers by the band's edges, moves marker 1 to the centre through the text
// cursor and shows the figures in the note. A refusal returns before any of this is changed.
QString CPlotPane::MarkBandwidth(double decibels)
{
    const TraceCurves& curves = m_plot.Curves();
    if (curves.curveCount == 0 || curves.curves[0].empty())
        return tr("There are no points to measure.");
    ExchangeTrace trace;
    TraceOfCurves(curves, trace);
    const Outcome<TraceMeasurement> measured = MeasureTrace(trace, decibels);
    if (!measured)
        return QString::fromStdWString(measured.error());
    const Bandwidth& band = measured->bandwidth;
    std::vector<PlotMarker> edges;
    for (const std::optional<double>& edge : {band.lower, band.upper})
        if (edge)
            edges.push_back({*edge, false});
    m_plot.SetExtraMarkers(std::move(edges));
    for (const CurvePoint& point : curves.curves[0]) {
        // Compared exactly: a centre that is no point's frequency leaves the cursor where it is.
        if (point.frequency == band.centre) {
            GoToLine(point.line);
            break;
        }
    }
    m_note.setText(QString::fromStdWString(BandwidthText(measured->kind, band, decibels)));
    m_note.show();
    return {};
}

void CPlotPane::OnMarkerTable()
{
    m_tableWanted = !m_tableWanted;
    FillTable();
    SaveSettings();
}

void CPlotPane::FillTable()
{
    // firstReading holds where each trace's readings start, plus an end, so it has one entry more
    // than there are traces. With two values for the first trace and one for the second it is 0,
    // 2, 3: the first takes readings 0 and 1, the second reading 2. A list of another length hides
    // the table, since the loop below reads entry t + 1.
    const MarkerTable& table = m_plot.Table();
    const std::vector<std::size_t>& numbers = m_plot.TableMarkers();
    const QStringList names = m_plot.TableTraceNames();
    // Worth a table with a second marker or a second trace.
    const bool shown = m_tableWanted && !numbers.empty() && (numbers.size() > 1 || names.size() > 1) &&
                       table.firstReading.size() == static_cast<std::size_t>(names.size()) + 1;
    m_table.setVisible(shown);
    if (!shown)
        return;
    const ChartKind kind = m_plot.Kind();
    const auto text = [](const std::wstring& value) { return QString::fromStdWString(value); };
    m_table.setColumnCount(static_cast<int>(names.size()) + 2);
    QStringList headers{tr("Marker"), tr("Frequency")};
    headers += names;
    m_table.setHorizontalHeaderLabels(headers);
    m_table.setRowCount(static_cast<int>(table.rows.size()));
    const std::vector<PlotMarker>& markers = m_plot.ExtraMarkers();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const MarkerTableRow& row = table.rows[r];
        const std::size_t number = numbers[r];
        // Marker n is ExtraMarkers()[n - 2], so marker 1 is never a delta, and the range is
        // checked before the access.
        const bool delta = number >= 2 && number - 2 < markers.size() && markers[number - 2].delta;
        QStringList cells{delta ? tr("%1 (\u0394 to 1)").arg(number) : QString::number(number),
                          text(FormatFrequencyWithUnit(row.frequency))};
        if (delta)
            cells[1] += QStringLiteral("  (\u0394 %1%2)")
                            .arg(row.frequencyFromFirst > 0 ? QStringLiteral("+") : QString(),
                                 text(FormatFrequencyWithUnit(row.frequencyFromFirst)));
        for (qsizetype t = 0; t < names.size(); ++t) {
            QStringList parts;
            for (std::size_t i = table.firstReading[static_cast<std::size_t>(t)];
                 i < table.firstReading[static_cast<std::size_t>(t) + 1]; ++i) {
                const MarkerReading& reading = row.readings[i];
                // A trace without a value at this marker still gets a dash, so that the parts of
                // the cell keep their order.
                if (!reading.at) {
                    parts.append(QStringLiteral("\u2014"));
                    continue;
                }
                QString part = kind == ChartKind::Smith ? text(SmithReadingText(*reading.at))
                                                        : text(ChartValueText(kind, reading.at->y));
                // A reading's own delta comes first. valueFromFirst is used only where that is
                // missing, and only for the first reading of the first trace.
                if (reading.delta)
                    part += QStringLiteral("  (\u0394 %1)").arg(text(ChartValueText(kind, *reading.delta, true)));
                else if (t == 0 && i == 0 && delta && row.valueFromFirst)
                    part += QStringLiteral("  (\u0394 %1)").arg(text(ChartValueText(kind, *row.valueFromFirst, true)));
                parts.append(part);
            }
            cells.append(parts.join(QStringLiteral(" / ")));
        }
        for (qsizetype c = 0; c < cells.size(); ++c) {
            QTableWidgetItem* item = m_table.item(static_cast<int>(r), static_cast<int>(c));
            // Items are made once and reused at each refill. The table owns them, and setRowCount
            // and setColumnCount delete those they cut off.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                m_table.setItem(static_cast<int>(r), static_cast<int>(c), item);
            }
            item->setText(cells[c]);
        }
    }
    // As high as its rows, up to the most markers.
    int height = m_table.horizontalHeader()->sizeHint().height() + 2 * m_table.frameWidth() + 2;
    for (int row = 0; row < m_table.rowCount(); ++row)
        height += m_table.rowHeight(row);
    if (m_table.horizontalScrollBar()->isVisible())
        height += m_table.horizontalScrollBar()->sizeHint().height();
    m_table.setFixedHeight(height);
}

// Called at each change in the dialog: the first call sets the preview up, later ones only swap
// the curves. A null result leaves just the faded text. ClearPreview must follow when the dialog
// closes, since Refresh draws nothing while m_previewShown is set.
void CPlotPane::ShowPreview(const ExchangeTrace* result)
{
    if (!m_previewShown) {
        // Set before show() below: showEvent may call Refresh, which must already see the preview
        // and leave the plot alone.
        m_previewShown = true;
        // The text as it stands, faded behind the result.
        m_plot.SetDifferenceName(QString());
        m_plot.SetFadedCurves(&m_textCurves);
        // The result's lines will stand where the text's data lines start.
        const TextCheck& check = m_view.Edit().Check();
        const std::vector<DataLineValues> lines = check.DataLines();
        // Lines count from 0: with the first data line at 5, the result's points are numbered from
        // 5. Without data lines the line count is used, which is the line after the last.
        m_previewFirstLine = lines.empty() ? check.LineCount() : lines.front().line;
        if (isHidden()) {
            // Shown without a word to the settings: the preview's, not the user's.
            m_shownForPreview = true;
            show();
        }
    }
    m_refreshTimer.stop();
    if (result != nullptr)
        CurvesFromTrace(*result, m_previewFirstLine, m_previewCurves);
    else
        m_previewCurves = TraceCurves();
    m_plot.SetCurves(m_previewCurves);
    UpdateMarker();
}

// The flag is cleared first, or Refresh would only mark the plot stale. A pane shown just for the
// preview is hidden again before that call, which then leaves the drawing to the next showEvent.
void CPlotPane::ClearPreview()
{
    if (!m_previewShown)
        return;
    m_previewShown = false;
    m_plot.SetFadedCurves(nullptr);
    if (m_shownForPreview) {
        m_shownForPreview = false;
        hide();
    }
    Refresh();
}

void CPlotPane::UpdateMarker()
{
    if (!m_view.IsLoaded()) {
        m_plot.SetMarkerLine(std::nullopt);
        return;
    }
    // blockNumber counts from 0, as the lines of the curve points do, so the two compare without
    // an offset.
    m_plot.SetMarkerLine(static_cast<std::size_t>(m_view.Edit().textCursor().blockNumber()));
}

// Setting the cursor sends cursorPositionChanged, by which marker 1 follows. A line past the end
// of the text, which a preview with more points than the text can have, does nothing.
void CPlotPane::GoToLine(std::size_t line)
{
    CTraceEdit& edit = m_view.Edit();
    const QTextBlock block = edit.document()->findBlockByNumber(static_cast<int>(line));
    if (!block.isValid())
        return;
    edit.setTextCursor(QTextCursor(block));
    edit.ensureCursorVisible();
}

void CPlotPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        Refresh();
}

bool CPlotPane::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the plot leaves the keyboard with the edit control.
    if (watched == &m_plot && event->type() == QEvent::MouseButtonPress)
        m_view.Edit().setFocus(Qt::MouseFocusReason);
    // The press is passed on, not consumed, so the plot still handles the click itself.
    return QWidget::eventFilter(watched, event);
}

// ---- state ----

void CPlotPane::ShowState()
{
    // The plot holds the state and the bar only copies it, so this is called after each change to
    // the kind, the unwrapping or the aperture.
    m_bar.ShowState(m_plot.Kind(), m_plot.UnwrapPhase(), m_plot.GetDelayAperture());
}

void CPlotPane::LoadSettings()
{
    QSettings settings;
    m_plot.SetKind(KindFromKey(settings.value(kKindKey).toString()));
    m_plot.SetUnwrapPhase(settings.value(kUnwrapKey, false).toBool());
    // A scale or an aperture the settings hold garbled is left as it starts.
    for (std::size_t index = 0; index < std::size(kAllChartKinds); ++index) {
        const ChartKind kind = kAllChartKinds[index];
        settings.beginGroup(kScaleGroup + QLatin1String(kKindKeys[index]));
        ValueScale scale = DefaultValueScale(kind);
        if (const std::optional<std::size_t> mode = IndexOfWord(settings.value(QStringLiteral("mode")).toString(), kModeKeys))
            scale.mode = static_cast<ValueScale::Mode>(*mode);
        scale.top = NumberOr(settings, QStringLiteral("top"), scale.top);
        scale.bottom = NumberOr(settings, QStringLiteral("bottom"), scale.bottom);
        scale.reference = NumberOr(settings, QStringLiteral("reference"), scale.reference);
        scale.perDivision = NumberOr(settings, QStringLiteral("perDivision"), scale.perDivision);
        if (const std::optional<std::size_t> position =
                IndexOfWord(settings.value(QStringLiteral("position")).toString(), kPositionKeys))
            scale.position = static_cast<ValueScale::Position>(*position);
        settings.endGroup();
        // Values that are acceptable one by one may not fit together, so the scale is tested as a
        // whole and, if refused, goes back entirely to its default.
        m_plot.SetValueScale(kind, ValueScaleProblem(scale).empty() ? scale : DefaultValueScale(kind));
    }
    DelayAperture aperture;
    if (const std::optional<std::size_t> unit = IndexOfWord(settings.value(kApertureUnitKey).toString(), kApertureUnitKeys))
        aperture.unit = static_cast<DelayAperture::Unit>(*unit);
    aperture.value = NumberOr(settings, kApertureValueKey, aperture.value);
    // The unit is reset along with the value, as a default number read in another unit would mean
    // a different aperture.
    if (!(aperture.value > 0.0))
        aperture = DelayAperture();
    m_plot.SetDelayAperture(aperture);
    m_tableWanted = settings.value(kMarkerTableKey, true).toBool();
    // Only ever hidden here: shown before the splitter takes it, the pane
    // would open as a window of its own.
    if (!settings.value(kVisibleKey, true).toBool())
        hide();
}

// Writes the whole state whichever part changed. LoadSettings reads the same keys, so a value
// added here needs its counterpart there.
void CPlotPane::SaveSettings() const
{
    QSettings settings;
    settings.setValue(kVisibleKey, !isHidden());
    settings.setValue(kKindKey, QLatin1String(kKindKeys[IndexOfKind(m_plot.Kind())]));
    settings.setValue(kUnwrapKey, m_plot.UnwrapPhase());
    for (std::size_t index = 0; index < std::size(kAllChartKinds); ++index) {
        const ValueScale& scale = m_plot.ValueScaleOf(kAllChartKinds[index]);
        settings.beginGroup(kScaleGroup + QLatin1String(kKindKeys[index]));
        settings.setValue(QStringLiteral("mode"), QLatin1String(kModeKeys[static_cast<std::size_t>(scale.mode)]));
        settings.setValue(QStringLiteral("top"), scale.top);
        settings.setValue(QStringLiteral("bottom"), scale.bottom);
        settings.setValue(QStringLiteral("reference"), scale.reference);
        settings.setValue(QStringLiteral("perDivision"), scale.perDivision);
        settings.setValue(QStringLiteral("position"),
                          QLatin1String(kPositionKeys[static_cast<std::size_t>(scale.position)]));
        settings.endGroup();
    }
    const DelayAperture& aperture = m_plot.GetDelayAperture();
    settings.setValue(kApertureUnitKey, QLatin1String(kApertureUnitKeys[static_cast<std::size_t>(aperture.unit)]));
    settings.setValue(kApertureValueKey, aperture.value);
    settings.setValue(kMarkerTableKey, m_tableWanted);
}
