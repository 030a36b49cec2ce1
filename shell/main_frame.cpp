#include "shell/main_frame.h"

#include "res/accelerator_table.h"
#include "res/menu_table.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "shell/recent_file_list.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {

/// The key of an event as the accelerator table states keys: a keypad key is
/// the same key.
QKeyCombination KeyOf(const QKeyEvent& event)
{
    return QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
}

/// The width of the text control that shows a whole data line unwrapped.
int DataLineWidth(const CTraceEdit& edit)
{
    const int text = edit.fontMetrics().horizontalAdvance(QStringLiteral("1.000000000e+009; -8.354042e-001; -5.481926e-001"));
    const int scrollBar = edit.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &edit);
    const int slack = 3 * edit.fontMetrics().averageCharWidth();  // the document's margins, the caret
    return text + edit.ProblemMarginWidth() + scrollBar + 2 * edit.frameWidth() + slack;
}

/// How long a note of the Trace menu stays in the status bar.
constexpr int kNoteMs = 15000;

const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kSplitterKey = QStringLiteral("MainWindow/splitter");

} // namespace

CMainFrame::CMainFrame(CCommandTarget& application, CPrompts& prompts)
    : m_application(application), m_traceView(prompts), m_plotPane(m_traceView, prompts),
      m_traceMenu(m_traceView, m_plotPane, prompts)
{
    setWindowTitle(LoadResourceString(IDR_MAINFRAME));
    // The text at the left, the plot at the right; the plot may be hidden.
    m_splitter.setChildrenCollapsible(false);
    m_splitter.addWidget(&m_traceView);
    m_splitter.addWidget(&m_plotPane);
    // The text starts wide enough for a data line unwrapped; the plot takes
    // the rest and whatever the window gains.
    m_splitter.setStretchFactor(0, 0);
    m_splitter.setStretchFactor(1, 1);
    m_splitter.setSizes({DataLineWidth(m_traceView.Edit()), 600});
    m_splitter.restoreState(QSettings().value(kSplitterKey).toByteArray());
    connect(&m_splitter, &QSplitter::splitterMoved, this,
            [this] { QSettings().setValue(kSplitterKey, m_splitter.saveState()); });
    setCentralWidget(&m_splitter);
    setFocusProxy(&m_traceView);
    BuildMenu();
    connect(&m_traceView, &CTraceView::TitlePathChanged, this, &CMainFrame::OnSetTitlePath);

    // Without a trace there is nothing to sum up: the bar is hidden and the
    // view takes the whole client area.
    m_checkStatus = new QLabel;
    m_checkStatus->setObjectName(QStringLiteral("checkStatus"));
    m_checkStatus->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_checkStatus, 1);
    statusBar()->hide();
    connect(&m_traceView, &CTraceView::CheckStatusChanged, this, &CMainFrame::OnCheckStatus);
    // What an operation found shows in place of the summary for a while.
    connect(&m_traceMenu, &CTraceMenu::Note, this, [this](const QString& note) { statusBar()->showMessage(note, kNoteMs); });
    connect(&m_plotPane, &CPlotPane::Note, this, [this](const QString& note) { statusBar()->showMessage(note, kNoteMs); });
    // The limit lines' pass or fail stays at the bar's right while a mask is loaded.
    m_limitStatus = new QLabel;
    m_limitStatus->setObjectName(QStringLiteral("limitStatus"));
    m_limitStatus->setTextFormat(Qt::PlainText);
    m_limitStatus->hide();
    statusBar()->addPermanentWidget(m_limitStatus);
    connect(&m_plotPane, &CPlotPane::LimitStatusChanged, this, [this](const QString& status) {
        m_limitStatus->setText(status);
        m_limitStatus->setVisible(!status.isEmpty());
    });

    // Accelerators are seen before the focused control handles the key.
    installEventFilter(this);
    m_traceView.installEventFilter(this);
    m_traceView.Edit().installEventFilter(this);
    // A file dropped on the text opens; the control would insert its name.
    setAcceptDrops(true);
    m_traceView.Edit().viewport()->installEventFilter(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 3 / 4);
    RestoreWindowGeometry();
}

CMainFrame::~CMainFrame()
{
    m_traceView.Edit().viewport()->removeEventFilter(this);
    m_traceView.Edit().removeEventFilter(this);
    m_traceView.removeEventFilter(this);
    // The splitter is a member; take it out of the main window's hands first.
    takeCentralWidget();
}

void CMainFrame::BuildMenu()
{
    for (const MenuPopupResource& popup : MainMenuResource()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.text));
        for (const MenuItemResource& item : popup.items) {
            if (item.commandId == 0) {
                menu->addSeparator();
                continue;
            }
            if (item.commandId == ID_FILE_MRU_FILE1) {
                m_recentFilesMenu = menu->addMenu(QString::fromUtf8(item.text));
                m_recentFilesMenu->menuAction()->setData(item.commandId);
                m_recentFilesMenu->setToolTipsVisible(true);
                connect(m_recentFilesMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFilesMenu);
                continue;
            }
            // The text as the resource has it; no QAction shortcut, so the
            // accelerators stay the only keys.
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setData(item.commandId);
            action->setCheckable(m_plotPane.CommandChecked(item.commandId).has_value());
            const int id = item.commandId;
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    }
}

