// What GUI tests read from GTK and the X server that wx does not tell: where a tool-bar
// button is on the screen, the stacking order of top-level windows, and a window
// manager to run for a while. GTK and Xlib are looked up at run time (the programs link
// them only through wx), so the tests need no GTK headers.
#pragma once

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <wx/frame.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "support/wx_gui_test.h"

namespace guitest {

namespace x11 {

using Window = unsigned long;
using Atom = unsigned long;
constexpr Atom kCardinal = 6;  // XA_CARDINAL

inline void* Sym(const char* name) {
    return dlsym(RTLD_DEFAULT, name);
}

// An Xlib or GTK function by name, typed as the caller declares it; null when the
// program has no such library loaded.
template <class Signature>
Signature* Fn(const char* name) {
    return reinterpret_cast<Signature*>(Sym(name));
}

struct GtkAllocation {
    int x, y, width, height;
};

// The X connection GTK draws through, so that a query sees what GTK has sent.
inline void* XDisplay() {
    auto defaultDisplay = Fn<void*()>("gdk_display_get_default");
    auto xdisplay = Fn<void*(void*)>("gdk_x11_display_get_xdisplay");
    if (!defaultDisplay || !xdisplay) return nullptr;
    void* gdk = defaultDisplay();
    return gdk ? xdisplay(gdk) : nullptr;
}

// The calls below take GTK's connection and do nothing (0, nothing) without it.

inline Window Root() {
    auto defaultRoot = Fn<Window(void*)>("XDefaultRootWindow");
    void* display = XDisplay();
    return defaultRoot && display ? defaultRoot(display) : 0;
}

inline Atom Intern(const char* name) {
    auto intern = Fn<Atom(void*, const char*, int)>("XInternAtom");
    void* display = XDisplay();
    return intern && display ? intern(display, name, 0) : 0;
}

// Sends what is queued, so that the server acts on it before the test looks.
inline void Flush() {
    auto flush = Fn<int(void*)>("XFlush");
    if (void* display = XDisplay(); flush && display) flush(display);
}

// The window's parent and its children, bottom first, as the server stacks them; nothing
// when the server does not know the window.
struct Tree {
    Window parent = 0;
    std::vector<Window> children;
};
inline std::optional<Tree> QueryTree(Window window) {
    auto query = Fn<int(void*, Window, Window*, Window*, Window**, unsigned*)>("XQueryTree");
    auto xfree = Fn<int(void*)>("XFree");
    void* display = XDisplay();
    if (!query || !xfree || !display || !window) return std::nullopt;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!query(display, window, &root, &parent, &children, &count)) return std::nullopt;
    Tree tree{parent, std::vector<Window>(children, children + count)};
    if (children) xfree(children);
    return tree;
}

// The root window's child that holds `window`: a window manager's frame around it, or
// the window itself when it has none.
inline Window RootChildHolding(Window window) {
    const Window root = Root();
    for (int depth = 0; window && depth < 16; ++depth) {
        const std::optional<Tree> tree = QueryTree(window);
        if (!tree || tree->parent == root) break;
        window = tree->parent;
    }
    return window;
}

// The window's rectangle in its parent (the root, for a root child).
inline std::optional<wxRect> Geometry(Window window) {
    auto geometry =
        Fn<int(void*, Window, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*)>(
            "XGetGeometry");
    void* display = XDisplay();
    if (!geometry || !display || !window) return std::nullopt;
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!geometry(display, window, &root, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    return wxRect(x, y, int(width), int(height));
}

// Where the window's top left corner is on the screen.
inline wxPoint ScreenOrigin(Window window) {
    auto translate =
        Fn<int(void*, Window, Window, int, int, int*, int*, Window*)>("XTranslateCoordinates");
    void* display = XDisplay();
    if (!translate || !display || !window) return {};
    int x = 0, y = 0;
    Window child = 0;
    translate(display, window, Root(), 0, 0, &x, &y, &child);
    return wxPoint(x, y);
}

// The screen rectangle of the message box GTK shows at the moment, if one is up.
inline std::optional<wxRect> ShownMessageBox() {
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    struct Rectangle {
        int x, y, width, height;
    };
    static const auto toplevels = Fn<List*()>("gtk_window_list_toplevels");
    static const auto listFree = Fn<void(List*)>("g_list_free");
    static const auto dialogType = Fn<unsigned long()>("gtk_message_dialog_get_type");
    static const auto isA = Fn<int(void*, unsigned long)>("g_type_check_instance_is_a");
    static const auto mapped = Fn<int(void*)>("gtk_widget_get_mapped");
    static const auto widgetWindow = Fn<void*(void*)>("gtk_widget_get_window");
    static const auto extents = Fn<void(void*, Rectangle*)>("gdk_window_get_frame_extents");
    if (!toplevels || !listFree || !dialogType || !isA || !mapped || !widgetWindow || !extents)
        return std::nullopt;
    std::optional<wxRect> shown;
    List* all = toplevels();
    for (List* l = all; l; l = l->next)
        if (isA(l->data, dialogType()) && mapped(l->data) && widgetWindow(l->data)) {
            Rectangle r{};
            extents(widgetWindow(l->data), &r);
            if (r.width > 1) shown = wxRect(r.x, r.y, r.width, r.height);
        }
    listFree(all);
    return shown;
}

}  // namespace x11

// The screen rectangle of the bar's button at `index` (separators count, as in the
// bar's own order), or nothing when GTK does not say.
inline std::optional<wxRect> ToolScreenRect(wxToolBar& bar, int index) {
    using namespace x11;
    auto nthItem = Fn<void*(void*, int)>("gtk_toolbar_get_nth_item");
    auto allocation = Fn<void(void*, GtkAllocation*)>("gtk_widget_get_allocation");
    auto widgetWindow = Fn<void*(void*)>("gtk_widget_get_window");
    auto origin = Fn<int(void*, int*, int*)>("gdk_window_get_origin");
    if (!nthItem || !allocation || !widgetWindow || !origin) return std::nullopt;
    void* item = nthItem(bar.GTKGetToolbar(), index);
    if (!item) return std::nullopt;
    GtkAllocation a{};
    allocation(item, &a);
    void* window = widgetWindow(item);
    if (!window || a.width <= 1) return std::nullopt;
    int x = 0, y = 0;
    origin(window, &x, &y);
    return wxRect(x + a.x, y + a.y, a.width, a.height);
}

// The X window of a wx top-level window (0 before it is realised).
inline unsigned long XWindowOf(wxWindow& window) {
    using namespace x11;
    auto widgetWindow = Fn<void*(void*)>("gtk_widget_get_window");
    auto xid = Fn<Window(void*)>("gdk_x11_window_get_xid");
    if (!widgetWindow || !xid || !window.GetHandle()) return 0;
    void* gdk = widgetWindow(window.GetHandle());
    return gdk ? xid(gdk) : 0;
}

// The children of the root window, bottom first, as the X server stacks them; each
// given window is reported as the root child that holds it (a window manager's frame
// around it, or itself). -1 where a window is not on the root's list.
inline std::vector<int> StackingPositions(const std::vector<unsigned long>& windows) {
    using namespace x11;
    std::vector<int> positions(windows.size(), -1);
    const std::optional<Tree> root = QueryTree(Root());
    if (!root) return positions;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Window holder = RootChildHolding(windows[i]);
        for (std::size_t k = 0; k < root->children.size(); ++k)
            if (root->children[k] == holder) positions[i] = static_cast<int>(k);
    }
    return positions;
}

