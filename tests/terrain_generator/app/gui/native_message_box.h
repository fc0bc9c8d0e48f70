// The program's message boxes are GTK's own dialogs, run by GTK's loop rather than wx's.
// A test finds the one on the screen through GTK itself (looked up at run time, as the
// program links GTK only through wx): its text, its place, its X window.
#pragma once

#include <dlfcn.h>

#include <optional>
#include <string>

#include <wx/gdicmn.h>

namespace ravok_test {

struct NativeMessageBox {
    void* window = nullptr;  // the GtkWindow
    std::string text;        // primary and secondary text together
    wxRect rect;             // on the screen
    unsigned long xid = 0;   // its X window
    bool mapped = false;
};

inline std::optional<NativeMessageBox> FindNativeMessageBox() {
    struct GList {
        void* data;
        GList* next;
        GList* prev;
    };
    const auto sym = [](const char* name) { return dlsym(RTLD_DEFAULT, name); };
    auto listToplevels = reinterpret_cast<GList* (*)()>(sym("gtk_window_list_toplevels"));
    auto listFree = reinterpret_cast<void (*)(GList*)>(sym("g_list_free"));
    auto typeName = reinterpret_cast<const char* (*)(void*)>(sym("g_type_name_from_instance"));
    auto objectGet = reinterpret_cast<void (*)(void*, const char*, ...)>(sym("g_object_get"));
    auto freeText = reinterpret_cast<void (*)(void*)>(sym("g_free"));
    auto position = reinterpret_cast<void (*)(void*, int*, int*)>(sym("gtk_window_get_position"));
    auto size = reinterpret_cast<void (*)(void*, int*, int*)>(sym("gtk_window_get_size"));
    auto isMapped = reinterpret_cast<int (*)(void*)>(sym("gtk_widget_get_mapped"));
    auto widgetWindow = reinterpret_cast<void* (*)(void*)>(sym("gtk_widget_get_window"));
    auto xid = reinterpret_cast<unsigned long (*)(void*)>(sym("gdk_x11_window_get_xid"));
    auto origin = reinterpret_cast<int (*)(void*, int*, int*)>(sym("gdk_window_get_origin"));
    if (!listToplevels || !listFree || !typeName || !objectGet || !freeText || !position || !size ||
        !isMapped || !widgetWindow || !xid || !origin)
        return std::nullopt;

    std::optional<NativeMessageBox> found;
    GList* windows = listToplevels();
    for (GList* w = windows; w && !found; w = w->next) {
        if (std::string(typeName(w->data)) != "GtkMessageDialog") continue;
        NativeMessageBox box;
        box.window = w->data;
        for (const char* property : {"text", "secondary-text"}) {
            char* text = nullptr;
            objectGet(w->data, property, &text, nullptr);
            if (text) box.text += text;
            freeText(text);
        }
        box.mapped = isMapped(w->data) != 0;
        int x = 0, y = 0, width = 0, height = 0;
        position(w->data, &x, &y);
        size(w->data, &width, &height);
        if (void* gdk = widgetWindow(w->data)) {
            box.xid = xid(gdk);
            origin(gdk, &x, &y);  // the client area, as the screen has it
        }
        box.rect = wxRect(x, y, width, height);
        found = box;
    }
    listFree(windows);
    return found;
}

// GTK's response numbers of the buttons a message box may have.
enum class BoxButton { Ok = -5, Cancel = -6, Yes = -8, No = -9 };

// The centre on the screen of the box's button `button`, when GTK tells where it is.
inline std::optional<wxPoint> ButtonCentre(const NativeMessageBox& box, BoxButton button) {
    struct Allocation {
        int x, y, width, height;
    };
    const auto sym = [](const char* name) { return dlsym(RTLD_DEFAULT, name); };
    auto forResponse =
        reinterpret_cast<void* (*)(void*, int)>(sym("gtk_dialog_get_widget_for_response"));
    auto allocation =
        reinterpret_cast<void (*)(void*, Allocation*)>(sym("gtk_widget_get_allocation"));
    auto widgetWindow = reinterpret_cast<void* (*)(void*)>(sym("gtk_widget_get_window"));
    auto origin = reinterpret_cast<int (*)(void*, int*, int*)>(sym("gdk_window_get_origin"));
    if (!forResponse || !allocation || !widgetWindow || !origin || !box.window) return std::nullopt;
    void* widget = forResponse(box.window, static_cast<int>(button));
    if (!widget) return std::nullopt;
    Allocation a{};
    allocation(widget, &a);
    void* gdk = widgetWindow(widget);
    if (!gdk || a.width <= 1 || a.height <= 1) return std::nullopt;
    int x = 0, y = 0;
    origin(gdk, &x, &y);  // a button draws on its parent's window; its place is in that
    return wxPoint(x + a.x + a.width / 2, y + a.y + a.height / 2);
}

inline std::optional<wxPoint> OkButtonCentre(const NativeMessageBox& box) {
    return ButtonCentre(box, BoxButton::Ok);
}

// Ends a message box that a click did not close, so that a test does not wait for ever.
inline void RespondToNativeMessageBox(const NativeMessageBox& box, BoxButton button) {
    auto respond =
        reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    if (respond) respond(box.window, static_cast<int>(button));
}

}  // namespace ravok_test
