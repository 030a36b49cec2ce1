#include "shell/plot_pane.h"

#include "plot/trace_curves.h"
#include "res/resource_ids.h"
#include "shell/scale_dlg.h"
#include "shell/trace_edit.h"
#include "shell/trace_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QSettings>
#include <QSvgGenerator>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>

namespace {

const QString kVisibleKey = QStringLiteral("Plot/visible");
const QString kKindKey = QStringLiteral("Plot/kind");
const QString kUnwrapKey = QStringLiteral("Plot/unwrap");
// Each kind's scale under Plot/scale/<kind key>/, the aperture under Plot/delayAperture/.
const QString kScaleGroup = QStringLiteral("Plot/scale/");
const QString kApertureValueKey = QStringLiteral("Plot/delayAperture/value");
const QString kApertureUnitKey = QStringLiteral("Plot/delayAperture/unit");

/// The words the settings keep a scale's mode, position and the aperture's unit by.
constexpr const char* kModeKeys[] = {"automatic", "topAndBottom", "referenceLevel"};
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

ChartKind KindFromKey(const QString& key)
{
    for (std::size_t index = 0; index < std::size(kKindKeys); ++index) {
        if (key == QLatin1String(kKindKeys[index]))
            return kAllChartKinds[index];
    }
    return ChartKind::LogMagnitude;
}

} // namespace

const CPlotPane::CommandEntry CPlotPane::kCommandMap[] = {
    {ID_VIEW_PLOT, &CPlotPane::OnViewPlot, nullptr},
    {ID_PLOT_SAVE_AS, &CPlotPane::OnSavePlotAs, &CPlotPane::OnUpdatePlotShown},
    {ID_PLOT_COPY, &CPlotPane::OnCopyPlot, &CPlotPane::OnUpdatePlotShown},
    {ID_PLOT_RESET_ZOOM, &CPlotPane::OnResetZoom, &CPlotPane::OnUpdateZoomed},
    {ID_PLOT_SCALE, &CPlotPane::OnScale, &CPlotPane::OnUpdateScalable},
};

CPlotPane::CPlotPane(CTraceView& view, CPrompts& prompts, QWidget* parent)
    : QWidget(parent), m_view(view), m_prompts(prompts), m_bar(this), m_plot(this)
{
    setObjectName(QStringLiteral("plotPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&m_bar);
    layout->addWidget(&m_plot, 1);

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
    m_plot.installEventFilter(this);
}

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

std::optional<bool> CPlotPane::CommandChecked(int id) const
{
    if (id == ID_VIEW_PLOT)
        return !isHidden();
    if (const std::optional<ChartKind> kind = KindOfCommand(id))
        return *kind == m_plot.Kind();
    if (id == ID_PLOT_UNWRAP_PHASE)
        return m_plot.UnwrapPhase();
    return std::nullopt;
}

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

bool CPlotPane::OnUpdatePlotShown() const
{
    return !isHidden() && m_view.IsLoaded();
}

bool CPlotPane::OnUpdateZoomed() const
{
    return !isHidden() && m_plot.IsZoomed();
}

bool CPlotPane::OnUpdateScalable() const
{
    // The Smith chart has no value axis and no aperture.
    return !isHidden() && m_plot.Kind() != ChartKind::Smith;
}

// ---- the commands ----

void CPlotPane::OnViewPlot()
{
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

void CPlotPane::SetScale(ChartKind kind, const ValueScale& scale, const DelayAperture& aperture)
{
    m_plot.SetValueScale(kind, scale);
    if (kind == ChartKind::GroupDelay)
        m_plot.SetDelayAperture(aperture);
    ShowState();
    SaveSettings();
}

void CPlotPane::SetKind(ChartKind kind)
{
    m_plot.SetKind(kind);
    ShowState();
    SaveSettings();
}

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

QSize CPlotPane::ImageSize() const
{
    return m_plot.isVisible() && !m_plot.size().isEmpty() ? m_plot.size() : kDefaultImageSize;
}

QImage CPlotPane::PlotImage() const
{
    return m_plot.Render(ImageSize(), m_plot.devicePixelRatioF());
}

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
            written = painter.end();
        }
    }
    if (!written || !file.commit()) {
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
    if (isHidden()) {
        m_stale = true;
        return;
    }
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void CPlotPane::OnTraceReplaced()
{
    // A new text: its chart at once, from its whole extent.
    m_plot.ResetZoom();
    Refresh();
}

void CPlotPane::Refresh()
{
    m_refreshTimer.stop();
    if (isHidden() || m_previewShown) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const TextCheck& check = m_view.Edit().Check();
    const std::vector<DataLineValues> lines = check.DataLines();
    m_plot.SetCurves(CurvesFromDataLines(lines, check.Summary().factor));
    UpdateMarker();
}

void CPlotPane::ShowPreview(const ExchangeTrace* result)
{
    if (!m_previewShown) {
        m_previewShown = true;
        // The result's lines will stand where the text's data lines start.
        const TextCheck& check = m_view.Edit().Check();
        const std::vector<DataLineValues> lines = check.DataLines();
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

void CPlotPane::ClearPreview()
{
    if (!m_previewShown)
        return;
    m_previewShown = false;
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
    m_plot.SetMarkerLine(static_cast<std::size_t>(m_view.Edit().textCursor().blockNumber()));
}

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
    return QWidget::eventFilter(watched, event);
}

// ---- state ----

void CPlotPane::ShowState()
{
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
        m_plot.SetValueScale(kind, ValueScaleProblem(scale).empty() ? scale : DefaultValueScale(kind));
    }
    DelayAperture aperture;
    if (const std::optional<std::size_t> unit = IndexOfWord(settings.value(kApertureUnitKey).toString(), kApertureUnitKeys))
        aperture.unit = static_cast<DelayAperture::Unit>(*unit);
    aperture.value = NumberOr(settings, kApertureValueKey, aperture.value);
    if (!(aperture.value > 0.0))
        aperture = DelayAperture();
    m_plot.SetDelayAperture(aperture);
    // Only ever hidden here: shown before the splitter takes it, the pane
    // would open as a window of its own.
    if (!settings.value(kVisibleKey, true).toBool())
        hide();
}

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
}
