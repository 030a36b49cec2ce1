#pragma once

#include "analysis/limit_mask.h"
#include "core/exchange_trace.h"
#include "plot/chart_kind.h"
#include "plot/trace_curves.h"
#include "shell/command_state.h"
#include "shell/plot_bar.h"
#include "shell/overlay_traces.h"
#include "shell/plot_widget.h"
#include "shell/prompts.h"

#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <optional>

class CTraceView;

/// The plot beside the text: the chart bar over the chart of the trace view's
/// text, kept live from the edit control's line check, with the marker on the
/// cursor's line, more markers and their table under the chart, overlaid
/// traces, the difference to one of them and limit lines. It holds the plot's commands (View menu, chart kinds) and
/// remembers its chart kind, the unwrap switch, each kind's value scale, the
/// group delay's aperture and whether it is shown.
class CPlotPane : public QWidget {
    Q_OBJECT

public:
    /// While typing, the chart is drawn again at most this often.
    static constexpr int kRefreshIntervalMs = 50;

    CPlotPane(CTraceView& view, CPrompts& prompts, QWidget* parent = nullptr);
    ~CPlotPane() override;

    // Command routing: the frame offers commands after the view.
    /// NotMine when id is none of the plot's commands, else its enabling rule.
    CommandState CommandEnabled(int id) const;
    /// Whether a checkable command is checked; nothing for the others.
    std::optional<bool> CommandChecked(int id) const;
    /// Runs the plot's command id; false when id is none of them.
    bool RouteCommand(int id);

    // The commands.
    void OnViewPlot();
    void OnSavePlotAs();
    void OnCopyPlot();
    void OnResetZoom();
    void OnScale();
    void SetKind(ChartKind kind);
    void SetUnwrapPhase(bool unwrap);
    void OnOverlayTraces();
    void OnOverlayMemories();
    void OnRemoveOverlays();
    void OnShowDifference();
    void OnLimitLines();
    void OnRemoveLimitLines();
    void OnAddMarker();
    void OnDeleteMarker();
    void OnDeleteAllMarkers();
    void OnDeltaMarker();
    void OnSearchMaximum();
    void OnSearchMinimum();
    void OnPeakLeft();
    void OnPeakRight();
    void OnBandwidth();
    void OnMarkerTable();

    /// Adds the trace of a file as an overlay (parameter of a multi-port
    /// file); the refusal, or empty.
    QString AddOverlay(const QString& path, const std::string& parameter = "S11");
    COverlayTraces& Overlays() { return m_overlays; }
    /// Shows the edited trace less overlay index (nothing: the trace itself);
    /// the refusal, or empty.
    QString ShowDifferenceTo(std::optional<std::size_t> index);
    std::optional<std::size_t> DifferenceIndex() const { return m_difference; }
    /// Loads a limit mask file; the refusal, or empty.
    QString LoadLimitMask(const QString& path);
    /// "Limits: pass", "Limits: FAIL ..." while a mask is loaded; else empty.
    const QString& LimitStatus() const { return m_limitStatus; }
    /// Marker 1 to the maximum, minimum, next peak left or right; false with a note when there is none.
    enum class Search { Maximum, Minimum, PeakLeft, PeakRight };
    bool SearchMarker(Search search);
    /// The -decibels bandwidth as `measure` finds it: marker 1 at its centre,
    /// markers 2 and 3 at its edges and the readout under the table; the refusal, or empty.
    QString MarkBandwidth(double decibels);
    QTableWidget& TableWidget() { return m_table; }
    QLabel& MarkerNote() { return m_note; }
    /// A chart kind's value scale and the group delay's aperture, as Scale... sets them.
    void SetScale(ChartKind kind, const ValueScale& scale, const DelayAperture& aperture);

    /// Reads the text's points again now; while hidden, once shown again.
    /// Not while a preview is shown: the text's points wait for its end.
    void Refresh();

