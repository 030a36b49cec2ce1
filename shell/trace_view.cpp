#include "shell/trace_view.h"

#include "core/atomic_file_writer.h"
#include "core/data_set_keeper.h"
#include "core/derived_names.h"
#include "core/exchange_format.h"
#include "core/exchange_reader.h"
#include "core/exchange_trace.h"
#include "core/exchange_writer.h"
#include "core/failure_text.h"
#include "core/file_kind.h"
#include "core/line_trim.h"
#include "core/messages.h"
#include "core/same_file.h"
#include "core/text_encoding.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_file.h"
#include "res/resource_ids.h"
#include "shell/prompts.h"
#include "shell/recent_file_list.h"
#include "shell/trace_info_dlg.h"

#include <QChar>
#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

/// A code point beyond the 16-bit plane: two UTF-16 units.
bool IsSupplementary(char32_t code)
{
    return code >= 0x10000 && code <= kLastCodePoint;
}

} // namespace

const CTraceView::CommandEntry CTraceView::kCommandMap[] = {
    {ID_FILE_OPEN_TRACE, &CTraceView::OnFileOpen, nullptr},
    {ID_FILE_CLOSE_TRACE, &CTraceView::OnFileClose, &CTraceView::OnUpdateTraceLoaded},
    {ID_FILE_SAVE_TRACE, &CTraceView::OnFileSave, &CTraceView::OnUpdateFileSave},
    {ID_FILE_SAVE_TRACE_AS, &CTraceView::OnFileSaveAs, &CTraceView::OnUpdateTraceLoaded},
    {ID_FILE_IMPORT, &CTraceView::OnFileImport, nullptr},
    {ID_FILE_EXPORT, &CTraceView::OnFileExport, &CTraceView::OnUpdateTraceLoaded},
    {ID_EDIT_UNDO, &CTraceView::OnEditUndo, &CTraceView::OnUpdateEditUndo},
    {ID_EDIT_CUT, &CTraceView::OnEditCut, &CTraceView::OnUpdateEditSelection},
    {ID_EDIT_COPY, &CTraceView::OnEditCopy, &CTraceView::OnUpdateEditSelection},
    {ID_EDIT_PASTE, &CTraceView::OnEditPaste, &CTraceView::OnUpdateEditPaste},
    {ID_EDIT_DELETE, &CTraceView::OnEditDelete, &CTraceView::OnUpdateEditSelection},
    {ID_TRACE_INFO, &CTraceView::OnTraceInfo, &CTraceView::OnUpdateTraceLoaded},
    {ID_CHECK_NEXT_PROBLEM, &CTraceView::OnNextProblem, &CTraceView::OnUpdateProblemNavigation},
    {ID_CHECK_PREVIOUS_PROBLEM, &CTraceView::OnPreviousProblem, &CTraceView::OnUpdateProblemNavigation},
};

CTraceView::CTraceView(CPrompts& prompts, QWidget* parent)
    : QFrame(parent), m_prompts(prompts), m_edit(this)
{
    // The view draws the sunken edge; the edit control has none of its own.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&m_edit);
    setFocusProxy(&m_edit);

    m_edit.SetReadOnly(true); // nothing can be typed until a trace is open
    connect(&m_edit, &CTraceEdit::Changed, this, &CTraceView::OnEditChange);
    connect(&m_edit, &CTraceEdit::ProblemsChanged, this, &CTraceView::UpdateCheckStatus);
    connect(&m_fileWatcher, &CFileChangeWatcher::FilesChanged, this, [this](bool missing) {
        RunGuarded([this, missing] { OnSourceFilesChanged(missing); });
    });
    // Before any file is opened the dialogs start where the newest recent file is.
    if (const QStringList recent = CRecentFileList::Files(); !recent.isEmpty())
        m_dialogFolder = QFileInfo(recent.front()).absolutePath();
}

CTraceView::~CTraceView() = default;

// ---- command routing ----

