/*
 * Keeps the overlays of the shown file in step with the disk and the settings. Add reads a file
 * into a new entry with a free style and a watcher; the watcher later leads to Reread, which
 * replaces the trace or records why it could not. ShowFor swaps the whole list when another file
 * is shown. Adding, removing and hiding go through Remember, which writes the list under a group
 * derived from m_shownPath, and then emit Changed, on which the plot pane takes the list anew.
 */
#include "shell/overlay_traces.h"

#include "core/trace_file.h"
#include "plot/overlay_style.h"
#include "shell/file_change_watcher.h"
#include "shell/trace_menu.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

/// The overlays of each shown file under Overlays/<digest of its path>/,
/// with the path itself, so that a look at the settings tells whose they are.
QString GroupOf(const QString& shownPath)
{
    // The digest gives a key of 40 hex digits without slashes; QSettings would split the raw path
    // at its slashes into nested groups. The same file must arrive with the same spelling, so the
    // path is made absolute before it comes here.
    const QByteArray digest = QCryptographicHash::hash(shownPath.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("Overlays/") + QString::fromLatin1(digest);
}

const std::string kDefaultParameter = "S11";

} // namespace

// Entries live on the heap so that their addresses hold while the vector grows or shrinks: the
// watcher's lambda keeps a pointer to the entry, and the list handed to the plot points to
// overlay.curves.
struct COverlayTraces::Entry {
    Overlay overlay;
    CFileChangeWatcher watcher;
};

COverlayTraces::COverlayTraces(QObject* parent) : QObject(parent) { }

// Defined here, where Entry is complete, since unique_ptr needs the full type to delete it.
COverlayTraces::~COverlayTraces() = default;

const COverlayTraces::Overlay& COverlayTraces::At(std::size_t index) const
{
    return m_overlays[index]->overlay;
}

// Takes the lowest style no overlay uses: with styles 0, 1 and 2 in use and the middle overlay
// removed, the next file gets 1 and the others keep theirs.
std::size_t COverlayTraces::FreeStyle() const
{
    for (std::size_t style = 0; style < kMaxOverlays; ++style) {
        if (std::none_of(m_overlays.begin(), m_overlays.end(),
                         [style](const std::unique_ptr<Entry>& entry) { return entry->overlay.style == style; }))
            return style;
    }
    return m_overlays.size();
}

QString COverlayTraces::Add(const QString& path, const std::string& parameter)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    for (const std::unique_ptr<Entry>& entry : m_overlays) {
        if (entry->overlay.path == full && entry->overlay.parameter == parameter)
            return {};
    }
    if (m_overlays.size() >= kMaxOverlays)
        return tr("The plot shows at most %1 overlays: remove one to add %2.")
            .arg(kMaxOverlays)
            .arg(QFileInfo(full).fileName());
    ImportResult read = CTraceMenu::ReadTraceFile(full, parameter);
    if (!read.error.empty())
        return QString::fromStdWString(read.error);
    auto entry = std::make_unique<Entry>();
    Overlay& overlay = entry->overlay;
    overlay.path = full;
    overlay.parameter = parameter;
    overlay.name = QFileInfo(full).fileName();
    if (parameter != kDefaultParameter)
        overlay.name += QStringLiteral(" ") + QString::fromStdString(parameter);
    overlay.trace = std::move(read.trace);
    CurvesFromTrace(overlay.trace, 0, overlay.curves);
    // Chosen before the entry joins the list; its own style, 0 until now, would otherwise count as
    // taken.
    overlay.style = FreeStyle();
    Entry* raw = entry.get();
    QStringList files;
    for (const std::wstring& file : TraceSourceFiles(full.toStdWString()))
        files.append(QString::fromStdWString(file));
    raw->watcher.Watch(files);
    connect(&raw->watcher, &CFileChangeWatcher::FilesChanged, this, [this, raw](bool missing) { Reread(*raw, missing); });
    m_overlays.push_back(std::move(entry));
    Remember();
    emit Changed();
    return {};
}

// A missing file or a failed read keeps the old trace and curves and sets problem; a good read
// clears it. Style, visibility and place in the list stay the same either way, so there is nothing
// to remember.
void COverlayTraces::Reread(Entry& entry, bool missing)
{
    Overlay& overlay = entry.overlay;
    const QString name = QFileInfo(overlay.path).fileName();
    if (missing) {
        // Still drawn as last read; forgotten with the settings once gone.
        overlay.problem = tr("The overlay %1 is no longer on disk.").arg(name);
        emit Problem(overlay.problem);
        emit Changed();
        return;
    }
    ImportResult read = CTraceMenu::ReadTraceFile(overlay.path, overlay.parameter);
    if (!read.error.empty()) {
        overlay.problem = QString::fromStdWString(read.error);
        emit Problem(tr("The overlay %1 changed on disk and cannot be read again: %2").arg(name, overlay.problem));
        emit Changed();
        return;
    }
    overlay.problem.clear();
    overlay.trace = std::move(read.trace);
    CurvesFromTrace(overlay.trace, 0, overlay.curves);
    entry.watcher.Watch(entry.watcher.Files());
    emit Changed();
}

