// Text in the property tree's two fonts (normal and bold), drawn into a canvas's pixel
// buffer through Pango, so the tree paints and measures without a display.
#pragma once

#include <string_view>

#include "platform/canvas.h"

namespace tilvane {

enum class TreeFont { Normal, Bold };

plat::Size MeasureTreeText(TreeFont font, std::string_view utf8);

// One line from the rectangle's left edge, centred vertically, cut at the rectangle and
// at the canvas's clip. Transparent: the pixels between glyphs stay.
void DrawTreeTextLine(plat::Canvas& canvas, TreeFont font, const plat::Rect& rect,
                      std::string_view utf8, plat::Colour colour, bool vcentre = true);

// Word-wrapped from the rectangle's top left; answers the height used.
int DrawTreeTextWrapped(plat::Canvas& canvas, TreeFont font, const plat::Rect& rect,
                        std::string_view utf8, plat::Colour colour);

// The system's check-box frame control, 14 x 14 at the rectangle's top left: sunken
// frame, white box, a tick when checked (grey when inactive).
void DrawCheckBoxFrame(plat::Canvas& canvas, const plat::Rect& rect, bool checked, bool inactive);

// The thin edges of the system's frames: `sunken` is the dark side top and left.
void DrawThinEdge(plat::Canvas& canvas, const plat::Rect& rect, bool sunken, plat::Colour shadow,
                  plat::Colour highlight);

}  // namespace tilvane
