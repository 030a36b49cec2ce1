/*
 * Starts the program around one main frame and serves as the end of command routing. InitInstance
 * sets the application's names and icon, builds and shows the frame, then hands the start files to
 * OpenFiles, which also receives files dropped on the frame. The first file goes to this frame and
 * further ones go through m_startWindow, which by default launches another process. Until
 * InitInstance has succeeded m_pMainFrame is null, so the handlers that call into the frame test
 * it first. Questions and errors raised here go through m_prompts, and the recent files are read
 * afresh from CRecentFileList for each command.
 */
#include "shell/trace_app.h"

#include "res/application_icon.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "shell/about_box.h"
#include "shell/main_frame.h"
#include "shell/prompts.h"
#include "shell/recent_file_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSessionManager>

#include <new>
#include <utility>

CTraceApp::CTraceApp(CPrompts& prompts, WindowStarter startWindow)
    : m_prompts(prompts), m_startWindow(std::move(startWindow))
{
}

bool CTraceApp::StartWindowProcess(const QString& file)
{
    // The arguments as a list, never through a shell; the full path, so that
    // a name starting with "-" is not taken for an option.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {QFileInfo(file).absoluteFilePath()});
}

// Defined here because destroying the unique_ptr needs the complete CMainFrame, which the header
// only forward-declares.
CTraceApp::~CTraceApp() = default;

bool CTraceApp::InitInstance(const QString& startFile)
{
    return InitInstance(startFile.isEmpty() ? QStringList() : QStringList{startFile});
}

bool CTraceApp::InitInstance(const QStringList& startFiles)
{
    QCoreApplication::setApplicationName(LoadResourceString(AFX_IDS_APP_TITLE));
    // The settings location: the recent files and the window's geometry.
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    // The task bar finds the icon through the window's own (X11) or through
    // the desktop entry named here (Wayland).
    QGuiApplication::setDesktopFileName(ApplicationId());
    QGuiApplication::setWindowIcon(ApplicationIcon());

    try {
        m_pMainFrame = std::make_unique<CMainFrame>(*this, m_prompts);
    } catch (const std::bad_alloc&) {
        // m_pMainFrame stays null here; exceptions other than bad_alloc pass on to the caller.
        return false;
    }
    m_pMainFrame->setWindowIcon(QGuiApplication::windowIcon());
    connect(m_pMainFrame.get(), &CMainFrame::FilesDropped, this, &CTraceApp::OpenFiles);
#if QT_CONFIG(sessionmanager)
    // The connection must be direct: the session manager is to be answered before the signal
    // returns.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &CTraceApp::OnCommitDataRequest,
            Qt::DirectConnection);
#endif
    m_pMainFrame->show();
    // A start file that does not open leaves the empty window running; the result is still true.
    OpenFiles(startFiles);
    return true;
}

void CTraceApp::OpenFiles(const QStringList& files)
{
    // The first file decides for the rest: with a, b and c, a refusal or failure on a means b and
    // c are not started either.
    if (files.isEmpty() || !m_pMainFrame || !m_pMainFrame->OpenFileAfterQuery(files.front()))
        return;
    // With a single file the slice is empty. A failed start is reported and the loop goes on to
    // the next file.
    for (const QString& file : files.sliced(1)) {
        if (!m_startWindow(file))
            m_prompts.ShowError(m_pMainFrame.get(),
                                QStringLiteral("Cannot open %1 in a new window: the program could not be started.")
                                    .arg(QDir::toNativeSeparators(file)));
    }
}

CommandState CTraceApp::CommandEnabled(int id) const
{
    if (id == ID_APP_ABOUT || id == ID_APP_EXIT)
        return CommandState::Enabled;
    // With three recent files, offsets 0 to 2 are enabled and offset 3 is disabled, since 3 < 3 is
    // false.
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE8)
        return StateOf(id - ID_FILE_MRU_FILE1 < CRecentFileList::Files().size());
    if (id == ID_FILE_MRU_CLEAR)
        return StateOf(!CRecentFileList::Files().isEmpty());
    return CommandState::NotMine;
}

// True means the command was handled here, even when it had no effect, such as a recent file that
// is gone.
bool CTraceApp::RouteCommand(int id)
{
    switch (id) {
    case ID_APP_ABOUT:
        OnAppAbout();
        return true;
    case ID_APP_EXIT:
        OnAppExit();
        return true;
    case ID_FILE_MRU_CLEAR:
        OnClearRecentFiles();
        return true;
    default:
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE8) {
            OnOpenRecentFile(id - ID_FILE_MRU_FILE1);
            return true;
        }
        return false;
    }
}

void CTraceApp::OnOpenRecentFile(int index)
{
    // value() gives an empty string for an index past the end, and a copy that outlasts the Remove
    // below.
    const QString path = CRecentFileList::Files().value(index);
    if (path.isEmpty() || !m_pMainFrame)
        return;
    if (!QFileInfo::exists(path)) {
        CRecentFileList::Remove(path);
        m_prompts.ShowError(m_pMainFrame.get(),
                            QStringLiteral("%1 no longer exists. It has been removed from the recent files.")
                                .arg(QDir::toNativeSeparators(path)));
        return;
    }
    m_pMainFrame->OpenFileAfterQuery(path);
}

void CTraceApp::OnClearRecentFiles()
{
    CRecentFileList::Clear();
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
    return m_pMainFrame->QuerySaveChanges();
}

void CTraceApp::OnCommitDataRequest(QSessionManager& manager)
{
#if QT_CONFIG(sessionmanager)
    const bool allowed = manager.allowsInteraction();
    const bool goOn = OnQueryEndSession(allowed);
    // Interaction is released only if it was granted, and after the question has been answered. A
    // cancel can follow only in that case, since without interaction OnQueryEndSession returns
    // true.
    if (allowed)
        manager.release();
    if (!goOn)
        manager.cancel();
#else
    Q_UNUSED(manager);
#endif
}
