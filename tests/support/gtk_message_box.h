// The program's messages as a person sees them: each in the program's own message box
// (GTK's), photographed once it is on the screen and closed with Return on the keyboard,
// the pointer over the box as a person's hand would leave it. For tests of what a start
// or a command says, where a scripted prompter would only record the text.
#pragma once


#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "platform/prompts.h"
#include "platform/wx/wx_prompter.h"

#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace guitest {

// Shows every message in a real message box and closes it with Return; the texts and
// the pictures of the boxes are kept, the pictures also saved as "<shotName>-<n>.png".
// Nothing else is expected of the user: a file or colour chooser fails the test.
class MessageBoxesClosedWithReturn : public plat::Prompter {
public:
    explicit MessageBoxesClosedWithReturn(std::string shotName) : shotName_(std::move(shotName)) {}
    std::vector<std::string> texts;
    std::vector<wxImage> shots;

    plat::Answer ShowMessage(std::string_view text, plat::MessageButtons buttons,
                             plat::MessageIcon icon, std::string_view caption) override {
        texts.emplace_back(text);
        wxTimer timer;
        bool done = false;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const std::optional<wxRect> box = x11::ShownMessageBox();
            if (done || !box) return;
            done = true;
            // GTK draws a box some time after it is mapped, and until then the screen
            // still shows what was there (the box before, at the same place): the picture
            // is taken once it is new and has stopped changing.
            const auto capture = [&] {
                wxScreenDC screen;
                wxBitmap bitmap(box->width, box->height, 24);
                {
                    wxMemoryDC target(bitmap);
                    target.Blit(0, 0, box->width, box->height, &screen, box->x, box->y);
                }
                return bitmap.ConvertToImage();
            };
            const auto same = [](const wxImage& a, const wxImage& b) {
                return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
                       std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(),
                                  b.GetData());
            };
            wxImage shot = capture();
            for (int tries = 0; tries < 30; ++tries) {
                YieldFor(100);
                const wxImage next = capture();
                const bool settled = same(next, shot);
                shot = next;
                if (settled && (shots.empty() || !same(shot, shots.back()))) break;
            }
            shots.push_back(shot);
            SaveScreenshot(shots.back(), shotName_ + "-" + std::to_string(shots.size()) + ".png");
            wxUIActionSimulator sim;
            sim.MouseMove(box->GetPosition() + wxPoint(box->width / 2, box->height / 2));
            YieldFor(100);
            sim.Char(WXK_RETURN);
        });
        timer.Start(100);
        return plat::WxPrompter(wxTheApp->GetTopWindow()).Message(text, buttons, icon, caption);
    }
    std::optional<std::vector<std::string>> OpenFiles(const plat::OpenFileRequest&) override {
        ADD_FAILURE() << "a file chooser was asked for";
        return std::nullopt;
    }
    std::optional<std::string> SaveFile(const plat::SaveFileRequest&) override {
        ADD_FAILURE() << "a file chooser was asked for";
        return std::nullopt;
    }
    std::optional<plat::Colour> ChooseColour(plat::Colour) override {
        ADD_FAILURE() << "a colour chooser was asked for";
        return std::nullopt;
    }

private:
    std::string shotName_;
};

}  // namespace guitest
