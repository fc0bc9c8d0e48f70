#include "editor/app/bars/wx/editor_tool_bars.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include "editor/property_tree/wx/unit_value_combo.h"
#include "platform/wx/wx_command_ids.h"

namespace tilvane {

namespace {

int WxId(int command) {
    return plat::WxIdForCommand(command);
}

// A 12-pixel sans-serif face, as the bars' controls had.
std::unique_ptr<wxFont> BarFont() {
    return std::make_unique<wxFont>(wxFontInfo(wxSize(0, 12)).Family(wxFONTFAMILY_SWISS));
}

// A static of the slot's width, 3 pixels below the slot's top. The widths were chosen
// for another system's font: a text this one draws wider gets the room it needs.
wxControl* SlotStatic(wxToolBar* bar, int id, const char* text, int width, const wxFont& font) {
    auto* holder =
        new wxControl(bar, wxID_ANY, wxDefaultPosition, wxSize(width, 22), wxBORDER_NONE);
    auto* label = new wxStaticText(holder, WxId(id), text, wxPoint(0, 3), wxSize(width, -1));
    label->SetFont(font);
    label->SetSize(std::max(width, label->GetTextExtent(text).x), -1);
    holder->SetSize(label->GetSize().x, 22);
    return holder;
}

// A track field in the bar's font, as wide as its slot or as its longest text needs here
// (the field's button and frame included).
CTilvaneeditcontrol* TrackField(wxToolBar* bar, int id, UnitValueEdit* model, int width,
                                const char* longest, const wxFont& font) {
    auto* field =
        new CTilvaneeditcontrol(bar, WxId(id), model, wxDefaultPosition, wxSize(width, -1));
    field->SetFont(font);
    const int needed = field->GetSizeFromTextSize(field->GetTextExtent(longest).x).x;
    field->SetMinSize(wxSize(std::max(width, needed), -1));
    field->SetSize(std::max(width, needed), -1);
    return field;
}

// Three small pictures for the buttons that no command handles: a straight, a curve
// and a switch, drawn here since the bars carry no resource bitmap.
wxBitmap TrackPicture(int which) {
    wxBitmap bmp(16, 15);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxLIGHT_GREY_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 2));
    if (which == 0) dc.DrawLine(8, 1, 8, 14);
    if (which == 1) dc.DrawArc(14, 1, 2, 14, 14, 14);
    if (which == 2) {
        dc.DrawLine(5, 1, 5, 14);
        dc.DrawLine(5, 14, 12, 1);
    }
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

// The position bar's last button has no picture: a clear one of the buttons' size.
wxBitmap NoPicture() {
    wxImage image(16, 15);
    image.InitAlpha();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) image.SetAlpha(x, y, 0);
    return wxBitmap(image);
}

// The bar asks for the state of every slot, controls included. Only its buttons are
// commands, which the frame's command bridge answers; a control's slot is enabled as
// `enabled` says.
void AnswerControlUpdates(wxToolBar* bar, std::function<bool(int wxId)> enabled) {
    bar->Bind(wxEVT_UPDATE_UI, [bar, enabled](wxUpdateUIEvent& e) {
        const wxToolBarToolBase* tool = bar->FindById(e.GetId());
        if (tool && tool->IsControl()) {
            e.Enable(enabled(e.GetId()));
            return;
        }
        e.Skip();
    });
}

void ShowField(CTilvaneeditcontrol* c, const ValueField& f) {
    c->Enable(f.enabled);
    if (f.model.text.empty())
        c->ChangeValue(wxString());
    else
        c->ShowValue();
}

}  // namespace

