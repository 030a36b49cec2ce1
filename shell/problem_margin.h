#pragma once

#include "core/text_check.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

class CTraceEdit;
class QHelpEvent;

/// The live check's marks on the edit control, in one object: the narrow
/// margin at the control's left with a mark beside each shown line with a
/// problem (a red disc for an error, an amber triangle for a warning), a wavy
/// underline under the text of those lines, and the lines' messages on hover
/// over either (and beside the cursor after a move to a problem). It reads the
/// control's check and marks only the lines in view; it changes nothing of the
/// text, its undo history or its modified state.
class CProblemMargin : public QWidget {
    Q_OBJECT

public:
    explicit CProblemMargin(CTraceEdit& edit);

    /// The colour of a mark and of its line's wavy underline.
    static QColor ColourOf(LineMark mark);

    /// Whether the lines' problems are marked; off until a trace is shown.
    void SetProblemsShown(bool shown);
    bool ProblemsShown() const { return m_bProblemsShown; }
    /// The check read the changed lines again: their marks in view are drawn anew.
    void ShowMarks(LineRange changed);
    /// Drops the underlines before the control's whole text is replaced: they
    /// hold cursors into the document being cleared.
    void ForgetUnderlines();

    /// The messages of a line's problems, errors first, one per text line;
    /// empty for a line without any.
    QString ProblemText(int line) const;
    /// The tooltip of the line shown at viewport height y: its messages, or
    /// empty where no marked line is shown.
    QString ProblemToolTipAt(int y) const;
    /// Shows the messages of the cursor's line beside it, the line in view.
    void ShowProblemToolTipAtCursor();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    /// Hovering a marked line in the control's viewport shows its messages,
    /// as its mark in the margin does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// A wavy underline: the line, its mark and the characters it covers.
    struct Underline {
        int line;
        LineMark mark;
        int start; // in the document
        int length;

        bool operator==(const Underline&) const = default;
    };

    /// The wavy underlines of the marked lines in view; set only when they differ.
    void UpdateUnderlines();
    void OnUpdateRequest(const QRect& rect, int dy);
    QString ProblemToolTip(int line) const;
    /// The tooltip of a hover over widget, or none where no marked line is.
    void ShowToolTipOf(QHelpEvent& help, QWidget* widget) const;

    CTraceEdit& m_edit;
    bool m_bProblemsShown = false;
    std::vector<Underline> m_underlines;
};
