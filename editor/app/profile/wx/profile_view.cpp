/*
 * One scrolled canvas serves two modes. Outside texture editing it draws the selected track
 * piece's profile; in texture editing it is the window of the texture palette. It acts as its own
 * PaletteHost, turning the controller's requests into partial refreshes, key forwards and virtual
 * sizes. Every paint fills a client-sized pixel buffer through a canvas whose origin is the scroll
 * position, then copies it to the window. The palette's commands live in commands_, which a click
 * hands to the frame through Activate.
 */
#include "editor/app/profile/wx/profile_view.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/app/palette/ace_rename.h"
#include "editor/app/palette/wx/ace_rename_dialog.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/track/network/track_network.h"
#include "platform/canvas.h"
#include "platform/prompts.h"
#include "platform/wx/wx_command_ids.h"
#include "platform/wx/wx_pixels.h"
#include "platform/wx/wx_prompter.h"

namespace tilvane {

namespace {
// The tooltip sits this far right of and below the cursor.
constexpr int kTooltipOffset = 15;

bool TextureEditing() {
    return TheApp().editorMode == kEditorModeTexture;
}
}  // namespace

CProfileView::CProfileView(wxWindow* parent)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS) {
    SetBackgroundColour(*wxWHITE);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Until SetPalette is called the controller works on the view's own empty list and pointer, so
    // palette_ is never null.
    palette_ = std::make_unique<PaletteController>(ownTextures_, ownCurrent_,
                                                   static_cast<PaletteHost&>(*this));
    // One scroll unit per pixel, so the pixel scroll sizes from the palette and the profile map
    // directly onto scroll positions.
    SetScrollRate(1, 1);
    SetVirtualSize(1000, 1000);
    Bind(wxEVT_PAINT, &CProfileView::OnPaint, this);
    Bind(wxEVT_SIZE, &CProfileView::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CProfileView::OnLeftDown, this);
    // Focus and activation happen on the press, so the context menu opened on release finds the
    // view's commands already routed.
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
        SetFocus();
        Activate();
        e.Skip();
    });
    Bind(wxEVT_RIGHT_UP, &CProfileView::OnRightUp, this);
    Bind(wxEVT_KEY_DOWN, &CProfileView::OnKeyDown, this);
    Bind(wxEVT_MOTION, &CProfileView::OnMouseMove, this);
    Bind(wxEVT_LEAVE_WINDOW, &CProfileView::OnLeave, this);

    using namespace palette_cmd;
    // Each update handler greys its item outside texture editing and otherwise asks the
    // controller.
    auto whenPalette = [this](int id) {
        return [this, id](plat::CommandUi& ui) {
            ui.enabled = TextureEditing() && palette_->IsCommandEnabled(id);
        };
    };
    commands_.On(kIncreaseAceSize, [this] { palette_->OnIncreaseAceSize(); });
    commands_.OnUpdate(kIncreaseAceSize, whenPalette(kIncreaseAceSize));
    commands_.On(kDecreaseAceSize, [this] { palette_->OnDecreaseAceSize(); });
    commands_.OnUpdate(kDecreaseAceSize, whenPalette(kDecreaseAceSize));
    commands_.On(kRemoveSelectedAce, [this] { palette_->OnRemoveSelectedAce(); });
    commands_.OnUpdate(kRemoveSelectedAce, whenPalette(kRemoveSelectedAce));
    commands_.On(kRemoveAllAces, [this] { palette_->OnRemoveAllAces(); });
    commands_.OnUpdate(kRemoveAllAces, whenPalette(kRemoveAllAces));
    commands_.On(kRenameSelectedAce, [this] { OnRenameSelectedAce(); });
    commands_.OnUpdate(kRenameSelectedAce, whenPalette(kRenameSelectedAce));
}

CProfileView::~CProfileView() {
    // Removes the chain-freed listener so the network cannot call into a destroyed view.
    SetTrackNetwork(nullptr, nullptr);
    if (tooltip_) tooltip_->Destroy();
}

void CProfileView::SetTrackNetwork(CTrackNetwork* network,
                                   std::function<const CTrackPiece*()> selectedPiece) {
    // A listener id of 0 stands for no listener. The old network's listener is removed before the
    // pointer changes.
    if (network_ && networkListener_) network_->RemoveChainFreedListener(networkListener_);
    network_ = network;
    networkListener_ = 0;
    selectedPiece_ = std::move(selectedPiece);
    // The remembered piece belonged to the previous network, so it is forgotten before a piece of
    // the new one can be measured.
    trackProfile_.Forget();
    if (network_)
        networkListener_ = network_->AddChainFreedListener(
            [this](const CTrackChain& c) { trackProfile_.OnChainFreed(c); });
    Refresh();
}

