#include "platform/keys/wx/held_keys.h"

#include <wx/utils.h>

// After wx: Xlib's macros (None, Status, ...) would change wx's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace plat {

bool IsAnsweringKeyDown() {
    // The server's own key map: the toolkit's key state follows its events, which a
    // running command holds back.
    const wxDisplayInfo info = wxGetDisplayInfo();
    if (info.type != wxDisplayX11 || !info.dpy) return false;
    auto* display = static_cast<Display*>(info.dpy);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (const KeySym sym :
         {KeySym(XK_Return), KeySym(XK_KP_Enter), KeySym(XK_Escape), KeySym(XK_space)}) {
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) return true;
    }
    return false;
}

}  // namespace plat
