// The parallel-tracks dialog on a real display, driven by real mouse and key events:
// what it shows when it opens, the spacing's up-down and "Set Default Centers", the
// choices a person clicks, and what OK and Cancel give back.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "editor/track/network/wx/dialog_parallel.h"

#include "support/wx_gui_test.h"

namespace tilvane {
namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

template <class T>
T* Child(wxWindow& parent, int id) {
    return dynamic_cast<T*>(parent.FindWindow(id));
}

CDialogParallel* OpenDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<CDialogParallel*>(w); d != nullptr && d->IsShown()) return d;
    return nullptr;
}

class ParallelDialogGui : public ::testing::Test {
protected:
    // A click at a hand's pace; what it does is waited for by the caller.
    void Click(wxWindow& window, wxPoint at) {
        sim.MouseMove(window.ClientToScreen(at));
        guitest::YieldFor(60);
        sim.MouseClick();
        guitest::YieldFor(150);
    }
    static bool Becomes(const wxTextEntry& field, const wxString& text) {
        return guitest::YieldUntil([&] { return field.GetValue() == text; }, 3000);
    }
    static bool Becomes(const wxRadioButton& button) {
        return guitest::YieldUntil([&] { return button.GetValue(); }, 3000);
    }
    void ClickCentre(wxWindow& window) {
        const wxSize s = window.GetClientSize();
        Click(window, wxPoint(s.x / 2, s.y / 2));
    }
    // The dialog as the edit operations open it.
    static ParallelDialogData Preset() { return {"1", 0, 0, kDefaultTrackCenters}; }

    wxUIActionSimulator sim;
};

TEST_F(ParallelDialogGui, OpensPresetAndOkReturnsWhatWasClicked) {
    namespace id = parallel_ids;
    bool checked = false;
    wxTheApp->CallAfter([&] {
        CDialogParallel* dialog = nullptr;
        ASSERT_TRUE(guitest::YieldUntil([&] { return (dialog = OpenDialog()) != nullptr; }));
        ASSERT_TRUE(guitest::WaitUntilDrawn(*dialog));
        EXPECT_EQ(dialog->GetTitle(), "Create Parallel Tracks");
        auto* number = Child<wxTextCtrl>(*dialog, id::kNumber);
        auto* centers = Child<wxComboBox>(*dialog, id::kCenters);
        ASSERT_TRUE(number && centers);
        EXPECT_EQ(number->GetValue(), "1");
        EXPECT_TRUE(Child<wxRadioButton>(*dialog, id::kRight)->GetValue());
        EXPECT_TRUE(Child<wxRadioButton>(*dialog, id::kThisTrack)->GetValue());
        // 4.985 m in the field's unit, feet.
        EXPECT_EQ(centers->GetValue(), "16.355 ft");
        EXPECT_EQ(Child<wxButton>(*dialog, id::kSetDefaultCenters)->GetLabel(),
                  "Set Default Centers");

        // The spacing's up-down: one click on its "up" part (GTK lays it out as "- +",
        // so the upper right quarter is "up" either way) steps to position 2.
        wxSpinButton* spin = Child<wxSpinButton>(*dialog, id::kCentersSpin);
        ASSERT_TRUE(spin);
        const wxSize s = spin->GetClientSize();
        Click(*spin, wxPoint(s.x * 3 / 4, s.y / 4));
        EXPECT_TRUE(Becomes(*centers, "32.710 ft")) << centers->GetValue();  // 9.97 m
        ClickCentre(*Child<wxButton>(*dialog, id::kSetDefaultCenters));
        EXPECT_TRUE(Becomes(*centers, "16.355 ft")) << centers->GetValue();

        ClickCentre(*Child<wxRadioButton>(*dialog, id::kLeft));
        EXPECT_TRUE(Becomes(*Child<wxRadioButton>(*dialog, id::kLeft)));
        ClickCentre(*Child<wxRadioButton>(*dialog, id::kAllTracks));
        EXPECT_TRUE(Becomes(*Child<wxRadioButton>(*dialog, id::kAllTracks)));
        EXPECT_TRUE(Child<wxRadioButton>(*dialog, id::kLeft)->GetValue());
        ClickCentre(*number);
        ASSERT_TRUE(guitest::WaitForFocus(number));
        sim.Char('a', wxMOD_CONTROL);
        sim.Text("3");
        EXPECT_TRUE(Becomes(*number, "3")) << number->GetValue();
        // The field's caret and selection settle before the picture.
        guitest::YieldFor(200);
        guitest::SaveScreenshot(guitest::Screenshot(*dialog), "tilvane_parallel_tracks.png");
        checked = true;
        ClickCentre(*Child<wxButton>(*dialog, wxID_OK));
    });
    ParallelDialogData data = Preset();
    const bool ok = MakeParallelDialogRunner(nullptr)(data);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(ok);
    EXPECT_EQ(data.numberText, "3");
    EXPECT_EQ(data.alignment, 1);
    EXPECT_EQ(data.scope, 1);
    EXPECT_DOUBLE_EQ(data.spacing, 4.985);
    // The request the network gets: three tracks to the left along all the track.
    const ParallelTrackParams request = ParallelRequestFromDialog(data, ok);
    EXPECT_EQ(request.count, 3);
    EXPECT_EQ(request.side, 1);
    EXPECT_DOUBLE_EQ(request.spacing, 4.985);
    EXPECT_EQ(request.scope, 2);
}

TEST_F(ParallelDialogGui, EscapeCancelsAndLeavesTheValues) {
    bool pressed = false;
    wxTheApp->CallAfter([&] {
        CDialogParallel* dialog = nullptr;
        ASSERT_TRUE(guitest::YieldUntil([&] { return (dialog = OpenDialog()) != nullptr; }));
        ASSERT_TRUE(guitest::WaitUntilDrawn(*dialog));
        ClickCentre(*Child<wxTextCtrl>(*dialog, parallel_ids::kNumber));
        ASSERT_TRUE(guitest::WaitForFocus(Child<wxTextCtrl>(*dialog, parallel_ids::kNumber)));
        sim.Text("7");
        sim.Char(WXK_ESCAPE);
        pressed = true;
    });
    ParallelDialogData data = Preset();
    EXPECT_FALSE(MakeParallelDialogRunner(nullptr)(data));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(data.numberText, "1");
    EXPECT_EQ(ParallelRequestFromDialog(data, false).count, 0);
}

}  // namespace
}  // namespace tilvane

int main(int argc, char** argv) {
    return guitest::RunGuiTests<tilvane::TestApp>(argc, argv);
}
