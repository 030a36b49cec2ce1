#include "shell/main_frame.h"

#include "res/accelerator_table.h"
#include "res/menu_table.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "shell/trace_app.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>

namespace {

/// The key of an event as the accelerator table states keys: a keypad key is
/// the same key.
QKeyCombination KeyOf(const QKeyEvent& event)
{
    return QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
}

const QString kSplitterKey = QStringLiteral("MainWindow/splitter");

} // namespace

CMainFrame::CMainFrame(CTraceApp& app, CPrompts& prompts)
    : m_app(app), m_traceView(prompts), m_plotPane(m_traceView, prompts)
{
    setWindowTitle(LoadResourceString(IDR_MAINFRAME));
    // The text at the left, the plot at the right; the plot may be hidden.
    m_splitter.setChildrenCollapsible(false);
    m_splitter.addWidget(&m_traceView);
    m_splitter.addWidget(&m_plotPane);
    m_splitter.setStretchFactor(0, 2);
    m_splitter.setStretchFactor(1, 3);
    m_splitter.setSizes({400, 600});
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

    // Accelerators are seen before the focused control handles the key.
    installEventFilter(this);
    m_traceView.installEventFilter(this);
    m_traceView.Edit().installEventFilter(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 3 / 4);
}

CMainFrame::~CMainFrame()
{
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

CommandState CMainFrame::CommandEnabled(int id) const
{
    if (const CommandState state = m_traceView.CommandEnabled(id); state != CommandState::NotMine)
        return state;
    if (const CommandState state = m_plotPane.CommandEnabled(id); state != CommandState::NotMine)
        return state;
    // The frame has no commands of its own.
    return m_app.CommandEnabled(id);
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
    m_app.RouteCommand(id);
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

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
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

void CMainFrame::closeEvent(QCloseEvent* event)
{
    bool goOn = false;
    m_traceView.RunGuarded([this, &goOn] { goOn = m_traceView.QuerySaveChanges() != 0; });
    if (goOn)
        event->accept();
    else
        event->ignore();
}
