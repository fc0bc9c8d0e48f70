// Whether the Super (Windows) key is held. The toolkit reports Super neither in its mouse
// events' modifiers nor through its key-state query (it takes Super for Alt or Meta
// where the keyboard map says so, and asks the server for another key), so the keys are
// asked of the X server itself.
#pragma once

namespace plat {

// True while a Super key is down; false where the display is no X server.
bool IsSuperKeyDown();

}  // namespace plat
