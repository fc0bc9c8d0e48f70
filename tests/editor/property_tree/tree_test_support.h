// A property tree without a display for the tests: a host that records what the tree
// asks of its windows, a listener that records notifications and answers vetoes, and
// fake editor windows.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "editor/property_tree/item_editors.h"
#include "editor/property_tree/property_items.h"
#include "editor/property_tree/property_list.h"
#include "editor/property_tree/property_tree.h"

namespace tilvane::testing {

// ListToScreen shifts by (1000, 2000), so a tooltip position shows which list point it came from.
// For example, list (18, 17) becomes screen (1018, 2017). Tooltips keep every text but only the
// last position.
struct RecordingHost : PropertyTreeHost {
    int captures = 0;
    int releases = 0;
    std::vector<std::string> tooltips;
    plat::Point tooltipAt{};
    int hides = 0;
    // Cleared by a test to make IsTreeEnabled report a disabled tree.
    bool enabled = true;
    void CaptureMouse() override { ++captures; }
    void ReleaseMouse() override { ++releases; }
    void ShowTooltip(const std::string& text, plat::Point screen) override {
        tooltips.push_back(text);
        tooltipAt = screen;
    }
    void HideTooltip() override { ++hides; }
    plat::Point ListToScreen(plat::Point p) override { return {p.x + 1000, p.y + 2000}; }
    bool IsTreeEnabled() override { return enabled; }
};

struct Notice {
    int code;
    CPropertyItem* item;
    // The defaulted comparison lets tests compare whole notice vectors with EXPECT_EQ.
    bool operator==(const Notice&) const = default;
};

// Stands in for a text editor. A test types by writing `text`, and Open overwrites it with the
// item's current text.
struct FakeEdit : TextEditorWindow {
    std::string text;
    bool shown = false;
    int opens = 0;
    void Open(const plat::Rect&, const std::string& t, bool) override {
        text = t;
        shown = true;
        ++opens;
    }
    void Move(const plat::Rect&) override {}
    void SetText(const std::string& t) override { text = t; }
    std::string GetText() const override { return text; }
    void Hide() override { shown = false; }
    bool IsShown() const override { return shown; }
};

struct FakeCombo : ComboEditorWindow {
    std::vector<ComboEntry> entries;
    // -1 until the tree selects an entry.
    int selection = -1;
    bool shown = false;
    bool dropped = false;
    void SetEntries(const std::vector<ComboEntry>& e) override { entries = e; }
    void Select(int index) override { selection = index; }
    void Open(const plat::Rect&, bool dropDown) override {
        shown = true;
        dropped = dropDown;
    }
    void Move(const plat::Rect&) override {}
    void Hide() override { shown = false; }
    bool IsShown() const override { return shown; }
};

struct FakeUnitCombo : UnitValueEditorWindow {
    bool shown = false;
    void Open(const plat::Rect&) override { shown = true; }
    void Move(const plat::Rect&) override {}
    void Hide() override { shown = false; }
    bool IsShown() const override { return shown; }
    void ShowText() override {}
};

struct FakeColourPopup : ColourPopupWindow {
    bool shown = false;
    void Open(const plat::Rect&) override { shown = true; }
    void Hide() override { shown = false; }
    bool IsShown() const override { return shown; }
    void Repaint() override {}
};

// Hands out fakes and keeps pointers to them for the test to drive.
struct FakeEditors : PropertyEditorFactory {
    // The maps are keyed by item address. Each pointer is valid only while the tree holds the
    // editor it was given, and a second create for the same item replaces the entry.
    std::map<CPropertyItem*, FakeEdit*> edits;
    std::map<CPropertyItem*, FakeCombo*> combos;
    std::map<CPropertyItem*, FakeUnitCombo*> units;
    std::map<CPropertyItem*, FakeColourPopup*> popups;
    std::unique_ptr<TextEditorWindow> CreateEdit(CEditPropertyItem& item) override {
        auto e = std::make_unique<FakeEdit>();
        edits[&item] = e.get();
        return e;
    }
    std::unique_ptr<ComboEditorWindow> CreateCombo(CComboPropertyItem& item, long) override {
        auto e = std::make_unique<FakeCombo>();
        combos[&item] = e.get();
        return e;
    }
    std::unique_ptr<UnitValueEditorWindow> CreateUnitValueCombo(CUnitValuePropertyItem& item,
                                                                long) override {
        auto e = std::make_unique<FakeUnitCombo>();
        units[&item] = e.get();
        return e;
    }
    std::unique_ptr<ColourPopupWindow> CreateColourPopup(CColorPropertyItem& item) override {
        auto e = std::make_unique<FakeColourPopup>();
        popups[&item] = e.get();
        return e;
    }
};

// A 300 x 400 tree (the list window 300 x 350) with the notify style and a recording
// listener; `veto` lists the (code, item) pairs the owner answers with 1.
struct TreeFixture {
    CPropertyTreeCtrl tree;
    RecordingHost host;
    FakeEditors editors;
    std::vector<Notice> notices;
    std::vector<Notice> veto;

    // The host and factory are set before OnSize, which sizes the tree at 300 x 400.
    TreeFixture() {
        tree.SetHost(&host);
        tree.SetEditorFactory(&editors);
        tree.SetNotify(true);
        tree.SetListener([this](const PropertyTreeNotify& n) {
            // Each notification is recorded before the veto check, so vetoed ones still show in
            // `notices`.
            notices.push_back({n.code, n.item});
            for (const Notice& v : veto)
                if (v.code == n.code && (v.item == nullptr || v.item == n.item)) return 1;
            return 0;
        });
        tree.OnSize(300, 400);
    }

    // A null parent inserts at the top level. The label is set after insertion, and the typed
    // pointer returned lets tests reach subclass members.
    template <class T = CPropertyItem>
    T* Add(const std::string& label, CPropertyItem* parent = nullptr) {
        T* item = tree.Insert(std::make_unique<T>(), parent);
        item->SetLabelText(label);
        return item;
    }

    // Keeps only the codes, in arrival order, for tests that don't care which item was named.
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Notice& n : notices) codes.push_back(n.code);
        return codes;
    }

    // Rows are 18 pixels high; row r (0-based, from the top, no scrolling) is centred
    // at y = 18 r + 9.
    static plat::Point Row(int r, int x) { return {x, 18 * r + 9}; }
};

}  // namespace tilvane::testing
