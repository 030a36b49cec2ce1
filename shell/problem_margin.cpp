/*
 * Marks the lines with problems of a text edit in a narrow margin, underlines their text and shows
 * their messages as tooltips. Besides the on/off flag it keeps only the underlines it last set;
 * painting, underlining and tooltips each read the edit's Check() and VisibleLines() anew. A
 * changed check comes in through ShowMarks, scrolling and repainting through OnUpdateRequest, and
 * both end in UpdateUnderlines. Hovers over the margin and over the text meet in ShowToolTipOf.
 */
#include "shell/problem_margin.h"

#include "shell/trace_edit.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace {

/// A disc with a white cross: an error.
void PaintErrorMark(QPainter& painter, const QRectF& box)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(CProblemMargin::ColourOf(LineMark::Error));
    painter.drawEllipse(box);
    // The cross keeps 30% of the box free on each side: in a box 13 wide the inset is 3.9 and the
    // cross 5.2 wide.
    const qreal inset = box.width() * 0.3;
    const QRectF cross = box.adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(Qt::white, std::max<qreal>(1.5, box.width() / 7), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

/// A triangle with an exclamation mark: a warning; the shape tells it from an
/// error without its colour.
void PaintWarningMark(QPainter& painter, const QRectF& box)
{
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top());
    triangle.lineTo(box.right(), box.bottom());
    triangle.lineTo(box.left(), box.bottom());
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(CProblemMargin::ColourOf(LineMark::Warning));
    painter.drawPath(triangle);
    const qreal stroke = std::max<qreal>(1.5, box.width() / 8);
    const qreal x = box.center().x();
    painter.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x, box.top() + box.height() * 0.38), QPointF(x, box.top() + box.height() * 0.68));
    // With the round cap a single point is drawn as a dot as wide as the stroke.
    painter.drawPoint(QPointF(x, box.top() + box.height() * 0.84));
}

} // namespace

CProblemMargin::CProblemMargin(CTraceEdit& edit) : QWidget(&edit), m_edit(edit)
{
    // The signal carries both scrolling and repainting of the text, so the margin follows it
    // without a timer or a scroll bar connection. Tooltip events over the text go to the viewport,
    // not to the edit itself, hence the filter there.
    connect(&m_edit, &QPlainTextEdit::updateRequest, this, &CProblemMargin::OnUpdateRequest);
    m_edit.viewport()->installEventFilter(this);
}

QColor CProblemMargin::ColourOf(LineMark mark)
{
    switch (mark) {
    case LineMark::Error:
        return QColor(0xD3, 0x2F, 0x2F);
    case LineMark::Warning:
        return QColor(0xE8, 0x9B, 0x00);
    // No mark gives an invalid colour; the painting and underlining code here asks only for errors
    // and warnings.
    case LineMark::None:
        break;
    }
    return {};
}

QSize CProblemMargin::sizeHint() const
{
    return {m_edit.ProblemMarginWidth(), 0};
}

// ---- what is marked ----

void CProblemMargin::SetProblemsShown(bool shown)
{
    if (m_bProblemsShown == shown)
        return;
    // Set before ShowMarks, because the underlines are worked out from the flag at once. Switching
    // off takes the same path: the margin is repainted without marks and the wanted underlines
    // come out empty.
    m_bProblemsShown = shown;
    ShowMarks({0, m_edit.Check().LineCount()});
}

void CProblemMargin::ShowMarks(LineRange changed)
{
    // Only the band of the margin beside the changed lines in view is painted again.
    int top = -1;
    int bottom = -1;
    for (const CTraceEdit::VisibleLine& shown : m_edit.VisibleLines()) {
        const auto line = static_cast<std::size_t>(shown.line);
        if (line < changed.first || line >= changed.end)
            continue;
        if (top < 0)
            top = shown.top;
        // The band runs from the first hit to the last: changed lines at tops 48, 64 and 80, each
        // 16 high, repaint 48 pixels from 48 on.
        bottom = shown.top + shown.height;
    }
    if (top >= 0)
        update(0, top, width(), bottom - top);
    // Needed even when no changed line is in view; it compares all lines in view, so it takes no
    // range.
    UpdateUnderlines();
}

