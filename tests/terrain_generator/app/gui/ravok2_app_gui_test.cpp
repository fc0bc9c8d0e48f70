#include <cairo.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "platform/wx/wx_command_ids.h"
#include "terrain_generator/app/dialogs/wx/height_scale_dialog.h"
#include "terrain_generator/app/dialogs/wx/options_dialog.h"
#include "terrain_generator/app/gui/native_message_box.h"
#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/options_dialog_data.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"
#include "terrain_generator/app/wx/status_dialog.h"
#include "tests/support/user_locale.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

using namespace ravok;
using ravok::testing::PrepareStart;
using ravok::testing::TestSettings;

plat::ScriptedPrompter Prompter() {
    return plat::ScriptedPrompter([](const std::string& m) { ADD_FAILURE() << m; });
}

void WaitShown(wxWindow& window) {
    const auto painted = guitest::PaintedFlag(window);
    window.Refresh();
    guitest::WaitForPaint(painted, window, 150);
}

using guitest::CloseAndWait;

// The dialog of that class that is running modally.
template <class Dialog>
Dialog* FindModal() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsModal()) return d;
    return nullptr;
}

// Clicks a modal dialog's button with the real pointer, once the dialog is on the screen,
// and waits for the dialog to end. A click that misses must not leave the test waiting
// for ever: the dialog is then cancelled, and the test fails.
void Press(wxDialog& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_TRUE(button) << id;
    WaitShown(dialog);
    ASSERT_TRUE(guitest::YieldUntil([&] { return button->IsShownOnScreen(); }))
        << "the button " << id << " is not on the screen";
    wxUIActionSimulator sim;
    guitest::ClickAt(sim, guitest::CentreOf(*button));
    if (!guitest::YieldUntil([&] { return !dialog.IsModal(); }, 5000)) {
        ADD_FAILURE() << "the click on the button " << id << " did not end the dialog";
        dialog.EndModal(wxID_CANCEL);
    }
}

template <class Control>
Control* Child(wxWindow& dialog, int id) {
    auto* control = dynamic_cast<Control*>(dialog.FindWindow(id));
    EXPECT_TRUE(control) << "no control " << id;
    return control;
}

// Types into a field as a person does: a click into it, all of it selected, the text
// typed over it.
void TypeInto(wxTextCtrl* field, const std::string& text) {
    ASSERT_TRUE(field);
    wxUIActionSimulator sim;
    guitest::ClickAt(sim, guitest::CentreOf(*field));
    // Without a window manager the keyboard stays with the window that last had it; the
    // dialog takes it as a window manager would give it on the click.
    ASSERT_TRUE(guitest::GiveKeyboardTo(*field)) << "the field has no keyboard";
    sim.Char('a', wxMOD_CONTROL);
    sim.Text(text.c_str());
    ASSERT_TRUE(guitest::YieldUntil([&] { return field->GetValue() == text; }, 3000))
        << field->GetValue().utf8_str() << " instead of " << text;
}

// Clicks a check box or radio button, unless it is on already, and waits until it is.
template <class Box>
void TurnOn(Box* box) {
    ASSERT_TRUE(box);
    if (box->GetValue()) return;
    wxUIActionSimulator sim;
    guitest::ClickAt(sim, box->GetScreenPosition() + wxPoint(8, box->GetSize().y / 2));
    ASSERT_TRUE(guitest::YieldUntil([&] { return box->GetValue(); }, 3000))
        << "the click did not turn on " << box->GetLabel().utf8_str();
}

std::int32_t StoredInt(const char* name) {
    std::int32_t v = -777;
    EXPECT_TRUE(plat::ReadRawValue(TestSettings(), kRavokKey, name, v)) << name;
    return v;
}

// The message boxes are GTK's own dialogs, run by GTK's loop rather than wx's. The
// test finds them through GTK itself (looked up at run time, as the program links GTK
// only through wx), reads their text, takes their picture and clicks their OK button.
using ravok_test::NativeMessageBox;

