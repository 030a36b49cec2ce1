#pragma once

// The fixed numeric ids of the program's resources and commands. The menu, the
// accelerators and the command handlers share the command ids.

// Resource ids.
inline constexpr int IDR_MAINFRAME = 128;        // menu, accelerator table and title string
inline constexpr int AFX_IDS_APP_TITLE = 57344;  // the application name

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

// The live checks' commands, in a range of their own well above the others:
// they have accelerators but no menu items.
inline constexpr int ID_CHECK_NEXT_PROBLEM = 34817;
inline constexpr int ID_CHECK_PREVIOUS_PROBLEM = 34818;

// The recent files: the entries of File > Open Recent, newest first, and the
// item that empties the list. The menu table names the submenu by the first
// entry's id.
inline constexpr int ID_FILE_MRU_FILE1 = 34833;
inline constexpr int ID_FILE_MRU_FILE2 = 34834;
inline constexpr int ID_FILE_MRU_FILE3 = 34835;
inline constexpr int ID_FILE_MRU_FILE4 = 34836;
inline constexpr int ID_FILE_MRU_FILE5 = 34837;
inline constexpr int ID_FILE_MRU_FILE6 = 34838;
inline constexpr int ID_FILE_MRU_FILE7 = 34839;
inline constexpr int ID_FILE_MRU_FILE8 = 34840;
inline constexpr int ID_FILE_MRU_CLEAR = 34841;

// Import and Export, the exchange formats (Touchstone, CITIfile, CSV).
inline constexpr int ID_FILE_IMPORT = 34849;
inline constexpr int ID_FILE_EXPORT = 34850;

// The plot's commands, in a range of their own above the live checks': the
// View menu's items, the chart kinds of the plot's bar and the zoom reset.
inline constexpr int ID_VIEW_PLOT = 34865;
inline constexpr int ID_PLOT_SAVE_AS = 34866;
inline constexpr int ID_PLOT_COPY = 34867;
inline constexpr int ID_PLOT_RESET_ZOOM = 34868;
inline constexpr int ID_PLOT_KIND_LOG_MAGNITUDE = 34869;  // the six kinds in the bar's order
inline constexpr int ID_PLOT_KIND_PHASE = 34870;
inline constexpr int ID_PLOT_KIND_GROUP_DELAY = 34871;
inline constexpr int ID_PLOT_KIND_REAL_IMAGINARY = 34872;
inline constexpr int ID_PLOT_KIND_VSWR = 34873;
inline constexpr int ID_PLOT_KIND_SMITH = 34874;
inline constexpr int ID_PLOT_UNWRAP_PHASE = 34875;

// The plot's scale: its value axis set by hand or autoscaled, and the group
// delay's aperture (View > Scale...). A block of its own, 34881 to 34895.
inline constexpr int ID_PLOT_SCALE = 34881;

// Traces compared in the plot: overlays, the difference to one, limit lines
// (View menu) and markers with their table and searches (Markers menu). A
// block of its own, 34897 to 34927.
inline constexpr int ID_PLOT_OVERLAY_TRACES = 34897;
inline constexpr int ID_PLOT_OVERLAY_MEMORIES = 34898;
inline constexpr int ID_PLOT_REMOVE_OVERLAYS = 34899;
inline constexpr int ID_PLOT_SHOW_DIFFERENCE = 34900;
inline constexpr int ID_PLOT_LIMIT_LINES = 34901;
inline constexpr int ID_PLOT_REMOVE_LIMIT_LINES = 34902;
inline constexpr int ID_MARKER_ADD = 34903;
inline constexpr int ID_MARKER_DELETE = 34904;     // the last one added
inline constexpr int ID_MARKER_DELETE_ALL = 34905;
inline constexpr int ID_MARKER_DELTA = 34906;      // the last one relative to marker 1
inline constexpr int ID_MARKER_MAXIMUM = 34907;
inline constexpr int ID_MARKER_MINIMUM = 34908;
inline constexpr int ID_MARKER_PEAK_LEFT = 34909;
inline constexpr int ID_MARKER_PEAK_RIGHT = 34910;
inline constexpr int ID_MARKER_BANDWIDTH = 34911;
inline constexpr int ID_MARKER_TABLE = 34912;

// The Trace menu: operations that rewrite the shown trace's data lines, each
// one step the user can undo. A block of its own, 34929 to 34959.
inline constexpr int ID_TRACE_DIVIDE = 34929;    // by a reference trace
inline constexpr int ID_TRACE_SUBTRACT = 34930;
inline constexpr int ID_TRACE_ADD = 34931;
inline constexpr int ID_TRACE_MULTIPLY = 34932;
inline constexpr int ID_TRACE_DELAY = 34933;
inline constexpr int ID_TRACE_REMOVE_FITTED_DELAY = 34934;
inline constexpr int ID_TRACE_PHASE_OFFSET = 34935;
inline constexpr int ID_TRACE_GAIN = 34936;
inline constexpr int ID_TRACE_SMOOTH = 34937;
inline constexpr int ID_TRACE_RESAMPLE = 34938;
inline constexpr int ID_TRACE_DEEMBED = 34939;    // a two-port fixture
inline constexpr int ID_TRACE_EMBED = 34940;
