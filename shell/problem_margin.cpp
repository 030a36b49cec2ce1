#include "shell/problem_margin.h"

#include "shell/trace_edit.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {

/// A disc with a white cross: an error.
void PaintErrorMark(QPainter& painter, const QRectF& box)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(CProblemMargin::ColourOf(LineMark::Error));
    painter.drawEllipse(box);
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
    painter.drawPoint(QPointF(x, box.top() + box.height() * 0.84));
}

} // namespace

CProblemMargin::CProblemMargin(CTraceEdit& edit) : QWidget(&edit), m_edit(edit)
{
}

QColor CProblemMargin::ColourOf(LineMark mark)
{
    switch (mark) {
    case LineMark::Error:
        return QColor(0xD3, 0x2F, 0x2F);
    case LineMark::Warning:
        return QColor(0xE8, 0x9B, 0x00);
    case LineMark::None:
        break;
    }
    return {};
}

QSize CProblemMargin::sizeHint() const
{
    return {m_edit.ProblemMarginWidth(), 0};
}

void CProblemMargin::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(width() - 1, event->rect().top(), width() - 1, event->rect().bottom());
    if (!m_edit.ProblemsShown())
        return;

    painter.setRenderHint(QPainter::Antialiasing);
    // A mark sits beside the first screen line of its line, however it wraps.
    const int lineHeight = m_edit.fontMetrics().height();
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

bool CProblemMargin::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = m_edit.ProblemToolTipAt(help->pos().y());
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, this);
    }
    return true;
}
