/*
 * Starts the real application for a test with scripted answers in place of dialogs, and writes the
 * trace files that such tests open. ShellHarness first points the settings at a folder, then
 * starts CTraceApp on its CScriptedPrompts; Open queues a path and runs the menu command that
 * takes it. Until a harness exists, and again after it is gone, settings go to one temporary
 * folder of the whole test program. The fixture writers share ResponseOf, so a memory file and
 * text lines built from the same stimulus hold the same values.
 */
#include "shell_test_support.h"

#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/trace_app.h"
#include "shell/trace_view.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"

#include <QDialog>
#include <QFile>
#include <QSettings>

#include <cstdlib>
#include <stdexcept>

namespace test {

namespace {

/// The settings of every test program linking this library go to a folder of
/// its own before QApplication reads where they are.
QTemporaryDir g_testSettings;
// Set while static objects are initialised, so before main(). g_testSettings must stay defined
// above it: within one source file the order of definition is the order of construction.
const bool kSettingsIsolated = [] {
    ::setenv("XDG_CONFIG_HOME", g_testSettings.path().toLocal8Bit().constData(), 1);
    return true;
}();

} // namespace

void UseSettingsFolder(const QString& settingsFolder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
}

QString CScriptedPrompts::GetOpenFileName(QWidget*, const FileDialogRequest& request)
{
    // Counted and recorded before the script is looked at, so a test sees the request even when no
    // answer was queued.
    ++openDialogs;
    lastOpenRequest = request;
    if (openAnswers.isEmpty()) {
        unexpected.append(QStringLiteral("open dialog"));
        return {};
    }
    return openAnswers.takeFirst();
}

QString CScriptedPrompts::GetSaveFileName(QWidget*, const FileDialogRequest& request)
{
    ++saveDialogs;
    lastSaveRequest = request;
    if (saveAnswers.isEmpty()) {
        unexpected.append(QStringLiteral("save dialog"));
        return {};
    }
    return saveAnswers.takeFirst();
}

CPrompts::SaveChangesAnswer CScriptedPrompts::AskSaveChanges(QWidget*)
{
    ++saveChangesQuestions;
    if (saveChangesAnswers.isEmpty()) {
        unexpected.append(QStringLiteral("save changes question"));
        // Cancel is the answer that decides nothing for the test: neither saving nor discarding is
        // chosen by accident.
        return SaveChangesAnswer::Cancel;
    }
    return saveChangesAnswers.takeFirst();
}

bool CScriptedPrompts::AskYesNo(QWidget*, const QString& text)
{
    questions.append(text);
    if (yesNoAnswers.isEmpty()) {
        unexpected.append(QStringLiteral("question: ") + text);
        return false;
    }
    return yesNoAnswers.takeFirst();
}

void CScriptedPrompts::ShowInformation(QWidget*, const QString& text)
{
    informations.append(text);
}

void CScriptedPrompts::ShowError(QWidget*, const QString& text)
{
    errors.append(text);
}

void CScriptedPrompts::ShowCritical(QWidget*, const QString& text)
{
    criticals.append(text);
}

int CScriptedPrompts::RunModal(QDialog& dialog)
{
    // The dialog is shown but not run in a loop of its own. The script works it synchronously, and
    // its return value is the result the caller gets.
    modalDialogs.append(QString::fromUtf8(dialog.metaObject()->className()));
    dialog.show();
    dialogTitlesAfterShow.append(dialog.windowTitle());
    if (modalScript)
        return modalScript(dialog);
    dialog.accept();
    return QDialog::Accepted;
}

ShellHarness::ShellHarness(bool plotShown, const QString& settingsFolder)
{
    if (settingsFolder.isEmpty()) {
        ownSettings = std::make_unique<QTemporaryDir>();
        UseSettingsFolder(ownSettings->path());
    } else {
        UseSettingsFolder(settingsFolder);
    }
    // The callback keeps this harness's address and reads windowsStart at each call, so a test may
    // change the flag after start-up.
    app = std::make_unique<CTraceApp>(prompts, [this](const QString& file) {
        startedWindows.append(file);
        return windowsStart;
    });
    if (!app->InitInstance())
        throw std::runtime_error("start-up failed");
    if (!plotShown)
        frame().PlotPane().hide();
}

ShellHarness::~ShellHarness()
{
    // The application goes first, while the settings still point at the harness's folder, so that
    // anything stored at shutdown lands there.
    app.reset();
    // Programs started without a harness later use the test program's folder.
    UseSettingsFolder(g_testSettings.path());
}

CMainFrame& ShellHarness::frame() const
{
    return *app->MainFrame();
}

CTraceView& ShellHarness::view() const
{
    return frame().TraceView();
}

CTraceEdit& ShellHarness::edit() const
{
    return view().Edit();
}

QRect ShellHarness::viewGeometryInFrame() const
{
    return QRect(view().mapTo(&frame(), QPoint(0, 0)), view().size());
}

void ShellHarness::Open(const QString& path)
{
    // Answers are taken from the front: one left over from earlier would be used before this path.
    prompts.openAnswers.append(path);
    frame().OnCommand(ID_FILE_OPEN_TRACE);
}

namespace {

/// Response i is (i + 0.5, -i).
std::vector<complexFloat> ResponseOf(const std::vector<double>& stimulus)
{
    std::vector<complexFloat> response;
    for (std::size_t i = 0; i < stimulus.size(); ++i)
        response.push_back({static_cast<float>(i) + 0.5f, -static_cast<float>(i)});
    return response;
}

} // namespace

void WriteMemTraceFile(const QString& path, const std::vector<double>& stimulus)
{
    WriteFile(path.toStdString(), MemTraceFile::Consistent(stimulus, ResponseOf(stimulus)).Serialize());
}

std::vector<std::wstring> TraceLines(const std::vector<double>& stimulus)
{
    CTraceData data;
    CMemTraceToText builder(&data);
    // A true result means failure here, as with SaveAsText below.
    if (builder.BuildTextLines(stimulus, ResponseOf(stimulus), data.m_astrLines))
        throw std::runtime_error("cannot build the text lines");
    return data.m_astrLines;
}

void WriteTextTraceFile(const QString& path, const std::vector<std::wstring>& lines)
{
    CTraceData data;
    CMemTraceToText writer(&data);
    if (writer.SaveAsText(path.toStdWString(), HeaderBytes(), lines))
        throw std::runtime_error("cannot write the text fixture");
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace test
