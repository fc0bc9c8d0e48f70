// What the terrain generator does with the user's grid at the edges of its life, as a
// route builder meets it: a merged grid is marked modified in the title and offered to
// Save As before Exit, the window's close, Open, a recent file or New throw it away; a
// file that cannot be opened is said to be so, with the system's reason, and is not
// remembered. Real X input: menus from the keyboard, the message boxes answered with
// clicks on their buttons. Screenshots go to the build tree's "screenshots" folder.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "platform/prompts.h"
#include "terrain_generator/app/gui/native_message_box.h"
#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/gui/real_message_boxes.h"
#include "terrain_generator/app/gui/route_run_fixture.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/recent_file_list.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace {

namespace fs = std::filesystem;
namespace ids = ravok::ids;
using ravok_test::BoxButton;

constexpr char kSaveMergedGrid[] = "The merged DEM has not been saved.\nSave it as an RVK file?";

// The program started fresh over a demo installation with two grids beside it, its
// messages in real message boxes and its file choosers scripted.
struct Program {
    test_support::TempFolder dir{"ravok2-unsaved"};
    ravok_test::Fixture f{dir.path()};
    plat::ScriptedPrompter files{[](const std::string& m) { ADD_FAILURE() << m; }};
    ravok_test::RealMessageBoxes boxes{files};
    ravok::Ravok2WxApp* app = nullptr;
    wxWeakRef<ravok::CMainFrame> frame;

    ~Program() {
        if (frame) frame->Destroy();
        guitest::YieldUntil([&] { return !frame; });
        if (app) {
            app->UsePrompter(nullptr);
            app->ResetState();
        }
    }

    bool Start(std::vector<std::string> commandLine = {}) {
        app = ravok::testing::PrepareStart(f.inst.root.string());
        if (!app) return false;
        app->UsePrompter(&boxes);
        app->UseCommandLine(std::move(commandLine));
        if (!app->OnInit()) return false;
        frame = app->mainFrame();
        if (!frame) return false;
        frame->SetSize(900, 650);
        return guitest::WaitForPaint(guitest::PaintedFlag(*frame->view()), *frame, 200);
    }

    const ravok::ElevationGrid& grid() { return app->document().grid(); }
    std::string Title() { return frame ? std::string(frame->GetTitle().utf8_str()) : ""; }

    // A menu item chosen from the keyboard, as a person does; without a window manager
    // the keyboard follows the pointer, so the pointer goes over the main window first.
    void Menu(int command) {
        wxUIActionSimulator sim;
        sim.MouseMove(guitest::CentreOf(*frame->view()));
        guitest::YieldFor(60);
        ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->view())) << "the main window has no keyboard";
        ASSERT_TRUE(guitest::PickFromMenu(*frame, command)) << "no enabled menu item " << command;
    }

    // File Open of the demo grid, then Merge DEM of the grid east of it.
    void OpenAndMerge() {
        files.ExpectOpen({f.gridFile.string()});
        Menu(ids::kFileOpen);
        ASSERT_TRUE(guitest::YieldUntil([&] { return grid().IsLoaded(); }, 5000))
            << "Open did nothing";
        EXPECT_EQ(Title(), "urseren.rvk - RAVOK");
        files.ExpectOpen({f.eastFile.string()});
        Menu(ids::kMergeDem);
        ASSERT_TRUE(guitest::YieldUntil([&] { return grid().columns == f.columns + 20; }, 5000))
            << "Merge DEM did nothing";
        EXPECT_TRUE(guitest::YieldUntil([&] { return Title() == "urseren.rvk* - RAVOK"; }, 2000))
            << "the title shows no modified mark: " << Title();
    }

    bool StillMerged() { return frame && grid().columns == f.columns + 20; }
};

