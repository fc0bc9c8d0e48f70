// What the GUI smoke tests of both programs share: starting wx inside a GoogleTest
// program, waiting for windows to paint, and taking screenshots of a window.
#pragma once

#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/debug.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "tests/support/temp_folder.h"

namespace guitest {

// Runs the event loop's pending work until `done` holds or the time is up.
inline bool YieldUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return true;
}

inline void YieldFor(int ms) {
    YieldUntil([] { return false; }, ms);
}

// Destroys the window, when it is still there, and waits until it has gone: wx destroys
// a top-level window only once the event loop is idle again.
template <class Window>
bool CloseAndWait(wxWeakRef<Window>& window, int timeoutMs = 5000) {
    if (window) window->Destroy();
    return YieldUntil([&] { return !window; }, timeoutMs);
}

// A flag that turns true when `window` next paints. The handler stays bound after the
// caller's scope ends, so the flag is shared with it.
inline std::shared_ptr<bool> PaintedFlag(wxWindow& window) {
    auto painted = std::make_shared<bool>(false);
    window.Bind(wxEVT_PAINT, [painted](wxPaintEvent& e) {
        *painted = true;
        e.Skip();
    });
    return painted;
}

// Waits until `window` has painted and `shown` is on the screen, then lets the rest of
// the window (menu bar, status bar, bars) finish drawing for `settleMs`.
inline bool WaitForPaint(const std::shared_ptr<bool>& painted, const wxWindow& shown,
                         int settleMs) {
    const bool ok = YieldUntil([&] { return *painted && shown.IsShownOnScreen(); });
    YieldFor(settleMs);
    return ok;
}

// Counts the events of one type that reach `window` while it lives, so that a test can
// wait until the input it sent has been handled: the count rises before the window's
// own handler runs, and a wait checks it only once the whole dispatch is over.
template <class Event>
class EventCount {
public:
    EventCount(wxWindow& window, const wxEventTypeTag<Event>& type)
        : window_(&window), type_(type) {
        window_->Bind(type_, &EventCount::Seen, this);
    }
    ~EventCount() {
        if (window_) window_->Unbind(type_, &EventCount::Seen, this);
    }
    EventCount(const EventCount&) = delete;
    EventCount& operator=(const EventCount&) = delete;
    int count() const { return count_; }

private:
    void Seen(Event& e) {
        ++count_;
        e.Skip();
    }
    wxWeakRef<wxWindow> window_;
    wxEventTypeTag<Event> type_;
    int count_ = 0;
};

// Waits until `window` is shown and drawn on the screen, ready for a click: it is asked
// to paint again, and a window paints only once the server shows it.
inline bool WaitUntilDrawn(wxWindow& window, int timeoutMs = 5000) {
    const EventCount<wxPaintEvent> paints(window, wxEVT_PAINT);
    window.Refresh();
    return YieldUntil([&] { return paints.count() > 0 && window.IsShownOnScreen(); },
                      timeoutMs);
}

// Waits until the keyboard focus is on `window` or one of its children. Real key events go
// to whatever has the focus when they arrive, and on a loaded X server the focus change a
// click causes can come after the keys a test sends next.
inline bool WaitForFocus(const wxWindow* window, int timeoutMs = 2000) {
    return YieldUntil(
        [&] {
            for (const wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
                if (f == window) return true;
            return false;
        },
        timeoutMs);
}

// The window as it is on the screen (menu bar and status bar included), read back from
// the X server.
inline wxImage Screenshot(wxWindow& window) {
    const wxRect rect = window.GetScreenRect();
    wxScreenDC source;
    // The screen's Cairo surface is shared and keeps an image of the last read; marking
    // it dirty makes this read come from the X server again.
    if (auto* cr = static_cast<cairo_t*>(source.GetImpl()->GetCairoContext()))
        cairo_surface_mark_dirty(cairo_get_target(cr));
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        wxMemoryDC target(bitmap);
        target.Blit(0, 0, rect.width, rect.height, &source, rect.x, rect.y);
    }
    return bitmap.ConvertToImage();
}

// Repaints `window` and reads it back from the screen once the paint has been done (a
// repaint on GTK 3 waits for the window's next frame, so Update() alone does not wait).
inline wxImage RepaintedScreenshot(wxWindow& window, int timeoutMs = 3000) {
    {
        const EventCount<wxPaintEvent> paints(window, wxEVT_PAINT);
        window.Refresh(false);
        window.Update();
        EXPECT_TRUE(YieldUntil([&] { return paints.count() > 0; }, timeoutMs))
            << "the window did not paint";
    }
    return Screenshot(window);
}

