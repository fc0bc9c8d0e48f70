// The property tree on the screen: a window holding the list window (with its scroll
// bar) over the information pane. The tree itself, with its items and rules, is the
// CPropertyTreeCtrl that Tree() answers; its notifications reach the parent window as
// EVT_PROPERTY_TREE events, synchronously.
#pragma once

#include <functional>
#include <memory>

#include <wx/window.h>

#include "editor/property_tree/property_list.h"
#include "editor/property_tree/property_tree.h"
#include "editor/property_tree/wx/item_editor_windows.h"
#include "editor/property_tree/wx/property_tree_event.h"
#include "platform/wx/wx_prompter.h"

class wxKeyEvent;
class wxPopupWindow;
class wxStaticText;

namespace tilvane {

class PropertyTreeWindow : public wxWindow, private PropertyTreeHost {
public:
    // `notify`: the notify style; without it nothing is sent.
    PropertyTreeWindow(wxWindow* parent, wxWindowID id, bool notify = true,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~PropertyTreeWindow() override;

    CPropertyTreeCtrl& Tree() { return tree_; }
    // The list window: the parent of every editor window.
    wxWindow* GetListWindow() const;
    wxWindow* GetInfoPane() const;
    // Dialogs of the colour and file rows; the default owns them by the top window.
    void SetPrompter(plat::Prompter* prompter) {
        tree_.SetPrompter(prompter ? prompter : &prompter_);
    }
    bool IsTooltipShown() const;
    bool Enable(bool enable = true) override;
    // A key the tree has no use for, pressed while the list window has the focus;
    // answers whether the owner used it (an unused one goes on as usual).
    std::function<bool(const wxKeyEvent& key)> onUnusedKey;

private:
    static constexpr int kSmallestWidth = 40;
    class ListWindow;
    class PaneWindow;

    void OnSize(wxSizeEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);
    void ReadSystemColours();
    int Notify(const PropertyTreeNotify& n);

    // PropertyTreeHost
    void InvalidateList() override;
    void UpdateListNow() override;
    void InvalidatePane() override;
    void SetScrollBar(int position, int page, int maximum) override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    void TakeFocus() override;
    void ShowTooltip(const std::string& text, plat::Point screen) override;
    void HideTooltip() override;
    plat::Point ListToScreen(plat::Point p) override;
    bool IsTreeEnabled() override;
    void EnableParent(bool enable) override;

    CPropertyTreeCtrl tree_;
    ListWindow* list_ = nullptr;
    PaneWindow* pane_ = nullptr;
    wxPopupWindow* tooltip_ = nullptr;
    wxStaticText* tooltipText_ = nullptr;
    std::unique_ptr<WxPropertyEditorFactory> editors_;
    plat::WxPrompter prompter_;
};

}  // namespace tilvane
