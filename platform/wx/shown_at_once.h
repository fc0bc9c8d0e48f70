// A top-level window that GTK shows when it is told to. Under a window manager wx holds
// a window's first show back until the manager has told it the size of its frame, and
// then maps the window at 2 x 1 pixels: GTK reports that size on the terminal for every
// box in the window, and the manager places the window where it likes (the first
// dialog of a run went to the screen's top-left corner) instead of where the program
// put it, centred on its parent or at a stored place.
#pragma once

#include <utility>

#include <wx/toplevel.h>

namespace plat {

template <class Window>
class ShownAtOnce : public Window {
public:
    template <class... Args>
    explicit ShownAtOnce(Args&&... args) : Window(std::forward<Args>(args)...) {
#ifdef __WXGTK__
        this->m_deferShow = false;
#endif
    }
};

}  // namespace plat