// Exit after a merge asks; each answer does what it says, and a save that did not happen
// keeps the grid.
TEST(UnsavedGridGui, ExitAfterAMergeAsksToSaveTheGridAsRvk) {
    enum class Then { Kept, Ended };
    struct Case {
        const char* what;
        BoxButton answer;
        bool saveChosen;  // Yes: the Save As chooser gives a file (else it is cancelled)
        Then then;
        bool written;
    };
    const Case cases[] = {
        {"cancel", BoxButton::Cancel, false, Then::Kept, false},
        {"no", BoxButton::No, false, Then::Ended, false},
        {"yes, saved", BoxButton::Yes, true, Then::Ended, true},
        {"yes, Save As cancelled", BoxButton::Yes, false, Then::Kept, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        ASSERT_TRUE(p.Start());
        p.OpenAndMerge();
        const fs::path saved = p.dir.path() / "merged.rvk";
        if (c.answer == BoxButton::Yes) {
            if (c.saveChosen)
                p.files.ExpectSave(saved.string());
            else
                p.files.ExpectCancel(plat::ScriptedPrompter::Kind::SaveFile);
        }
        p.boxes.Answer(c.answer, std::string("ravok2_exit_after_merge_") +
                                     (c.then == Then::Kept ? "kept" : "ended") + ".png");
        p.Menu(ids::kAppExit);
        if (c.then == Then::Ended) {
            EXPECT_TRUE(guitest::YieldUntil([&] { return !p.frame; }, 5000))
                << "the program did not end";
        } else {
            guitest::YieldUntil(
                [&] { return p.boxes.texts.size() == 1 && p.files.remaining() == 0; }, 5000);
            ASSERT_TRUE(p.frame) << "the grid was thrown away";
            EXPECT_TRUE(p.StillMerged());
            EXPECT_EQ(p.Title(), "urseren.rvk* - RAVOK");
        }
        EXPECT_EQ(p.boxes.texts, std::vector<std::string>{kSaveMergedGrid});
        EXPECT_EQ(fs::exists(saved), c.written);
        EXPECT_EQ(p.files.remaining(), 0u);
    }
}

// Every other road that replaces the grid or ends the program asks too, and Cancel keeps
// the merged grid; once it is saved the mark goes and nothing is asked.
TEST(UnsavedGridGui, EveryRoadThatDropsAMergedGridAsksFirst) {
    struct Road {
        const char* what;
        std::function<void(Program&)> take;
    };
    const Road roads[] = {
        {"the window's close",
         [](Program& p) { ASSERT_TRUE(guitest::RequestCloseAsWindowManager(*p.frame)); }},
        {"File Open",
         [](Program& p) {
             p.files.ExpectOpen({p.f.gridFile.string()});
             p.Menu(ids::kFileOpen);
         }},
        {"a recent file", [](Program& p) { p.Menu(ids::kFileMru1); }},
        {"New",
         [](Program& p) {
             ASSERT_TRUE(guitest::GiveKeyboardTo(*p.frame->view()));
             guitest::PressKey('n', wxMOD_CONTROL);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        Program p;
        ASSERT_TRUE(p.Start());
        p.OpenAndMerge();
        p.boxes.Answer(BoxButton::Cancel, "ravok2_merged_grid_question.png");
        road.take(p);
        EXPECT_TRUE(guitest::YieldUntil([&] { return !p.boxes.texts.empty(); }, 5000))
            << "nothing was asked";
        guitest::YieldFor(200);
        EXPECT_EQ(p.boxes.texts, std::vector<std::string>{kSaveMergedGrid});
        ASSERT_TRUE(p.frame);
        EXPECT_TRUE(p.StillMerged()) << "Cancel did not keep the grid";
        EXPECT_EQ(p.Title(), "urseren.rvk* - RAVOK");
    }

    // Saved, the grid is no longer modified: Exit ends at once.
    Program p;
    ASSERT_TRUE(p.Start());
    p.OpenAndMerge();
    const fs::path saved = p.dir.path() / "kept.rvk";
    p.files.ExpectSave(saved.string());
    p.Menu(ids::kSaveAs);
    ASSERT_TRUE(guitest::YieldUntil([&] { return fs::exists(saved); }, 5000));
    EXPECT_TRUE(guitest::YieldUntil([&] { return p.Title() == "urseren.rvk - RAVOK"; }, 2000))
        << p.Title();
    guitest::SaveScreenshot(guitest::Screenshot(*p.frame), "ravok2_merged_grid_saved.png");
    p.Menu(ids::kAppExit);
    EXPECT_TRUE(guitest::YieldUntil([&] { return !p.frame; }, 5000));
    EXPECT_TRUE(p.boxes.texts.empty());
}

// A file that cannot be opened is named with the system's reason before any reader
// runs; it does not join the recent-file list, and the program goes on, empty.
TEST(UnsavedGridGui, AFileThatCannotBeOpenedIsSaidToBeSoAndNotRemembered) {
    constexpr char kCannotOpen[] = "The file cannot be opened:\n";
    // Started on a file that is not there, as `ravok2 nothere.hgt` is.
    {
        Program p;
        const fs::path missing = p.dir.path() / "nothere.hgt";
        p.boxes.Answer(BoxButton::Ok, "ravok2_missing_file_message.png");
        ASSERT_TRUE(p.Start({missing.string()})) << "the program did not start";
        EXPECT_EQ(p.boxes.texts,
                  std::vector<std::string>{std::string(kCannotOpen) + missing.string() +
                                           "\nNo such file or directory"});
        EXPECT_EQ(p.Title(), "Untitled - RAVOK");
        EXPECT_FALSE(p.grid().IsLoaded());
        EXPECT_TRUE(p.app->recentFiles().files().empty());
        guitest::SaveScreenshot(guitest::Screenshot(*p.frame), "ravok2_missing_file_after.png");
    }
    // A recent file that has gone since: the message, and the entry leaves the list.
    {
        Program p;
        const fs::path gone = p.dir.path() / "gone.rvk";
        fs::copy_file(p.f.gridFile, gone);
        ASSERT_TRUE(p.Start());
        p.files.ExpectOpen({gone.string()});
        p.Menu(ids::kFileOpen);
        ASSERT_TRUE(guitest::YieldUntil([&] { return p.grid().IsLoaded(); }, 5000));
        ASSERT_EQ(p.app->recentFiles().files(), std::vector<std::string>{gone.string()});
        fs::remove(gone);
        p.boxes.Answer(BoxButton::Ok, "ravok2_gone_recent_file_message.png");
        p.Menu(ids::kFileMru1);
        EXPECT_TRUE(guitest::YieldUntil([&] { return !p.boxes.texts.empty(); }, 5000));
        guitest::YieldFor(200);
        EXPECT_EQ(p.boxes.texts, std::vector<std::string>{std::string(kCannotOpen) + gone.string() +
                                                          "\nNo such file or directory"});
        EXPECT_EQ(p.Title(), "Untitled - RAVOK");
        EXPECT_TRUE(p.app->recentFiles().files().empty());
    }
}

}  // namespace
