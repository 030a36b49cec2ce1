#include "shell_test_support.h"

#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/trace_app.h"
#include "shell/trace_view.h"

#include <QDialog>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace test {

QString CScriptedPrompts::GetOpenFileName(QWidget*, const FileDialogRequest& request)
{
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
        return SaveChangesAnswer::Cancel;
    }
    return saveChangesAnswers.takeFirst();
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
    modalDialogs.append(QString::fromUtf8(dialog.metaObject()->className()));
    dialog.show();
    dialogTitlesAfterShow.append(dialog.windowTitle());
    dialog.accept();
    return QDialog::Accepted;
}

ShellHarness::ShellHarness() : app(std::make_unique<CTraceApp>(prompts))
{
    if (!app->InitInstance())
        throw std::runtime_error("start-up failed");
}

ShellHarness::~ShellHarness() = default;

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

void ShellHarness::Open(const QString& path)
{
    prompts.openAnswers.append(path);
    frame().OnCommand(ID_FILE_OPEN_TRACE);
}

namespace {

CTraceData TraceOf(const std::vector<double>& stimulus)
{
    CTraceData data;
    versionIndependentQelHdr hdr;
    SetDefaultHeader(hdr);
    hdr.uHdrSize = sizeof hdr - 891;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&hdr);
    data.m_aHeaderBytes.assign(bytes, bytes + sizeof hdr);
    data.m_aStimulus = stimulus;
    for (std::size_t i = 0; i < stimulus.size(); ++i)
        data.m_aResponse.push_back({static_cast<float>(i) + 0.5f, -static_cast<float>(i)});
    data.m_traceHeader = {};
    data.m_traceHeader.m_uNofStimPoints = static_cast<std::uint16_t>(stimulus.size());
    data.m_traceHeader.m_uNofRespPoints = static_cast<std::uint16_t>(stimulus.size());
    data.m_traceHeader.m_uStimElemSize = 8;
    data.m_traceHeader.m_uRespElemSize = 8;
    return data;
}

} // namespace

void WriteMemTraceFile(const QString& path, const std::vector<double>& stimulus)
{
    CTraceData data = TraceOf(stimulus);
    CTextToMemTrace writer(&data);
    if (writer.WriteMemTrace(path.toStdWString(), data.m_aHeaderBytes, data.m_traceHeader, data.m_aStimulus,
                             data.m_aResponse))
        throw std::runtime_error("cannot write the memory-trace fixture");
}

std::vector<std::wstring> TraceLines(const std::vector<double>& stimulus)
{
    CTraceData data = TraceOf(stimulus);
    CMemTraceToText builder(&data);
    if (builder.BuildTextLines(data.m_aStimulus, data.m_aResponse, data.m_astrLines))
        throw std::runtime_error("cannot build the text lines");
    return data.m_astrLines;
}

void WriteTextTraceFile(const QString& path, const std::vector<std::wstring>& lines)
{
    CTraceData data = TraceOf({1.0e9});
    CMemTraceToText writer(&data);
    if (writer.SaveAsText(path.toStdWString(), data.m_aHeaderBytes, lines))
        throw std::runtime_error("cannot write the text fixture");
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

FailingSystemCalls::FailingSystemCalls(Failing failing, int errorNumber)
    : m_failing(failing), m_errorNumber(errorNumber)
{
    qel::SetSystemCallsForTesting(this);
}

FailingSystemCalls::~FailingSystemCalls()
{
    qel::SetSystemCallsForTesting(nullptr);
}

ssize_t FailingSystemCalls::read(int fd, void* buffer, std::size_t count)
{
    if (m_failing == Failing::Reads) {
        errno = m_errorNumber;
        return -1;
    }
    return SystemCalls::read(fd, buffer, count);
}

ssize_t FailingSystemCalls::write(int fd, const void* buffer, std::size_t count)
{
    if (m_failing == Failing::Writes) {
        errno = m_errorNumber;
        return -1;
    }
    return SystemCalls::write(fd, buffer, count);
}

} // namespace test
