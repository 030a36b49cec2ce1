#include "shell/trace_view.h"

#include "core/derived_names.h"
#include "core/file_error.h"
#include "core/file_kind.h"
#include "res/resource_ids.h"
#include "shell/prompts.h"
#include "shell/trace_info_dlg.h"

#include <QChar>
#include <QFileInfo>
#include <QVBoxLayout>

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::wstring_view kCrLf = L"\r\n";

/// Keeps the data set of the shown trace across the converter call of an
/// Open. When the converter failed before it replaced the lines, or threw, the
/// control goes on showing the previous lines; the whole previous data set
/// comes back with them (all but the error text), so that the lines shown and
/// the header bytes they are saved with always belong together. During the
/// call a marker that no converter produces (its lines end in CR LF) stands in
/// for the lines and tells whether they were replaced.
///
/// The previous vectors are moved aside, not copied: an Open of the largest
/// trace would otherwise copy all its lines for nothing. Each converter
/// empties the vectors before it fills them, so it finds what it would find
/// without the keeper. The fixed header record and the point counts stay in
/// place (a text open reads no header record and shows the one it finds)
/// and are copied for the way back. Every field of CTraceData is one of these
/// or the error text, which the converter owns.
class DataSetKeeper {
public:
    explicit DataSetKeeper(CTraceData& data)
        : m_data(data),
          m_headerBytes(std::move(data.m_aHeaderBytes)),
          m_hdr(data.m_hdr),
          m_traceHeader(data.m_traceHeader),
          m_stimulus(std::move(data.m_aStimulus)),
          m_response(std::move(data.m_aResponse)),
          m_lines(std::move(data.m_astrLines))
    {
        m_data.m_astrLines.assign(1, Marker());
    }
    ~DataSetKeeper()
    {
        if (!m_settled)
            Restore();
    }
    DataSetKeeper(const DataSetKeeper&) = delete;
    DataSetKeeper& operator=(const DataSetKeeper&) = delete;

    /// After the converter returned: true when it replaced the lines, which
    /// then stay with everything it read; false when the previous data set is back.
    bool Settle()
    {
        m_settled = true;
        const bool replaced = !(m_data.m_astrLines.size() == 1 && m_data.m_astrLines.front() == Marker());
        if (!replaced)
            Restore();
        return replaced;
    }

private:
    static std::wstring Marker() { return std::wstring(L"\0lines not replaced", 19); }

    // Moves and plain copies only: nothing here can throw, also while an
    // exception from the converter passes through.
    void Restore() noexcept
    {
        m_data.m_aHeaderBytes = std::move(m_headerBytes);
        m_data.m_hdr = m_hdr;
        m_data.m_traceHeader = m_traceHeader;
        m_data.m_aStimulus = std::move(m_stimulus);
        m_data.m_aResponse = std::move(m_response);
        m_data.m_astrLines = std::move(m_lines);
    }

    CTraceData& m_data;
    std::vector<std::uint8_t> m_headerBytes;
    versionIndependentQelHdr m_hdr;
    memTraceHeader m_traceHeader;
    std::vector<double> m_stimulus;
    std::vector<complexFloat> m_response;
    std::vector<std::wstring> m_lines;
    bool m_settled = false;
};

std::wstring JoinLines(const std::vector<std::wstring>& lines)
{
    std::size_t length = 0;
    for (const std::wstring& line : lines)
        length += line.size();
    std::wstring joined;
    joined.reserve(length);
    for (const std::wstring& line : lines)
        joined += line;
    return joined;
}

/// Whether the wide text made of lines starts with a byte-order mark, in
/// either byte order, as Qt's UTF-32 reader recognizes one.
bool StartsWithByteOrderMark(const std::vector<std::wstring>& lines)
{
    for (const std::wstring& line : lines) {
        if (line.empty())
            continue;
        const auto code = static_cast<char32_t>(line.front());
        return code == 0xFEFF || code == 0xFFFE0000;
    }
    return false;
}

} // namespace

