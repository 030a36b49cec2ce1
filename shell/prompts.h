#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

/// What a file dialog asks for: the filters in Qt's form ("Text files (*.txt)"),
/// the first one selected, the suffix added to a name typed without one, and
/// the folder it starts in (empty: where the previous dialog ended).
struct FileDialogRequest {
    QStringList nameFilters;
    QString defaultSuffix;
    QString directory;
};

/// Every question the shell asks the user and every box it shows, in one small
/// interface: production fills it with Qt's dialogs, tests with scripted answers.
class CPrompts {
public:
    enum class SaveChangesAnswer { Yes, No, Cancel };

    virtual ~CPrompts();

    /// The full path of an existing file, or an empty string when cancelled.
    virtual QString GetOpenFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    /// The full path of a file to write (no overwrite question), or an empty
    /// string when cancelled.
    virtual QString GetSaveFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    /// "Save changes?" in the box "Data changed"; any other way of closing it is Cancel.
    virtual SaveChangesAnswer AskSaveChanges(QWidget* owner) = 0;
    /// A question with Yes and No, caption the application's name; true for Yes.
    virtual bool AskYesNo(QWidget* owner, const QString& text) = 0;
    /// A note: the application's name as caption, information icon, OK.
    virtual void ShowInformation(QWidget* owner, const QString& text) = 0;
    /// The error box: caption "Error", warning icon, OK.
    virtual void ShowError(QWidget* owner, const QString& text) = 0;
    /// The box for a failure of the system (a file error, exhausted memory):
    /// the application's name as caption, critical icon, OK.
    virtual void ShowCritical(QWidget* owner, const QString& text) = 0;
    /// Shows a dialog modally and returns its result.
    virtual int RunModal(QDialog& dialog) = 0;
};
