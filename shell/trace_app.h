#pragma once

#include "shell/command_state.h"

#include <QObject>
#include <QString>

#include <memory>

class CMainFrame;
class CPrompts;
class QSessionManager;

/// The application: starts the program, owns its one main frame and handles
/// the commands that reach the end of the route (About and Exit).
class CTraceApp : public QObject {
    Q_OBJECT

public:
    explicit CTraceApp(CPrompts& prompts);
    ~CTraceApp() override;

    /// Creates and shows the main frame and opens startFile when it is not
    /// empty, as Open does after its dialog. False when the program must end.
    bool InitInstance(const QString& startFile = QString());
    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }

    // The last step of command routing.
    CommandState CommandEnabled(int id) const;
    bool RouteCommand(int id);

    void OnAppAbout();
    void OnAppExit();

    /// Log-off or shut-down: false when the user stopped it. Asks the
    /// save-changes question only where the session manager lets it.
    bool OnQueryEndSession(bool allowsInteraction);

private:
    void OnCommitDataRequest(QSessionManager& manager);

    CPrompts& m_prompts;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