    // The preview of an operation, while its dialog is open.
    /// Shows result (nothing: no result, an empty chart) in place of the
    /// text's points, numbered as the text would have it after the operation;
    /// a hidden plot is shown for it. Edits of the text wait until ClearPreview.
    void ShowPreview(const ExchangeTrace* result);
    /// The text's points again, and the plot hidden again when the preview showed it.
    void ClearPreview();
    bool PreviewShown() const { return m_previewShown; }
    /// Whether an edit waits for the next refresh.
    bool RefreshPending() const { return m_refreshTimer.isActive(); }
    /// Writes the chart as PNG or SVG by path's extension; false with a
    /// message on failure, which leaves no file of that name behind.
    [[nodiscard]] bool SavePlot(const QString& path, QString& error) const;
    /// The image Copy Plot and Save as PNG make: the chart at its size on screen.
    QImage PlotImage() const;

    CPlotWidget& Plot() { return m_plot; }
    CPlotBar& Bar() { return m_bar; }
    static FileDialogRequest SavePlotDialogRequest(const QString& directory = QString());

signals:
    /// The pass/fail word of the limit lines changed (empty: no mask).
    void LimitStatusChanged(const QString& status);
    /// Something the status bar tells for a while: a search found nothing,
    /// an overlay could not be read again.
    void Note(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CommandEntry {
        int id;
        void (CPlotPane::*handler)();
        bool (CPlotPane::*isEnabled)() const; // null: always enabled
    };
    static const CommandEntry kCommandMap[];
    static const CommandEntry* FindCommand(int id);

    bool OnUpdatePlotShown() const;
    bool OnUpdateZoomed() const;
    bool OnUpdateScalable() const;
    void ScheduleRefresh();
    void OnTraceReplaced();
    void UpdateMarker();
    void GoToLine(std::size_t line);
    void ShowState();
    void LoadSettings();
    void SaveSettings() const;
    /// The size the chart is written at: as on screen, or a default while hidden.
    QSize ImageSize() const;
    bool OnUpdateLoaded() const;
    bool OnUpdateHasOverlays() const;
    bool OnUpdateHasMask() const;
    bool OnUpdateHasMarkers() const;
    bool OnUpdateMarkerRoom() const;
    bool OnUpdateOtherMemories() const;
    /// The overlays into the plot, and the difference again if shown.
    void PushOverlays();
    /// The text's curves into the plot: as they are, or less the overlay.
    void ShowCurves(const TraceCurves& curves);
    void CheckLimitsNow();
    void FillTable();
    void SetLimitStatus(const QString& status);
    /// A dialog for one value; false when cancelled.
    bool AskText(const QString& title, const QString& label, QString& value, const QStringList& choices = {});

    CTraceView& m_view;
    CPrompts& m_prompts;
    CPlotBar m_bar;
    CPlotWidget m_plot;
    QTimer m_refreshTimer;
    bool m_stale = true;  // the text changed while the plot was hidden
    bool m_previewShown = false;
    bool m_shownForPreview = false;  // hidden before the preview
    std::size_t m_previewFirstLine = 0;  // the text's first data line, where the result's lines would start
    TraceCurves m_previewCurves;  // kept between previews: no allocation churn while typing
    TraceCurves m_textCurves;     // the text's, as last read
    TraceCurves m_shownCurves;    // the difference drawn in their place
    ExchangeTrace m_textTrace;    // the text's curves as a trace, for the analysis
    COverlayTraces m_overlays;
    std::optional<std::size_t> m_difference;
    QString m_differencePath;          // whose overlay: it stays with it as others go
    std::string m_differenceParameter;
    std::optional<LimitMask> m_mask;
    QString m_limitStatus;
    QTableWidget m_table;
    QLabel m_note;
    bool m_tableWanted = true;
    QString m_lastMarkerFrequency = QStringLiteral("1GHz");
    QString m_lastBandwidth = QStringLiteral("3");
};
