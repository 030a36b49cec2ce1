#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

/// Watches the files a trace came from and reports when the bytes of one of
/// them changed on disk, or when one went away. New time stamps alone (a
/// touch, a backup or sync tool, a copy of the same bytes) are no news, nor
/// are the bytes the window last read or wrote (noted with NoteOwnWrite), nor
/// a change already reported.
class CFileChangeWatcher : public QObject {
    Q_OBJECT

public:
    /// How long the files must be quiet before they are looked at: a save by
    /// another program may remove and create a file in several steps.
    static constexpr int kSettleMilliseconds = 200;

    explicit CFileChangeWatcher(QObject* parent = nullptr);

    /// Watches these files from now on, as they are now (just read by the
    /// window), instead of the others.
    void Watch(const QStringList& files);
    void Clear();
    /// The program wrote path itself: its bytes now are what the window holds.
    void NoteOwnWrite(const QString& path);
    QStringList Files() const;

    /// The digest the bytes of the file at path are compared by; empty when
    /// the file cannot be read or is larger than any file a trace is read from.
    static QByteArray DigestOf(const QString& path);

signals:
    /// The bytes of a watched file differ from what the window last read or
    /// wrote and from what was last reported; missing when one of the watched
    /// files is gone.
    void FilesChanged(bool missing);

private:
    /// How a file looks from outside: looked at first, so that its bytes are
    /// read only after one of these changed.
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
        QByteArray seenDigest;   // of the bytes last looked at; empty: gone or unknown
        QByteArray shownDigest;  // of the bytes the window last read or wrote
    };

    static FileState StateOf(const QString& path);
    /// A watched file as it is now, taken as what the window holds.
    static WatchedFile TakenAsShown(const QString& path);
    /// Adds the watches a replaced or re-created file lost.
    void RenewWatches();
    void CheckFiles();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    std::vector<WatchedFile> m_files;
};
