// The program's questions as a person meets them: every message in the program's own
// message box (GTK's), photographed once it is on the screen and answered with a real
// click on the button the test names; the file choosers' answers come from a script.
#pragma once

#include <cairo.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "platform/prompts.h"
#include "platform/wx/wx_prompter.h"
#include "terrain_generator/app/gui/native_message_box.h"

#include "support/wx_gui_test.h"

namespace ravok_test {

class RealMessageBoxes : public plat::Prompter {
public:
    explicit RealMessageBoxes(plat::ScriptedPrompter& files) : files_(files) {}

    // The button the next message is answered with, and the screenshot taken of it.
    void Answer(BoxButton button, std::string screenshot) {
        answers_.push_back({button, std::move(screenshot)});
    }

    std::vector<std::string> texts;       // the messages shown, in order
    std::vector<std::string> unanswered;  // messages that came without an answer queued

    plat::Answer ShowMessage(std::string_view text, plat::MessageButtons buttons,
                             plat::MessageIcon icon, std::string_view caption) override {
        texts.emplace_back(text);
        Step step{BoxButton::Ok, "ravok2_unexpected_message.png"};
        if (answers_.empty()) {
            unanswered.emplace_back(text);
            ADD_FAILURE() << "a message no answer was queued for: " << text;
        } else {
            step = answers_.front();
            answers_.pop_front();
        }
        wxTimer timer;
        int ticks = 0, ticksAfter = 0;
        bool clicked = false;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const std::optional<NativeMessageBox> box = FindNativeMessageBox();
            if (!clicked) {
                // A person reads the box before answering it.
                if (!box || !box->mapped || ++ticks < 5) return;
                const std::optional<wxPoint> at = ButtonCentre(*box, step.button);
                if (!at) return;
                Photograph(box->rect, step.screenshot);
                wxUIActionSimulator sim;
                sim.MouseMove(*at);
                sim.MouseClick();
                clicked = true;
                return;
            }
            if (box && ++ticksAfter > 60) {
                ADD_FAILURE() << "the click did not answer the message box: " << box->text;
                RespondToNativeMessageBox(*box, step.button);
            }
        });
        timer.Start(50);
        const plat::Answer answer = plat::WxPrompter(nullptr).Message(text, buttons, icon, caption);
        timer.Stop();
        return answer;
    }
    std::optional<std::vector<std::string>> OpenFiles(const plat::OpenFileRequest& r) override {
        return files_.OpenFiles(r);
    }
    std::optional<std::string> SaveFile(const plat::SaveFileRequest& r) override {
        return files_.SaveFile(r);
    }
    std::optional<plat::Colour> ChooseColour(plat::Colour initial) override {
        return files_.ChooseColour(initial);
    }

private:
    struct Step {
        BoxButton button;
        std::string screenshot;
    };

    static void Photograph(const wxRect& r, const std::string& name) {
        if (r.width <= 0 || r.height <= 0) return;
        wxScreenDC screen;
        if (auto* cr = static_cast<cairo_t*>(screen.GetImpl()->GetCairoContext()))
            cairo_surface_mark_dirty(cairo_get_target(cr));
        wxBitmap bitmap(r.width, r.height, 24);
        {
            wxMemoryDC target(bitmap);
            target.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
        }
        guitest::SaveScreenshot(bitmap.ConvertToImage(), name);
    }

    plat::ScriptedPrompter& files_;
    std::deque<Step> answers_;
};

}  // namespace ravok_test
