// Command routing in the order the programs were designed for: each command, and each
// request to update a menu item or tool button, is offered to the active view, then the
// document, then the frame, then the application, and the first that handles it wins.
// A command that none of them handles is disabled.
//
// (wx's own document/view classes hand events to the document before the view, which
// would send a command that both answer to the wrong one; hence this router.)
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The state an update handler gives a menu item or tool button.
struct CommandUi {
    bool enabled = true;
    std::optional<bool> checked;  // unset: the item's check mark is left alone
    std::optional<std::string> text;

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on = true) { checked = on; }
    void SetText(std::string t) { text = std::move(t); }
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // True when this target handled the command; false passes it on.
    virtual bool OnCommand(int id) = 0;
    // True when this target has an update handler for the id (it then set ui).
    virtual bool OnUpdateCommandUi(int id, CommandUi& ui) = 0;
    // True when this target has a command handler for the id. An item with a handler but
    // no update handler is enabled.
    virtual bool HasCommandHandler(int id) const = 0;
};

// A target built from a table of handlers, the way message maps are written.
class CommandMap : public CommandTarget {
public:
    void On(int id, std::function<void()> handler);
    // One handler for the ids first..last, given the id (generated menus).
    void OnRange(int first, int last, std::function<void(int)> handler);
    void OnUpdate(int id, std::function<void(CommandUi&)> handler);
    void OnUpdateRange(int first, int last, std::function<void(int, CommandUi&)> handler);

    bool OnCommand(int id) override;
    bool OnUpdateCommandUi(int id, CommandUi& ui) override;
    bool HasCommandHandler(int id) const override;

private:
    struct Range {
        int first, last;
        std::function<void(int)> handler;
    };
    struct UpdateRange {
        int first, last;
        std::function<void(int, CommandUi&)> handler;
    };
    std::map<int, std::function<void()>> commands_;
    std::vector<Range> ranges_;
    std::map<int, std::function<void(CommandUi&)>> updates_;
    std::vector<UpdateRange> updateRanges_;
};

class CommandRouter {
public:
    // Any of the four may be null (e.g. no view is active yet). The router does not own
    // them; the owner clears a target before destroying it.
    void SetActiveView(CommandTarget* view) { view_ = view; }
    void SetDocument(CommandTarget* document) { document_ = document; }
    void SetFrame(CommandTarget* frame) { frame_ = frame; }
    void SetApp(CommandTarget* app) { app_ = app; }
    CommandTarget* activeView() const { return view_; }

    // Runs the command at the first target that handles it; false when none did.
    bool Execute(int id);
    // The state of the command's item. The first target with an update handler decides;
    // without one, the item is enabled exactly when some target has a command handler.
    CommandUi Update(int id) const;

private:
    std::vector<CommandTarget*> Chain() const;

    CommandTarget* view_ = nullptr;
    CommandTarget* document_ = nullptr;
    CommandTarget* frame_ = nullptr;
    CommandTarget* app_ = nullptr;
};

}  // namespace plat