CTrackToolBar::CTrackToolBar(wxWindow* parent)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER),
      font_(BarFont()) {
    AnswerControlUpdates(this, [this](int id) {
        if (id == WxId(toolbar_id::kLengthField)) return fields_.length.enabled;
        if (id == WxId(toolbar_id::kRadiusField)) return fields_.radius.enabled;
        if (id == WxId(toolbar_id::kDeltaField)) return fields_.delta.enabled;
        return true;
    });
    shapeCombo_ = new ShapeListCombo(this, WxId(toolbar_id::kShapeCombo), wxSize(200, -1));
    shapeCombo_->SetFont(*font_);
    AddControl(shapeCombo_);
    AddSeparator();
    AddControl(SlotStatic(this, toolbar_id::kLengthStatic, "Length:", 45, *font_));
    // The longest texts the fields show: a length of up to 50 km in feet, a degree of
    // curve in degrees, minutes and seconds, an angle of a full turn.
    length_ = TrackField(this, toolbar_id::kLengthField, &fields_.length.model, 90,
                         "-164041.995 ft", *font_);
    AddControl(length_);
    AddControl(SlotStatic(this, toolbar_id::kRadiusStatic, "  Radius:", 50, *font_));
    radius_ = TrackField(this, toolbar_id::kRadiusField, &fields_.radius.model, 100,
                         "179d 59' 59\"", *font_);
    AddControl(radius_);
    AddControl(SlotStatic(this, toolbar_id::kDeltaStatic, "  Delta:", 45, *font_));
    delta_ = TrackField(this, toolbar_id::kDeltaField, &fields_.delta.model, 100, "-359.999 deg",
                        *font_);
    AddControl(delta_);
    AddSeparator();
    for (int i = 0; i < 3; ++i) AddTool(WxId(toolbar_id::kNoHandler), wxString(), TrackPicture(i));
    for (CTilvaneeditcontrol* c : {length_, radius_, delta_}) {
        c->ShowValue();
        c->onDone = [this] {
            if (onValueDone) onValueDone();
        };
    }
    // No command handles the three buttons. They share one number, and the bar's update
    // of a number reaches only the first button that has it: the others are disabled
    // here, once and for good.
    noHandlerButtons_.clear();
    for (size_t i = 0; i < GetToolsCount(); ++i)
        if (wxToolBarToolBase* tool = const_cast<wxToolBarToolBase*>(GetToolByPos(int(i)));
            tool && !tool->IsControl() && tool->GetId() == WxId(toolbar_id::kNoHandler))
            noHandlerButtons_.push_back(tool);
    shapeCombo_->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent& e) {
        if (onShapeCloseUp) onShapeCloseUp(shapeCombo_->GetSelection());
        e.Skip();
    });
    // GTK may report a pick without a close-up when the list is worked by keys.
    shapeCombo_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        if (onShapeCloseUp) onShapeCloseUp(shapeCombo_->GetSelection());
        e.Skip();
    });
    Realize();
    for (wxToolBarToolBase* tool : noHandlerButtons_) {
        tool->Enable(false);
        DoEnableTool(tool, false);
    }
}

CTrackToolBar::~CTrackToolBar() = default;

void CTrackToolBar::SetShapeEntries(std::vector<ShapeListEntry> entries) {
    entries_ = std::move(entries);
    shapeCombo_->SetEntries(entries_);
}

void CTrackToolBar::ShowFields() {
    ShowField(length_, fields_.length);
    ShowField(radius_, fields_.radius);
    ShowField(delta_, fields_.delta);
}

CPositionToolBar::CPositionToolBar(wxWindow* parent)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER),
      font_(BarFont()) {
    AnswerControlUpdates(this, [](int) { return true; });
    AddControl(SlotStatic(this, toolbar_id::kLatitudeStatic, "Latitude:", 55, *font_));
    latitude_ = new CTilvaneeditcontrol(this, WxId(toolbar_id::kLatitudeField), &fields_.latitude,
                                        wxDefaultPosition, wxSize(120, -1));
    AddControl(latitude_);
    AddControl(SlotStatic(this, toolbar_id::kLongitudeStatic, "Longitude:", 65, *font_));
    longitude_ = new CTilvaneeditcontrol(this, WxId(toolbar_id::kLongitudeField),
                                         &fields_.longitude, wxDefaultPosition, wxSize(120, -1));
    AddControl(longitude_);
    auto* jump =
        new wxButton(this, WxId(toolbar_id::kJump), "Jump", wxDefaultPosition, wxSize(80, -1));
    jump->SetFont(*font_);
    AddControl(jump);
    // The StartTile button sits 5 pixels into its slot.
    auto* holder = new wxControl(this, wxID_ANY, wxDefaultPosition, wxSize(85, -1), wxBORDER_NONE);
    auto* start = new wxButton(holder, WxId(toolbar_id::kStartTile), "StartTile", wxPoint(5, 0),
                               wxSize(80, -1));
    start->SetFont(*font_);
    holder->SetSize(wxSize(85, start->GetSize().y));
    AddControl(holder);
    // A button no command handles: the router shows it disabled.
    AddTool(WxId(toolbar_id::kNoHandler), wxString(), NoPicture());
    for (CTilvaneeditcontrol* c : {latitude_, longitude_}) {
        c->SetFont(*font_);
        c->ShowValue();
    }
    // Button clicks reach the frame as commands, so the router finds their handlers.
    auto asCommand = [this](wxCommandEvent& e) {
        wxCommandEvent command(wxEVT_MENU, e.GetId());
        command.SetEventObject(this);
        GetParent()->GetEventHandler()->ProcessEvent(command);
    };
    jump->Bind(wxEVT_BUTTON, asCommand);
    start->Bind(wxEVT_BUTTON, asCommand);
    Realize();
}

CPositionToolBar::~CPositionToolBar() = default;

void CPositionToolBar::ShowFields() {
    latitude_->ShowValue();
    longitude_->ShowValue();
}

std::optional<std::pair<double, double>> CPositionToolBar::CommitForJump() {
    // What is typed in the window, also in a field that still has the focus.
    for (CTilvaneeditcontrol* c : {latitude_, longitude_}) {
        const std::string now = c->GetValue().utf8_string();
        if (now != c->Model().text) c->Model().OnEditChange(now);
    }
    const auto result = fields_.CommitForJump();
    ShowFields();
    for (CTilvaneeditcontrol* c : {latitude_, longitude_}) c->TellRefusal();
    return result;
}

}  // namespace tilvane
