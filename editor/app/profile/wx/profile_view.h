// The upper pane of the main frame's splitter: the texture palette in texture editing
// (the track profile in track editing comes with the track network). The palette's
// rules are PaletteController's; this window paints it, feeds it mouse and keys, shows
// its context menu and tooltip, and asks for a texture's new name.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/menu.h>
#include <wx/scrolwin.h>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/app/palette/palette.h"
#include "editor/app/profile/track_profile_state.h"
#include "platform/command_router.h"
#include "platform/document_hints.h"

class wxPopupWindow;
class wxStaticText;

namespace plat {
class Prompter;
}

namespace tilvane {

class CTrackNetwork;

class CProfileView : public wxScrolledCanvas, private PaletteHost {
public:
    explicit CProfileView(wxWindow* parent);
    ~CProfileView() override;

    plat::CommandMap& commands() { return commands_; }
    void SetOnActivate(std::function<void(plat::CommandTarget*)> onActivate) {
        onActivate_ = std::move(onActivate);
    }

    // The document's texture list and current texture (not owned); until a document
    // gives them, the view's own empty ones.
    void SetPalette(CTextureList& textures, CTextureRecord*& currentTexture);
    PaletteController& Palette() { return *palette_; }
    void SetSeason(int season) { season_ = season; }
    void UsePrompter(plat::Prompter* prompter) { prompter_ = prompter; }

    // The route's track network and its selected piece, for the profile of track
    // editing (not owned; none until a route is loaded). The view forgets the piece it
    // shows whenever the network frees it.
    void SetTrackNetwork(CTrackNetwork* network, std::function<const CTrackPiece*()> selectedPiece);
    const TrackProfileState& TrackProfile() const { return trackProfile_; }

    // Update hint 14 with a key for the map view, with the modifiers held when it was
    // pressed here (Shift turns a rotation into a mirror there).
    std::function<void(const plat::HintKey& key)> onForwardKey;
    // The texture takes the new name: the document's rename operation, which also
    // renames the shader slots, or refuses the name with a message. After a rename the
    // frame rebuilds the property page.
    std::function<TextureRenameResult(CTextureRecord& texture, const std::string& newName)>
        onRenameTexture;
    std::function<void()> onRefreshProperties;

    // Hint 32 from the map view: the key as if pressed here.
    void OnForwardedKey(int virtualKey) { OnKeyDownVk(virtualKey); }
    void RecalcLayout() { palette_->RecalcLayout(); }
    bool IsTooltipShown() const;
    // The context menu as it would be shown now (built afresh each time).
    std::unique_ptr<wxMenu> BuildContextMenu();

    void OnRenameSelectedAce();

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnKeyDownVk(int virtualKey);
    void Activate();
    void HideTooltip();
    plat::Point ViewPoint(wxPoint client) const;

    // PaletteHost
    void RepaintCell(const plat::Rect& cell) override;
    void ForwardKeyToMap(int virtualKey) override;
    void SetScrollSizes(const PaletteScrollSize& size) override;

    plat::CommandMap commands_;
    std::function<void(plat::CommandTarget*)> onActivate_;
    CTextureList ownTextures_;
    CTextureRecord* ownCurrent_ = nullptr;
    std::unique_ptr<PaletteController> palette_;
    int season_ = kSeasonSummer;
    plat::Prompter* prompter_ = nullptr;
    CTrackNetwork* network_ = nullptr;
    int networkListener_ = 0;
    std::function<const CTrackPiece*()> selectedPiece_;
    TrackProfileState trackProfile_;
    // The modifiers of the key being handled, for the keys passed on to the map view.
    plat::HintKey keyModifiers_;
    wxPopupWindow* tooltip_ = nullptr;
    wxStaticText* tooltipText_ = nullptr;
};

}  // namespace tilvane
