#pragma once

#include <QString>
#include <QStringList>

/// The files last opened or saved, newest first, kept in the settings so that
/// every window of the program and the next run share them.
class CRecentFileList {
public:
    /// How many files the list keeps.
    static constexpr int kMaxFiles = 8;

    /// The list as the settings hold it now, newest first.
    static QStringList Files();
    /// Puts path (made absolute) at the top, once; the oldest beyond the
    /// limit drops off.
    static void Add(const QString& path);
    static void Remove(const QString& path);
    static void Clear();
    /// The menu text of entry index: "&1 name", the mnemonic the number and
    /// any "&" of the name shown as it is.
    static QString MenuText(int index, const QString& path);

private:
    static void Store(const QStringList& files);
};
