#pragma once

#include "analysis/operation_sequence.h"
#include "analysis/outcome.h"
#include "analysis/text_transform.h"
#include "core/exchange_reader.h"
#include "shell/command_state.h"
#include "shell/operation_dlg.h"
#include "shell/prompts.h"
#include "shell/value_operation_dlg.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CPlotPane;
class CTraceView;

/// The Trace menu: operations on the shown trace (with a reference trace or
/// a fixture, a delay, a phase offset, a gain, smoothing, resampling). Each
/// reads the text as a Save reads it, asks for its file and its numbers in a
/// dialog that previews the result in the plot, and rewrites the text's data
/// lines as one change the user can undo (TransformText); a refusal is shown
/// in the error box and leaves the text as it was.
class CTraceMenu : public QObject {
    Q_OBJECT

public:
    CTraceMenu(CTraceView& view, CPlotPane& plotPane, CPrompts& prompts);
    ~CTraceMenu() override;

    // Command routing: the frame offers commands after the view and the plot.
    /// NotMine when id is none of the menu's commands, else its enabling rule.
    CommandState CommandEnabled(int id) const;
    /// Runs the command id inside the view's command boundary; false when id
    /// is none of the menu's commands.
    bool RouteCommand(int id);

    // The commands.
    void OnDivide();
    void OnSubtract();
    void OnAdd();
    void OnMultiply();
    void OnDelay();
    void OnRemoveFittedDelay();
    void OnPhaseOffset();
    void OnGain();
    void OnSmooth();
    void OnResample();
    void OnDeembed();
    void OnEmbed();

    /// The file dialog for a reference or a grid: every file the program reads.
    static FileDialogRequest TraceFileDialogRequest();
    /// The file dialog for a two-port fixture.
    static FileDialogRequest FixtureDialogRequest();
    /// Any file the program reads as a trace, with parameter of a multi-port
    /// file; a failure of the system is told as the reader's refusal.
    static ImportResult ReadTraceFile(const QString& path, const std::string& parameter);
    /// Whether a file holds other S parameters to choose from: an exchange
    /// file, but not a one-port Touchstone file.
    static bool OffersParameters(const QString& path);

signals:
    /// What an operation found, for the status bar: the delays it removed.
    void Note(const QString& text);

private:
    struct CommandEntry {
        int id;
        void (CTraceMenu::*handler)();
    };
    static const CommandEntry kCommandMap[];

    /// The edit control's lines as TransformText takes them.
    std::vector<std::wstring> EditLines() const;
    /// The shown text as a Save reads it; a refusal is shown in the error box.
    std::optional<TraceText> ReadShownText();
    /// Draws the operation's result on text in the plot; the refusal, if any.
    OperationPreview PreviewOf(const TraceText& text);
    /// Shows the dialog beside the plot, its preview ended when it closes;
    /// true when it closed with OK.
    bool RunDialog(COperationDlg& dialog);
    /// Applies the operation to the text as it stands now: its data lines
    /// rewritten as one change, or the refusal in the error box.
    void Apply(const Outcome<TraceOperation>& operation);

    /// A file to read, asked in a file dialog that starts where the view's do; empty when cancelled.
    QString AskForFile(FileDialogRequest request);
    void RunWithReference(ReferenceArithmetic arithmetic);
    void RunWithValue(CValueOperationDlg::Kind kind);
    void RunWithFixture(bool embed);
    void ShowError(std::wstring_view text);
    /// The delays a removal took out, for the status bar.
    void TellRemovedDelays(const std::vector<std::array<double, 2>>& delays, int valuesPerFrequency);

    CTraceView& m_view;
    CPlotPane& m_plotPane;
    CPrompts& m_prompts;
    /// The value each dialog of one number showed when it was last accepted.
    std::array<QString, 4> m_lastValues;
};
