// The map view's keyboard: Tab and the digit keys show and hide view layers, Enter
// assigns the palette's texture, comma and full stop turn and mirror the selected
// patches' textures, and the arrow keys go on to the palette, which moves its current
// texture with them.
#include <cstddef>

#include "editor/app/map_view/map_view_controller.h"
#include "editor/app/palette/palette.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app_settings.h"
#include "editor/app/state/update_hints.h"

namespace tilvane {

namespace {

constexpr int kVkDigit0 = '0';
constexpr int kVkDigit9 = '9';
// Ctrl with a digit reaches the second ten slots; only the first of them (Ctrl+1,
// Water) is a layer, the others are kept but never drawn.
constexpr int kCtrlSlotOffset = 10;

}  // namespace

void CMapViewController::RefreshAfterLayerChange() {
    frame_->RefreshProperties(nullptr);
    OnUpdate(this, kHintRepaintAll, {});
    if (document_) document_->Views().UpdateAllViews(this, kHintRepaintAll);
}

void CMapViewController::OnKeyDown(int key, const MapKeyModifiers& modifiers) {
    auto& layers = app_.settings.viewLayers;
    if (key == kVkTab) {
        for (int i = 0; i < kViewLayerCount; ++i) {
            ViewLayerSetting& layer = layers[std::size_t(i)];
            if (layer.tab == 1) layer.show = layer.show == 0 ? 1 : 0;
        }
        RefreshAfterLayerChange();
    } else if (key == kVkReturn) {
        RunCommand(ids::kAssignSelectedAce);
    } else if (key >= kVkLeft && key <= kVkDown) {
        if (document_)
            document_->Views().UpdateAllViews(
                this, HintForwardKeyToPalette,
                plat::HintKey{key, modifiers.shift, modifiers.ctrl, modifiers.alt});
    } else if (key >= kVkDigit0 && key <= kVkDigit9) {
        int slot = key == kVkDigit0 ? 9 : key - '1';
        if (modifiers.ctrl) slot += kCtrlSlotOffset;
        ViewLayerSetting& layer = layers[std::size_t(slot)];
        layer.show = 1 - layer.show;
        RefreshAfterLayerChange();
    } else if (key == kVkComma) {
        RunCommand(modifiers.shift ? ids::kMirrorHorizontal : ids::kRotate270);
    } else if (key == kVkPeriod) {
        RunCommand(modifiers.shift ? ids::kMirrorVertical : ids::kRotate90);
    }
}

}  // namespace tilvane