void CProfileView::SetPalette(CTextureList& textures, CTextureRecord*& currentTexture) {
    // The replacement controller starts at the default cell size, so it is given the current width
    // and laid out at once.
    palette_ = std::make_unique<PaletteController>(textures, currentTexture,
                                                   static_cast<PaletteHost&>(*this));
    palette_->SetClientWidth(GetClientSize().x);
    palette_->RecalcLayout();
}

void CProfileView::Activate() {
    if (onActivate_) onActivate_(&commands_);
}

plat::Point CProfileView::ViewPoint(wxPoint client) const {
    const wxPoint v = CalcUnscrolledPosition(client);
    return {v.x, v.y};
}

void CProfileView::OnPaint(wxPaintEvent&) {
    // The paint DC is created before the early return, so even an empty client area ends the paint
    // event properly.
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0) return;
    plat::PixelBuffer buffer(client.x, client.y);
    buffer.Fill(plat::Rgb(255, 255, 255));
    if (!TextureEditing()) {
        const CTrackPiece* selected = selectedPiece_ ? selectedPiece_() : nullptr;
        // Once no piece is selected, the piece remembered before is dropped.
        if (!selected) trackProfile_.Forget();  // deselected: a later piece is measured afresh
        if (network_ && selected) {
            plat::Canvas canvas(buffer);
            const wxPoint origin = CalcUnscrolledPosition(wxPoint(0, 0));
            canvas.SetWindowOrigin({origin.x, origin.y});
            const plat::Rect visible{origin.x, origin.y, origin.x + client.x, origin.y + client.y};
            // A piece shown for the first time answers its scroll sizes instead of drawing. The
            // view scrolls horizontally to the piece, keeps the vertical position and asks for
            // another paint. The buffer stays white this time.
            if (const auto scroll =
                    PaintTrackProfile(trackProfile_, *network_, selected, canvas, visible)) {
                SetVirtualSize(std::max(1, scroll->width), std::max(1, scroll->height));
                Scroll(scroll->x, GetViewStart().y);
                Refresh();
            }
        }
    } else {
        plat::Canvas canvas(buffer);
        const wxPoint origin = CalcUnscrolledPosition(wxPoint(0, 0));
        canvas.SetWindowOrigin({origin.x, origin.y});
        // Only the cells that meet the update box are drawn. The box is moved into view
        // coordinates first.
        const wxRect box = GetUpdateRegion().GetBox();
        const wxPoint at = CalcUnscrolledPosition(box.GetTopLeft());
        palette_->Draw(canvas, {at.x, at.y, at.x + box.width, at.y + box.height}, season_,
                       TheApp().settings.colors[1]);
    }
    plat::PaintPixelBuffer(dc, buffer);
}

void CProfileView::OnSize(wxSizeEvent& event) {
    // The width is recorded in both modes, so a later switch to texture editing lays out
    // correctly. Skip lets the scrolled window adjust its scroll bars.
    palette_->SetClientWidth(GetClientSize().x);
    if (TextureEditing()) palette_->RecalcLayout();
    event.Skip();
}

void CProfileView::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    Activate();
    if (TextureEditing()) palette_->OnLButtonDown(ViewPoint(event.GetPosition()));
    event.Skip();
}

std::unique_ptr<wxMenu> CProfileView::BuildContextMenu() {
    using namespace palette_cmd;
    auto menu = std::make_unique<wxMenu>();
    const std::pair<int, const char*> items[] = {
        {kInsertAce, "Insert ACE Texture"},          {kRemoveAllAces, "Remove all ACEs"},
        {kRemoveSelectedAce, "Remove Selected ACE"}, {kRenameSelectedAce, "Rename Selected ACE"},
        {kIncreaseAceSize, "Increase  ACE size"},    {kDecreaseAceSize, "Decrease ACE size"}};
    for (const auto& [id, text] : items) {
        menu->Append(plat::WxIdForCommand(id), text);
        // The enabled state is taken from the controller when the menu is built, so it matches the
        // current selection.
        menu->Enable(plat::WxIdForCommand(id), palette_->IsCommandEnabled(id));
    }
    return menu;
}

void CProfileView::OnRightUp(wxMouseEvent& event) {
    if (!TextureEditing()) return;
    HideTooltip();
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    // The popup menu is destroyed with the unique_ptr when PopupMenu returns.
    PopupMenu(menu.get(), event.GetPosition());
}