const CTraceView::CommandEntry CTraceView::kCommandMap[] = {
    {ID_FILE_OPEN_TRACE, &CTraceView::OnFileOpen, nullptr},
    {ID_FILE_CLOSE_TRACE, &CTraceView::OnFileClose, &CTraceView::OnUpdateTraceLoaded},
    {ID_FILE_SAVE_TRACE, &CTraceView::OnFileSave, &CTraceView::OnUpdateFileSave},
    {ID_FILE_SAVE_TRACE_AS, &CTraceView::OnFileSaveAs, &CTraceView::OnUpdateTraceLoaded},
    {ID_EDIT_UNDO, &CTraceView::OnEditUndo, &CTraceView::OnUpdateEditUndo},
    {ID_EDIT_CUT, &CTraceView::OnEditCut, &CTraceView::OnUpdateEditSelection},
    {ID_EDIT_COPY, &CTraceView::OnEditCopy, &CTraceView::OnUpdateEditSelection},
    {ID_EDIT_PASTE, &CTraceView::OnEditPaste, &CTraceView::OnUpdateEditPaste},
    {ID_EDIT_DELETE, &CTraceView::OnEditDelete, &CTraceView::OnUpdateEditSelection},
    {ID_TRACE_INFO, &CTraceView::OnTraceInfo, &CTraceView::OnUpdateTraceLoaded},
};

CTraceView::CTraceView(CPrompts& prompts, QWidget* parent)
    : QFrame(parent), m_prompts(prompts), m_edit(this), m_toText(&m_traceData), m_toMemTrace(&m_traceData)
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

std::optional<bool> CTraceView::CommandEnabled(int id) const
{
    const CommandEntry* entry = FindCommand(id);
    if (entry == nullptr)
        return std::nullopt;
    return entry->isEnabled == nullptr || (this->*entry->isEnabled)();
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
    } catch (const qel::FileError& error) {
        text = QString::fromStdWString(error.message());
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("Out of memory.");
    } catch (const std::exception& error) {
        text = QString::fromLocal8Bit(error.what());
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
    // screen. White space is what QChar::isSpace calls space: the C0 spaces
    // tab to carriage return, blank, U+0085, no-break space and the Unicode
    // space and separator characters.
    for (const QString& line : m_edit.Lines()) {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1).isSpace())
            --end;
        qsizetype start = 0;
        while (start < end && line.at(start).isSpace())
            ++start;
        if (start == end)
            continue;
        std::wstring collected = line.sliced(start, end - start).toStdWString();
        collected += kCrLf;
        lines.push_back(std::move(collected));
    }
}

// ---- file commands ----

FileDialogRequest CTraceView::OpenDialogRequest()
{
    return {{QStringLiteral("MemoryTrace files (*.mt?)"), QStringLiteral("Text files (*.txt)"),
             QStringLiteral("All Files (*)")},
            QStringLiteral("mt1")};
}

FileDialogRequest CTraceView::SaveAsDialogRequest()
{
    QStringList filters;
    for (int number = 1; number <= 8; ++number)
        filters.append(QStringLiteral("MemoryTrace%1 files (*.mt%1)").arg(number));
    filters.append(QStringLiteral("Text files (*.txt)"));
    filters.append(QStringLiteral("All Files (*)"));
    return {filters, QStringLiteral("txt")};
}

void CTraceView::ShowErrorBox(std::wstring_view text)
{
    m_prompts.ShowError(this, text.empty() ? QStringLiteral("unknown error !")
                                           : QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size())));
}

void CTraceView::SetTitlePath()
{
    emit TitlePathChanged(QString::fromStdWString(m_strPath));
}

int CTraceView::QuerySaveChanges()
{
    if (!m_bModified)
        return 1;
    switch (m_prompts.AskSaveChanges(this)) {
    case CPrompts::SaveChangesAnswer::Yes:
        OnFileSaveAs();
        return m_bSaveOk ? 1 : 0;
    case CPrompts::SaveChangesAnswer::No:
        return 1;
    case CPrompts::SaveChangesAnswer::Cancel:
        break;
    }
    return 0;
}

void CTraceView::OnFileOpen()
{
    if (m_bLoaded && !QuerySaveChanges())
        return;
    const QString chosen = m_prompts.GetOpenFileName(this, OpenDialogRequest());
    if (chosen.isEmpty())
        return;
    OpenFile(chosen);
}

