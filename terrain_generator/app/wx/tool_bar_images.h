// The pictures of the terrain generator's tool-bar buttons, drawn in code (16 x 15
// pixels each) so the program needs no icon theme.
#pragma once

#include <wx/bitmap.h>

namespace ravok {

// The picture of a tool-bar command; a plain frame for a command without one.
wxBitmap ToolBarImage(int command);

}  // namespace ravok
