#include "shell/trace_app.h"

#include "res/application_icon.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "shell/about_box.h"
#include "shell/main_frame.h"
#include "shell/prompts.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <new>

CTraceApp::CTraceApp(CPrompts& prompts) : m_prompts(prompts)
{
}

CTraceApp::~CTraceApp() = default;

bool CTraceApp::InitInstance(const QString& startFile)
{
    QCoreApplication::setApplicationName(LoadResourceString(AFX_IDS_APP_TITLE));
    // The settings location; the program stores nothing there.
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    // The task bar finds the icon through the window's own (X11) or through
    // the desktop entry named here (Wayland).
    QGuiApplication::setDesktopFileName(ApplicationId());
    QGuiApplication::setWindowIcon(ApplicationIcon());

    try {
        m_pMainFrame = std::make_unique<CMainFrame>(*this, m_prompts);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_pMainFrame->setWindowIcon(QGuiApplication::windowIcon());
#if QT_CONFIG(sessionmanager)
    connect(qApp, &QGuiApplication::commitDataRequest, this, &CTraceApp::OnCommitDataRequest,
            Qt::DirectConnection);
#endif
    m_pMainFrame->show();
    if (!startFile.isEmpty()) {
        CTraceView& view = m_pMainFrame->TraceView();
        view.RunGuarded([&view, &startFile] { view.OpenFile(startFile); });
    }
    return true;
}

CommandState CTraceApp::CommandEnabled(int id) const
{
    if (id == ID_APP_ABOUT || id == ID_APP_EXIT)
        return CommandState::Enabled;
    return CommandState::NotMine;
}

bool CTraceApp::RouteCommand(int id)
{
    switch (id) {
    case ID_APP_ABOUT:
        OnAppAbout();
        return true;
    case ID_APP_EXIT:
        OnAppExit();
        return true;
    default:
        return false;
    }
}

void CTraceApp::OnAppAbout()
{
    CAboutBox about(m_pMainFrame.get());
    m_prompts.RunModal(about);
}

void CTraceApp::OnAppExit()
{
    // Exit closes the window the way its close box does, with the same question.
    if (m_pMainFrame)
        m_pMainFrame->close();
}

bool CTraceApp::OnQueryEndSession(bool allowsInteraction)
{
    // Without interaction nothing can be asked; the session ends as it must.
    if (!allowsInteraction || !m_pMainFrame)
        return true;
    CTraceView& view = m_pMainFrame->TraceView();
    bool goOn = false;
    view.RunGuarded([&view, &goOn] { goOn = view.QuerySaveChanges() != 0; });
    return goOn;
}

void CTraceApp::OnCommitDataRequest(QSessionManager& manager)
{
#if QT_CONFIG(sessionmanager)
    const bool allowed = manager.allowsInteraction();
    const bool goOn = OnQueryEndSession(allowed);
    if (allowed)
        manager.release();
    if (!goOn)
        manager.cancel();
#else
    Q_UNUSED(manager);
#endif
}
