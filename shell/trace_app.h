#pragma once

#include "shell/command_target.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CMainFrame;
class CPrompts;
class QSessionManager;

/// The application: starts the program, owns its one main frame and handles
/// the commands that reach the end of the route (About, Exit and the recent
/// files).
class CTraceApp : public QObject, public CCommandTarget {
    Q_OBJECT

public:
    /// Starts the program anew in a window of its own to open a file; false
    /// when it could not be started.
    using WindowStarter = std::function<bool(const QString& file)>;
    /// A separate process of this program, given the file as its one argument.
    static bool StartWindowProcess(const QString& file);

    explicit CTraceApp(CPrompts& prompts, WindowStarter startWindow = &CTraceApp::StartWindowProcess);
    ~CTraceApp() override;

    /// Creates and shows the main frame and opens startFile when it is not
    /// empty, as Open does after its dialog. False when the program must end.
    bool InitInstance(const QString& startFile = QString());
    /// The same with the files of the command line: the first opens in this
    /// window, each further one in a window of its own.
    bool InitInstance(const QStringList& startFiles);
    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }

    /// Opens files as the command line does (and as a drop does): the first
    /// here, once the save-changes question let it replace the shown trace,
    /// each further one in a window of its own.
    void OpenFiles(const QStringList& files);

    // The last step of command routing.
    CommandState CommandEnabled(int id) const override;
    bool RouteCommand(int id) override;

    void OnAppAbout();
    void OnAppExit();
    /// Opens recent file index as Open does; a file that is gone leaves the list.
    void OnOpenRecentFile(int index);
    void OnClearRecentFiles();

    /// Log-off or shut-down: false when the user stopped it. Asks the
    /// save-changes question only where the session manager lets it.
    bool OnQueryEndSession(bool allowsInteraction);

private:
    void OnCommitDataRequest(QSessionManager& manager);

    CPrompts& m_prompts;
    WindowStarter m_startWindow;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