void CMainFrame::UpdateMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const int id = action->data().toInt();
        action->setEnabled(IsCommandEnabled(id));
        if (const std::optional<bool> checked = m_plotPane.CommandChecked(id))
            action->setChecked(*checked);
    }
}

void CMainFrame::UpdateRecentFilesMenu()
{
    m_recentFilesMenu->clear();
    const QStringList files = CRecentFileList::Files();
    for (int index = 0; index < files.size(); ++index) {
        QAction* action = m_recentFilesMenu->addAction(CRecentFileList::MenuText(index, files[index]));
        const int id = ID_FILE_MRU_FILE1 + index;
        action->setData(id);
        action->setStatusTip(files[index]);
        action->setToolTip(files[index]);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    m_recentFilesMenu->addSeparator();
    QAction* clear = m_recentFilesMenu->addAction(QStringLiteral("&Clear List"));
    clear->setData(ID_FILE_MRU_CLEAR);
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [this] { OnCommand(ID_FILE_MRU_CLEAR); });
}

CommandState CMainFrame::CommandEnabled(int id) const
{
    if (const CommandState state = m_traceView.CommandEnabled(id); state != CommandState::NotMine)
        return state;
    if (const CommandState state = m_plotPane.CommandEnabled(id); state != CommandState::NotMine)
        return state;
    if (const CommandState state = m_traceMenu.CommandEnabled(id); state != CommandState::NotMine)
        return state;
    // The frame has no commands of its own.
    return m_application.CommandEnabled(id);
}

bool CMainFrame::IsCommandEnabled(int id) const
{
    return CommandEnabled(id) == CommandState::Enabled;
}

void CMainFrame::OnCommand(int id)
{
    if (!IsCommandEnabled(id))
        return;
    if (m_traceView.RouteCommand(id))
        return;
    if (m_plotPane.RouteCommand(id))
        return;
    if (m_traceMenu.RouteCommand(id))
        return;
    m_application.RouteCommand(id);
}

int CMainFrame::AcceleratorCommand(QKeyCombination keys)
{
    for (const auto table : {MainAcceleratorResource(), CheckAcceleratorResource()}) {
        for (const AcceleratorResource& accelerator : table) {
            if (accelerator.keys == keys)
                return accelerator.commandId;
        }
    }
    return 0;
}

void CMainFrame::OnSetTitlePath(const QString& path)
{
    QString title = LoadResourceString(IDR_MAINFRAME);
    if (!path.isEmpty())
        title += QStringLiteral(" -- ") + path;
    setWindowTitle(title);
}

void CMainFrame::OnCheckStatus(const QString& status)
{
    m_checkStatus->setText(status);
    statusBar()->setVisible(!status.isEmpty());
}

QStringList CMainFrame::DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

bool CMainFrame::HandleFileDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedFiles(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = DroppedFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        // The questions wait until the drag has ended: the program it came
        // from may wait for the drop to finish.
        QTimer::singleShot(0, this, [this, files] { emit FilesDropped(files); });
        return true;
    }
    default:
        return false;
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    HandleFileDrag(event);
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    HandleFileDrag(event);
}

void CMainFrame::RestoreWindowGeometry()
{
    const QByteArray saved = QSettings().value(kGeometryKey).toByteArray();
    if (saved.isEmpty() || !restoreGeometry(saved))
        return;
    // A window restored beside every screen (one since unplugged, say) is
    // brought back to the middle of the primary one.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(frameGeometry()))
            return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect placed = geometry();
        placed.setSize(placed.size().boundedTo(screen->availableSize()));
        placed.moveCenter(screen->availableGeometry().center());
        setGeometry(placed);
    }
}

void CMainFrame::SaveWindowGeometry() const
{
    QSettings().setValue(kGeometryKey, saveGeometry());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_traceView.Edit().viewport() && HandleFileDrag(event))
        return true;
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const int id = AcceleratorCommand(KeyOf(*static_cast<QKeyEvent*>(event)));
        if (id != 0) {
            if (event->type() == QEvent::ShortcutOverride) {
                // Claim the key so that it arrives as a key press, here.
                event->accept();
            } else {
                OnCommand(id);
            }
            return true;
        }
        // Home over a zoomed plot shows the whole chart again; the edit
        // control keeps the keyboard and Home everywhere else.
        if (event->type() == QEvent::KeyPress && KeyOf(*static_cast<QKeyEvent*>(event)) == QKeyCombination(Qt::Key_Home) &&
            m_plotPane.Plot().underMouse() && m_plotPane.Plot().IsZoomed()) {
            m_plotPane.Plot().ResetZoom();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::QuerySaveChanges()
{
    return m_traceView.QuerySaveChanges() != 0;
}

bool CMainFrame::OpenFileAfterQuery(const QString& path)
{
    return m_traceView.OpenFileAfterQuery(path);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (QuerySaveChanges()) {
        SaveWindowGeometry();
        event->accept();
    } else
        event->ignore();
}
