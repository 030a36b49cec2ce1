#pragma once

#include "core/text_check.h"
#include "shell/problem_margin.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <vector>

/// The multi-line edit control of the trace view. Its contract: Changed() after
/// every change the user makes (typing, deleting, cut, paste, clear, undo) and
/// never when the program sets the whole text; nothing to undo after SetText;
/// a read-only switch; a text limit that binds the user only. Its text is held
/// as lines (document blocks); a line break counts as the two characters CR LF.
/// It checks its lines as they change (core's TextCheck, fed only the lines an
/// edit touched); its CProblemMargin marks the lines with a problem.
class CTraceEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    /// The limit until the program sets one.
    static constexpr int kDefaultLimit = 32767;

    explicit CTraceEdit(QWidget* parent = nullptr);
    ~CTraceEdit() override;

    /// Replaces the whole text. Lines end in CR LF (a lone LF or CR breaks a
    /// line too). No change notification, no undo afterwards, no limit.
    void SetText(const QString& text);
    /// The text as lines, whatever the wrapping on screen.
    QStringList Lines() const;
    /// Replaces the lines from `first` to the end with `lines` (each without
    /// its line end; a line break follows each, as after an Open) as one
    /// change the user made: one step Undo takes back whole, a change
    /// notification, the lines checked again, no limit. The cursor keeps its
    /// line and column where they still are, and the view its scroll position.
    void ReplaceLinesFrom(int first, const QStringList& lines);
    /// A line without the white space a Save trims from it (core/line_trim.h).
    static QStringView TrimmedLine(QStringView line);

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return isReadOnly(); }

    /// The most characters the user can bring the text to (CR LF counting two).
    void SetLimitText(int limit) { m_limit = limit; }
    int LimitText() const { return m_limit; }
    /// The length of the text, a line break counting two.
    int TextLength() const;

    bool HasSelection() const;
    bool CanUndo() const;
    static bool ClipboardOffersText();
    /// Removes the selection without copying it.
    void Clear();

    // Live checks.
    /// The check of the control's lines, up to date after every change.
    const TextCheck& Check() const { return m_check; }
    /// How many lines the control has handed its check: every line at
    /// SetText, after that only the lines each edit touched.
    std::size_t LinesChecked() const { return m_linesChecked; }
    /// Whether a Save writes a memory-trace file, which holds fewer values.
    void SetSavedAsMemTrace(bool savedAsMemTrace);
    /// Moves the cursor to the start of the next line with a problem (from the
    /// top again after the last) and shows its messages; false when no line
    /// has a problem.
    bool MoveToNextProblem();
    /// The same backwards, from the bottom again before the first line.
    bool MoveToPreviousProblem();
    /// Whether SetText is replacing the whole text: the lines and their
    /// check disagree until it has ended.
    bool IsSettingText() const { return m_bSettingText; }

    /// A line in view: its block number, its top and height in the viewport.
    struct VisibleLine {
        int line;
        int top;
        int height;
    };
    /// The lines in view, top to bottom, each once however it wraps.
    std::vector<VisibleLine> VisibleLines() const;
    int ProblemMarginWidth() const;
    /// The marks of the lines' problems, with the margin they sit in.
    CProblemMargin& ProblemMargin() { return m_margin; }
    const CProblemMargin& ProblemMargin() const { return m_margin; }

signals:
    /// The user changed the text.
    void Changed();
    /// The check may say something else: the text or what Save writes changed.
    void ProblemsChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnContentsChange(int position, int charsRemoved, int charsAdded);
    /// How many characters of the limit are left once the selection is gone.
    int RoomForInsertion() const;
    /// Hands the check every line anew.
    void RecheckAllLines();
    /// Hands the check the lines an edit at position touched.
    void RecheckEditedLines(int position, int charsAdded);
    /// Moves the cursor to the start of line and shows its messages.
    void MoveToProblemLine(std::size_t line);

    int m_limit = kDefaultLimit;
    bool m_bSettingText = false;
    bool m_bComposing = false;
    TextCheck m_check;
    int m_previousBlockCount = 1;  // the block count before the latest change
    std::size_t m_linesChecked = 0;
    CProblemMargin m_margin;
};
