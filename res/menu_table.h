#pragma once

#include <span>

// Menu 128 as data: the main frame builds its menu bar from it.

/// One item of a popup: a command with its text, or a separator (command 0,
/// no text). The text is shown as it stands: "&" marks the mnemonic and a tab
/// starts the shortcut text. The item ID_FILE_MRU_FILE1 stands for the Open
/// Recent submenu, which the frame fills with the recent files.
struct MenuItemResource {
    int commandId;
    const char* text;
};

/// One popup of the menu bar with its items in order.
struct MenuPopupResource {
    const char* text;
    std::span<const MenuItemResource> items;
};

/// Menu 128, the frame's menu bar: the popups in order.
std::span<const MenuPopupResource> MainMenuResource();
