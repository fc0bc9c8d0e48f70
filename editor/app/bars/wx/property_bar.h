// The property bar's window: a tab row choosing between the "Object" and "Tilvane"
// pages, over the one property tree that both pages share. The frame docks it as the
// "Properties Bar" pane and builds the pages into the tree.
#pragma once

#include <functional>

#include <wx/panel.h>

class wxNotebook;

namespace tilvane {

class PropertyTreeWindow;

inline constexpr int kPropertyTreeId = 134;
inline constexpr int kPropertyTabsId = 135;
inline constexpr int kObjectTab = 0;
inline constexpr int kSettingsTab = 1;

class CPropertyBar : public wxPanel {
public:
    explicit CPropertyBar(wxWindow* parent);

    PropertyTreeWindow* Tree() const { return tree_; }
    wxNotebook* Tabs() const { return tabs_; }
    int SelectedTab() const;
    // Selects a tab without reporting it.
    void SelectTab(int tab);

    // The user chose another tab.
    std::function<void()> onTabChange;

private:
    void OnSize(wxSizeEvent& event);

    wxNotebook* tabs_ = nullptr;
    PropertyTreeWindow* tree_ = nullptr;
    bool selecting_ = false;
};

}  // namespace tilvane
