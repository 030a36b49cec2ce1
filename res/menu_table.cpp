#include "res/menu_table.h"

#include "res/resource_ids.h"

namespace {

constexpr MenuItemResource kSeparator{0, nullptr};

// The Save items separate their shortcut text with blanks, not with a tab.
constexpr MenuItemResource kFileItems[] = {
    {ID_FILE_OPEN_TRACE, "&Open..."},
    {ID_FILE_CLOSE_TRACE, "&Close"},
    kSeparator,
    {ID_FILE_SAVE_TRACE, "&Save            Ctrl+S"},
    {ID_FILE_SAVE_TRACE_AS, "Save &As...   Ctrl+Shift+S"},
    kSeparator,
    {ID_FILE_IMPORT, "&Import..."},
    {ID_FILE_EXPORT, "&Export..."},
    kSeparator,
    // The Open Recent submenu: the frame fills it with the recent files.
    {ID_FILE_MRU_FILE1, "Open &Recent"},
    kSeparator,
    {ID_APP_EXIT, "E&xit"},
};

constexpr MenuItemResource kEditItems[] = {
    {ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    kSeparator,
    {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {ID_EDIT_DELETE, "&Delete"},
};

// Operations on the shown trace: each rewrites its data lines as one step
// that Undo takes back. No accelerators.
constexpr MenuItemResource kTraceItems[] = {
    {ID_TRACE_DIVIDE, "D&ivide by Trace..."},
    {ID_TRACE_SUBTRACT, "S&ubtract Trace..."},
    {ID_TRACE_ADD, "&Add Trace..."},
    {ID_TRACE_MULTIPLY, "&Multiply by Trace..."},
    kSeparator,
    {ID_TRACE_DELAY, "&Delay..."},
    {ID_TRACE_REMOVE_FITTED_DELAY, "Remove &Fitted Delay"},
    {ID_TRACE_PHASE_OFFSET, "&Phase Offset..."},
    {ID_TRACE_GAIN, "&Gain..."},
    {ID_TRACE_SMOOTH, "&Smooth..."},
    {ID_TRACE_RESAMPLE, "&Resample..."},
    kSeparator,
    {ID_TRACE_DEEMBED, "De-em&bed Fixture..."},
    {ID_TRACE_EMBED, "&Embed Fixture..."},
};

// The plot beside the text; its chart kinds are on the plot's own bar. No
// accelerators: the keys of the edit control stay as they are.
constexpr MenuItemResource kViewItems[] = {
    {ID_VIEW_PLOT, "&Plot"},
    kSeparator,
    {ID_PLOT_SAVE_AS, "&Save Plot As..."},
    {ID_PLOT_COPY, "C&opy Plot"},
    kSeparator,
    {ID_PLOT_RESET_ZOOM, "&Reset Zoom"},
    {ID_PLOT_SCALE, "S&cale..."},
    kSeparator,
    {ID_PLOT_OVERLAY_TRACES, "O&verlay Traces..."},
    {ID_PLOT_OVERLAY_MEMORIES, "Overlay Other &Memories"},
    {ID_PLOT_REMOVE_OVERLAYS, "Remove All Overla&ys"},
    {ID_PLOT_SHOW_DIFFERENCE, "Show &Difference To..."},
    kSeparator,
    {ID_PLOT_LIMIT_LINES, "&Limit Lines..."},
    {ID_PLOT_REMOVE_LIMIT_LINES, "Remove Limi&t Lines"},
};

// Markers on the plot: marker 1 is the text cursor's line, the searches move
// it; up to seven more stand at frequencies. No accelerators.
constexpr MenuItemResource kMarkerItems[] = {
    {ID_MARKER_ADD, "&Add Marker..."},
    {ID_MARKER_DELETE, "&Delete Last Marker"},
    {ID_MARKER_DELETE_ALL, "Delete A&ll Markers"},
    {ID_MARKER_DELTA, "Last Marker &Relative to Marker 1"},
    kSeparator,
    {ID_MARKER_MAXIMUM, "Search Ma&ximum"},
    {ID_MARKER_MINIMUM, "Search Mi&nimum"},
    {ID_MARKER_PEAK_LEFT, "Next Peak L&eft"},
    {ID_MARKER_PEAK_RIGHT, "Next Peak Ri&ght"},
    {ID_MARKER_BANDWIDTH, "&Bandwidth..."},
    kSeparator,
    {ID_MARKER_TABLE, "Marker &Table"},
};

constexpr MenuItemResource kHelpItems[] = {
    {ID_APP_ABOUT, "&About Corvane..."},
    kSeparator,
    {ID_TRACE_INFO, "About this &MemTrace..."},
};

constexpr MenuPopupResource kMainMenu[] = {
    {"&File", kFileItems},
    {"&Edit", kEditItems},
    {"&Trace", kTraceItems},
    {"&View", kViewItems},
    {"&Markers", kMarkerItems},
    {"&Help", kHelpItems},
};

} // namespace

std::span<const MenuPopupResource> MainMenuResource()
{
    return kMainMenu;
}
