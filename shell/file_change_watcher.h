#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

/// Watches the files a trace came from and reports when one of them changed
/// on disk or went away. It remembers how each file looked when last seen and
/// reports a difference from that once, so the program's own saves (noted
/// with NoteOwnWrite) and changes already reported are no news.
class CFileChangeWatcher : public QObject {
    Q_OBJECT

public:
    /// How long the files must be quiet before they are looked at: a save by
    /// another program may remove and create a file in several steps.
    static constexpr int kSettleMilliseconds = 200;

    explicit CFileChangeWatcher(QObject* parent = nullptr);

    /// Watches these files from now on, as they are now, instead of the others.
    void Watch(const QStringList& files);
    void Clear();
    /// The program wrote path itself: how it looks now is not a change.
    void NoteOwnWrite(const QString& path);
    QStringList Files() const;

signals:
    /// A watched file differs from how it was last seen; missing when one of
    /// the watched files is gone.
    void FilesChanged(bool missing);

private:
    struct FileState {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime born;

        bool operator==(const FileState&) const = default;
    };
    struct WatchedFile {
        QString path;
        FileState seen;
    };

    static FileState StateOf(const QString& path);
    /// Adds the watches a replaced or re-created file lost.
    void RenewWatches();
    void CheckFiles();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    std::vector<WatchedFile> m_files;
};
