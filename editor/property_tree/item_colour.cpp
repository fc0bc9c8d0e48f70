/*
 * Edits a colour as a row showing a swatch and its R, G, B text. Activation opens a popup with a
 * grid of fixed colours and a More Colors button that runs the platform colour dialog. The popup
 * is created on first activation and hands its paint and mouse events back here. hot_ and moreHot_
 * track the highlighted cell, firstReleaseSeen_ swallows the release of the opening click, and
 * dialogOpen_ keeps focus loss and cancel from committing while the dialog runs.
 */
#include "editor/property_tree/property_items.h"
#include "editor/property_tree/tree_text.h"
#include "platform/prompts.h"
#include "platform/text.h"

namespace tilvane {

using plat::Rgb;

// Listed row by row in the order SwatchRect lays out, eight to a row.
const std::array<plat::Colour, CColorPropertyItem::kPaletteSize>
    CColorPropertyItem::ColorPickerPalette = {
        Rgb(0, 0, 0),       Rgb(165, 42, 0),    Rgb(0, 64, 64),     Rgb(0, 85, 0),
        Rgb(0, 0, 94),      Rgb(0, 0, 139),     Rgb(75, 0, 130),    Rgb(40, 40, 40),
        Rgb(139, 0, 0),     Rgb(255, 104, 32),  Rgb(139, 139, 0),   Rgb(0, 147, 0),
        Rgb(56, 142, 142),  Rgb(0, 0, 255),     Rgb(123, 123, 192), Rgb(102, 102, 102),
        Rgb(255, 0, 0),     Rgb(255, 173, 91),  Rgb(50, 205, 50),   Rgb(60, 179, 113),
        Rgb(127, 255, 212), Rgb(125, 158, 192), Rgb(128, 0, 128),   Rgb(127, 127, 127),
        Rgb(255, 192, 203), Rgb(255, 215, 0),   Rgb(255, 255, 0),   Rgb(0, 255, 0),
        Rgb(64, 224, 208),  Rgb(192, 255, 255), Rgb(72, 0, 72),     Rgb(192, 192, 192),
        Rgb(255, 228, 225), Rgb(210, 180, 140), Rgb(255, 255, 224), Rgb(152, 251, 152),
        Rgb(175, 238, 238), Rgb(104, 131, 139), Rgb(230, 230, 250), Rgb(255, 255, 255),
};

CColorPropertyItem::~CColorPropertyItem() = default;

std::string CColorPropertyItem::GetValueText() {
    return plat::FormatC("R:%d G:%d B:%d", plat::GetRValue(colour_), plat::GetGValue(colour_),
                         plat::GetBValue(colour_));
}

int CColorPropertyItem::GetValueWidth() {
    // The extra 18 pixels leave room for the swatch that DrawValue puts before the text.
    return MeasureTreeText(TreeFont::Normal, GetValueText()).cx + 18;
}

void CColorPropertyItem::DrawValue(plat::Canvas& canvas, const plat::Rect& r) {
    const PropertyTreeColours& col = GetTree()->Colours();
    const int h = r.Height();
    // A square of the row's height less 2, with the text starting one full row height to its
    // right.
    const plat::Rect swatch{r.left, r.top + 1, r.left + h - 2, r.bottom};
    canvas.FillRect(swatch, colour_);
    DrawThinEdge(canvas, swatch, true, col.buttonShadow, col.buttonHighlight);
    const plat::Colour text = GetTree()->Host().IsTreeEnabled() ? col.windowText : col.greyText;
    DrawTreeTextLine(canvas, TreeFont::Normal, {r.left + h, r.top, r.right, r.bottom},
                     GetValueText(), text);
}

plat::Rect CColorPropertyItem::SwatchRect(int i) {
    // Eight per row at an 18-pixel pitch; for example, i = 9 is column 1, row 1, giving the square
    // 21..34 on both axes.
    const int x = (i % 8) * 18 + 3, y = (i / 8) * 18 + 3;
    return {x, y, x + 13, y + 13};  // the 13 x 13 square; its edge lies 2 pixels around it
}

int CColorPropertyItem::SwatchAt(plat::Point p) const {
    for (int i = 0; i < kPaletteSize; ++i)
        if (SwatchRect(i).Contains(p.x, p.y)) return i;
    return -1;
}

void CColorPropertyItem::OnActivate() {
    // Created only once, and only when an editor factory exists; without one the item activates
    // with no popup.
    if (!popup_ && Editors()) popup_ = Editors()->CreateColourPopup(*this);
    // Hover and release tracking start afresh on every opening.
    hot_ = -1;
    moreHot_ = false;
    firstReleaseSeen_ = false;
    if (popup_) popup_->Open(GetValueRect());
}

void CColorPropertyItem::OnCommit() {
    if (popup_) popup_->Hide();
}

void CColorPropertyItem::OnCancelEdit() {
    // While the colour dialog runs, or once the item is no longer active, cancel must not commit
    // over the dialog's result.
    if (dialogOpen_ || !IsActive()) return;
    CommitChanges();
}

void CColorPropertyItem::PaintPopup(plat::Canvas& canvas) {
    const PropertyTreeColours& col = GetTree()->Colours();
    const plat::Rect client{0, 0, kPopupWidth, kPopupHeight};
    canvas.FillRect(client, col.buttonFace);
    DrawThinEdge(canvas, client, false, col.buttonShadow, col.buttonHighlight);
    for (int i = 0; i < kPaletteSize; ++i) {
        const plat::Rect sq = SwatchRect(i);
        const plat::Rect edge{sq.left - 2, sq.top - 2, sq.right + 2, sq.bottom + 2};
        canvas.FillRect(edge, col.buttonFace);
        DrawThinEdge(canvas, edge, i == hot_, col.buttonShadow, col.buttonHighlight);
        canvas.FillRect(sq, ColorPickerPalette[std::size_t(i)]);
    }
    const plat::Rect& box = kMoreColorsBox;
    DrawThinEdge(canvas, box, moreHot_, col.buttonShadow, col.buttonHighlight);
    const char* label = "More Colors";
    const int w = MeasureTreeText(TreeFont::Normal, label).cx;
    DrawTreeTextLine(canvas, TreeFont::Normal,
                     {box.left + (box.Width() - w) / 2, box.top, box.right, box.bottom}, label,
                     col.buttonText);
}

void CColorPropertyItem::OnPopupMouseMove(plat::Point p) {
    const int hot = SwatchAt(p);
    const bool more = kMoreColorsBox.Contains(p.x, p.y);
    // Repaints only when the highlight actually moves.
    if (hot == hot_ && more == moreHot_) return;
    hot_ = hot;
    moreHot_ = more;
    if (popup_) popup_->Repaint();
}

void CColorPropertyItem::OnPopupButtonDown(plat::Point, bool endsOpeningDoubleClick) {
    // The popup opens over the value, so the second press of a double click on the
    // colour cell lands on a swatch the user has not seen yet. That press belongs to
    // the opening click as the first release did, and so does its release.
    if (endsOpeningDoubleClick) firstReleaseSeen_ = false;
}

void CColorPropertyItem::OnPopupButtonUp(plat::Point p) {
    // The first release belongs to the click that opened the popup.
    if (!firstReleaseSeen_) {
        firstReleaseSeen_ = true;
        return;
    }
    const int swatch = SwatchAt(p);
    if (swatch >= 0) {
        colour_ = ColorPickerPalette[std::size_t(swatch)];
    } else if (kMoreColorsBox.Contains(p.x, p.y)) {
        if (plat::Prompter* prompter = Prompts()) {
            CPropertyTreeCtrl* tree = GetTree();
            dialogOpen_ = true;
            // Input is disabled and the popup hidden before the modal dialog. dialogOpen_ makes
            // OnPopupFocusLost and OnCancelEdit ignore the focus change this causes.
            tree->DisableInput(true);
            if (popup_) popup_->Hide();
            // The dialog's custom colours: the current colour, then all bits set.
            plat::Prompter::CustomColours custom;
            custom.fill(0xFFFFFFFFu);
            custom[0] = colour_;
            const std::optional<plat::Colour> chosen =
                prompter->ChooseColourWithCustom(colour_, custom);
            // Cancelling the dialog leaves colour_ as it was.
            if (chosen) colour_ = *chosen;
            tree->DisableInput(false);
            dialogOpen_ = false;
        }
    }
    // Any later release commits, even one outside the swatches and button, and that closes the
    // editing.
    CommitChangesAndNotify();
}

void CColorPropertyItem::OnPopupFocusLost() {
    if (!dialogOpen_ && IsActive()) CommitChangesAndNotify();
}

void CColorPropertyItem::OnPopupClose() {
    // Commits only if the item is still active, so a close after a commit does nothing.
    if (IsActive()) CommitChangesAndNotify();
}

bool CColorPropertyItem::PopupWantsHand(plat::Point p) const {
    // The hand cursor shows over anything a release would pick.
    return SwatchAt(p) >= 0 || kMoreColorsBox.Contains(p.x, p.y);
}

}  // namespace tilvane
