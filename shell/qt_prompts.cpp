#include "shell/qt_prompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QString RunFileDialog(QWidget* owner, const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        // An existing file is replaced without a question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    dialog.setNameFilters(request.nameFilters);
    if (!request.nameFilters.isEmpty())
        dialog.selectNameFilter(request.nameFilters.front());
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QString CQtPrompts::GetOpenFileName(QWidget* owner, const FileDialogRequest& request)
{
    return RunFileDialog(owner, request, QFileDialog::AcceptOpen);
}

QString CQtPrompts::GetSaveFileName(QWidget* owner, const FileDialogRequest& request)
{
    return RunFileDialog(owner, request, QFileDialog::AcceptSave);
}

CPrompts::SaveChangesAnswer CQtPrompts::AskSaveChanges(QWidget* owner)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Data changed"), QStringLiteral("Save changes?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Yes);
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
    return dialog.exec();
}
