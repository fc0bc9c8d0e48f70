// The terrain generator's menu bar, tool bar and command prompts, as the program's
// resource script defines them: texts, order and ids.
#pragma once

#include <span>

namespace ravok {

enum class ItemKind { Normal, Check, Separator };

struct MenuItemEntry {
    const char* menu;  // the popup's title, e.g. "&File"
    const char* text;  // nullptr for a separator
    int command;
    ItemKind kind;
    bool checked;  // the state the template starts with
};

struct ToolButtonEntry {
    int command;  // 0 for a separator
    ItemKind kind;
};

std::span<const MenuItemEntry> MainMenuItems();
std::span<const ToolButtonEntry> MainToolBarButtons();

// The status-bar prompt of a command and its tool tip (the part after "\n"), or
// nullptr when the command has none.
const char* CommandPrompt(int command);

}  // namespace ravok
