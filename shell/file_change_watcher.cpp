#include "shell/file_change_watcher.h"

#include <QFileInfo>

CFileChangeWatcher::CFileChangeWatcher(QObject* parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &CFileChangeWatcher::CheckFiles);
    // A file replaced by a rename is seen only in its folder; each event
    // starts the wait again.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
}

CFileChangeWatcher::FileState CFileChangeWatcher::StateOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified(), info.birthTime()};
}

void CFileChangeWatcher::Watch(const QStringList& files)
{
    Clear();
    for (const QString& path : files)
        m_files.push_back({QFileInfo(path).absoluteFilePath(), StateOf(path)});
    RenewWatches();
}

void CFileChangeWatcher::Clear()
{
    m_settle.stop();
    m_files.clear();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
}

void CFileChangeWatcher::NoteOwnWrite(const QString& path)
{
    const QFileInfo written(path);
    for (WatchedFile& file : m_files) {
        if (QFileInfo(file.path) == written)
            file.seen = StateOf(file.path);
    }
    RenewWatches();
}

QStringList CFileChangeWatcher::Files() const
{
    QStringList files;
    for (const WatchedFile& file : m_files)
        files.append(file.path);
    return files;
}

void CFileChangeWatcher::RenewWatches()
{
    const QStringList watchedFiles = m_watcher.files();
    const QStringList watchedFolders = m_watcher.directories();
    for (const WatchedFile& file : m_files) {
        const QFileInfo info(file.path);
        if (info.exists() && !watchedFiles.contains(file.path))
            m_watcher.addPath(file.path);
        const QString folder = info.absolutePath();
        if (!watchedFolders.contains(folder) && QFileInfo(folder).isDir())
            m_watcher.addPath(folder);
    }
}

void CFileChangeWatcher::CheckFiles()
{
    RenewWatches();
    bool changed = false;
    bool missing = false;
    for (WatchedFile& file : m_files) {
        FileState now = StateOf(file.path);
        if (now == file.seen)
            continue;
        changed = true;
        missing = missing || !now.exists;
        file.seen = std::move(now);
    }
    if (changed)
        emit FilesChanged(missing);
}
