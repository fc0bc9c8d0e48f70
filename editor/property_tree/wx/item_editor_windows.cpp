#include "editor/property_tree/wx/item_editor_windows.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/time.h>

#include "editor/property_tree/property_items.h"
#include "editor/property_tree/wx/unit_value_combo.h"
#include "platform/wx/wx_pixels.h"
#include "platform/wx/wx_prompter.h"

namespace tilvane {

namespace {

// An editor window may be asked to go while one of its own events is being handled
// (the owner rebuilds the page on a change): it is hidden, cut off from its item and
// deleted once the event is over.
void Retire(wxWindow* window) {
    if (!window) return;
    // While the tree window itself goes, its children go with it now: a window left
    // for later would be deleted twice.
    if (window->IsBeingDeleted() || !wxTheApp) {
        delete window;
        return;
    }
    window->Hide();
    wxTheApp->ScheduleForDestruction(window);
}

wxRect EditorRect(const plat::Rect& r, int extraHeight = 0) {
    return {r.left, r.top, r.Width() + 1, r.Height() + extraHeight};
}

// The tree's normal font, so an open editor shows its value as the row did.
wxFont NormalFont() {
    return wxFont(wxFontInfo(8.25f).FaceName("DejaVu Sans"));
}  // 11 px at 96 dpi

// True while the keyboard focus is in `window` or one of its children.
bool HoldsFocus(wxWindow* window) {
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == window) return true;
    return false;
}

// ---- edit ----------------------------------------------------------------------------

class EditCtrl : public wxTextCtrl {
public:
    EditCtrl(wxWindow* parent, int id, bool password, CEditPropertyItem* item)
        : wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize,
                     wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxBORDER_NONE |
                         (password ? wxTE_PASSWORD : 0)),
          item(item),
          password(password) {
        Hide();
        SetFont(NormalFont());
        Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Commit(); });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() == WXK_TAB)
                Commit();
            else
                e.Skip();
        });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            Commit();
        });
    }
    void Commit() {
        if (item && item->IsActive()) item->CommitChangesAndNotify();
    }
    CEditPropertyItem* item;
    bool password;
};

class WxTextEditor : public TextEditorWindow {
public:
    WxTextEditor(wxWindow* list, CEditPropertyItem& item) : list_(list), item_(item) {}
    ~WxTextEditor() override { Drop(); }

    void Open(const plat::Rect& r, const std::string& text, bool password) override {
        if (ctrl_ && ctrl_->password != password) Drop();  // the style is fixed at creation
        if (!ctrl_) ctrl_ = new EditCtrl(list_, item_.GetID(), password, &item_);
        ctrl_->ChangeValue(wxString::FromUTF8(text));
        ctrl_->SetSelection(-1, -1);
        ctrl_->ShowPosition(ctrl_->GetLastPosition());
        ctrl_->SetSize(EditorRect(r));
        ctrl_->Show();
        ctrl_->SetFocus();
    }
    void Move(const plat::Rect& r) override {
        if (ctrl_) ctrl_->SetSize(EditorRect(r));
    }
    void SetText(const std::string& text) override {
        if (ctrl_) ctrl_->ChangeValue(wxString::FromUTF8(text));
    }
    std::string GetText() const override {
        return ctrl_ ? ctrl_->GetValue().utf8_string() : std::string();
    }
    void Hide() override {
        if (!ctrl_) return;
        const bool hadFocus = HoldsFocus(ctrl_);
        ctrl_->Hide();
        if (hadFocus) list_->SetFocus();
    }
    bool IsShown() const override { return ctrl_ && ctrl_->IsShown(); }

private:
    void Drop() {
        if (!ctrl_) return;
        ctrl_->item = nullptr;
        Retire(ctrl_);
        ctrl_ = nullptr;
    }
    wxWindow* list_;
    CEditPropertyItem& item_;
    EditCtrl* ctrl_ = nullptr;
};

// ---- combo ---------------------------------------------------------------------------

class ComboCtrl : public wxComboBox {
public:
    ComboCtrl(wxWindow* parent, int id, long style, CComboPropertyItem* item)
        : wxComboBox(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                     style == kComboDropDownList ? wxCB_READONLY : wxCB_DROPDOWN),
          item(item) {
        Hide();
        SetFont(NormalFont());
        Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
            if (this->item && this->item->IsActive()) this->item->OnEditorSelect(GetSelection());
        });
        Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
            listOpen = true;
            e.Skip();
        });
        Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent& e) {
            listOpen = false;
            e.Skip();
        });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            // GTK gives the focus to the open list; only a focus that left for good
            // ends the edit.
            CallAfter([this] {
                if (listOpen || HoldsFocus(this) || !this->item || !this->item->IsActive()) return;
                this->item->CommitChangesAndNotify();
            });
        });
    }
    CComboPropertyItem* item;
    bool listOpen = false;
};

