/*
 * Keeps a row of named check boxes, each option holding two bits in one word: bit 2i is checked
 * and bit 2i+1 is greyed. AddOption fills the options in order, DrawValue lays them out left to
 * right and records each box's hit rectangle, and a mouse release toggles whichever box it lands
 * in.
 */
#include "editor/property_tree/property_items.h"
#include "editor/property_tree/tree_text.h"

namespace tilvane {

void CCheckSetPropertyItem::AddOption(int state, std::string name) {
    // Options past kMaxOptions are dropped silently.
    if (count_ >= kMaxOptions) return;
    // Only the low two bits of state are kept; for example, option 2 with state 3 sets bits 4 and
    // 5.
    bits_ |= unsigned(state & 3) << (2 * count_);
    names_[std::size_t(count_)] = std::move(name);
    ++count_;
}

void CCheckSetPropertyItem::DrawValue(plat::Canvas& canvas, const plat::Rect& r) {
    const plat::Colour colour =
        IsReadOnly() ? GetTree()->Colours().greyText : GetTree()->Colours().windowText;
    int x = r.left;
    for (int i = 0; i < count_; ++i) {
        const std::string& name = names_[std::size_t(i)];
        const int nameWidth = MeasureTreeText(TreeFont::Normal, name).cx;
        DrawTreeTextLine(canvas, TreeFont::Normal, {x, r.top, x + nameWidth + 1, r.bottom}, name,
                         colour);
        const int boxLeft = x + nameWidth + 5;
        const bool checked = bits_ & (1u << (2 * i));
        const bool greyed = bits_ & (2u << (2 * i));
        // A greyed option is drawn filled as well as greyed, whatever its checked bit.
        DrawCheckBoxFrame(canvas, {boxLeft, r.top, boxLeft + 14, r.top + 14}, checked || greyed,
                          greyed);
        // Recorded relative to the value rectangle's top-left, so OnValueButtonUp expects points
        // in that frame; until DrawValue runs, no box can be hit.
        boxes_[std::size_t(i)] = {boxLeft - r.left, 0, boxLeft - r.left + 14, 14};
        x = boxLeft + 19;
    }
}

void CCheckSetPropertyItem::OnValueButtonUp(plat::Point p) {
    for (int i = 0; i < count_; ++i)
        if (boxes_[std::size_t(i)].Contains(p.x, p.y)) {
            // Flips checked and clears greyed, so a greyed box becomes checked or unchecked
            // depending on its checked bit.
            bits_ ^= 1u << (2 * i);
            bits_ &= ~(2u << (2 * i));
        }
    // Commits even when the release hit no box.
    CommitChangesAndNotify();
}

}  // namespace tilvane
