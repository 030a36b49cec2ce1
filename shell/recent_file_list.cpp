/*
 * Keeps the recent files in QSettings with no copy in memory: Add and Remove read the list through
 * Files(), edit it and write it back whole through Store().
 */
#include "shell/recent_file_list.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("RecentFiles/files");

} // namespace

QStringList CRecentFileList::Files()
{
    // Read anew each time: another window of the program may have changed it.
    QStringList files = QSettings().value(kKey).toStringList();
    files.removeAll(QString());
    files.removeDuplicates();
    if (files.size() > kMaxFiles)
        files.resize(kMaxFiles);
    return files;
}

void CRecentFileList::Add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = Files();
    // Removed before being prepended, so a known file moves up instead of appearing twice: adding
    // C to A, B, C gives C, A, B.
    files.removeAll(absolute);
    files.prepend(absolute);
    if (files.size() > kMaxFiles)
        files.resize(kMaxFiles);
    Store(files);
}

void CRecentFileList::Remove(const QString& path)
{
    QStringList files = Files();
    // Compared as plain text, so path must be spelled as Files() returns it.
    files.removeAll(path);
    Store(files);
}

void CRecentFileList::Clear()
{
    Store({});
}

QString CRecentFileList::MenuText(int index, const QString& path)
{
    QString name = QFileInfo(path).fileName();
    // A single "&" would mark a mnemonic, so index 0 with "a&b.s1p" gives "&1 a&&b.s1p".
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}

void CRecentFileList::Store(const QStringList& files)
{
    QSettings settings;
    if (files.isEmpty())
        settings.remove(kKey);
    else
        settings.setValue(kKey, files);
}
