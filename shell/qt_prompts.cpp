/*
 * Puts questions, messages and file choices to the user through modal Qt dialogs. Each box or file
 * dialog is built on the stack and run with exec(), so a call returns only once the user has
 * closed it. Opening and saving share one routine and one remembered folder, while the question
 * boxes turn the button pressed into a return value.
 */
#include "shell/qt_prompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

// Returns the path chosen, or an empty string when the dialog is cancelled; a cancelled dialog
// leaves m_lastFolder as it was.
QString CQtPrompts::RunFileDialog(QWidget* owner, const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(owner);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // An existing file is replaced without a question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    dialog.setNameFilters(request.nameFilters);
    if (!request.nameFilters.isEmpty())
        dialog.selectNameFilter(request.nameFilters.front());
    // Qt adds this to a name typed without a suffix: "notch" with "csv" comes back as "notch.csv".
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The folder asked for, else the folder of the file last picked in either dialog.
    const QString& folder = request.directory.isEmpty() ? m_lastFolder : request.directory;
    // Before the first pick both folders can be empty, and Qt then chooses where to start.
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) yields an empty string for an empty list, where indexing would be out of bounds.
    const QString chosen = dialog.selectedFiles().value(0);
    if (!chosen.isEmpty())
        m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString CQtPrompts::GetOpenFileName(QWidget* owner, const FileDialogRequest& request)
{
    return RunFileDialog(owner, request, false);
}

QString CQtPrompts::GetSaveFileName(QWidget* owner, const FileDialogRequest& request)
{
    return RunFileDialog(owner, request, true);
}

CPrompts::SaveChangesAnswer CQtPrompts::AskSaveChanges(QWidget* owner)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Data changed"), QStringLiteral("Save changes?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the window's close button count as Cancel, so dismissing the question never reads
    // as Yes or No.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return SaveChangesAnswer::Yes;
    case QMessageBox::No:
        return SaveChangesAnswer::No;
    default:
        return SaveChangesAnswer::Cancel;
    }
}

bool CQtPrompts::AskYesNo(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::Yes);
    // Enter answers Yes, but Escape or closing the box answers No.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void CQtPrompts::ShowInformation(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(), text, QMessageBox::Ok, owner);
    box.exec();
}

void CQtPrompts::ShowError(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), text, QMessageBox::Ok, owner);
    box.exec();
}

void CQtPrompts::ShowCritical(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text, QMessageBox::Ok, owner);
    box.exec();
}

int CQtPrompts::RunModal(QDialog& dialog)
{
    // The dialog remains the caller's, who can still read its fields after this returns the result
    // code.
    return dialog.exec();
}
