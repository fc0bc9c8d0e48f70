// The wx editor windows that property rows open over their value area, all children
// (or popups) of the tree's list window.
#pragma once

#include "editor/property_tree/item_editors.h"

class wxWindow;

namespace tilvane {

class WxPropertyEditorFactory : public PropertyEditorFactory {
public:
    explicit WxPropertyEditorFactory(wxWindow* listWindow) : list_(listWindow) {}

    std::unique_ptr<TextEditorWindow> CreateEdit(CEditPropertyItem& item) override;
    std::unique_ptr<ComboEditorWindow> CreateCombo(CComboPropertyItem& item, long style) override;
    std::unique_ptr<UnitValueEditorWindow> CreateUnitValueCombo(CUnitValuePropertyItem& item,
                                                                long style) override;
    std::unique_ptr<ColourPopupWindow> CreateColourPopup(CColorPropertyItem& item) override;

private:
    wxWindow* list_;
};

}  // namespace tilvane