void COverlayTraces::Remove(std::size_t index)
{
    if (index >= m_overlays.size())
        return;
    // Destroys the entry along with its watcher, so no later reread can reach it. The list the
    // plot was given may still point to the entry's curves until Changed makes the pane push a new
    // one, so nothing may draw in between.
    m_overlays.erase(m_overlays.begin() + static_cast<std::ptrdiff_t>(index));
    Remember();
    emit Changed();
}

void COverlayTraces::RemoveAll()
{
    if (m_overlays.empty())
        return;
    m_overlays.clear();
    Remember();
    emit Changed();
}

void COverlayTraces::SetVisible(std::size_t index, bool visible)
{
    if (index >= m_overlays.size() || m_overlays[index]->overlay.visible == visible)
        return;
    m_overlays[index]->overlay.visible = visible;
    Remember();
    emit Changed();
}

void COverlayTraces::ShowFor(const QString& shownPath)
{
    const bool had = !m_overlays.empty();
    m_overlays.clear();
    m_shownPath = shownPath.isEmpty() ? QString() : QFileInfo(shownPath).absoluteFilePath();
    if (!m_shownPath.isEmpty()) {
        QSettings settings;
        settings.beginGroup(GroupOf(m_shownPath));
        const QStringList paths = settings.value(QStringLiteral("files")).toStringList();
        const QStringList parameters = settings.value(QStringLiteral("parameters")).toStringList();
        const QStringList hidden = settings.value(QStringLiteral("hidden")).toStringList();
        settings.endGroup();
        // Only while the files exist: one gone, or no longer readable, is forgotten.
        const QString shown = m_shownPath;
        // Add calls Remember, which does nothing while m_shownPath is empty. Otherwise each file
        // read would write a list still lacking the ones after it; the call after the loop writes
        // it once, complete.
        m_shownPath.clear();  // nothing is remembered while they are read
        for (qsizetype index = 0; index < paths.size(); ++index) {
            if (!QFileInfo::exists(paths[index]))
                continue;
            const std::string parameter =
                index < parameters.size() ? parameters[index].toStdString() : kDefaultParameter;
            if (Add(paths[index], parameter).isEmpty() && hidden.contains(paths[index]) && !m_overlays.empty())
                m_overlays.back()->overlay.visible = false;
        }
        m_shownPath = shown;
        Remember();
    }
    // Sent for an emptied list as well, so that the plot is not left with the curves just
    // destroyed.
    if (had || !m_overlays.empty())
        emit Changed();
}

void COverlayTraces::Remember() const
{
    if (m_shownPath.isEmpty())
        return;
    QSettings settings;
    settings.beginGroup(GroupOf(m_shownPath));
    // With no overlays left the group is removed altogether rather than kept with empty lists.
    if (m_overlays.empty()) {
        settings.remove(QString());
        return;
    }
    QStringList paths;
    QStringList parameters;
    QStringList hidden;
    for (const std::unique_ptr<Entry>& entry : m_overlays) {
        paths.append(entry->overlay.path);
        parameters.append(QString::fromStdString(entry->overlay.parameter));
        if (!entry->overlay.visible)
            hidden.append(entry->overlay.path);
    }
    settings.setValue(QStringLiteral("shown"), m_shownPath);
    settings.setValue(QStringLiteral("files"), paths);
    settings.setValue(QStringLiteral("parameters"), parameters);
    settings.setValue(QStringLiteral("hidden"), hidden);
}

// completeBaseName cuts at the last dot only, so a.b.mt1 looks for a.b.mt2 and so on; an empty
// stem finds nothing. The outer loop over the numbers, not the folder's listing, sets the order of
// the result.
QStringList COverlayTraces::OtherMemories(const QString& shownPath)
{
    const QFileInfo shown(shownPath);
    const QString stem = shown.completeBaseName();
    QStringList found;
    if (stem.isEmpty())
        return found;
    const QDir folder = shown.absoluteDir();
    // Case-blind, as the extension rule is: TRACE.MT2 is a memory of trace.mt1.
    const QStringList entries = folder.entryList(QDir::Files);
    for (int number = 1; number <= 8; ++number) {
        const QString wanted = stem + QStringLiteral(".mt") + QString::number(number);
        for (const QString& entry : entries) {
            if (entry.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            const QString path = folder.absoluteFilePath(entry);
            if (QFileInfo(path).absoluteFilePath() != shown.absoluteFilePath())
                found.append(path);
        }
    }
    return found;
}