void CTraceView::OpenFile(const QString& path)
{
    const QFileInfo file(path);
    const std::wstring fullPath = file.absoluteFilePath().toStdWString();

    // The title names the chosen file before it is read, whatever the outcome.
    m_strPath = file.fileName().toStdWString();
    m_strFullPath = fullPath;
    m_bLinesFromFile = false;
    SetTitlePath();

    bool failed = true;
    std::wstring_view error; // the refusal; a converter leaves its own text
    switch (FileKindOf(fullPath)) {
    case FileKind::Text: {
        m_bSourceIsText = true;
        DataSetKeeper keeper(m_traceData);
        failed = m_toMemTrace.OpenText(fullPath, 1, false);
        m_bLinesFromFile = keeper.Settle();
        break;
    }
    case FileKind::MemTrace: {
        m_bSourceIsText = false;
        DataSetKeeper keeper(m_traceData);
        failed = m_toText.OpenMemTrace(fullPath, false);
        m_bLinesFromFile = keeper.Settle();
        break;
    }
    case FileKind::Refused:
        error = kNoAppropriateFileType;
        break;
    }
    if (failed)
        ShowErrorBox(error.empty() ? std::wstring_view(m_traceData.m_strError) : error);

    // Whatever the outcome, the view shows what the data set holds now.
    const QString text = TextOfLines(m_traceData.m_astrLines);
    m_edit.SetReadOnly(false);
    m_bModified = false;
    m_bLoaded = true;
    m_edit.SetLimitText(kTraceTextLimit);
    m_edit.SetText(text);
}

QString CTraceView::TextOfLines(const std::vector<std::wstring>& lines)
{
    // Qt reads a wide text as UTF-32 and consumes a byte-order mark at its very
    // start, which may also change how the rest reads. No converter makes such
    // a text; it takes Qt's own way, so that the result is Qt's in every case.
    if (StartsWithByteOrderMark(lines))
        return QString::fromStdWString(JoinLines(lines));

    // A value from 0x10000 up takes two UTF-16 units, computed as Qt computes
    // them (a value that is no code point too). Converters produce none.
    std::size_t units = 0;
    std::size_t pairs = 0;
    for (const std::wstring& line : lines) {
        units += line.size();
        for (const wchar_t c : line)
            pairs += QChar::requiresSurrogates(static_cast<char32_t>(c)) ? 1 : 0;
    }
    if (units == 0)
        return {};
    QString text(static_cast<qsizetype>(units + pairs), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const std::wstring& line : lines) {
        if (pairs == 0) {
            for (const wchar_t c : line)
                *out++ = static_cast<char16_t>(c);
            continue;
        }
        for (const wchar_t c : line) {
            const auto code = static_cast<char32_t>(c);
            if (QChar::requiresSurrogates(code)) {
                *out++ = QChar::highSurrogate(code);
                *out++ = QChar::lowSurrogate(code);
            } else {
                *out++ = static_cast<char16_t>(code);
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
    CollectEditLines(m_traceData.m_astrLines);
    const bool failed =
        m_bSourceIsText
            ? m_toText.SaveAsText(m_strFullPath, m_traceData.m_aHeaderBytes, m_traceData.m_astrLines)
            : m_toMemTrace.SaveAsMemTrace(m_strFullPath, m_traceData.m_aHeaderBytes, m_traceData.m_astrLines);
    EndSave(failed, m_traceData.m_strError);
}

void CTraceView::OnFileSaveAs()
{
    const QString chosen = m_prompts.GetSaveFileName(this, SaveAsDialogRequest());
    if (chosen.isEmpty()) {
        m_bSaveOk = false;
        return;
    }
    // The file name is lowered; the folders stay as they are.
    const std::wstring path = LowerFileNamePart(chosen.toStdWString());
    bool failed = true;
    switch (FileKindOf(path)) {
    case FileKind::Text:
        CollectEditLines(m_traceData.m_astrLines);
        failed = m_toText.SaveAsText(path, m_traceData.m_aHeaderBytes, m_traceData.m_astrLines);
        break;
    case FileKind::MemTrace:
        failed = SaveLinesAsMemTrace(path);
        break;
    case FileKind::Refused:
        EndSave(true, kNoAppropriateFileType);
        return;
    }
    EndSave(failed, m_traceData.m_strError);
}

void CTraceView::EndSave(bool failed, std::wstring_view errorText)
{
    if (failed)
        ShowErrorBox(errorText);
    else
        m_bModified = false;
    m_bSaveOk = !failed;
}

bool CTraceView::SaveLinesAsMemTrace(const std::wstring& path)
{
    CollectEditLines(m_traceData.m_astrLines);
    return m_toMemTrace.SaveAsMemTrace(path, m_traceData.m_aHeaderBytes, m_traceData.m_astrLines);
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
    m_edit.SetReadOnly(true);
    m_bModified = false;
    m_bLoaded = false;
    m_strPath.clear();
    m_strFullPath.clear();
    m_bLinesFromFile = false;
    SetTitlePath();
    m_traceData.Reset();
}

void CTraceView::OnTraceInfo()
{
    CTraceInfoDlg dialog(window());
    dialog.FillFrom(m_traceData, QString::fromStdWString(m_strPath));
    m_prompts.RunModal(dialog);
}
