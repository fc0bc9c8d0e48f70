/*
 * Implements the table-driven command target and the router that offers each command to view,
 * document, frame and application in turn. CommandMap looks up a single-id entry first and then
 * the ranges in the order they were added, so an exact entry beats a range covering the same id.
 * Among overlapping ranges the earliest wins. The router's Execute consults Update first, so the
 * same chain decides both whether a command is enabled and which target runs it.
 */
#include "platform/command_router.h"

#include <utility>

namespace plat {

// Registering the same id again replaces the earlier handler, since the map holds one entry per
// id.
void CommandMap::On(int id, std::function<void()> handler) {
    commands_[id] = std::move(handler);
}

void CommandMap::OnRange(int first, int last, std::function<void(int)> handler) {
    // Ranges are only appended, never replaced; an id inside two ranges goes to the one added
    // first.
    ranges_.push_back({first, last, std::move(handler)});
}

void CommandMap::OnUpdate(int id, std::function<void(CommandUi&)> handler) {
    updates_[id] = std::move(handler);
}

void CommandMap::OnUpdateRange(int first, int last, std::function<void(int, CommandUi&)> handler) {
    updateRanges_.push_back({first, last, std::move(handler)});
}

bool CommandMap::OnCommand(int id) {
    if (auto it = commands_.find(id); it != commands_.end()) {
        // A copy, so a handler that replaces its own entry does not destroy itself.
        auto handler = it->second;
        handler();
        return true;
    }
    for (const Range& r : ranges_) {
        if (id >= r.first && id <= r.last) {
            auto handler = r.handler;
            handler(id);
            return true;
        }
    }
    return false;
}

bool CommandMap::OnUpdateCommandUi(int id, CommandUi& ui) {
    if (auto it = updates_.find(id); it != updates_.end()) {
        it->second(ui);
        return true;
    }
    // A range is checked only when no exact update entry exists, so an OnUpdate for one id inside
    // a range takes precedence over the range.
    for (const UpdateRange& r : updateRanges_) {
        if (id >= r.first && id <= r.last) {
            r.handler(id, ui);
            return true;
        }
    }
    return false;
}

bool CommandMap::HasCommandHandler(int id) const {
    if (commands_.count(id)) return true;
    for (const Range& r : ranges_)
        if (id >= r.first && id <= r.last) return true;
    return false;
}

std::vector<CommandTarget*> CommandRouter::Chain() const {
    std::vector<CommandTarget*> chain;
    // Null targets are skipped and duplicates dropped, so an object set as both document and frame
    // is asked once, at its earliest position.
    for (CommandTarget* t : {view_, document_, frame_, app_}) {
        bool seen = false;
        for (CommandTarget* have : chain) seen = seen || have == t;
        if (t && !seen) chain.push_back(t);
    }
    return chain;
}

bool CommandRouter::Execute(int id) {
    // Disabled commands do not run, even when they arrive by accelerator.
    if (!Update(id).enabled) return false;
    for (CommandTarget* t : Chain())
        if (t->OnCommand(id)) return true;
    return false;
}

CommandUi CommandRouter::Update(int id) const {
    CommandUi ui;
    const std::vector<CommandTarget*> chain = Chain();
    for (CommandTarget* t : chain)
        if (t->OnUpdateCommandUi(id, ui)) return ui;
    // No update handler anywhere: the item is enabled if any target has a command handler. For
    // example, only the app has On(42), so Update(42) gives enabled, with checked and text left
    // unset.
    ui.enabled = false;
    for (CommandTarget* t : chain)
        if (t->HasCommandHandler(id)) ui.enabled = true;
    return ui;
}

}  // namespace plat