// The message box on the screen, photographed and then answered with a click on its OK
// button; GTK's loop takes the click once this turn of the timer is over.
std::optional<NativeMessageBox> AnswerNativeMessageBox(const std::string& screenshot) {
    std::optional<NativeMessageBox> found = ravok_test::FindNativeMessageBox();
    if (!found || !found->mapped) return std::nullopt;
    const std::optional<wxPoint> ok = ravok_test::OkButtonCentre(*found);
    if (!ok) return std::nullopt;
    const wxRect& r = found->rect;
    if (r.width > 0 && r.height > 0) {
        wxScreenDC screen;
        if (auto* cr = static_cast<cairo_t*>(screen.GetImpl()->GetCairoContext()))
            cairo_surface_mark_dirty(cairo_get_target(cr));
        wxBitmap bitmap(r.width, r.height, 24);
        {
            wxMemoryDC target(bitmap);
            target.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
        }
        guitest::SaveScreenshot(bitmap.ConvertToImage(), screenshot);
    }
    wxUIActionSimulator sim;
    sim.MouseMove(*ok);
    sim.MouseClick();
    return found;
}

// Ends a message box that a click did not close, so that the test does not wait for
// ever.
void CloseNativeMessageBox(const NativeMessageBox& box) {
    auto respond =
        reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    constexpr int kGtkResponseOk = -5;
    if (respond) respond(box.window, kGtkResponseOk);
}

// The real program's start: the message box is on the screen before the main window.
TEST(Ravok2Start, WithoutAnMstsEntryTheMessageBoxAppearsAndTheProgramRunsOn) {
    Ravok2WxApp* app = PrepareStart();
    ASSERT_TRUE(app);
    TestSettings().Clear();
    std::optional<NativeMessageBox> box;
    int ticks = 0, ticksAfter = 0;
    bool framePresent = true;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Let the box be drawn for a few ticks before answering it.
        if (++ticks < 5) return;
        if (!box) {
            framePresent = app->mainFrame() != nullptr;
            box = AnswerNativeMessageBox("ravok2_msts_missing_message.png");
            if (!box && ticks > 100) timer.Stop();
            return;
        }
        const std::optional<NativeMessageBox> still = ravok_test::FindNativeMessageBox();
        if (!still) {
            timer.Stop();
        } else if (++ticksAfter > 60) {
            ADD_FAILURE() << "the click on OK did not close the message box";
            CloseNativeMessageBox(*still);
            timer.Stop();
        }
    });
    timer.Start(50);
    ASSERT_TRUE(app->OnInit());
    timer.Stop();
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(box) << "no message box was shown";
    EXPECT_NE(box->text.find("Can't locate the MSTS Registry Entry."), std::string::npos)
        << box->text;
    EXPECT_NE(box->text.find("You will need to manually locate your routes when selecting."),
              std::string::npos)
        << box->text;
    EXPECT_FALSE(framePresent) << "the message comes before the main window";
    WaitShown(*frame);
    EXPECT_EQ(frame->GetTitle(), "Untitled - RAVOK");
    CloseAndWait(frame);
}

// One test program starts the terrain generator many times over one wx application:
// each start must find the state of a new program, whatever an earlier start left (the
// distant-mountain display and a route, as the distant-mountain steps leave them).
TEST(Ravok2Start, EveryStartBeginsFromTheStateOfANewProgram) {
    Ravok2WxApp* app = GetRavok2WxApp();
    ASSERT_TRUE(app);
    CRavok2App& left = app->state();
    left.tileDisplayMode = 1;
    left.routeFolder = "/earlier/route";
    left.routeTiles.resize(3);
    left.distantTiles.resize(2);
    left.currentTool = kToolTileSelect + 1;
    left.updatedTileCount = 4;
    left.temporarypath = "/earlier/temporary";

    app = PrepareStart();
    plat::ScriptedPrompter prompter = Prompter();
    app->UsePrompter(&prompter);
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    WaitShown(*frame);
    const CRavok2App& fresh = app->state();
    EXPECT_EQ(fresh.tileDisplayMode, kTileDisplayStandard);
    EXPECT_EQ(fresh.routeFolder, "");
    EXPECT_TRUE(fresh.routeTiles.empty());
    EXPECT_TRUE(fresh.distantTiles.empty());
    EXPECT_EQ(fresh.currentTool, kToolTileSelect);
    EXPECT_EQ(fresh.updatedTileCount, 0);
    EXPECT_EQ(fresh.temporarypath, "");
    EXPECT_EQ(&TheApp(), &app->state());
    // What a person sees: the distant-mountain display is off in the View menu.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuItem* item =
        frame->GetMenuBar()->FindItem(plat::WxIdForCommand(ids::kShowDistantMountainTiles));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->IsChecked());
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "ravok2_fresh_start.png");
    app->UsePrompter(nullptr);
    CloseAndWait(frame);
}

