// Document update hints: a document tells its views what changed with a hint number
// and, for some hints, an object (a client rectangle, a key code or a point). The hint
// numbers belong to each program; this only carries them.
#pragma once

#include <algorithm>
#include <variant>
#include <vector>

namespace plat {

struct HintRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const HintRect&) const = default;
};

// A virtual-key code passed between views, with the modifiers held when it was pressed
// (the receiver acts as if the key had been pressed there, without asking the keyboard).
struct HintKey {
    int virtualKey = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const HintKey&) const = default;
};

// Two numbers whose meaning the hint gives: latitude and longitude, or a client point.
struct HintPoint {
    double x = 0, y = 0;
    bool operator==(const HintPoint&) const = default;
};

using HintObject = std::variant<std::monostate, HintRect, HintKey, HintPoint>;

class HintObserver {
public:
    virtual ~HintObserver() = default;
    // sender is the observer that caused the update, or null.
    virtual void OnUpdate(HintObserver* sender, int hint, const HintObject& object) = 0;
};

class HintSource {
public:
    void AddObserver(HintObserver* observer) {
        if (observer &&
            std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
            observers_.push_back(observer);
    }
    void RemoveObserver(HintObserver* observer) {
        observers_.erase(std::remove(observers_.begin(), observers_.end(), observer),
                         observers_.end());
    }
    const std::vector<HintObserver*>& observers() const { return observers_; }

    // Every observer but the sender, in the order they were added. An observer removed
    // by an earlier one's update is not called any more.
    void UpdateAllViews(HintObserver* sender, int hint, const HintObject& object = {}) {
        const std::vector<HintObserver*> snapshot = observers_;
        for (HintObserver* o : snapshot) {
            if (o == sender) continue;
            if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) continue;
            o->OnUpdate(sender, hint, object);
        }
    }

private:
    std::vector<HintObserver*> observers_;
};

}  // namespace plat