const CTraceView::CommandEntry* CTraceView::FindCommand(int id)
{
    for (const CommandEntry& entry : kCommandMap) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

CommandState CTraceView::CommandEnabled(int id) const
{
    const CommandEntry* entry = FindCommand(id);
    if (entry == nullptr)
        return CommandState::NotMine;
    return StateOf(entry->isEnabled == nullptr || (this->*entry->isEnabled)());
}

bool CTraceView::RouteCommand(int id)
{
    const CommandEntry* entry = FindCommand(id);
    if (entry == nullptr)
        return false;
    RunGuarded([this, entry] { (this->*entry->handler)(); });
    return true;
}

bool CTraceView::RunGuarded(const std::function<void()>& step)
{
    // Nothing may cross Qt's event loop; a failure here ends the command where
    // it arose and no later step runs.
    QString text;
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        text = QString::fromStdWString(EscapeControlCharacters(FailureText(error)));
    }
    m_prompts.ShowCritical(this, text);
    return false;
}

// ---- enabling rules ----

bool CTraceView::OnUpdateEditSelection() const
{
    return m_edit.HasSelection();
}

bool CTraceView::OnUpdateEditPaste() const
{
    // The control's own state, not m_bLoaded.
    return CTraceEdit::ClipboardOffersText() && !m_edit.IsReadOnly();
}

bool CTraceView::OnUpdateEditUndo() const
{
    return m_edit.CanUndo();
}

bool CTraceView::OnUpdateTraceLoaded() const
{
    return m_bLoaded;
}

bool CTraceView::OnUpdateFileSave() const
{
    return m_bModified;
}

bool CTraceView::OnUpdateProblemNavigation() const
{
    const TextCheck& check = m_edit.Check();
    return m_bLoaded && check.ErrorCount() + check.WarningCount() > 0;
}

// ---- edit commands ----

void CTraceView::OnEditChange()
{
    m_bModified = true;
}

void CTraceView::OnEditUndo()
{
    m_edit.undo();
}

void CTraceView::OnEditCut()
{
    m_edit.cut();
}

void CTraceView::OnEditCopy()
{
    m_edit.copy();
}

void CTraceView::OnEditPaste()
{
    m_edit.paste();
}

void CTraceView::OnEditDelete()
{
    m_edit.Clear();
}

void CTraceView::CollectEditLines(std::vector<std::wstring>& lines) const
{
    lines.clear();
    // Lines are the document's blocks, however the control wraps them on
    // screen; each is trimmed of the edit white space (core/line_trim.h).
    for (const QString& line : m_edit.Lines()) {
        const QStringView trimmed = CTraceEdit::TrimmedLine(line);
        if (trimmed.isEmpty())
            continue;
        std::wstring collected = trimmed.toString().toStdWString();
        collected += kLineEnd;
        lines.push_back(std::move(collected));
    }
}

// ---- file commands ----

FileDialogRequest CTraceView::OpenDialogRequest()
{
    return {{QStringLiteral("MemoryTrace files (*.mt?)"), QStringLiteral("Text files (*.txt)"),
             QStringLiteral("All Files (*)")},
            QStringLiteral("mt1"), QString()};
}

FileDialogRequest CTraceView::SaveAsDialogRequest()
{
    QStringList filters;
    for (int number = 1; number <= 8; ++number)
        filters.append(QStringLiteral("MemoryTrace%1 files (*.mt%1)").arg(number));
    filters.append(QStringLiteral("Text files (*.txt)"));
    filters.append(QStringLiteral("All Files (*)"));
    return {filters, QStringLiteral("txt"), QString()};
}

void CTraceView::ShowErrorBox(std::wstring_view text)
{
    m_prompts.ShowError(this, QString::fromStdWString(EscapeControlCharacters(MessageOrUnknown(text))));
}

void CTraceView::SetTitlePath()
{
    emit TitlePathChanged(QString::fromStdWString(m_strPath));
}

void CTraceView::UpdateCheckStatus()
{
    QString status = m_bLoaded ? QString::fromStdWString(m_edit.Check().StatusText()) : QString();
    if (status == m_checkStatus)
        return;
    m_checkStatus = std::move(status);
    emit CheckStatusChanged(m_checkStatus);
}

int CTraceView::QuerySaveChanges()
{
    if (!m_bModified)
        return 1;
    // Its own command boundary, so that every caller, inside a command or
    // not (the frame's close, the session's end), stops alike when the save
    // fails on the way.
    bool goOn = false;
    RunGuarded([this, &goOn] {
        switch (m_prompts.AskSaveChanges(this)) {
        case CPrompts::SaveChangesAnswer::Yes:
            OnFileSaveAs();
            goOn = m_bSaveOk;
            break;
        case CPrompts::SaveChangesAnswer::No:
            goOn = true;
            break;
        case CPrompts::SaveChangesAnswer::Cancel:
            break;
        }
    });
    return goOn ? 1 : 0;
}

