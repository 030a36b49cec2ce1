#include "shell/trace_edit.h"

#include "core/line_trim.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr QChar kCarriageReturn = u'\r';
constexpr QChar kLineFeed = u'\n';

bool IsLineBreak(QChar ch)
{
    return ch == kLineFeed || ch == kCarriageReturn || ch == QChar::ParagraphSeparator ||
           ch == QChar::LineSeparator;
}

/// The longest start of text that fits into room characters, a line break
/// (CR LF, LF, CR or a separator) counting two; a surrogate pair or a CR LF is
/// never split.
QString FittingStart(const QString& text, int room)
{
    int used = 0;
    qsizetype index = 0;
    while (index < text.size()) {
        qsizetype units = 1;
        int cost = 1;
        const QChar ch = text.at(index);
        if (IsLineBreak(ch)) {
            cost = 2;
            if (ch == kCarriageReturn && index + 1 < text.size() && text.at(index + 1) == kLineFeed)
                units = 2;
        } else if (ch.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
            units = 2;
            cost = 2;
        }
        if (used + cost > room)
            break;
        used += cost;
        index += units;
    }
    return text.left(index);
}

/// The length of text once inserted, a line break counting two.
int InsertedLength(const QString& text)
{
    int length = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar ch = text.at(index);
        if (ch == kCarriageReturn && index + 1 < text.size() && text.at(index + 1) == kLineFeed)
            continue; // the LF counts for the pair
        length += IsLineBreak(ch) ? 2 : 1;
    }
    return length;
}

QFont TraceFont()
{
    // Courier New where it is installed, else the system's fixed-pitch font.
    QFont font = QFontDatabase::hasFamily(QStringLiteral("Courier New"))
                     ? QFont(QStringLiteral("Courier New"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

/// The texts of the blocks first to last, as the check takes them.
std::vector<std::wstring> TextsOfBlocks(QTextBlock first, const QTextBlock& last)
{
    std::vector<std::wstring> texts;
    texts.reserve(static_cast<std::size_t>(last.blockNumber() - first.blockNumber() + 1));
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        texts.push_back(block.text().toStdWString());
        if (block == last)
            break;
    }
    return texts;
}

} // namespace

CTraceEdit::CTraceEdit(QWidget* parent) : QPlainTextEdit(parent), m_margin(*this)
{
    setFont(TraceFont());
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The selection is hidden while the control lacks the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Inactive, QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Inactive, QPalette::Text));
    setPalette(colours);

    connect(document(), &QTextDocument::contentsChange, this, &CTraceEdit::OnContentsChange);

    setViewportMargins(ProblemMarginWidth(), 0, 0, 0);
}

CTraceEdit::~CTraceEdit()
{
    // The base class outlives the members that the handlers of its signals use.
    disconnect(document(), nullptr, this, nullptr);
}

void CTraceEdit::SetText(const QString& text)
{
    m_bSettingText = true;
    // The underlines' cursors go before the document is cleared: Qt's clear
    // keeps the document's cursors aside and puts them back afterwards, so
    // one freed in between (by new underlines, set while the text is laid
    // out) would stay registered and be written to when the document goes.
    m_margin.ForgetUnderlines();
    // setPlainText turns CR LF, LF and CR into block breaks and clears the undo history.
    setPlainText(text);
    m_bSettingText = false;
    RecheckAllLines();
}

QStringView CTraceEdit::TrimmedLine(QStringView line)
{
    const std::u16string_view units(line.utf16(), static_cast<std::size_t>(line.size()));
    const std::u16string_view trimmed = TrimEditLine(units);
    return line.sliced(trimmed.data() - units.data(), static_cast<qsizetype>(trimmed.size()));
}

