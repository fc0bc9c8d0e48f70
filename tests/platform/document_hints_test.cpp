/*
 * Checks how a HintSource passes an update to its registered HintObserver views: each view other
 * than the sender gets OnUpdate once, in the order it was added, with the hint number and a
 * variant object. The test View writes each call into a shared log, so that whole sequences of
 * calls can be compared at once.
 */
#include "platform/document_hints.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct View : plat::HintObserver {
    std::string name;
    std::vector<std::string>* log;
    std::function<void()> onUpdate;
    View(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    // Logs the rect's left and bottom, so HintRect{1, 2, 30, 40} shows as "1,40".
    void OnUpdate(plat::HintObserver*, int hint, const plat::HintObject& object) override {
        std::string what = name + ":" + std::to_string(hint);
        if (auto* r = std::get_if<plat::HintRect>(&object))
            what += " rect " + std::to_string(r->left) + "," + std::to_string(r->bottom);
        if (auto* k = std::get_if<plat::HintKey>(&object))
            what += " key " + std::to_string(k->virtualKey);
        log->push_back(what);
        // onUpdate lets a test act from inside a notification.
        if (onUpdate) onUpdate();
    }
};

TEST(DocumentHints, AllViewsButTheSenderInOrderWithTheObject) {
    std::vector<std::string> log;
    View palette("palette", &log), map("map", &log);
    plat::HintSource doc;
    doc.AddObserver(&palette);
    doc.AddObserver(&map);
    doc.AddObserver(&map);  // added twice, told once

    doc.UpdateAllViews(nullptr, 0);
    // The sender is skipped: map sends 13, so only palette logs it.
    doc.UpdateAllViews(&map, 13, plat::HintRect{1, 2, 30, 40});
    doc.UpdateAllViews(&palette, 14, plat::HintKey{9});
    EXPECT_EQ(log, (std::vector<std::string>{"palette:0", "map:0", "palette:13 rect 1,40",
                                             "map:14 key 9"}));
}

TEST(DocumentHints, ViewRemovedDuringAnUpdateIsNotCalledAfterwards) {
    std::vector<std::string> log;
    View first("first", &log), second("second", &log), third("third", &log);
    plat::HintSource doc;
    doc.AddObserver(&first);
    doc.AddObserver(&second);
    doc.AddObserver(&third);
    // The first view's update closes the second (as a view torn down by a reload would).
    first.onUpdate = [&] { doc.RemoveObserver(&second); };
    // second comes after first in the list, so its removal during first's call has to take effect
    // for the rest of this same pass.
    doc.UpdateAllViews(nullptr, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"first:10", "third:10"}));
}

}  // namespace