class WxComboEditor : public ComboEditorWindow {
public:
    WxComboEditor(wxWindow* list, CComboPropertyItem& item, long style)
        : list_(list), ctrl_(new ComboCtrl(list, item.GetID(), style, &item)) {}
    ~WxComboEditor() override {
        ctrl_->item = nullptr;
        Retire(ctrl_);
    }
    void SetEntries(const std::vector<ComboEntry>& entries) override {
        ctrl_->Clear();
        for (const ComboEntry& e : entries) ctrl_->Append(wxString::FromUTF8(e.text));
    }
    void Select(int index) override {
        if (index >= 0 && unsigned(index) < ctrl_->GetCount())
            ctrl_->SetSelection(index);
        else
            ctrl_->SetSelection(wxNOT_FOUND);
    }
    void Open(const plat::Rect& r, bool dropDown) override {
        ctrl_->SetSize(EditorRect(r).x, EditorRect(r).y, r.Width() + 1, wxDefaultCoord);
        ctrl_->Show();
        ctrl_->SetFocus();
        if (dropDown) ctrl_->Popup();
    }
    void Move(const plat::Rect& r) override {
        ctrl_->SetSize(r.left, r.top, r.Width() + 1, wxDefaultCoord);
    }
    void Hide() override {
        if (ctrl_->listOpen) ctrl_->Dismiss();
        const bool hadFocus = HoldsFocus(ctrl_);
        ctrl_->Hide();
        if (hadFocus) list_->SetFocus();
    }
    bool IsShown() const override { return ctrl_->IsShown(); }

private:
    wxWindow* list_;
    ComboCtrl* ctrl_;
};

// ---- unit value ----------------------------------------------------------------------

class WxUnitValueEditor : public UnitValueEditorWindow {
public:
    WxUnitValueEditor(wxWindow* list, CUnitValuePropertyItem& item)
        : list_(list),
          item_(&item),
          ctrl_(new CTilvaneeditcontrol(list, item.GetID(), &item.Model())) {
        ctrl_->Hide();
        ctrl_->SetFont(NormalFont());
        ctrl_->onDone = [this] {
            if (item_ && item_->IsActive()) item_->OnEditorDone();
        };
        // Typed text that is no number is refused through the tree's own prompter.
        ctrl_->prompts = [this]() -> plat::Prompter& {
            if (item_ && item_->GetTree() && item_->GetTree()->GetPrompter())
                return *item_->GetTree()->GetPrompter();
            return ownPrompter_;
        };
    }
    ~WxUnitValueEditor() override {
        item_ = nullptr;
        ctrl_->onDone = nullptr;
        ctrl_->prompts = nullptr;
        Retire(ctrl_);
    }
    void Open(const plat::Rect& r) override {
        ctrl_->ShowValue();
        ctrl_->FillList();
        ctrl_->SetSize(r.left, r.top, r.Width() + 1, wxDefaultCoord);
        ctrl_->Show();
        ctrl_->SetFocus();
        ctrl_->SelectAll();
    }
    void Move(const plat::Rect& r) override {
        ctrl_->SetSize(r.left, r.top, r.Width() + 1, wxDefaultCoord);
    }
    void Hide() override {
        const bool hadFocus = HoldsFocus(ctrl_);
        ctrl_->Hide();
        if (hadFocus) list_->SetFocus();
    }
    bool IsShown() const override { return ctrl_->IsShown(); }
    void ShowText() override { ctrl_->ShowValue(); }

private:
    wxWindow* list_;
    CUnitValuePropertyItem* item_;
    CTilvaneeditcontrol* ctrl_;
    plat::WxPrompter ownPrompter_;
};

// ---- colour popup --------------------------------------------------------------------