QStringList CTraceEdit::Lines() const
{
    QStringList lines;
    lines.reserve(document()->blockCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

void CTraceEdit::ReplaceLinesFrom(int first, const QStringList& lines)
{
    const int cursorLine = textCursor().blockNumber();
    const int cursorColumn = textCursor().positionInBlock();
    const int scrolled = verticalScrollBar()->value();

    QString text;
    qsizetype length = 0;
    for (const QString& line : lines)
        length += line.size() + 1;
    text.reserve(length);
    for (const QString& line : lines) {
        text += line;
        text += kLineFeed;
    }
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    const QTextBlock firstBlock = document()->findBlockByNumber(first);
    if (firstBlock.isValid()) {
        cursor.setPosition(firstBlock.position());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    } else {
        // Past the last line: the new lines start on a line of their own.
        cursor.movePosition(QTextCursor::End);
        if (!cursor.block().text().isEmpty())
            text.prepend(kLineFeed);
    }
    cursor.insertText(text);
    cursor.endEditBlock();

    const QTextBlock cursorBlock = document()->findBlockByNumber(std::min(cursorLine, blockCount() - 1));
    QTextCursor kept(cursorBlock);
    kept.setPosition(cursorBlock.position() + std::min(cursorColumn, cursorBlock.length() - 1));
    setTextCursor(kept);
    verticalScrollBar()->setValue(scrolled);
}

void CTraceEdit::SetReadOnly(bool readOnly)
{
    setReadOnly(readOnly);
    // Read-only still lets the keyboard move and select, as a writable control does.
    if (readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int CTraceEdit::TextLength() const
{
    // characterCount holds every character, one separator per block and one
    // final separator; each separator between two blocks is a CR LF.
    const QTextDocument* doc = document();
    return doc->characterCount() + doc->blockCount() - 2;
}

bool CTraceEdit::HasSelection() const
{
    return textCursor().hasSelection();
}

bool CTraceEdit::CanUndo() const
{
    return document()->isUndoAvailable();
}

bool CTraceEdit::ClipboardOffersText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

void CTraceEdit::Clear()
{
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    cursor.removeSelectedText();
}

void CTraceEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly()) {
        // A line break is always a new line (document block), never a line
        // separator inside one.
        if (event->matches(QKeySequence::InsertLineSeparator)) {
            QKeyEvent plainReturn(event->type(), Qt::Key_Return, event->modifiers() & ~Qt::ShiftModifier,
                                  QStringLiteral("\r"), event->isAutoRepeat(), event->count());
            keyPressEvent(&plainReturn);
            event->setAccepted(plainReturn.isAccepted());
            return;
        }
        // Check the limit before the control inserts anything: what a key
        // inserts is a line break or its printable text.
        int inserted = 0;
        if (event->matches(QKeySequence::InsertParagraphSeparator)) {
            inserted = 2;
        } else {
            const QString text = event->text();
            if (!text.isEmpty() && (text.front().isPrint() || text.front() == u'\t'))
                inserted = InsertedLength(text);
        }
        if (inserted > 0 && inserted > RoomForInsertion()) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CTraceEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (isReadOnly()) {
        // QPlainTextEdit would still take a commit into a read-only text.
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    if (commit.isEmpty()) {
        // Composing text redraws the block as if its contents changed; it is
        // no change to the text unless something is replaced.
        const bool composingOnly = event->replacementLength() == 0;
        m_bComposing = composingOnly;
        QPlainTextEdit::inputMethodEvent(event);
        m_bComposing = false;
        return;
    }
    const int room = RoomForInsertion() + event->replacementLength();
    const QString fitting = FittingStart(commit, room);
    if (fitting.size() == commit.size()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QApplication::beep();
    QInputMethodEvent shortened(event->preeditString(), event->attributes());
    shortened.setCommitString(fitting, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&shortened);
    event->setAccepted(shortened.isAccepted());
}

void CTraceEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || source == nullptr || !source->hasText())
        return;
    QString text = source->text();
    // A pasted line separator becomes a line break, so that lines stay blocks.
    text.replace(QChar::LineSeparator, kLineFeed);
    const QString fitting = FittingStart(text, RoomForInsertion());
    if (fitting.size() < text.size())
        QApplication::beep();
    if (fitting.isEmpty())
        return;
    QMimeData plain;
    plain.setText(fitting);
    QPlainTextEdit::insertFromMimeData(&plain);
}

void CTraceEdit::OnContentsChange(int position, int charsRemoved, int charsAdded)
{
    if (m_bSettingText || m_bComposing || (charsRemoved == 0 && charsAdded == 0))
        return;
    RecheckEditedLines(position, charsAdded);
    emit Changed();
}

int CTraceEdit::RoomForInsertion() const
{
    const QTextCursor cursor = textCursor();
    int selected = 0;
    if (cursor.hasSelection()) {
        const QTextDocument* doc = document();
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        const int breaks = doc->findBlock(end).blockNumber() - doc->findBlock(start).blockNumber();
        selected = end - start + breaks;
    }
    return m_limit - (TextLength() - selected);
}

// ---- live checks ----

void CTraceEdit::SetSavedAsMemTrace(bool savedAsMemTrace)
{
    if (m_check.SavedAsMemTrace() == savedAsMemTrace)
        return;
    m_check.SetSavedAsMemTrace(savedAsMemTrace);
    m_margin.ShowMarks({0, m_check.LineCount()});
    emit ProblemsChanged();
}

void CTraceEdit::RecheckAllLines()
{
    const QTextDocument* doc = document();
    const std::vector<std::wstring> texts = TextsOfBlocks(doc->firstBlock(), doc->lastBlock());
    m_check.SetText(texts);
    m_linesChecked += texts.size();
    m_previousBlockCount = doc->blockCount();
    m_margin.ShowMarks({0, m_check.LineCount()});
    emit ProblemsChanged();
}

void CTraceEdit::RecheckEditedLines(int position, int charsAdded)
{
    // The blocks from the one holding position to the one holding the end of
    // what was added replace as many old blocks as they are, less the blocks
    // the document gained.
    const QTextDocument* doc = document();
    const QTextBlock first = doc->findBlock(position);
    QTextBlock last = doc->findBlock(position + charsAdded);
    if (!last.isValid())
        last = doc->lastBlock(); // an edit that reaches the end of the document
    const int blockCount = doc->blockCount();
    const int gained = blockCount - m_previousBlockCount;
    m_previousBlockCount = blockCount;
    if (!first.isValid() || last.blockNumber() < first.blockNumber()) {
        RecheckAllLines();
        return;
    }
    const auto firstLine = static_cast<std::size_t>(first.blockNumber());
    const int removed = last.blockNumber() - first.blockNumber() + 1 - gained;
    if (removed < 0 || firstLine + static_cast<std::size_t>(removed) > m_check.LineCount()) {
        RecheckAllLines();
        return;
    }
    const std::vector<std::wstring> texts = TextsOfBlocks(first, last);
    const LineRange changed = m_check.Replace(firstLine, static_cast<std::size_t>(removed), texts);
    m_linesChecked += texts.size();
    // Both count the same lines unless the change was misread; then read all.
    if (m_check.LineCount() != static_cast<std::size_t>(blockCount)) {
        RecheckAllLines();
        return;
    }
    m_margin.ShowMarks(changed);
    emit ProblemsChanged();
}

std::vector<CTraceEdit::VisibleLine> CTraceEdit::VisibleLines() const
{
    std::vector<VisibleLine> lines;
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return lines;
    // Only the first block's place is asked for: the control finds it by
    // walking from the top block, so asking for each would cost the square.
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const int viewportHeight = viewport()->height();
    for (; block.isValid() && top < viewportHeight; block = block.next()) {
        const qreal height = blockBoundingRect(block).height();
        if (block.isVisible() && top + height > 0)
            lines.push_back({block.blockNumber(), qRound(top), qRound(height)});
        top += height;
    }
    return lines;
}

int CTraceEdit::ProblemMarginWidth() const
{
    return fontMetrics().height() + 4;
}

bool CTraceEdit::MoveToNextProblem()
{
    const auto line = m_check.NextProblemLine(static_cast<std::size_t>(textCursor().blockNumber()));
    if (!line)
        return false;
    MoveToProblemLine(*line);
    return true;
}

bool CTraceEdit::MoveToPreviousProblem()
{
    const auto line = m_check.PreviousProblemLine(static_cast<std::size_t>(textCursor().blockNumber()));
    if (!line)
        return false;
    MoveToProblemLine(*line);
    return true;
}

void CTraceEdit::MoveToProblemLine(std::size_t line)
{
    setTextCursor(QTextCursor(document()->findBlockByNumber(static_cast<int>(line))));
    m_margin.ShowProblemToolTipAtCursor();
}

void CTraceEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect contents = contentsRect();
    m_margin.setGeometry(QRect(contents.left(), contents.top(), ProblemMarginWidth(), contents.height()));
}