TEST(Ravok2Start, WithoutAnMstsEntryTheMessageIsShownAndTheProgramRuns) {
    Ravok2WxApp* app = PrepareStart();
    ASSERT_TRUE(app);
    TestSettings().Clear();
    plat::ScriptedPrompter prompter = Prompter();
    prompter.ExpectMessage(plat::Answer::Ok);
    app->UsePrompter(&prompter);
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    WaitShown(*frame);

    EXPECT_EQ(prompter.MessageTexts(),
              (std::vector<std::string>{"Can't locate the MSTS Registry Entry.\nYou will need to "
                                        "manually locate your routes when selecting."}));
    EXPECT_TRUE(TestSettings().KeyExists(kRavokKey)) << "the settings key is created at start";
    EXPECT_EQ(&TheApp(), &app->state());
    EXPECT_EQ(app->state().mstsPath, "");
    EXPECT_EQ(app->state().deleteBuffers, 1);
    EXPECT_EQ(app->state().startFolder, CurrentFolder());
    EXPECT_EQ(frame->GetTitle(), "Untitled - RAVOK");
    EXPECT_TRUE(frame->IsShownOnScreen());
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "ravok2_started_without_msts.png");
    app->UsePrompter(nullptr);
    CloseAndWait(frame);
}

// A file on the command line goes to the document's loader, under the status window.
TEST(Ravok2Start, TheCommandLineFileIsOpenedThroughTheDocument) {
    Ravok2WxApp* app = PrepareStart("/opt/msts");
    ASSERT_TRUE(app);
    app->UseCommandLine({"-sync", "/data/dem/n40w105.hgt"});
    std::vector<std::string> opened;
    std::string statusText;
    bool busyDuringLoad = false;
    app->document().SetFileLoader([&](CRavok2Doc& doc, const std::string& path) {
        opened.push_back(path);
        std::unique_ptr<plat::Progress> status = doc.statusWindows().OpenStatus(kStatusBeginning);
        if (auto* dialog = dynamic_cast<CStatusDlg*>(status.get())) statusText = dialog->text();
        busyDuringLoad = TheApp().busy();
        ElevationGrid& grid = doc.grid();
        grid.columns = grid.rows = 2;
        grid.spacing = 3;
        grid.samples.assign(4, 1500.0f);
        return LoadOutcome::Loaded;
    });
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(opened, (std::vector<std::string>{"/data/dem/n40w105.hgt"}));
    EXPECT_EQ(statusText, "Beginning");
    EXPECT_TRUE(busyDuringLoad);
    EXPECT_FALSE(TheApp().busy());
    EXPECT_TRUE(app->document().grid().IsLoaded());
    EXPECT_EQ(frame->GetTitle(), "n40w105.hgt - RAVOK");
    EXPECT_EQ(app->state().mstsPath, "/opt/msts");

    // File New, from its key, empties the grid again.
    WaitShown(*frame);
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->view()));
    guitest::PressKey('N', wxMOD_CONTROL);
    EXPECT_TRUE(guitest::YieldUntil([&] { return !app->document().grid().IsLoaded(); }, 5000));
    EXPECT_EQ(frame->GetTitle(), "Untitled - RAVOK");
    app->InstallFileLoader();
    CloseAndWait(frame);
}

// The program's own loader reads a real file named on the command line.
TEST(Ravok2Start, TheCommandLineFileIsReadByTheProgramsReaders) {
    const test_support::TempFolder folder("ravok2-cmdline");
    const std::filesystem::path& dir = folder.path();
    fixtures::RvkFields rvk;
    rvk.spacing = 3.0;
    rvk.west = -378000.0;
    rvk.south = 144000.0;
    rvk.columns = 3;
    rvk.rows = 2;
    rvk.samples = {1500, 1510, 1520, 1530, 1540, 1550};
    const std::string bytes = fixtures::RvkBytes(rvk);
    std::ofstream((dir / "small.rvk").string(), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    Ravok2WxApp* app = PrepareStart();
    ASSERT_TRUE(app);
    app->UseCommandLine({(dir / "small.rvk").string()});
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    const ElevationGrid& grid = app->document().grid();
    EXPECT_TRUE(grid.IsLoaded());
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.maxElevation, 1550.0f);
    EXPECT_EQ(frame->GetTitle(), "small.rvk - RAVOK");
    EXPECT_FALSE(TheApp().busy());
    CloseAndWait(frame);
}

