// Whether a key that answers a message box is held down: Return, the keypad's Enter,
// Escape or the space bar. A key held since before a box appeared goes on repeating into
// it, and the box would take the first repeat for the user's answer.
#pragma once

namespace plat {

// True while one of those keys is down; false where the display is no X server.
bool IsAnsweringKeyDown();

}  // namespace plat
