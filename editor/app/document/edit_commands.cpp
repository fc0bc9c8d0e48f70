// The Edit menu's document commands: Copy into the patch clipboard, and the enabling of
// Copy and Bitmap Copy-Textures.
#include "editor/app/document/document_commands.h"
#include "editor/model/selection/patch_selection.h"

namespace tilvane {

// Each selected patch goes into the clipboard with its present texture state; nothing
// is repainted.
void DocumentCommands::OnEditCopy() {
    patchClipboard_.CopyFrom(route_.selection);
}

void DocumentCommands::OnUpdateEditCopy(plat::CommandUi& ui) const {
    ui.Enable(route_.selection.HasPatches());
}

void DocumentCommands::OnUpdateBitmapCopyTextures(plat::CommandUi& ui) const {
    ui.Enable(route_.selection.HasPatches());
}

}  // namespace tilvane
