#pragma once

#include "core/text_check.h"

#include <QColor>
#include <QWidget>

class CTraceEdit;

/// The narrow margin at the left of the edit control: a mark beside each
/// shown line with a problem (a red disc for an error, an amber triangle for
/// a warning) and the line's messages as the mark's tooltip. It paints only
/// the lines in view.
class CProblemMargin : public QWidget {
    Q_OBJECT

public:
    explicit CProblemMargin(CTraceEdit& edit);

    /// The colour of a mark and of its line's wavy underline.
    static QColor ColourOf(LineMark mark);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    CTraceEdit& m_edit;
};
