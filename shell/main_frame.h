#pragma once

#include "shell/command_target.h"
#include "shell/plot_pane.h"
#include "shell/trace_menu.h"
#include "shell/trace_view.h"

#include <QMainWindow>
#include <QSplitter>

class CPrompts;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QMimeData;

/// The main window: menu, accelerators and title around the one trace view
/// and the plot beside it (a splitter between them), and a status bar with
/// the live check's summary while a trace is loaded. It offers every command
/// to the view first, then to the plot, then to the Trace menu, then to the
/// application, and asks the
/// view's save-changes gate before it closes. It tells of files dropped on it
/// (FilesDropped); its size and position are kept across runs.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    /// application: the last step of command routing.
    CMainFrame(CCommandTarget& application, CPrompts& prompts);
    ~CMainFrame() override;

    CTraceView& TraceView() { return m_traceView; }
    CPlotPane& PlotPane() { return m_plotPane; }
    CTraceMenu& TraceMenu() { return m_traceMenu; }
    QSplitter& Splitter() { return m_splitter; }

    /// NotMine when no one handles id, else its enabling rule along the route.
    CommandState CommandEnabled(int id) const;
    /// Whether id is handled and enabled now; a command without a handler is disabled.
    bool IsCommandEnabled(int id) const;
    /// Runs command id from the menu or an accelerator: checked against its
    /// enabling rule first and dropped when disabled.
    void OnCommand(int id);
    /// The command an accelerator key runs, or 0.
    static int AcceleratorCommand(QKeyCombination keys);

    /// Shows "QelCorvane", or "QelCorvane -- <path>" for a non-empty path.
    void OnSetTitlePath(const QString& path);
    /// Shows the check's summary in the status bar; an empty one hides the bar.
    void OnCheckStatus(const QString& status);

    /// The view's save-changes gate: true when the shown trace may go (the
    /// program end, another trace); asks only when the text was changed.
    bool QuerySaveChanges();
    /// Opens the file at path as Open does with a path chosen elsewhere (a
    /// recent file, a dropped file, the command line): after the gate; false
    /// when the gate stopped it.
    bool OpenFileAfterQuery(const QString& path);

    /// Fills File > Open Recent with the recent files as the settings hold them now.
    void UpdateRecentFilesMenu();
    QMenu* RecentFilesMenu() const { return m_recentFilesMenu; }
    /// The local files a drag carries, in order; empty when it carries none.
    static QStringList DroppedFiles(const QMimeData* data);

signals:
    /// Local files were dropped on the window (on the text too), in order;
    /// sent once the drag has ended.
    void FilesDropped(const QStringList& files);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenu();
    void UpdateMenu(QMenu* menu);
    /// Takes a drag of files anywhere on the window, the edit control too; true when it did.
    bool HandleFileDrag(QEvent* event);
    void RestoreWindowGeometry();
    void SaveWindowGeometry() const;

    CCommandTarget& m_application;
    QSplitter m_splitter;  // before the two it holds: it goes after them
    CTraceView m_traceView;
    CPlotPane m_plotPane;
    CTraceMenu m_traceMenu;
    QLabel* m_checkStatus = nullptr;  // in the status bar, which owns it
    QLabel* m_limitStatus = nullptr;  // there too
    QMenu* m_recentFilesMenu = nullptr;  // in the File menu, which owns it
};