void CProblemMargin::ForgetUnderlines()
{
    if (m_underlines.empty())
        return;
    // The list and the control's selections are emptied together. Were the list kept, the next
    // UpdateUnderlines could find it equal and leave the new text without underlines.
    m_underlines.clear();
    m_edit.setExtraSelections({});
}

void CProblemMargin::UpdateUnderlines()
{
    // Set again once the new text is in and checked.
    if (m_edit.IsSettingText())
        return;
    std::vector<Underline> wanted;
    if (m_bProblemsShown) {
        const QTextDocument* doc = m_edit.document();
        const TextCheck& check = m_edit.Check();
        for (const CTraceEdit::VisibleLine& shown : m_edit.VisibleLines()) {
            const LineMark mark = check.MarkOfLine(static_cast<std::size_t>(shown.line));
            if (mark == LineMark::None)
                continue;
            // The text of the line without the white space a Save trims.
            const QTextBlock block = doc->findBlockByNumber(shown.line);
            // Must stay a named local: trimmed is a view into it, and the distance between the two
            // data pointers is the count of characters skipped in front. A view starting 2
            // characters into a block at position 100 gives start 102. A line trimmed to nothing
            // gets its mark in the margin but no underline.
            const QString text = block.text();
            const QStringView trimmed = CTraceEdit::TrimmedLine(text);
            if (!trimmed.isEmpty())
                wanted.push_back({shown.line, mark, block.position() + static_cast<int>(trimmed.data() - text.data()),
                                  static_cast<int>(trimmed.size())});
        }
    }
    if (wanted == m_underlines)
        return;
    // Stored before the selections are set, since setting them makes the control repaint and can
    // lead back here through updateRequest; the comparison above then ends the round.
    m_underlines = std::move(wanted);

    // Extra selections are drawn over the text: no change to the document,
    // its modified flag or its undo history.
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(static_cast<qsizetype>(m_underlines.size()));
    for (const Underline& underline : m_underlines) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(m_edit.document());
        selection.cursor.setPosition(underline.start);
        selection.cursor.setPosition(underline.start + underline.length, QTextCursor::KeepAnchor);
        selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        selection.format.setUnderlineColor(ColourOf(underline.mark));
        selections.append(selection);
    }
    m_edit.setExtraSelections(selections);
}

void CProblemMargin::OnUpdateRequest(const QRect& rect, int dy)
{
    // A scroll moves the pixels already drawn, and Qt asks for a paint of just the strip laid
    // bare. Otherwise the band at the same height as the text's is repainted over the full margin
    // width.
    if (dy != 0)
        scroll(0, dy);
    else
        update(0, rect.y(), width(), rect.height());
    // Scrolling or a new layout can bring other lines into view.
    UpdateUnderlines();
}

// ---- the margin ----

void CProblemMargin::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(width() - 1, event->rect().top(), width() - 1, event->rect().bottom());
    if (!m_bProblemsShown)
        return;

    painter.setRenderHint(QPainter::Antialiasing);
    // A mark sits beside the first screen line of its line, however it wraps.
    const int lineHeight = m_edit.fontMetrics().height();
    // Two pixels of the width and three more stay free. With a line height of 16 and a width of 18
    // the side is 13, and the box starts 2 from the left and 1.5 below the line's top; the
    // separator's column is left out of the centring.
    const qreal side = std::min(lineHeight, width() - 2) - 3;
    const TextCheck& check = m_edit.Check();
    for (const CTraceEdit::VisibleLine& line : m_edit.VisibleLines()) {
        if (line.top > event->rect().bottom() || line.top + line.height < event->rect().top())
            continue;
        const LineMark mark = check.MarkOfLine(static_cast<std::size_t>(line.line));
        const QRectF box((width() - 1 - side) / 2, line.top + (lineHeight - side) / 2, side, side);
        if (mark == LineMark::Error)
            PaintErrorMark(painter, box);
        else if (mark == LineMark::Warning)
            PaintWarningMark(painter, box);
    }
}

