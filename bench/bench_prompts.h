#pragma once

#include "shell/prompts.h"

#include <QString>

/// The window benchmarks' prompts: the Open dialog answers with one path, every
/// question with no, and every box is only counted (a benchmark that saw one
/// measured something else).
class BenchPrompts : public CPrompts {
public:
    QString openPath;
    int boxes = 0;

    QString GetOpenFileName(QWidget*, const FileDialogRequest&) override { return openPath; }
    QString GetSaveFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    SaveChangesAnswer AskSaveChanges(QWidget*) override { return SaveChangesAnswer::No; }
    bool AskYesNo(QWidget*, const QString&) override { return false; }
    void ShowInformation(QWidget*, const QString&) override { ++boxes; }
    void ShowError(QWidget*, const QString&) override { ++boxes; }
    void ShowCritical(QWidget*, const QString&) override { ++boxes; }
    int RunModal(QDialog&) override { return 0; }
};