TEST(Ravok2Start, FileOpenRemembersTheFolderAndOpensTheChosenFile) {
    Ravok2WxApp* app = PrepareStart();
    ASSERT_TRUE(app && app->OnInit());
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    std::vector<std::string> opened;
    app->document().SetFileLoader([&](CRavok2Doc&, const std::string& path) {
        opened.push_back(path);
        return LoadOutcome::Failed;
    });
    plat::ScriptedPrompter prompter = Prompter();
    prompter.ExpectOpen({"/data/n40w105.hgt"});
    prompter.ExpectMessage(plat::Answer::Ok);  // the failed load's message
    app->UsePrompter(&prompter);
    WaitShown(*frame);
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->view()));
    guitest::PressKey('O', wxMOD_CONTROL);

    EXPECT_TRUE(guitest::YieldUntil([&] { return !opened.empty(); }, 5000))
        << "Ctrl+O opened nothing";
    EXPECT_EQ(opened, (std::vector<std::string>{"/data/n40w105.hgt"}));
    EXPECT_EQ(prompter.MessageTexts(), (std::vector<std::string>{"Loading DEM data failed"}));
    EXPECT_EQ(app->state().dempath, "/data/");
    EXPECT_EQ(plat::ReadStringValue(TestSettings(), kRavokKey, "dempath"), "/data/");
    EXPECT_EQ(frame->GetTitle(), "n40w105.hgt - RAVOK") << "a failed load keeps the document open";

    // The file heads the recent-file list; choosing the entry opens it again, and an
    // entry whose open is declined leaves the list.
    wxMenuBar* bar = frame->GetMenuBar();
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(bar->FindItem(wxID_FILE1)->GetItemLabel(), "&1 /data/n40w105.hgt");
    EXPECT_TRUE(bar->IsEnabled(wxID_FILE1));
    EXPECT_EQ(app->recentFiles().files(), (std::vector<std::string>{"/data/n40w105.hgt"}));
    app->document().SetFileLoader([&](CRavok2Doc&, const std::string& path) {
        opened.push_back(path);
        return opened.size() == 2 ? LoadOutcome::Loaded : LoadOutcome::Cancelled;
    });
    ASSERT_TRUE(guitest::PickFromMenu(*frame, ids::kFileMru1));
    EXPECT_TRUE(guitest::YieldUntil([&] { return opened.size() == 2; }, 5000));
    EXPECT_EQ(app->recentFiles().files().size(), 1u);
    ASSERT_TRUE(guitest::PickFromMenu(*frame, ids::kFileMru1));
    EXPECT_TRUE(guitest::YieldUntil([&] { return opened.size() == 3; }, 5000));
    EXPECT_TRUE(app->recentFiles().files().empty());
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(bar->FindItem(wxID_FILE1)->GetItemLabel(), "Recent File");
    EXPECT_FALSE(bar->IsEnabled(wxID_FILE1));
    app->UsePrompter(nullptr);
    app->InstallFileLoader();
    CloseAndWait(frame);
}

