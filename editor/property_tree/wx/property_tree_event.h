// The tree's notifications as a wx event, sent synchronously to the tree window's
// parent. A handler that vetoes (or sets a non-zero reply) answers non-zero, which keeps
// an item, stops an expansion or prevents a divider drag, as the code allows.
#pragma once

#include <wx/event.h>

#include "editor/property_tree/property_tree.h"

namespace tilvane {

class PropertyTreeEvent : public wxNotifyEvent {
public:
    PropertyTreeEvent(wxEventType type = wxEVT_NULL, int id = 0, int code = 0,
                      CPropertyItem* item = nullptr)
        : wxNotifyEvent(type, id), code_(code), item_(item) {}

    int GetCode() const { return code_; }
    CPropertyItem* GetItem() const { return item_; }
    void SetReply(int reply) { reply_ = reply; }
    int GetReply() const { return IsAllowed() ? reply_ : 1; }

    wxEvent* Clone() const override { return new PropertyTreeEvent(*this); }

private:
    int code_;
    CPropertyItem* item_;
    int reply_ = 0;
};

wxDECLARE_EVENT(EVT_PROPERTY_TREE, PropertyTreeEvent);

}  // namespace tilvane
