#pragma once

// Helpers shared by the shell's tests: scripted prompts, trace fixtures and a
// started application. Failing system calls and memory-trace bytes come from
// the test support that every test shares (tests/support/).


#include "core/trace_data.h"
#include "shell/prompts.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class CMainFrame;
class CTraceApp;
class CTraceEdit;
class CTraceView;

namespace test {

/// Prompts that answer from scripts and record what was asked. An answer that
/// the script lacks counts as cancelled and is recorded as unexpected.
class CScriptedPrompts : public CPrompts {
public:
    QString GetOpenFileName(QWidget* owner, const FileDialogRequest& request) override;
    QString GetSaveFileName(QWidget* owner, const FileDialogRequest& request) override;
    SaveChangesAnswer AskSaveChanges(QWidget* owner) override;
    bool AskYesNo(QWidget* owner, const QString& text) override;
    void ShowInformation(QWidget* owner, const QString& text) override;
    void ShowError(QWidget* owner, const QString& text) override;
    void ShowCritical(QWidget* owner, const QString& text) override;
    int RunModal(QDialog& dialog) override;

    // Scripts, taken from the front; an empty file name cancels the dialog.
    QStringList openAnswers;
    QStringList saveAnswers;
    QList<SaveChangesAnswer> saveChangesAnswers;
    QList<bool> yesNoAnswers;
    /// Works the shown modal dialog and returns its result; none: accepted as shown.
    std::function<int(QDialog&)> modalScript;

    // What was shown, in order.
    QStringList errors;
    QStringList questions;    // the Yes/No questions
    QStringList informations;
    QStringList criticals;
    QStringList modalDialogs;          // class names
    QStringList dialogTitlesAfterShow; // window titles once shown
    int openDialogs = 0;
    int saveDialogs = 0;
    int saveChangesQuestions = 0;
    FileDialogRequest lastOpenRequest;
    FileDialogRequest lastSaveRequest;
    QStringList unexpected;
};

/// Points the program's settings at settingsFolder from now on: tests never
/// read or write the user's own. (Before main() they already go to a
/// temporary folder of the test program's own.)
void UseSettingsFolder(const QString& settingsFolder);

/// The program started as main() starts it, with scripted prompts, on
/// settings of its own: empty ones, or those in settingsFolder (to see what a
/// previous run left there). Windows it would start are recorded instead.
/// Unless asked for, the plot is hidden (without a word to the settings): the
/// text has the whole window, as the tests of the text expect.
struct ShellHarness {
    explicit ShellHarness(bool plotShown = false, const QString& settingsFolder = QString());
    ~ShellHarness();

    std::unique_ptr<QTemporaryDir> ownSettings;
    CScriptedPrompts prompts;
    QStringList startedWindows;
    bool windowsStart = true;  // false: starting a window fails
    std::unique_ptr<CTraceApp> app;

    CMainFrame& frame() const;
    CTraceView& view() const;
    CTraceEdit& edit() const;
    /// The view's rectangle in the frame's coordinates: it sits in the
    /// splitter that it shares with the plot.
    QRect viewGeometryInFrame() const;
    /// Opens path through File, Open with its dialog answered.
    void Open(const QString& path);
};

/// A consistent memory-trace file with the given stimulus values; response i
/// is (i + 0.5, -i).
void WriteMemTraceFile(const QString& path, const std::vector<double>& stimulus);
/// A text file with its side file, holding lines as they stand.
void WriteTextTraceFile(const QString& path, const std::vector<std::wstring>& lines);
/// The text lines of a trace with the given stimulus values, as the core builds them.
std::vector<std::wstring> TraceLines(const std::vector<double>& stimulus);
QByteArray ReadBytes(const QString& path);

} // namespace test