TEST(OptionsDialogGui, ShowsTheSettingsAndOkStoresThemWithTheRules) {
    Ravok2WxApp* app = PrepareStart();
    ASSERT_TRUE(app && app->OnInit());
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    WaitShown(*frame);
    app->state().latoffset = -0.25;

    bool checked = false;
    // The dialog is modal: it is filled in and confirmed from inside its own loop.
    guitest::WhileModal<COptionsDlg> fill([&](COptionsDlg& shown) {
        COptionsDlg* dialog = &shown;
        WaitShown(*dialog);
        EXPECT_EQ(dialog->GetTitle(), "Ravok OPTIONS");
        namespace id = options_ids;
        EXPECT_EQ(Child<wxTextCtrl>(*dialog, id::kEastOffset)->GetValue(), "0");
        EXPECT_EQ(Child<wxTextCtrl>(*dialog, id::kLatOffset)->GetValue(), "0.25");
        EXPECT_EQ(Child<wxTextCtrl>(*dialog, id::kLongOffset)->GetValue(), "0") << "not -0";
        EXPECT_TRUE(Child<wxCheckBox>(*dialog, id::kDeleteBuffers)->GetValue());
        const std::pair<int, const char*> labels[] = {
            {id::kMark0, "Mark 0 elevations as missing data"},
            {id::kFillSeams, "Fill Seams"},
            {id::kIgnore, "Ignore Current Data"},
            {id::kDeleteBuffers, "Delete Terrain Buffer Files"},
            {id::kRetainData, "Retain Existing Data at edges"},
            {id::kTileSeams, "Fill tile seams after extraction"},
            {id::kBackup, "Backup Tiles"},
            {id::kSelectiveEnable, "Enable"},
        };
        for (const auto& [checkId, label] : labels)
            EXPECT_EQ(Child<wxCheckBox>(*dialog, checkId)->GetLabel(), label);

        TypeInto(Child<wxTextCtrl>(*dialog, id::kEastOffset), "12.7");
        TypeInto(Child<wxTextCtrl>(*dialog, id::kNorthOffset), "-0");
        TypeInto(Child<wxTextCtrl>(*dialog, id::kLatOffset), "0.001");
        TurnOn(Child<wxCheckBox>(*dialog, id::kIgnore));
        TurnOn(Child<wxCheckBox>(*dialog, id::kRetainData));
        TurnOn(Child<wxCheckBox>(*dialog, id::kFillSeams));
        TurnOn(Child<wxCheckBox>(*dialog, id::kTileSeams));
        TurnOn(Child<wxCheckBox>(*dialog, id::kSelectiveEnable));
        TypeInto(Child<wxTextCtrl>(*dialog, id::kSelectiveThreshold), "5");
        guitest::YieldFor(400);  // let the check boxes' animation finish
        const wxImage shot = guitest::Screenshot(*dialog);
        guitest::SaveScreenshot(shot, "ravok2_options.png");
        EXPECT_GE(guitest::DistinctColours(shot, wxRect(0, 0, shot.GetWidth(), shot.GetHeight())),
                  4u);
        checked = true;
        Press(*dialog, wxID_OK);
    });
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->view()));
    ASSERT_TRUE(guitest::PickFromMenu(*frame, ids::kOptions));
    ASSERT_TRUE(guitest::YieldUntil([&] { return fill.ran() && !FindModal<COptionsDlg>(); }, 10000))
        << "Ravok Options did not open its dialog";
    ASSERT_TRUE(checked);

    const CRavok2App& s = app->state();
    EXPECT_EQ(s.east, 12);
    EXPECT_EQ(StoredInt("east"), 12);
    EXPECT_EQ(StoredInt("north"), 0);
    EXPECT_EQ(StoredInt("ignore"), 1);
    EXPECT_EQ(StoredInt("retaindata"), 0);
    EXPECT_EQ(StoredInt("fillseams"), 1);
    EXPECT_EQ(StoredInt("tileseams"), 0);
    double lat = 0;
    EXPECT_TRUE(plat::ReadRawValue(TestSettings(), kRavokKey, "latoffset", lat));
    EXPECT_EQ(lat, -0.001);
    EXPECT_EQ(s.selectiveOffsetEnabled, 1);
    EXPECT_EQ(s.selectiveThreshold, 5.0f);
    EXPECT_FALSE(TestSettings().Get(kRavokKey, "selectiveThreshold"));

    // Cancel keeps everything, even what was typed.
    guitest::WhileModal<COptionsDlg> cancel([&](COptionsDlg& dialog) {
        EXPECT_EQ(Child<wxTextCtrl>(dialog, options_ids::kLatOffset)->GetValue(), "0.001");
        TypeInto(Child<wxTextCtrl>(dialog, options_ids::kEastOffset), "99");
        Press(dialog, wxID_CANCEL);
    });
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->view()));
    ASSERT_TRUE(guitest::PickFromMenu(*frame, ids::kOptions));
    ASSERT_TRUE(
        guitest::YieldUntil([&] { return cancel.ran() && !FindModal<COptionsDlg>(); }, 10000))
        << "Ravok Options did not open its dialog";
    EXPECT_EQ(s.east, 12);
    EXPECT_EQ(StoredInt("east"), 12);
    CloseAndWait(frame);
}

