#include "shell/trace_edit.h"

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

} // namespace

CTraceEdit::CTraceEdit(QWidget* parent) : QPlainTextEdit(parent)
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
}

void CTraceEdit::SetText(const QString& text)
{
    m_bSettingText = true;
    // setPlainText turns CR LF, LF and CR into block breaks and clears the undo history.
    setPlainText(text);
    m_bSettingText = false;
}

QStringList CTraceEdit::Lines() const
{
    QStringList lines;
    lines.reserve(document()->blockCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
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

void CTraceEdit::OnContentsChange(int /*position*/, int charsRemoved, int charsAdded)
{
    if (m_bSettingText || m_bComposing || (charsRemoved == 0 && charsAdded == 0))
        return;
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