inline std::string SaveScreenshot(const wxImage& image, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PROJECT_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
    return path;
}

// Number of distinct colours in a rectangle of the image (clipped to it).
inline std::size_t DistinctColours(const wxImage& image, wxRect rect) {
    rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    std::set<unsigned> colours;
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
        for (int x = rect.x; x < rect.GetRight() + 1; ++x)
            colours.insert((unsigned(image.GetRed(x, y)) << 16) |
                           (unsigned(image.GetGreen(x, y)) << 8) | image.GetBlue(x, y));
    return colours.size();
}

// Number of pixels inside a rectangle (clipped to the images) where two images of one
// size differ.
inline int DifferingPixels(const wxImage& a, const wxImage& b, wxRect rect) {
    rect.Intersect(wxRect(0, 0, a.GetWidth(), a.GetHeight()));
    int n = 0;
    for (int y = rect.y; y <= rect.GetBottom(); ++y)
        for (int x = rect.x; x <= rect.GetRight(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                ++n;
    return n;
}

// The screen point of a notebook tab's label, found by hit-testing along the tab row.
inline std::optional<wxPoint> TabPoint(wxNotebook* tabs, int page) {
    for (int x = 2; x < tabs->GetSize().x; x += 4)
        for (int y = 4; y < tabs->GetSize().y; y += 4)
            if (tabs->HitTest(wxPoint(x, y)) == page)
                return tabs->ClientToScreen(wxPoint(x + 8, y + 4));
    return std::nullopt;
}

// The X pointer outlives a test program: one left over a tool-bar button would give the
// next test's window that button's hover (its help text in the status bar, say). Each test
// starts with the pointer in the screen's far corner, where no test opens a window.
class PointerParkedAtStart : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        const wxSize screen = wxGetDisplaySize();
        const wxPoint corner(screen.x - 1, screen.y - 1);
        wxUIActionSimulator sim;
        sim.MouseMove(corner);
        YieldUntil([&] { return wxGetMousePosition() == corner; }, 1000);
    }
};

// Set, to the display's name as the lock spells it, for a child of a GUI test program
// that the parent runs while it holds the display (see RunGuiTests).
inline constexpr const char* kDisplayHeldByParent = "GUI_TEST_DISPLAY_HELD_BY_PARENT";

// The display's name as the lock file spells it.
inline std::string LockedDisplayName() {
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "none";
    for (char& c : display)
        if (c == '/' || c == ':') c = '_';
    return display;
}

// main() of a GUI test program: wx is started with the given application object
// (not its OnInit; the tests drive start-up themselves), an event loop is active while
// the tests run, and settings go to a throw-away file.
template <class App>
int RunGuiTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // no display needed

    // GUI test programs may run in parallel on one X server; clicks, key presses and
    // screenshots would then meet another program's windows. One at a time per display.
    // The lock file lives in the build tree, which every test program shares, so that
    // a test run leaves the temporary folder as it found it.
    const std::string display = LockedDisplayName();
    const std::string lockPath =
        (std::filesystem::path(PROJECT_BINARY_DIR) / ("gui-display-" + display + ".lock")).string();
    // A test that runs this program again for itself (under another theme, say) holds
    // the display while it waits for it: that child takes no lock of its own.
    const char* held = std::getenv(kDisplayHeldByParent);
    if (!held || std::string(held) != display) {
        const int lock = ::open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lock >= 0) ::flock(lock, LOCK_EX);  // released when the program ends
    }

    const test_support::TempFolder home("gui-test");
    ::setenv("MSTS_TOOLS_REGISTRY", (home / "registry.reg").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

    // A failed wx assertion would open a message box and stall the run; make it a test
    // failure instead.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                          const wxString& cond, const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion " << cond.utf8_str() << " in "
                                              << func.utf8_str() << ": " << msg.utf8_str();
    });
    wxApp::SetInstance(new App);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (is there an X display?)\n");
        return 1;
    }
    wxInitAllImageHandlers();
    ::testing::UnitTest::GetInstance()->listeners().Append(new PointerParkedAtStart);
    int result;
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        result = RUN_ALL_TESTS();
    }
    wxEntryCleanup();
    return result;
}

}  // namespace guitest