// Typed under a German locale: "deg lat" 0,5 is half a degree and "Elev. Offset" 12,5
// whole metres 12, as 12.7 is; text that is no number is refused with a message, and the
// dialog stays open with that field to mend.
TEST(OptionsDialogGui, TakesTheGermanDecimalCommaAndRefusesTextThatIsNoNumber) {
    test_support::UserLocale german("de_DE.UTF-8");
    if (!german.installed()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    Ravok2WxApp* app = PrepareStart();
    ASSERT_TRUE(app);
    plat::ScriptedPrompter prompter = Prompter();
    prompter.ExpectMessage(plat::Answer::Ok);
    app->UsePrompter(&prompter);
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    WaitShown(*frame);

    bool stayedOpen = false, focusOnTheField = false;
    std::vector<std::string> messages;
    guitest::WhileModal<COptionsDlg> fill([&](COptionsDlg& dialog) {
        WaitShown(dialog);
        namespace id = options_ids;
        wxTextCtrl* lat = Child<wxTextCtrl>(dialog, id::kLatOffset);
        TypeInto(Child<wxTextCtrl>(dialog, id::kElevOffset), "12,5");
        TypeInto(lat, "0,5x");
        wxUIActionSimulator sim;
        guitest::ClickAt(sim, guitest::CentreOf(*dialog.FindWindow(wxID_OK)));
        guitest::YieldUntil([&] { return prompter.MessageTexts().size() == 1; }, 3000);
        messages = prompter.MessageTexts();
        stayedOpen = dialog.IsModal();
        focusOnTheField = guitest::WaitForFocus(lat, 1000);
        guitest::SaveScreenshot(guitest::Screenshot(dialog), "ravok2_options_decimal_comma.png");
        TypeInto(lat, "0,5");
        Press(dialog, wxID_OK);
    });
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->view()));
    ASSERT_TRUE(guitest::PickFromMenu(*frame, ids::kOptions));
    ASSERT_TRUE(guitest::YieldUntil([&] { return fill.ran() && !FindModal<COptionsDlg>(); }, 15000))
        << "Ravok Options did not open its dialog";
    EXPECT_EQ(messages, std::vector<std::string>{"\"0,5x\" is not a number."});
    EXPECT_TRUE(stayedOpen) << "OK closed the dialog over text that is no number";
    EXPECT_TRUE(focusOnTheField);
    double lat = 0;
    EXPECT_TRUE(plat::ReadRawValue(TestSettings(), kRavokKey, "latoffset", lat));
    EXPECT_EQ(lat, -0.5);
    EXPECT_EQ(app->state().latoffset, -0.5);
    EXPECT_EQ(StoredInt("elev"), 12);
    EXPECT_TRUE(prompter.unexpected().empty());
    app->UsePrompter(nullptr);
    CloseAndWait(frame);
}

TEST(HeightScaleDialogGui, StartsAtMetersAndAnswersTheChosenUnit) {
    CHeightScaleDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Dialog");
    const char* labels[] = {"Meters", "Decimeters", "Centimeters", "Feet"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Child<wxRadioButton>(dialog, kHeightScaleFirstId + i)->GetLabel(), labels[i]);
    dialog.Show();
    WaitShown(dialog);
    EXPECT_TRUE(Child<wxRadioButton>(dialog, 1002)->GetValue());
    guitest::SaveScreenshot(guitest::Screenshot(dialog), "ravok2_height_scale.png");
    TurnOn(Child<wxRadioButton>(dialog, 1005));
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.selection(), kHeightFeet);
    dialog.Hide();

    // Through the document's question: confirming untouched answers metres, Cancel none.
    CRavok2App app;
    WxStatusWindows windows(app);
    for (int button : {wxID_OK, wxID_CANCEL}) {
        wxTheApp->CallAfter([button] {
            CHeightScaleDlg* asked = FindModal<CHeightScaleDlg>();
            ASSERT_TRUE(asked);
            Press(*asked, button);
        });
        const std::optional<std::int32_t> unit = windows.AskHeightScale();
        if (button == wxID_OK) {
            EXPECT_EQ(unit, kHeightMetres);
        } else {
            EXPECT_EQ(unit, std::nullopt);
        }
    }
}

