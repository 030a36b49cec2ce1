#pragma once

// The fixed numeric ids of the program's resources and commands. The menu, the
// accelerators and the command handlers share the command ids.

// Resource ids.
inline constexpr int IDR_MAINFRAME = 128;        // menu, accelerator table and title string
inline constexpr int IDD_ABOUTBOX = 100;         // About box
inline constexpr int IDI_ABOUT = 133;            // the icon of the About box
inline constexpr int IDD_TRACE_INFO = 134;       // trace information dialog
inline constexpr int AFX_IDS_APP_TITLE = 57344;  // the application name

// Child ids.
inline constexpr int IDC_TRACE_EDIT = 101;        // the edit control inside the view
inline constexpr int AFX_IDW_PANE_FIRST = 0xE900; // the view inside the frame

// Command ids.
inline constexpr int ID_FILE_OPEN_TRACE = 32771;
inline constexpr int ID_FILE_CLOSE_TRACE = 32772;
inline constexpr int ID_FILE_SAVE_TRACE = 32773;
inline constexpr int ID_EDIT_DELETE = 32774;
inline constexpr int ID_FILE_SAVE_TRACE_AS = 32775;
inline constexpr int ID_TRACE_INFO = 32776;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
