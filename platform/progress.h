// The progress window that long commands drive while they work on the user-interface
// thread: a line of text, a bar from 0 to 100, and a pump that lets the window repaint
// between steps. The wx implementation is platform/wx/wx_progress_dialog.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Progress {
public:
    virtual ~Progress() = default;
    virtual void SetText(std::string_view text) = 0;
    // Positions outside 0..100 are clamped to the bar's range.
    virtual void SetPos(int position) = 0;
    // Lets pending paint and size work through; never user commands, so a long command
    // cannot be re-entered or have its data freed under it.
    virtual void Pump() = 0;
};

// Keeps what a command showed, for tests. onPump runs at each Pump, so a test can look
// at the state a command has reached between two steps.
class RecordingProgress : public Progress {
public:
    void SetText(std::string_view text) override { texts.emplace_back(text); }
    void SetPos(int position) override {
        positions.push_back(position < 0 ? 0 : position > 100 ? 100 : position);
    }
    void Pump() override {
        ++pumps;
        if (onPump) onPump();
    }

    std::string text() const { return texts.empty() ? std::string() : texts.back(); }
    int position() const { return positions.empty() ? 0 : positions.back(); }

    std::vector<std::string> texts;
    std::vector<int> positions;
    int pumps = 0;
    std::function<void()> onPump;
};

}  // namespace plat
