#include "shell/file_change_watcher.h"

#include "core/trace_text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

/// Equal digests of known bytes: an unknown digest is never the same as another.
bool SameBytes(const QByteArray& digest, const QByteArray& other)
{
    return !digest.isEmpty() && digest == other;
}

} // namespace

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

QByteArray CFileChangeWatcher::DigestOf(const QString& path)
{
    // A digest rather than the bytes themselves: the same single read of the
    // file when it changes, and 32 bytes kept instead of up to the 16 MiB a
    // text file may hold. No file larger than that was read as a trace.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || static_cast<quint64>(file.size()) > kMaxTextFileBytes)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

CFileChangeWatcher::WatchedFile CFileChangeWatcher::TakenAsShown(const QString& path)
{
    QByteArray digest = DigestOf(path);
    return {path, StateOf(path), digest, digest};
}

void CFileChangeWatcher::Watch(const QStringList& files)
{
    Clear();
    for (const QString& path : files)
        m_files.push_back(TakenAsShown(QFileInfo(path).absoluteFilePath()));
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
            file = TakenAsShown(file.path);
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
        file.seen = std::move(now);
        if (!file.seen.exists) {
            file.seenDigest.clear();
            changed = true;
            missing = true;
            continue;
        }
        // Only the bytes count: the same as last looked at was news then or
        // none; the same as the window holds is nothing to reload.
        QByteArray digest = DigestOf(file.path);
        changed = changed || (!SameBytes(digest, file.seenDigest) && !SameBytes(digest, file.shownDigest));
        file.seenDigest = std::move(digest);
    }
    if (changed)
        emit FilesChanged(missing);
}
