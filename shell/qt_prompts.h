/*
 * Declares the Qt side of the CPrompts interface: callers reach the dialogs through its virtual
 * methods, and both file pickers end in RunFileDialog.
 */
#pragma once

#include "shell/prompts.h"

/// The prompts as the user sees them: QFileDialog and QMessageBox.
class CQtPrompts : public CPrompts {
public:
    QString GetOpenFileName(QWidget* owner, const FileDialogRequest& request) override;
    QString GetSaveFileName(QWidget* owner, const FileDialogRequest& request) override;
    SaveChangesAnswer AskSaveChanges(QWidget* owner) override;
    bool AskYesNo(QWidget* owner, const QString& text) override;
    void ShowInformation(QWidget* owner, const QString& text) override;
    void ShowError(QWidget* owner, const QString& text) override;
    void ShowCritical(QWidget* owner, const QString& text) override;
    int RunModal(QDialog& dialog) override;

private:
    QString RunFileDialog(QWidget* owner, const FileDialogRequest& request, bool save);

    // Empty until a file is picked, then shared by opening and saving for as long as this object
    // lives.
    QString m_lastFolder;
};
