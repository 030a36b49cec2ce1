#pragma once

#include <QPlainTextEdit>
#include <QStringList>

/// The multi-line edit control of the trace view. Its contract: Changed() after
/// every change the user makes (typing, deleting, cut, paste, clear, undo) and
/// never when the program sets the whole text; nothing to undo after SetText;
/// a read-only switch; a text limit that binds the user only. Its text is held
/// as lines (document blocks); a line break counts as the two characters CR LF.
class CTraceEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    /// The limit until the program sets one.
    static constexpr int kDefaultLimit = 32767;

    explicit CTraceEdit(QWidget* parent = nullptr);

    /// Replaces the whole text. Lines end in CR LF (a lone LF or CR breaks a
    /// line too). No change notification, no undo afterwards, no limit.
    void SetText(const QString& text);
    /// The text as lines, whatever the wrapping on screen.
    QStringList Lines() const;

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

signals:
    /// The user changed the text.
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void OnContentsChange(int position, int charsRemoved, int charsAdded);
    /// How many characters of the limit are left once the selection is gone.
    int RoomForInsertion() const;

    int m_limit = kDefaultLimit;
    bool m_bSettingText = false;
    bool m_bComposing = false;
};
