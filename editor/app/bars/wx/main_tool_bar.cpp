/*
 * Builds the main tool bar from the kMainToolBarButtons table and answers status-bar prompts from
 * the same table. Each entry with a nonzero command becomes a button whose id comes from
 * plat::WxIdForCommand, with a 16-pixel picture drawn in a memory DC, its tooltip and its prompt;
 * each zero entry becomes a separator. The four mode and terrain buttons are check items, so their
 * check state shows as a pressed button.
 */
#include "editor/app/bars/wx/main_tool_bar.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "editor/app/state/command_ids.h"
#include "platform/wx/wx_command_ids.h"

namespace tilvane {

// Nine commands and three separators, in the bar's order from left to right; the separators'
// strings are null.
const MainToolBarButton kMainToolBarButtons[12] = {
    {ids::kFileNew, "New Edit Session", "Choose a route and start a new edit session"},
    {ids::kSaveRouteEdits, "Save Route Edits",
     "Save the edited terrain tiles and textures into the route"},
    {0, nullptr, nullptr},
    {ids::kWayforgeEditor, "Wayforge Editor", "Lay and edit track"},
    {ids::kTilvaneEditor, "Tilvane Editor", "Edit the terrain textures"},
    {0, nullptr, nullptr},
    {ids::kStandardTerrain, "Standard Terrain", "Show and edit the standard terrain tiles"},
    {ids::kDistantMountainTerrain, "Distant Mountain Terrain",
     "Show and edit the distant mountain terrain tiles"},
    {0, nullptr, nullptr},
    {ids::kEditCopy, "Copy", "Copy the selection and put it on the Clipboard"},
    {ids::kEditPaste, "Paste", "Insert Clipboard contents"},
    {ids::kAppAbout, "About", "Display program information, version number and copyright"},
};

const char* MainToolBarPrompt(int command) {
    // The nonzero test keeps a search for 0 from matching a separator, so MainToolBarPrompt(0)
    // answers "" rather than a separator's null prompt.
    for (const MainToolBarButton& b : kMainToolBarButtons)
        if (b.command != 0 && b.command == command) return b.prompt;
    return "";
}

namespace {

// Both the drawn bitmaps and the size the bar is told to expect, so no picture is scaled.
constexpr int kSide = 16;

// The buttons' pictures, drawn here since the program carries no resource bitmaps: a
// page, a disk, a track, a patch grid, a tile, a mountain, two pages, a clipboard and a
// question mark.
wxBitmap Picture(int command) {
    wxBitmap bmp(kSide, kSide, 24);
    wxMemoryDC dc(bmp);
    // The bar's grey, also used to paint the disk's lower cut-out and the clipboard's clip.
    const wxColour back(192, 192, 192);
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    const wxPen black(*wxBLACK, 1);
    dc.SetPen(black);
    auto page = [&](int x, int y, int w, int h) {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(x, y, w, h);
        dc.DrawLine(x + 2, y + 4, x + w - 2, y + 4);
        dc.DrawLine(x + 2, y + 7, x + w - 2, y + 7);
    };
    switch (command) {
    case ids::kFileNew:
        page(3, 1, 10, 14);
        break;
    case ids::kSaveRouteEdits:
        dc.SetBrush(wxBrush(wxColour(0, 0, 128)));
        dc.DrawRectangle(1, 1, 14, 14);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(4, 1, 8, 6);
        dc.SetBrush(wxBrush(back));
        dc.DrawRectangle(4, 10, 8, 5);
        break;
    case ids::kWayforgeEditor:
        dc.SetPen(wxPen(wxColour(128, 64, 0), 2));
        // Four brown ties at y 2, 6, 10 and 14, drawn before the black rails so that the rails lie
        // on top.
        for (int y = 2; y < 16; y += 4) dc.DrawLine(3, y, 13, y);
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.DrawLine(5, 0, 5, 16);
        dc.DrawLine(11, 0, 11, 16);
        break;
    case ids::kTilvaneEditor:
        // A 4 by 4 checkerboard of 4-pixel squares filling the 16-pixel side; (i + j) % 2
        // alternates green and brown.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                dc.SetBrush(wxBrush((i + j) % 2 ? wxColour(0, 128, 0) : wxColour(160, 128, 64)));
                dc.DrawRectangle(i * 4, j * 4, 4, 4);
            }
        break;
    case ids::kStandardTerrain:
        dc.SetBrush(wxBrush(wxColour(0, 160, 0)));
        dc.DrawRectangle(2, 2, 12, 12);
        dc.DrawLine(2, 8, 14, 8);
        dc.DrawLine(8, 2, 8, 14);
        break;
    case ids::kDistantMountainTerrain: {
        dc.SetBrush(wxBrush(wxColour(96, 96, 160)));
        const wxPoint mountain[] = {{0, 14}, {6, 3}, {9, 8}, {11, 6}, {15, 14}};
        // The white cap is drawn second so that it covers the top of the blue peak.
        dc.DrawPolygon(5, mountain);
        dc.SetBrush(*wxWHITE_BRUSH);
        const wxPoint top[] = {{4, 7}, {6, 3}, {8, 7}};
        dc.DrawPolygon(3, top);
        break;
    }
    case ids::kEditCopy:
        page(1, 1, 9, 10);
        // The second page is drawn later, so it overlaps the first.
        page(6, 5, 9, 10);
        break;
    case ids::kEditPaste:
        dc.SetBrush(wxBrush(wxColour(160, 112, 48)));
        dc.DrawRectangle(2, 2, 10, 13);
        dc.SetBrush(wxBrush(back));
        dc.DrawRectangle(5, 1, 4, 3);
        page(7, 6, 8, 9);
        break;
    case ids::kAppAbout:
        dc.SetTextForeground(wxColour(0, 0, 160));
        dc.SetFont(wxFontInfo(wxSize(0, 14)).Bold());
        dc.DrawText("?", 4, 0);
        break;
    // Any other command gets a plain grey square.
    default:
        break;
    }
    // Releases the bitmap from the DC so that the drawing is finished before the bitmap is handed
    // to the bar.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

// Buttons whose update handlers set a check mark show it as a pressed button.
bool Checkable(int command) {
    return command == ids::kWayforgeEditor || command == ids::kTilvaneEditor ||
           command == ids::kStandardTerrain || command == ids::kDistantMountainTerrain;
}

}  // namespace

CMainToolBar::CMainToolBar(wxWindow* parent)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER) {
    // Set before any AddTool so that every button takes the 16-pixel size.
    SetToolBitmapSize(wxSize(kSide, kSide));
    for (const MainToolBarButton& b : kMainToolBarButtons) {
        if (b.command == 0) {
            AddSeparator();
            continue;
        }
        // The long help is what the frame shows in its status bar while the pointer
        // rests on the button; without one the status bar would go blank.
        AddTool(plat::WxIdForCommand(b.command), wxString(), Picture(b.command), wxNullBitmap,
                Checkable(b.command) ? wxITEM_CHECK : wxITEM_NORMAL, b.tooltip, b.prompt);
    }
    // The tools only take their places once Realize runs, after all of them have been added.
    Realize();
}

}  // namespace tilvane