// ---- the messages ----

QString CProblemMargin::ProblemText(int line) const
{
    // A negative number would turn into a huge index in the cast below.
    if (line < 0)
        return {};
    QStringList messages;
    for (const LineProblem& problem : m_edit.Check().ProblemsOfLine(static_cast<std::size_t>(line)))
        messages.append(QString::fromStdWString(problem.message));
    return messages.join(u'\n');
}

QString CProblemMargin::ProblemToolTip(int line) const
{
    const QString text = ProblemText(line);
    // Returned bare, because callers test for an empty text and the paragraph wrapped round it
    // would never be empty. Below, escaping comes before the line breaks go in, or the breaks
    // would be escaped too.
    if (text.isEmpty())
        return {};
    // Rich text, so that a message is never taken for markup and its lines stay whole.
    return QStringLiteral("<p style='white-space:pre'>%1</p>")
        .arg(text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
}

QString CProblemMargin::ProblemToolTipAt(int y) const
{
    if (!m_bProblemsShown)
        return {};
    for (const CTraceEdit::VisibleLine& shown : m_edit.VisibleLines()) {
        // The lower edge belongs to the next line: a line at top 32, 16 high, answers for 32 to
        // 47. The margin's and the viewport's y are both used unconverted, so their tops must
        // stand level.
        if (y >= shown.top && y < shown.top + shown.height)
            return ProblemToolTip(shown.line);
    }
    return {};
}

void CProblemMargin::ShowToolTipOf(QHelpEvent& help, QWidget* widget) const
{
    const QString text = ProblemToolTipAt(help.pos().y());
    if (text.isEmpty()) {
        // Takes down a tip left from another line when the mouse rests where there is nothing to
        // tell.
        QToolTip::hideText();
        help.ignore();
    } else {
        QToolTip::showText(help.globalPos(), text, widget);
    }
}

bool CProblemMargin::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    ShowToolTipOf(*static_cast<QHelpEvent*>(event), this);
    return true;
}

bool CProblemMargin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit.viewport() && event->type() == QEvent::ToolTip) {
        ShowToolTipOf(*static_cast<QHelpEvent*>(event), m_edit.viewport());
        // Keeps the event from the viewport's own handling, whether or not a tip was shown.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CProblemMargin::ShowProblemToolTipAtCursor()
{
    // Comes first, because cursorRect below is relative to the viewport and scrolling would shift
    // it. The cursor's line is thus brought into view even when it has no message.
    m_edit.ensureCursorVisible();
    const QString text = m_bProblemsShown ? ProblemToolTip(m_edit.textCursor().blockNumber()) : QString();
    if (text.isEmpty())
        return;
    // Level with the line, past the end of its text and of the lines beside
    // it, so that the tip hides no text; a tip is placed 16 pixels below the
    // point it is given.
    const QTextBlock block = m_edit.textCursor().block();
    const auto endOf = [this](const QTextBlock& line) {
        QTextCursor end(line);
        end.movePosition(QTextCursor::EndOfBlock);
        return m_edit.cursorRect(end);
    };
    const QRect end = endOf(block);
    int right = end.right();
    // The first block has no previous and the last no next; those come back invalid and are
    // skipped.
    for (const QTextBlock& beside : {block.previous(), block.next()}) {
        if (beside.isValid())
            right = std::max(right, endOf(beside).right());
    }
    // With right 200, a character width of 7 and a top of 48 the point is (214, 30), so the tip
    // begins at 46, just above the line's top.
    const QPoint at(right + 2 * m_edit.fontMetrics().averageCharWidth(), end.top() - 16 - 2);
    QToolTip::showText(m_edit.viewport()->mapToGlobal(at), text, m_edit.viewport());
}