void CTraceView::OnFileOpen()
{
    if (!QuerySaveChanges())
        return;
    FileDialogRequest request = OpenDialogRequest();
    request.directory = m_dialogFolder;
    const QString chosen = m_prompts.GetOpenFileName(this, request);
    if (chosen.isEmpty())
        return;
    OpenFile(chosen);
}

bool CTraceView::OpenFileAfterQuery(const QString& path)
{
    if (!QuerySaveChanges())
        return false;
    RunGuarded([this, &path] { OpenFile(path); });
    return true;
}

void CTraceView::OpenFile(const QString& path)
{
    const QFileInfo file(path);
    const std::wstring fullPath = file.absoluteFilePath().toStdWString();

    // The title names the chosen file before it is read, whatever the outcome.
    m_strPath = file.fileName().toStdWString();
    m_strFullPath = fullPath;
    m_bLinesFromFile = false;
    m_dialogFolder = file.absolutePath();
    m_fileWatcher.Clear();
    SetTitlePath();

    // A refused extension keeps what the previous trace came from.
    const FileKind kind = FileKindOf(fullPath);
    if (kind != FileKind::Refused)
        m_bSourceIsText = kind == FileKind::Text;
    TraceOpenResult result;
    {
        DataSetKeeper keeper(m_traceData);
        result = OpenTraceFile(fullPath, m_traceData);
        keeper.Settle(result.linesReplaced);
    }
    m_bLinesFromFile = result.linesReplaced;
    if (result.opened)
        CRecentFileList::Add(file.absoluteFilePath());
    else
        ShowErrorBox(m_traceData.m_strError);

    // Whatever the outcome, the view shows what the data set holds now.
    ShowTraceData();
    WatchSourceFiles();
}

void CTraceView::ShowTraceData()
{
    const QString text = TextOfLines(m_traceData.m_astrLines);
    m_edit.SetReadOnly(false);
    m_bModified = false;
    m_bLoaded = true;
    m_edit.SetLimitText(kTraceTextLimit);
    // The check warns of what the file that Save writes cannot hold.
    m_edit.SetSavedAsMemTrace(!m_bSourceIsText);
    m_edit.ProblemMargin().SetProblemsShown(true);
    m_edit.SetText(text);
    UpdateCheckStatus();
    emit TraceReplaced();
}

void CTraceView::WatchSourceFiles()
{
    m_bChangeOnDiskReported = false;
    m_bRemovalReported = false;
    if (!m_bLinesFromFile) {
        m_fileWatcher.Clear();
        return;
    }
    QStringList files;
    for (const std::wstring& file : TraceSourceFiles(m_strFullPath))
        files.append(QString::fromStdWString(file));
    m_fileWatcher.Watch(files);
}

void CTraceView::OnSourceFilesChanged(bool missing)
{
    // A reload question still open takes in whatever happens meanwhile.
    if (m_bAskingToReload || !m_bLoaded)
        return;
    const QString name = QString::fromStdWString(m_strPath);
    if (missing) {
        if (!m_bRemovalReported) {
            m_bRemovalReported = true;
            m_prompts.ShowInformation(
                this, QStringLiteral("%1 has been removed from the disk. The text is kept: save it to write it again.")
                          .arg(name));
        }
        return;
    }
    if (m_bModified) {
        if (!m_bChangeOnDiskReported) {
            m_bChangeOnDiskReported = true;
            m_prompts.ShowInformation(
                this, QStringLiteral("%1 has changed on disk. Your edits are kept: saving them writes over that change.")
                          .arg(name));
        }
        return;
    }
    m_bAskingToReload = true;
    const bool reload = m_prompts.AskYesNo(this, QStringLiteral("%1 has changed on disk. Reload it?").arg(name));
    m_bAskingToReload = false;
    // Edits made while the question was open are not thrown away.
    if (reload && !m_bModified)
        OpenFile(QString::fromStdWString(m_strFullPath));
}