// While the status window is up the program is busy: the other windows are disabled,
// commands do not run, and a close asked for (of the main window or of the status window)
// does not end the run: the main window closes once the run is over.
TEST(StatusDialogGui, GuardsTheRunAndShowsItsProgress) {
    Ravok2WxApp* app = PrepareStart();
    ASSERT_TRUE(app && app->OnInit());
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    WaitShown(*frame);
    int opens = 0;
    frame->view()->commands().On(ids::kFileOpen, [&] { ++opens; });
    const auto clickOpen = [&] {
        wxUIActionSimulator sim;
        guitest::ClickTool(sim, *frame->GetToolBar(), ids::kFileOpen);
    };

    {
        std::unique_ptr<plat::Progress> run =
            app->document().statusWindows().OpenStatus("Beginning");
        auto* status = dynamic_cast<CStatusDlg*>(run.get());
        ASSERT_TRUE(status) << "the program's document shows the program's status window";
        wxWindow* window = status->window();
        EXPECT_EQ(window->GetLabel(), "Ravok STATUS");
        EXPECT_TRUE(window->IsShown());
        EXPECT_TRUE(dynamic_cast<wxGauge*>(window->FindWindow(kStatusProgressBarId)));
        EXPECT_TRUE(dynamic_cast<wxStaticText*>(window->FindWindow(kStatusTextId)));
        EXPECT_EQ(status->text(), "Beginning");
        EXPECT_EQ(status->position(), 0);

        EXPECT_TRUE(TheApp().busy());
        // Its contents are disabled, not the window itself: the window manager's close
        // request must still reach it.
        EXPECT_FALSE(frame->view()->IsEnabled()) << "the main window takes input during a run";
        EXPECT_FALSE(frame->GetToolBar()->IsEnabled());
        EXPECT_FALSE(static_cast<wxWindow*>(frame->GetMenuBar())->IsEnabled());
        // What a person tries: a click on the Open button, and Ctrl+O.
        clickOpen();
        wxUIActionSimulator().Char('o', wxMOD_CONTROL);
        run->Pump();
        guitest::YieldFor(100);  // time for a command that must not come
        EXPECT_EQ(opens, 0) << "a command ran in the middle of the run";

        for (int step = 0; step <= 40; ++step) {
            run->SetText("Reading terrain data.");
            run->SetPos(step);
            wxMilliSleep(3);
        }
        run->Pump();
        EXPECT_EQ(status->position(), 40);
        WaitShown(*window);
        const wxImage shot = guitest::Screenshot(*window);
        guitest::SaveScreenshot(shot, "ravok2_status.png");
        EXPECT_GE(guitest::DistinctColours(shot, wxRect(0, 0, shot.GetWidth(), shot.GetHeight())),
                  3u);
    }
    EXPECT_FALSE(TheApp().busy());
    EXPECT_TRUE(frame->view()->IsEnabled());
    EXPECT_TRUE(frame->GetToolBar()->IsEnabled());
    clickOpen();
    EXPECT_TRUE(guitest::YieldUntil([&] { return opens == 1; }))
        << "the Open button does nothing after the run";

    {
        std::unique_ptr<plat::Progress> run =
            app->document().statusWindows().OpenStatus("Beginning");
        auto* status = dynamic_cast<CStatusDlg*>(run.get());
        ASSERT_TRUE(status);
        wxWindow* window = status->window();
        WaitShown(*window);
        // The close buttons of both windows, as the window manager passes them on.
        ASSERT_TRUE(guitest::RequestCloseAsWindowManager(*frame));
        ASSERT_TRUE(guitest::RequestCloseAsWindowManager(*window));
        for (int step = 0; step < 20; ++step) {
            run->SetPos(step * 5);
            run->Pump();
            wxMilliSleep(5);
        }
        EXPECT_TRUE(frame) << "the main window closed under the run";
        EXPECT_TRUE(window->IsShown()) << "the close box ended the status window";
    }
    EXPECT_TRUE(guitest::YieldUntil([&] { return !frame; }))
        << "the close asked for during the run was lost";
}

}  // namespace