void CProfileView::OnKeyDown(wxKeyEvent& event) {
    int vk = 0;
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
        vk = kVkLeft;
        break;
    case WXK_UP:
        vk = kVkUp;
        break;
    case WXK_RIGHT:
        vk = kVkRight;
        break;
    case WXK_DOWN:
        vk = kVkDown;
        break;
    case WXK_TAB:
        vk = kVkTab;
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        vk = kVkReturn;
        break;
    // Shift+comma reports '<' or ',' depending on the layout.
    case ',':
    case '<':
        vk = kVkComma;
        break;
    case '.':
    case '>':
        vk = kVkPeriod;
        break;
    default:
        break;
    }
    if (vk != 0 && TextureEditing()) {
        // The modifiers are held only while the palette handles the key, because ForwardKeyToMap,
        // called from inside that handling, copies them into the forwarded key. Forwards made at
        // other times carry none.
        keyModifiers_ = {0, event.ShiftDown(), event.ControlDown(), event.AltDown()};
        OnKeyDownVk(vk);
        keyModifiers_ = {};
    } else
        event.Skip();
}

void CProfileView::OnKeyDownVk(int vk) {
    // The mode is checked again, so outside texture editing nothing happens.
    if (TextureEditing()) palette_->OnKeyDown(vk);
}

void CProfileView::OnMouseMove(wxMouseEvent& event) {
    // Skip comes first, so the event goes on even when no tooltip is shown.
    event.Skip();
    if (!TextureEditing()) return;
    CTextureRecord* over = palette_->TextureAt(ViewPoint(event.GetPosition()));
    if (!over) {
        HideTooltip();
        return;
    }
    // The tooltip window and its label are created once, on first hover, and reused. The
    // destructor destroys the popup.
    if (!tooltip_) {
        tooltip_ = new wxPopupWindow(this, wxBORDER_SIMPLE);
        tooltip_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
        tooltipText_ = new wxStaticText(tooltip_, wxID_ANY, wxString());
        tooltipText_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    }
    tooltipText_->SetLabel(wxString::FromUTF8(over->name));
    tooltipText_->SetPosition(wxPoint(3, 2));
    // 6 × 4 pixels of padding match the label's 3, 2 offset, so the label has 3 pixels at each
    // side and 2 above and below.
    tooltip_->SetClientSize(tooltipText_->GetBestSize() + wxSize(6, 4));
    tooltip_->Position(
        ClientToScreen(event.GetPosition()) + wxPoint(kTooltipOffset, kTooltipOffset),
        wxSize(0, 0));
    if (!tooltip_->IsShown()) tooltip_->Show();
}

void CProfileView::OnLeave(wxMouseEvent& event) {
    HideTooltip();
    event.Skip();
}

void CProfileView::HideTooltip() {
    if (tooltip_ && tooltip_->IsShown()) tooltip_->Hide();
}

bool CProfileView::IsTooltipShown() const {
    return tooltip_ && tooltip_->IsShown();
}

void CProfileView::OnRenameSelectedAce() {
    CTextureRecord* texture = palette_->Current();
    if (!texture) return;
    std::string typed;
    {
        // The dialog lives only in this block, so it is gone before any message box below appears.
        CDialogAcerename dialog(this, texture->name);
        if (dialog.ShowModal() != wxID_OK) return;
        typed = dialog.Name();
    }
    const std::string name = AceFileNameFromTyped(typed);
    // An empty typed name cancels the rename. Whether a name is acceptable is decided by
    // onRenameTexture, which also supplies the message shown on refusal.
    if (name.empty()) return;
    if (!onRenameTexture) return;
    const TextureRenameResult result = onRenameTexture(*texture, name);
    if (!result.renamed) {
        plat::WxPrompter fallback(this);
        (prompter_ ? *prompter_ : static_cast<plat::Prompter&>(fallback)).Message(result.message);
        return;
    }
    if (onRefreshProperties) onRefreshProperties();
    Refresh();
}

void CProfileView::RepaintCell(const plat::Rect& cell) {
    // The cell is moved from view to client coordinates and clipped to the client area. false
    // means it is repainted without erasing.
    const wxPoint at = CalcScrolledPosition(wxPoint(cell.left, cell.top));
    RefreshRect(wxRect(at.x, at.y, cell.right - cell.left, cell.bottom - cell.top)
                    .Intersect(wxRect(GetClientSize())),
                false);
}

void CProfileView::ForwardKeyToMap(int virtualKey) {
    if (!onForwardKey) return;
    plat::HintKey key = keyModifiers_;
    key.virtualKey = virtualKey;
    onForwardKey(key);
}

void CProfileView::SetScrollSizes(const PaletteScrollSize& size) {
    // A new virtual size changes the layout of every cell, so the whole view is repainted.
    SetVirtualSize(size.width, size.height);
    Refresh();
}

}  // namespace tilvane
