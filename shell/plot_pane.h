#pragma once

#include "core/exchange_trace.h"
#include "plot/chart_kind.h"
#include "plot/trace_curves.h"
#include "shell/command_state.h"
#include "shell/plot_bar.h"
#include "shell/plot_widget.h"
#include "shell/prompts.h"

#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <optional>

class CTraceView;

/// The plot beside the text: the chart bar over the chart of the trace view's
/// text, kept live from the edit control's line check, with the marker on the
/// cursor's line. It holds the plot's commands (View menu, chart kinds) and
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
};