QString CTraceView::TextOfLines(const std::vector<std::wstring>& lines)
{
    // The converters make 8-bit characters only, each one UTF-16 unit: the
    // text is built in one piece, without joining the lines first. A code
    // point from 0x10000 up takes a surrogate pair; a value past the last code
    // point becomes the replacement character.
    std::size_t units = 0;
    std::size_t above0xFFFF = 0;
    for (const std::wstring& line : lines) {
        units += line.size();
        for (const wchar_t c : line)
            above0xFFFF += static_cast<char32_t>(c) >= 0x10000 ? 1 : 0;
    }
    const bool allBelow0x10000 = above0xFFFF == 0;
    std::size_t pairs = 0;
    if (!allBelow0x10000) {
        for (const std::wstring& line : lines)
            for (const wchar_t c : line)
                pairs += IsSupplementary(static_cast<char32_t>(c)) ? 1 : 0;
    }
    if (units == 0)
        return {};
    QString text(static_cast<qsizetype>(units + pairs), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const std::wstring& line : lines) {
        if (allBelow0x10000) {
            for (const wchar_t c : line)
                *out++ = static_cast<char16_t>(c);
            continue;
        }
        for (const wchar_t c : line) {
            const auto code = static_cast<char32_t>(c);
            if (IsSupplementary(code)) {
                *out++ = QChar::highSurrogate(code);
                *out++ = QChar::lowSurrogate(code);
            } else {
                *out++ = code > kLastCodePoint ? char16_t{QChar::ReplacementCharacter} : static_cast<char16_t>(code);
            }
        }
    }
    return text;
}

void CTraceView::OnFileSave()
{
    if (!m_bLinesFromFile) {
        OnFileSaveAs();
        return;
    }
    // The file was opened by its name's kind, so the kind it came from is the
    // kind its name tells.
    CollectEditLines(m_traceData.m_astrLines);
    const bool failed = !SaveTraceFile(m_strFullPath, m_traceData).saved;
    EndSave(failed, m_traceData.m_strError);
    if (!failed)
        NoteSaved(m_strFullPath);
}

void CTraceView::OnFileSaveAs()
{
    FileDialogRequest request = SaveAsDialogRequest();
    request.directory = m_dialogFolder;
    const QString chosen = m_prompts.GetSaveFileName(this, request);
    if (chosen.isEmpty()) {
        m_bSaveOk = false;
        return;
    }
    // The file name is lowered; the folders stay as they are.
    const std::wstring path = LowerFileNamePart(chosen.toStdWString());
    // A side file name that links to the open file would write over it.
    const std::vector<std::wstring> written = TraceSourceFiles(path);
    if (written.size() > 1 && !m_strFullPath.empty() && IsSameFile(written.back(), m_strFullPath)) {
        EndSave(true, OutputIsInputMessage(written.back()));
        return;
    }
    if (FileKindOf(path) != FileKind::Refused)
        CollectEditLines(m_traceData.m_astrLines);
    const bool failed = !SaveTraceFile(path, m_traceData).saved;
    EndSave(failed, m_traceData.m_strError);
    if (!failed)
        NoteSaved(path);
}

void CTraceView::NoteSaved(const std::wstring& path)
{
    const QString saved = QString::fromStdWString(path);
    m_dialogFolder = QFileInfo(saved).absolutePath();
    CRecentFileList::Add(saved);
    // What is on disk now is the user's text: a later change is news again.
    m_bChangeOnDiskReported = false;
    m_bRemovalReported = false;
    for (const std::wstring& file : TraceSourceFiles(path))
        m_fileWatcher.NoteOwnWrite(QString::fromStdWString(file));
}