class ColourPopup : public wxPopupWindow {
public:
    ColourPopup(wxWindow* owner, CColorPropertyItem* item)
        : wxPopupWindow(owner, wxBORDER_NONE), item(item) {
        SetClientSize(CColorPropertyItem::kPopupWidth, CColorPropertyItem::kPopupHeight);
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        // The popup takes the keyboard while it is open, so that Escape reaches it. A
        // GTK window without a widget that may hold the focus drops the keys it is
        // given, and with no window manager the X server gives them to the popup.
        SetCanFocus(true);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            if (!this->item) return;
            plat::PixelBuffer picture(CColorPropertyItem::kPopupWidth,
                                      CColorPropertyItem::kPopupHeight);
            plat::Canvas canvas(picture);
            this->item->PaintPopup(canvas);
            plat::PaintPixelBuffer(dc, picture);
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (!this->item) return;
            const plat::Point p{e.GetX(), e.GetY()};
            this->item->OnPopupMouseMove(p);
            SetCursor(this->item->PopupWantsHand(p) ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
        });
        const auto press = [this](wxMouseEvent& e) {
            if (this->item)
                this->item->OnPopupButtonDown({e.GetX(), e.GetY()}, EndsTheOpeningDoubleClick(e));
        };
        Bind(wxEVT_LEFT_DOWN, press);
        // GTK may report the second press of a double click as a double click.
        Bind(wxEVT_LEFT_DCLICK, press);
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            if (!releaseSeen_) {
                releaseSeen_ = true;
                releaseStamp_ = e.GetTimestamp();
            }
            if (this->item) this->item->OnPopupButtonUp({e.GetX(), e.GetY()});
        });
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
            if (this->item) this->item->OnPopupFocusLost();
        });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() == WXK_ESCAPE && this->item)
                this->item->OnCancelEdit();
            else
                e.Skip();
        });
    }
    bool AcceptsFocus() const override { return true; }
    // The press of the click that opens the popup went to the list window.
    void Opened() {
        openedAt_ = wxGetLocalTimeMillis();
        releaseSeen_ = false;
    }
    CColorPropertyItem* item;

private:
    // Time alone decides: the events that come right after the popup opened may still
    // be placed in the list window (the X server sent them there before the popup's
    // grab took hold), so their points cannot be compared with later ones. No one aims
    // at a swatch within the double-click time of the popup's first showing.
    bool EndsTheOpeningDoubleClick(const wxMouseEvent& e) const {
        const int metric = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this);
        const long limit = metric > 0 ? metric : 400;
        // The release of the opening click carries the X server's time, as the press
        // does; before it, the time since opening is what there is.
        if (releaseSeen_) return e.GetTimestamp() - releaseStamp_ <= limit;
        return wxGetLocalTimeMillis() - openedAt_ <= limit;
    }

    wxLongLong openedAt_ = 0;
    bool releaseSeen_ = false;
    long releaseStamp_ = 0;
};

class WxColourPopup : public ColourPopupWindow {
public:
    WxColourPopup(wxWindow* list, CColorPropertyItem& item)
        : list_(list), popup_(new ColourPopup(list, &item)) {}
    ~WxColourPopup() override {
        popup_->item = nullptr;
        if (popup_->HasCapture()) popup_->ReleaseMouse();
        Retire(popup_);
    }
    void Open(const plat::Rect& r) override {
        popup_->Position(list_->ClientToScreen(wxPoint(r.left, r.top)), wxSize(0, 0));
        popup_->Opened();
        popup_->Show();
        popup_->Refresh(false);
        if (!popup_->HasCapture()) popup_->CaptureMouse();
        popup_->SetFocus();
    }
    void Hide() override {
        const bool hadFocus = HoldsFocus(popup_);
        if (popup_->HasCapture()) popup_->ReleaseMouse();
        popup_->Hide();
        if (hadFocus) list_->SetFocus();
    }
    bool IsShown() const override { return popup_->IsShown(); }
    void Repaint() override { popup_->Refresh(false); }

private:
    wxWindow* list_;
    ColourPopup* popup_;
};

}  // namespace

std::unique_ptr<TextEditorWindow> WxPropertyEditorFactory::CreateEdit(CEditPropertyItem& item) {
    return std::make_unique<WxTextEditor>(list_, item);
}

std::unique_ptr<ComboEditorWindow> WxPropertyEditorFactory::CreateCombo(CComboPropertyItem& item,
                                                                        long style) {
    return std::make_unique<WxComboEditor>(list_, item, style);
}

std::unique_ptr<UnitValueEditorWindow> WxPropertyEditorFactory::CreateUnitValueCombo(
    CUnitValuePropertyItem& item, long) {
    return std::make_unique<WxUnitValueEditor>(list_, item);
}

std::unique_ptr<ColourPopupWindow> WxPropertyEditorFactory::CreateColourPopup(
    CColorPropertyItem& item) {
    return std::make_unique<WxColourPopup>(list_, item);
}

}  // namespace tilvane
