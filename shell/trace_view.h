#pragma once

#include "core/trace_data.h"
#include "shell/command_state.h"
#include "shell/file_change_watcher.h"
#include "shell/prompts.h"
#include "shell/trace_edit.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// The one window inside the main frame: the edit control showing the open
/// trace as text, the data set with its two converters, and the file and edit
/// commands that work on them.
class CTraceView : public QFrame {
    Q_OBJECT

public:
    /// The text limit that Open gives the user.
    static constexpr int kTraceTextLimit = 150000;

    explicit CTraceView(CPrompts& prompts, QWidget* parent = nullptr);
    ~CTraceView() override;

    // Command routing: the frame offers every command to the view first.
    /// NotMine when id is none of the view's commands, else its enabling rule.
    CommandState CommandEnabled(int id) const;
    /// Runs the view's command id inside the command boundary; false when id
    /// is none of the view's commands.
    bool RouteCommand(int id);
    /// The command boundary: runs a step; a failure of the file system or
    /// exhausted memory inside it ends the step with one critical box. False
    /// when the step ended that way.
    bool RunGuarded(const std::function<void()>& step);

    /// The one gate before the shown trace is replaced or the program ends
    /// (Open, Open Recent, a drop, Import, Close, the window's close, the
    /// session's end): asks "Save changes?" only when the text was changed,
    /// and on Yes saves as Save As does. Non-zero for "go on", zero for
    /// "stop"; a failure of the system inside it shows its critical box and
    /// stops, wherever it was asked from.
    int QuerySaveChanges();
    /// Opens the file at path as Open does once its dialog closed with OK.
    void OpenFile(const QString& path);
    /// Opens the file at path as Open does with the path chosen elsewhere (a
    /// recent file, a dropped file, the command line): the gate first, the
    /// Open inside the command boundary. False when the gate stopped it.
    bool OpenFileAfterQuery(const QString& path);
    /// The folder the file dialogs start in: the folder of the file last
    /// opened or saved; at start, that of the newest recent file.
    const QString& DialogFolder() const { return m_dialogFolder; }
    /// The files the shown trace came from, watched for changes on disk.
    QStringList WatchedFiles() const { return m_fileWatcher.Files(); }
    /// The lines one after the other as the edit control's text: the same text
    /// QString::fromStdWString makes of their concatenation, without building it.
    static QString TextOfLines(const std::vector<std::wstring>& lines);
    /// Replaces lines with the non-blank lines of the edit text, trimmed, each
    /// ending in CR LF.
    void CollectEditLines(std::vector<std::wstring>& lines) const;
    /// The error box; an empty text shows "unknown error !".
    void ShowErrorBox(std::wstring_view text);

    // The view's commands.
    void OnFileOpen();
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileImport();
    void OnFileExport();
    void OnEditUndo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditDelete();
    void OnTraceInfo();
    void OnNextProblem();
    void OnPreviousProblem();

    // Their enabling rules.
    bool OnUpdateEditSelection() const;
    bool OnUpdateEditPaste() const;
    bool OnUpdateEditUndo() const;
    bool OnUpdateTraceLoaded() const;
    bool OnUpdateFileSave() const;
    bool OnUpdateProblemNavigation() const;

    // What the frame, the dialogs and the tests read.
    CTraceEdit& Edit() { return m_edit; }
    const CTraceData& TraceData() const { return m_traceData; }
    bool IsModified() const { return m_bModified; }
    bool IsLoaded() const { return m_bLoaded; }
    bool SourceIsText() const { return m_bSourceIsText; }
    bool SaveOk() const { return m_bSaveOk; }
    const std::wstring& Path() const { return m_strPath; }
    const std::wstring& FullPath() const { return m_strFullPath; }
    /// The live check's summary of the shown trace; empty when none is loaded.
    const QString& CheckStatus() const { return m_checkStatus; }

    /// The filters and default suffixes of the two file dialogs.
    static FileDialogRequest OpenDialogRequest();
    static FileDialogRequest SaveAsDialogRequest();
    /// The filters and default suffixes of the Import and Export dialogs.
    static FileDialogRequest ImportDialogRequest();
    static FileDialogRequest ExportDialogRequest();

signals:
    /// The name of the open file changed (empty after Close); the frame shows it.
    void TitlePathChanged(const QString& path);
    /// The check's summary changed (empty when no trace is loaded); the frame shows it.
    void CheckStatusChanged(const QString& status);
    /// The program set the whole text: an Open (whatever its outcome) or a Close.
    void TraceReplaced();

private:
    struct CommandEntry {
        int id;
        void (CTraceView::*handler)();
        bool (CTraceView::*isEnabled)() const; // null: always enabled
    };
    static const CommandEntry kCommandMap[];
    static const CommandEntry* FindCommand(int id);

    void OnEditChange();
    void CloseTrace();
    /// Shows what the data set holds as the trace being edited, unmodified.
    void ShowTraceData();
    /// The end of Save and Save As: the error box after a failure, else the
    /// trace is unmodified; m_bSaveOk records the outcome.
    void EndSave(bool failed, std::wstring_view errorText);
    void SetTitlePath();
    void UpdateCheckStatus();
    /// After a successful Save or Save As to path: the dialogs start in its
    /// folder, it is the newest recent file, and its change is no news.
    void NoteSaved(const std::wstring& path);
    /// Watches the files the shown lines came from, if they came from one.
    void WatchSourceFiles();
    /// Another program changed or removed the shown trace's files.
    void OnSourceFilesChanged(bool missing);

    CPrompts& m_prompts;
    CTraceEdit m_edit;
    CTraceData m_traceData;
    bool m_bModified = false;
    bool m_bLoaded = false;
    bool m_bSourceIsText = false;
    std::wstring m_strPath;      // the opened file's name without its folder, for the title
    bool m_bSaveOk = false;
    std::wstring m_strFullPath;  // the opened file's full path: what Save writes
    // Whether the shown lines came from the file at m_strFullPath. Not after an
    // Open that failed before the lines were replaced, or threw: the previous
    // trace is still shown, and Save asks for a file name instead of writing
    // its lines over the file that failed.
    bool m_bLinesFromFile = false;
    QString m_checkStatus;
    QString m_dialogFolder;
    CFileChangeWatcher m_fileWatcher;
    // Each said once per opened file: more changes add nothing to say.
    bool m_bChangeOnDiskReported = false;
    bool m_bRemovalReported = false;
    bool m_bAskingToReload = false;
};
