#include "platform/wx/wx_command_ids.h"

#include <wx/defs.h>

namespace plat {

namespace {

struct Pair {
    int command;
    int wx;
};

// The framework's standard commands that the programs use or may use.
constexpr Pair kStandard[] = {
    {57600, wxID_NEW},
    {57601, wxID_OPEN},
    {57602, wxID_CLOSE},
    {57603, wxID_SAVE},
    {57604, wxID_SAVEAS},
    {57607, wxID_PRINT},
    {57616, wxID_FILE1},
    {57617, wxID_FILE2},
    {57618, wxID_FILE3},
    {57619, wxID_FILE4},
    {57632, wxID_CLEAR},
    {57634, wxID_COPY},
    {57635, wxID_CUT},
    {57637, wxID_PASTE},
    {57642, wxID_SELECTALL},
    {57643, wxID_UNDO},
    {57644, wxID_REDO},
    {57664, wxID_ABOUT},
    {57665, wxID_EXIT},
    {57666, wxID_HELP_INDEX},
    {57667, wxID_HELP_CONTENTS},
    {57669, wxID_CONTEXT_HELP},
    {57670, wxID_HELP},
    // No stock ids for these: a small block of our own below the moved range.
    {57671, 27001},
    {59392, 27002},
    {59393, 27003},
};

constexpr int kKeptBelow = 26000;    // numbers kept as they are
constexpr int kMovedFirst = 0x7fff;  // first number wx cannot take
constexpr int kMovedCount = 1000;    // 32767..33766
constexpr int kMovedTo = 26000;      // ... become 26000..26999

}  // namespace

int WxIdForCommand(int command) {
    for (const Pair& p : kStandard)
        if (p.command == command) return p.wx;
    if (command >= 0 && command < kKeptBelow) return command;
    if (command >= kMovedFirst && command < kMovedFirst + kMovedCount)
        return command - kMovedFirst + kMovedTo;
    return wxID_NONE;
}

int CommandForWxId(int wxId) {
    for (const Pair& p : kStandard)
        if (p.wx == wxId) return p.command;
    if (wxId >= kMovedTo && wxId < kMovedTo + kMovedCount) return wxId - kMovedTo + kMovedFirst;
    return wxId;
}

}  // namespace plat