// Asks a top-level window to close as a window manager does when its close button is
// clicked: the WM_DELETE_WINDOW message of the WM_PROTOCOLS the window takes part in,
// sent through the X server, which GTK turns into the window's delete event. False when
// the window is not realised or Xlib is not there.
inline bool RequestCloseAsWindowManager(wxWindow& window) {
    using namespace x11;
    // Xlib's XClientMessageEvent, padded to the size of an XEvent (24 longs).
    struct ClientMessage {
        int type;
        unsigned long serial;
        int sendEvent;
        void* display;
        Window window;
        Atom messageType;
        int format;
        long data[5];
    };
    union Event {
        ClientMessage message;
        long pad[24];
    };
    auto sendEvent = Fn<int(void*, Window, int, long, Event*)>("XSendEvent");
    void* display = XDisplay();
    const Window target = XWindowOf(window);
    if (!sendEvent || !display || !target) return false;
    constexpr int kClientMessage = 33;
    Event event{};
    event.message.type = kClientMessage;
    event.message.display = display;
    event.message.window = target;
    event.message.messageType = Intern("WM_PROTOCOLS");
    event.message.format = 32;
    event.message.data[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
    event.message.data[1] = 0;  // CurrentTime
    if (!sendEvent(display, target, 0, 0, &event)) return false;
    Flush();
    return true;
}

// Presses or releases the keyboard's left Super (Windows) key as the keyboard does: the
// key the server's keyboard map gives Super_L. (wx's simulator sends another key for
// WXK_WINDOWS_LEFT, which only wx's own key state takes for Super.)
inline bool SuperKey(bool down) {
    using namespace x11;
    auto keycode = Fn<unsigned char(void*, unsigned long)>("XKeysymToKeycode");
    auto fake = Fn<int(void*, unsigned, int, unsigned long)>("XTestFakeKeyEvent");
    void* display = XDisplay();
    if (!keycode || !fake || !display) return false;
    constexpr unsigned long kSuperL = 0xffeb;
    const unsigned char code = keycode(display, kSuperL);
    if (code == 0 || !fake(display, code, down ? 1 : 0, 0)) return false;
    Flush();
    return true;
}

// A window manager (openbox) on the test's display for the life of this object; it
// ends with the test program if the program dies first.
class WindowManager {
public:
    WindowManager() {
        const char* candidates[] = {"/usr/bin/openbox", "/usr/local/bin/openbox"};
        std::string program;
        for (const char* c : candidates)
            if (std::filesystem::exists(c)) program = c;
        if (program.empty()) return;
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
            ::execl(program.c_str(), program.c_str(), "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~WindowManager() { Stop(); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool started() const { return pid_ > 0; }

    // True once the manager has taken the screen, so that a window mapped from now on is
    // its to frame. Openbox writes its process id on the root window right after it has
    // asked the server for the root's map requests.
    bool Running(int timeoutMs = 5000) {
        return started() && YieldUntil([&] { return RootPid() == pid_; }, timeoutMs);
    }

    // True once the manager has put a frame around `window`. On a loaded machine a
    // manager just started has been seen to take over five seconds to frame the first
    // window it was asked to show.
    bool Manages(wxWindow& window, int timeoutMs = 30000) {
        return YieldUntil(
            [&] {
                const std::vector<int> at = StackingPositions({XWindowOf(window)});
                return at[0] >= 0 && !IsRootChild(XWindowOf(window));
            },
            timeoutMs);
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        ForgetFrames();
    }

private:
    // wx keeps, for the rest of the program, the size of the frames the manager put
    // around its windows, and gives it to every window it makes later: on the bare server
    // such a window lands beside the place it was given and reports a size it has not,
    // and a later test starts on what this one left. wx learns a frame's size only from
    // the _NET_FRAME_EXTENTS a manager writes on a window, so a window of the test's own
    // is told what a bare server has, no frame, and wx keeps that for the windows after.
    static void ForgetFrames() {
        using namespace x11;
        auto change = Fn<int(void*, Window, Atom, Atom, int, int, const unsigned char*, int)>(
            "XChangeProperty");
        void* display = XDisplay();
        if (!wxTheApp || !change || !display) return;
        wxWeakRef<wxFrame> probe(
            new wxFrame(nullptr, wxID_ANY, "No frame", wxPoint(0, 0), wxSize(200, 150)));
        probe->Show();
        if (YieldUntil([&] { return probe->IsShownOnScreen(); })) {
            const long noFrame[4] = {0, 0, 0, 0};  // left, right, top, bottom
            change(display, XWindowOf(*probe), Intern("_NET_FRAME_EXTENTS"), kCardinal, 32,
                   0 /* PropModeReplace */, reinterpret_cast<const unsigned char*>(noFrame), 4);
            Flush();
            if (!YieldUntil([&] { return probe->GetSize() == probe->GetClientSize(); }, 3000))
                ADD_FAILURE() << "wx still gives windows the frame the manager drew";
        }
        probe->Destroy();
        YieldUntil([&] { return !probe; });
    }

    // The process id openbox has written on the root window, or -1.
    static long RootPid() {
        using namespace x11;
        auto property =
            Fn<int(void*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                   unsigned long*, unsigned char**)>("XGetWindowProperty");
        auto xfree = Fn<int(void*)>("XFree");
        void* display = XDisplay();
        if (!property || !xfree || !display) return -1;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (property(display, Root(), Intern("_OPENBOX_PID"), 0, 1, 0, kCardinal, &type, &format,
                     &items, &after, &data) == 0 &&
            data && format == 32 && items == 1)
            std::memcpy(&pid, data, sizeof pid);  // Xlib gives 32-bit items as longs
        if (data) xfree(data);
        return pid;
    }

    static bool IsRootChild(unsigned long window) {
        const std::optional<x11::Tree> tree = x11::QueryTree(window);
        return !tree || tree->parent == x11::Root();
    }

    pid_t pid_ = -1;
};

}  // namespace guitest
