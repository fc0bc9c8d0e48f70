// Mouse-wheel turns as the X server delivers them: wxUIActionSimulator presses only the
// left, middle and right buttons, so the wheel's buttons 4 (up) and 5 (down) are pressed
// through the XTest extension, loaded when first needed (no development headers).
#pragma once

#include <dlfcn.h>

#include <cstdlib>

namespace guitest {

// Turns the wheel `notches` steps (positive away from the user: up) wherever the pointer
// is. False when XTest cannot be reached.
inline bool TurnWheel(int notches) {
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using Flush = int (*)(void*);
    using FakeButton = int (*)(void*, unsigned, int, unsigned long);
    static void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    static void* xtst = ::dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) return false;
    auto open = reinterpret_cast<OpenDisplay>(::dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(::dlsym(x11, "XCloseDisplay"));
    auto flush = reinterpret_cast<Flush>(::dlsym(x11, "XFlush"));
    auto button = reinterpret_cast<FakeButton>(::dlsym(xtst, "XTestFakeButtonEvent"));
    if (!open || !close || !flush || !button) return false;
    void* display = open(std::getenv("DISPLAY"));
    if (!display) return false;
    const unsigned which = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        button(display, which, 1, 0);
        button(display, which, 0, 0);
    }
    flush(display);
    close(display);
    return true;
}

}  // namespace guitest