namespace {

/// A file dialog's entries from the exchange formats' table: "CSV files (*.csv)".
QStringList DialogFilters(const std::vector<FileDialogFilter>& filters)
{
    QStringList entries;
    for (const FileDialogFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns)
            patterns.append(QString::fromStdString(pattern));
        entries.append(QString::fromStdString(filter.label) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return entries;
}

} // namespace

FileDialogRequest CTraceView::ImportDialogRequest()
{
    return {DialogFilters(ImportDialogFilters()) << QStringLiteral("All Files (*)"), QStringLiteral("s1p"), QString()};
}

FileDialogRequest CTraceView::ExportDialogRequest()
{
    return {DialogFilters(ExportDialogFilters()), QStringLiteral("s1p"), QString()};
}

void CTraceView::OnFileImport()
{
    if (!QuerySaveChanges())
        return;
    FileDialogRequest request = ImportDialogRequest();
    request.directory = m_dialogFolder;
    const QString chosen = m_prompts.GetOpenFileName(this, request);
    if (chosen.isEmpty())
        return;
    m_dialogFolder = QFileInfo(chosen).absolutePath();

    const ImportResult imported = ReadExchangeFile(QFile::encodeName(chosen).toStdString(), ImportOptions());
    if (!imported.error.empty()) {
        ShowErrorBox(imported.error);
        return;
    }
    // The shown trace's instrument header goes on with the imported values,
    // so that a trace sent out and back keeps its header; else the default.
    CTraceData data;
    std::wstring error;
    const CTraceData* headerSource = m_bLoaded && !m_traceData.m_aHeaderBytes.empty() ? &m_traceData : nullptr;
    if (!TraceDataFromExchange(imported.trace, headerSource, data, error)) {
        ShowErrorBox(QFileInfo(chosen).fileName().toStdWString() + L": " + error);
        return;
    }

    // Unsaved text of no file: Save asks for a name.
    m_traceData = std::move(data);
    m_strPath.clear();
    m_strFullPath.clear();
    m_bLinesFromFile = false;
    m_bSourceIsText = false;
    m_fileWatcher.Clear();
    SetTitlePath();
    ShowTraceData();
    m_bModified = true;

    if (!imported.trace.notes.empty()) {
        std::wstring notes;
        for (const std::wstring& note : imported.trace.notes)
            notes += (notes.empty() ? L"" : L"\n") + note;
        m_prompts.ShowInformation(this, QString::fromStdWString(EscapeControlCharacters(notes)));
    }
}

void CTraceView::OnFileExport()
{
    // The text as a Save would read it; nothing is asked when it does not parse.
    CTraceData parsed;
    parsed.m_aHeaderBytes = m_traceData.m_aHeaderBytes;
    CollectEditLines(parsed.m_astrLines);
    CTextToMemTrace parser(&parsed);
    if (parser.ParseTextLines(parsed.m_astrLines, parsed.m_traceHeader, parsed.m_aStimulus, parsed.m_aResponse)) {
        ShowErrorBox(parsed.m_strError);
        return;
    }

    FileDialogRequest request = ExportDialogRequest();
    request.directory = m_dialogFolder;
    const QString chosen = m_prompts.GetSaveFileName(this, request);
    if (chosen.isEmpty())
        return;
    const std::wstring path = chosen.toStdWString();
    const std::optional<ExchangeFormat> format = ExportFormatForPath(QFile::encodeName(chosen).toStdString());
    if (!format) {
        ShowErrorBox(kNoAppropriateFileType);
        return;
    }
    ExportOptions options;
    options.format = *format;
    const ExportText exported =
        WriteExchange(ExchangeTraceFromData(parsed), ExportOptionsFor(parsed, m_strFullPath, options));
    if (!exported.refusal.empty()) {
        // The window's own hint: the formats that keep two values per frequency.
        ShowErrorBox(exported.refusal + L"; export it as a CITIfile (.cti) or CSV (.csv) instead");
        return;
    }
    // Written beside the target and renamed over it: a failure leaves the old file.
    if (!qel::WriteWholeFile(path, exported.text.data(), exported.text.size())) {
        ShowErrorBox(FileOpenFailedMessage(path));
        return;
    }
    m_dialogFolder = QFileInfo(chosen).absolutePath();
}

void CTraceView::EndSave(bool failed, std::wstring_view errorText)
{
    if (failed)
        ShowErrorBox(errorText);
    else
        m_bModified = false;
    m_bSaveOk = !failed;
}

void CTraceView::OnFileClose()
{
    if (!QuerySaveChanges())
        return;
    CloseTrace();
}

void CTraceView::CloseTrace()
{
    m_edit.SetText(QString());
    m_edit.ProblemMargin().SetProblemsShown(false);
    m_edit.SetReadOnly(true);
    m_bModified = false;
    m_bLoaded = false;
    m_strPath.clear();
    m_strFullPath.clear();
    m_bLinesFromFile = false;
    m_fileWatcher.Clear();
    SetTitlePath();
    m_traceData.Reset();
    UpdateCheckStatus();
    emit TraceReplaced();
}

void CTraceView::OnNextProblem()
{
    m_edit.MoveToNextProblem();
}

void CTraceView::OnPreviousProblem()
{
    m_edit.MoveToPreviousProblem();
}

void CTraceView::OnTraceInfo()
{
    CTraceInfoDlg dialog(window());
    dialog.FillFrom(m_traceData, QString::fromStdWString(m_strPath));
    m_prompts.RunModal(dialog);
}
