/*
 * Draws each tool-bar picture into a 16 x 15, 24-bit bitmap through a memory DC, picking the
 * shapes by command id, then masks the grey background so the bar's colour shows through.
 */
#include "terrain_generator/app/wx/tool_bar_images.h"

#include <wx/dcmemory.h>

#include "terrain_generator/app/state/command_ids.h"

namespace ravok {

namespace {

// Every picture has this size. The default frame follows from it: a 14 x 13 rectangle at (1, 1)
// leaves one pixel of background on each side.
constexpr int kWidth = 16;
constexpr int kHeight = 15;

// Four 7 x 7 squares two rows by two columns, placed 6 apart, so neighbours share one border line.
// The last square covers pixels 8 to 14, which reaches the picture's bottom row (height 15).
void TileGrid(wxDC& dc, const wxColour& fill, const wxColour& line) {
    dc.SetPen(wxPen(line));
    dc.SetBrush(wxBrush(fill));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) dc.DrawRectangle(2 + col * 6, 2 + row * 6, 7, 7);
}

}  // namespace

wxBitmap ToolBarImage(int command) {
    wxBitmap bitmap(kWidth, kHeight, 24);
    wxMemoryDC dc(bitmap);
    // Every pixel of exactly this grey turns transparent through the mask built at the end, so no
    // picture may use it for its own parts.
    const wxColour background(192, 192, 192);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    const wxColour black(0, 0, 0);
    switch (command) {
    case ids::kFileOpen: {  // an open folder
        dc.SetPen(wxPen(black));
        dc.SetBrush(wxBrush(wxColour(255, 255, 0)));
        dc.DrawRectangle(1, 4, 12, 9);
        dc.DrawRectangle(1, 3, 5, 2);
        break;
    }
    case ids::kMergeDem: {  // two grids on top of each other
        dc.SetPen(wxPen(black));
        dc.SetBrush(wxBrush(wxColour(0, 128, 0)));
        dc.DrawRectangle(1, 1, 9, 8);
        dc.SetBrush(wxBrush(wxColour(128, 96, 0)));
        dc.DrawRectangle(6, 6, 9, 8);
        break;
    }
    case ids::kSaveAs: {  // a disk
        dc.SetPen(wxPen(black));
        dc.SetBrush(wxBrush(wxColour(0, 0, 128)));
        dc.DrawRectangle(1, 1, 14, 13);
        dc.SetBrush(wxBrush(*wxWHITE));
        dc.DrawRectangle(4, 1, 8, 5);
        break;
    }
    case ids::kTileSelectTool: {  // the arrow
        const wxPoint arrow[] = {{4, 1}, {4, 12}, {7, 9}, {9, 14}, {11, 13}, {9, 8}, {12, 8}};
        dc.SetPen(wxPen(black));
        dc.SetBrush(wxBrush(*wxWHITE));
        dc.DrawPolygon(7, arrow);
        break;
    }
    case ids::kZoomTool: {  // a magnifier
        dc.SetPen(wxPen(black, 2));
        dc.DrawLine(9, 9, 14, 14);
        dc.SetPen(wxPen(black));
        dc.SetBrush(wxBrush(wxColour(224, 240, 255)));
        dc.DrawCircle(6, 6, 5);
        break;
    }
    case ids::kShowStandardTiles:
        TileGrid(dc, wxColour(0, 160, 0), black);
        break;
    case ids::kShowDistantMountainTiles: {
        TileGrid(dc, wxColour(160, 120, 60), black);
        break;
    }
    case ids::kSelectAllRouteTiles:
        TileGrid(dc, wxColour(255, 0, 0), black);
        break;
    case ids::kDeselectAllRouteTiles:
        TileGrid(dc, *wxWHITE, black);
        break;
    case ids::kAppAbout: {
        dc.SetPen(wxPen(black));
        dc.SetBrush(wxBrush(wxColour(255, 255, 192)));
        dc.DrawRectangle(3, 1, 10, 13);
        dc.SetBrush(wxBrush(wxColour(0, 0, 160)));
        dc.DrawRectangle(7, 3, 2, 2);
        dc.DrawRectangle(7, 6, 2, 6);
        break;
    }
    // The transparent brush keeps the frame's inside grey, so it is masked out with the rest of
    // the background.
    default:
        dc.SetPen(wxPen(black));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(1, 1, kWidth - 2, kHeight - 2);
        break;
    }
    // The bitmap is taken out of the DC before the mask is made from it, so the mask is built from
    // the finished pixels.
    dc.SelectObject(wxNullBitmap);
    // The background shows the bar's own colour through.
    bitmap.SetMask(new wxMask(bitmap, background));
    return bitmap;
}

}  // namespace ravok
