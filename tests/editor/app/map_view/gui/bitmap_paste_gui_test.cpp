// Bitmap Paste of pictures another program offers on the X clipboard, chosen from the
// Edit menu with real keys in the editor started afresh on the demo route: a PNG whose
// stream goes on for hundreds of megabytes after its rows is pasted without expanding
// them, damaged BMPs are refused with the program's message and change nothing, and the
// honest neighbours of each are pasted as Pillow reads them.
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>

#include <sys/wait.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/support/demo_route_open.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/textures/texture_record.h"
#include "platform/prompts.h"
#include "platform/wx/wx_command_ids.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/allocation_probe.h"
#include "support/bmp_files.h"
#include "support/inflate_count.h"
#include "support/modal_step.h"
#include "support/pillow_picture.h"
#include "support/png_streams.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

extern char** environ;

namespace {

using namespace tilvane;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The program started afresh on the demo route (opened with Ctrl+N and the chooser).
struct Editor {
    test_support::TempFolder dir{"bitmap_paste_gui"};
    fixtures::Installation inst;
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    TilvaneWxApp* app = GetTilvaneWxApp();
    wxWeakRef<CMainFrame> frame;

    bool Open(std::string& error) {
        if (!fixtures::BuildInstallation(dir / "MSTS", fixtures::DemoInstallationOptions(), inst,
                                         error))
            return false;
        if (!app) return (error = "no application"), false;
        TheApp().editorMode = kEditorModeTexture;
        app->UsePrompter(&prompter);
        if (!app->OnInit()) return (error = "the program did not start"), false;
        frame = app->mainFrame();
        frame->SetSize(wxSize(1200, 900));
        frame->UsePrompter(&prompter);
        return guitest::OpenDemoRouteWithKeys(frame, inst.root.string(), error);
    }
    ~Editor() {
        if (frame) {
            frame->UsePrompter(nullptr);
            if (CTilvaneDoc* doc = app->document(); doc && doc->IsModified())
                prompter.ExpectMessage(plat::Answer::No);
            frame->Close();
            guitest::YieldUntil([&] { return !frame; });
        }
        if (app) app->UsePrompter(nullptr);
    }
    CTilvaneView& View() { return *frame->mapView(); }
    CTilvaneDoc& Doc() { return *app->document(); }
};

// An outside program that owns the X clipboard and offers one file in one format until
// it is stopped (or another owner takes the clipboard).
class ClipboardOwner {
public:
    ClipboardOwner(const std::string& type, const fs::path& file) {
        std::vector<std::string> argv = {"xclip", "-quiet", "-selection", "clipboard",
                                         "-t",    type,     "-i",         file.string()};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ClipboardOwner() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

bool ClipboardOffers(const char* type) {
    if (!wxTheClipboard->Open()) return false;
    const bool offered = wxTheClipboard->IsSupported(wxDataFormat(type));
    wxTheClipboard->Close();
    return offered;
}

// What the Bitmap Paste command itself cost, from the moment the menu's command reaches
// the frame (this handler, bound last, sees it first) until the event loop is back: the
// time, the bytes zlib expanded, the largest allocation. `untouched` says, as the command
// arrives, that it has not run yet.
class CommandWatch {
public:
    CommandWatch(wxFrame& frame, std::function<bool()> untouched, std::function<bool()> boxOpen)
        : frame_(frame), untouched_(std::move(untouched)), boxOpen_(std::move(boxOpen)) {
        frame_.Bind(wxEVT_MENU, &CommandWatch::OnMenu, this,
                    plat::WxIdForCommand(ids::kBitmapPaste));
        poll_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (boxOpen_()) return;
            poll_.Stop();
            End();
        });
    }
    ~CommandWatch() {
        frame_.Unbind(wxEVT_MENU, &CommandWatch::OnMenu, this,
                      plat::WxIdForCommand(ids::kBitmapPaste));
    }
    void Reset() { ended_ = seenFirst_ = false; }
    bool ended() const { return ended_; }
    bool seenFirst() const { return seenFirst_; }
    double milliseconds = 0;
    std::uint64_t inflated = 0;
    std::size_t largest = 0;

private:
    void OnMenu(wxCommandEvent& e) {
        seenFirst_ = untouched_();
        start_ = Clock::now();
        since_.emplace();
        watch_.emplace();
        // The frame's own handler runs the command next; the loop is back after it.
        e.Skip();
        wxTheApp->CallAfter([this] { End(); });
    }
    // A message box's own loop lets pending calls in while the command waits for it.
    void End() {
        if (boxOpen_()) {
            poll_.Start(20);
            return;
        }
        largest = watch_->Measured() ? watch_->Bytes() : 0;
        watch_.reset();
        inflated = since_->Bytes();
        milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
        ended_ = true;
    }
    wxFrame& frame_;
    std::function<bool()> untouched_, boxOpen_;
    wxTimer poll_;
    Clock::time_point start_;
    std::optional<test_support::InflatedSince> since_;
    std::optional<test_support::LargestAllocation> watch_;
    bool ended_ = false, seenFirst_ = false;
};

// Every message box the program shows while it lives: its text is kept (the toolkit's
// modal hook sees each box as it opens), the box is photographed once GTK has it on the
// screen, and Return closes it as a person would.
class MessageBoxes : public wxModalDialogHook {
public:
    MessageBoxes() {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        Register();
    }
    ~MessageBoxes() override {
        timer_.Stop();
        Unregister();
    }
    std::vector<std::string> texts;
    wxImage lastShot;
    bool open() const { return open_; }

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            texts.push_back(box->GetMessage().utf8_string());
            open_ = true;
            shown_ = 0;
            timer_.Start(50);
        }
        return wxID_NONE;  // shown as ever
    }
    void Exit(wxDialog* dialog) override {
        if (!dynamic_cast<wxMessageDialog*>(dialog)) return;
        open_ = false;
        timer_.Stop();
    }

private:
    void Tick() {
        const std::optional<wxRect> box = guitest::x11::ShownMessageBox();
        if (!open_ || !box) return;
        // A few ticks on the screen, so that it has painted; then what a person sees.
        if (++shown_ == 6) {
            wxScreenDC screen;
            // The screen's surface keeps its last read; the box is only seen on a new one.
            if (auto* cr = static_cast<cairo_t*>(screen.GetImpl()->GetCairoContext()))
                cairo_surface_mark_dirty(cairo_get_target(cr));
            wxBitmap bitmap(box->width, box->height, 24);
            {
                wxMemoryDC target(bitmap);
                target.Blit(0, 0, box->width, box->height, &screen, box->x, box->y);
            }
            lastShot = bitmap.ConvertToImage();
            wxUIActionSimulator().Char(WXK_RETURN);
        } else if (shown_ == 60) {
            ADD_FAILURE() << "the message box did not close on Return";
            wxUIActionSimulator().Char(WXK_ESCAPE);
        }
    }
    wxTimer timer_;
    bool open_ = false;
    int shown_ = 0;
};

// The errors and warnings the toolkit would log (and show in its own box).
class LogCatcher : public wxLog {
public:
    LogCatcher() : previous_(wxLog::SetActiveTarget(this)) {}
    ~LogCatcher() override { wxLog::SetActiveTarget(previous_); }
    std::vector<wxString> messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Warning) messages.push_back(text);
    }

private:
    wxLog* previous_;
};

void WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(BitmapPasteGui, PicturesFromAnotherProgramArePastedOrRefusedWhole) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "xclip is needed (Debian package xclip)";
    Editor e;
    std::string error;
    ASSERT_TRUE(e.Open(error)) << error;
    TheApp().settings.copyResolution = 11;  // the picture's own pixels per patch
    e.View().controller().metresPerPixel = 2;
    ASSERT_TRUE(guitest::ClickButton(*e.frame->positionToolBar(), toolbar_id::kStartTile));
    {
        wxUIActionSimulator sim;
        const wxSize s = e.View().GetClientSize();
        guitest::ClickAt(sim, e.View().ClientToScreen(wxPoint(s.x / 2, s.y / 2)));
        guitest::YieldFor(700);
    }
    ASSERT_TRUE(guitest::YieldUntil([&] { return e.Doc().routeData.selection.HasPatches(); }));
    CTerrainTile* tile = nullptr;
    int patch = 0;
    e.Doc().routeData.selection.First(tile, patch);
    ASSERT_NE(tile, nullptr);

    // The pictures and their honest neighbours, written to files for xclip.
    using namespace test_support;
    const fs::path d = e.dir.path();
    const RgbPicture picture = NoisyPicture(256, 256);
    const PngBytes rows = FilteredRows(picture);
    const PngBytes ihdr = IhdrData(256, 256);
    WriteFile(d / "rows.png", PngFile(ihdr, Zlib(rows)));
    WriteFile(d / "bomb.png", PngFile(ihdr, ZlibWithZerosAfter(rows, 600)));
    WriteFile(d / "bomb_chunks.png", PngFile(ihdr, ZlibWithZerosAfter(rows, 600), {}, 8192));
    PngBytes cut = PngFile(ihdr, Zlib(rows));
    cut.resize(cut.size() / 2);
    WriteFile(d / "cut.png", cut);
    const RgbPicture small = NoisyPicture(64, 64, 11);
    BmpSpec rgb;
    rgb.width = rgb.height = 64;
    rgb.data = Bgr24Rows(64, 64, small.rgb);
    const BmpBytes rgbFile = BmpFile(rgb);
    WriteFile(d / "rgb.bmp", rgbFile);
    const BmpBytes rle8 = BmpFile(Rle8Picture(Rle8Runs()));
    BmpBytes farBits = rgbFile, hugeHeader = rgbFile, rle8HugeHeader = rle8;
    PutLe(farBits, 10, 0xFFFFFFF0);
    PutLe(hugeHeader, 14, 0xFFFFFFF0);
    PutLe(rle8HugeHeader, 14, 0xFFFFFFF0);
    WriteFile(d / "far_bits.bmp", farBits);
    WriteFile(d / "huge_header.bmp", hugeHeader);
    WriteFile(d / "rle8_huge_header.bmp", rle8HugeHeader);
    WriteFile(d / "rle8.bmp", rle8);
    // Pillow's own run-length reader is not the reference: it misreads a move (it takes
    // two bytes more than the move has); the same pictures uncompressed are.
    WriteFile(d / "rle8_plain.bmp", BmpFile(Rle8AsPlain()));
    WriteFile(d / "rle8_two_runs_plain.bmp", BmpFile(Rle8AsPlain({2, 2, 2, 2, 3, 3, 3, 3})));
    WriteFile(d / "rle8_two_runs.bmp", BmpFile(Rle8Picture(Rle8Runs({4, 2, 4, 3}))));
    WriteFile(d / "rle8_run_out.bmp", BmpFile(Rle8Picture(Rle8Runs({9, 2}))));
    WriteFile(d / "rle8_absolute_out.bmp",
              BmpFile(Rle8Picture(Rle8Runs({0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))));
    WriteFile(d / "rle8_move_right_out.bmp", BmpFile(Rle8Picture(Rle8Runs({8, 2, 0, 2, 1, 0}))));
    WriteFile(d / "rle8_move_up_out.bmp",
              BmpFile(Rle8Picture(Rle8Runs({8, 2}, {0, 2, 0, 2, 0, 1}))));
    WriteFile(d / "rle8_run_above.bmp",
              BmpFile(Rle8Picture(Rle8Runs({8, 2}, {0, 2, 0, 1, 4, 1, 0, 1}))));

    struct Case {
        const char* name;
        const char* type;
        const char* file;
        const char* pillowReads;  // the picture pasted, as Pillow reads this file; null: refused
    };
    const Case cases[] = {
        {"a 256 x 256 PNG", "image/png", "rows.png", "rows.png"},
        {"its rows and then 600 MiB of zeros in the same stream", "image/png", "bomb.png",
         "rows.png"},
        {"the same in IDAT chunks of 8 KB", "image/png", "bomb_chunks.png", "rows.png"},
        {"the PNG cut short inside its rows", "image/png", "cut.png", nullptr},
        {"a 64 x 64 24-bit BMP", "image/bmp", "rgb.bmp", "rgb.bmp"},
        {"its bits offset 0xFFFFFFF0", "image/bmp", "far_bits.bmp", nullptr},
        {"its header size 0xFFFFFFF0 (the toolkit refused it already)", "image/bmp",
         "huge_header.bmp", nullptr},
        {"a 32 x 32 8-bit run-length BMP, every kind of step", "image/bmp", "rle8.bmp",
         "rle8_plain.bmp"},
        {"its bottom row in two runs to the right edge", "image/bmp", "rle8_two_runs.bmp",
         "rle8_two_runs_plain.bmp"},
        {"its header size 0xFFFFFFF0", "image/bmp", "rle8_huge_header.bmp", nullptr},
        {"a run past the row's end", "image/bmp", "rle8_run_out.bmp", nullptr},
        {"an absolute run past the row's end", "image/bmp", "rle8_absolute_out.bmp", nullptr},
        {"a move past the right edge", "image/bmp", "rle8_move_right_out.bmp", nullptr},
        {"a move past the top", "image/bmp", "rle8_move_up_out.bmp", nullptr},
        {"a run above the top row", "image/bmp", "rle8_run_above.bmp", nullptr},
    };

    MessageBoxes boxes;
    std::size_t messagesBefore = 0;
    CommandWatch watch(
        *e.frame, [&] { return !e.Doc().IsModified() && boxes.texts.size() == messagesBefore; },
        [&] { return boxes.open(); });
    std::optional<ClipboardOwner> owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uintmax_t fileBytes = fs::file_size(d / c.file);
        ASSERT_LT(fileBytes, std::uintmax_t(1) << 20);
        owner.reset();
        ASSERT_TRUE(guitest::YieldUntil([] {
            return !ClipboardOffers("image/png") && !ClipboardOffers("image/bmp");
        })) << "the last picture stayed on the clipboard";
        owner.emplace(c.type, d / c.file);
        ASSERT_TRUE(owner->started());
        ASSERT_TRUE(guitest::YieldUntil([&] { return ClipboardOffers(c.type); }))
            << "the outside program's picture never arrived";

        CTextureRecord* const textureBefore = tile->PatchTexture(patch);
        ASSERT_NE(textureBefore, nullptr);
        const plat::PixelBuffer pixelsBefore = textureBefore->bitmap[e.Doc().season];
        const std::size_t texturesBefore = e.Doc().textures.Count();
        e.Doc().SetModified(false);
        messagesBefore = boxes.texts.size();
        LogCatcher log;
        watch.Reset();
        guitest::GiveKeyboardTo(e.View());
        ASSERT_TRUE(guitest::PickFromMenu(*e.frame, 1, ids::kBitmapPaste))
            << "Edit > Bitmap Paste was not there to choose";
        ASSERT_TRUE(guitest::YieldUntil([&] { return watch.ended(); }, 20000))
            << "the command did not run";
        ASSERT_TRUE(watch.seenFirst()) << "the watch saw the command only after it had run";
        std::printf(
            "[ figure ] Bitmap Paste of %s (%ju bytes): %.1f ms in the command, %ju "
            "bytes expanded, largest allocation %zu bytes\n",
            c.name, fileBytes, watch.milliseconds, std::uintmax_t(watch.inflated), watch.largest);
        // Never more expanded than the picture's own rows and a row more, whatever the
        // stream holds after them.
        EXPECT_LE(watch.inflated, rows.size() + 2 * 769);
        EXPECT_LT(watch.largest, std::size_t(8) << 20);
        EXPECT_EQ(log.messages, std::vector<wxString>{});
        const std::vector<std::string> shown(boxes.texts.begin() + std::ptrdiff_t(messagesBefore),
                                             boxes.texts.end());
        CTextureRecord* const textureAfter = tile->PatchTexture(patch);
        ASSERT_NE(textureAfter, nullptr);
        if (!c.pillowReads) {
            EXPECT_EQ(shown,
                      std::vector<std::string>{"Unable to read the picture on the clipboard."});
            if (std::string(c.file) == "rle8_move_up_out.bmp" && boxes.lastShot.IsOk())
                guitest::SaveScreenshot(boxes.lastShot, "tilvane_bitmap_paste_refused.png");
            // Nothing changed: the same texture with the same pixels, no new one, the
            // route not modified.
            EXPECT_EQ(textureAfter, textureBefore);
            EXPECT_EQ(textureAfter->bitmap[e.Doc().season], pixelsBefore);
            EXPECT_EQ(e.Doc().textures.Count(), texturesBefore);
            EXPECT_FALSE(e.Doc().IsModified());
            continue;
        }
        EXPECT_EQ(shown, std::vector<std::string>{});
        const PillowPicture pillow = ReadWithPillow(d / c.pillowReads);
        ASSERT_GT(pillow.width, 0) << "Pillow could not read " << c.pillowReads;
        const plat::PixelBuffer& pasted = textureAfter->bitmap[e.Doc().season];
        EXPECT_EQ(pasted.Width(), pillow.width);
        EXPECT_EQ(pasted.Height(), pillow.height);
        EXPECT_EQ(RgbBytes(pasted), pillow.rgb);
        EXPECT_EQ(textureAfter->name.rfind("tilvane_", 0), 0u) << textureAfter->name;
        EXPECT_TRUE(e.Doc().IsModified());
        if (std::string(c.file) == "bomb.png") {
            guitest::SaveScreenshot(guitest::RepaintedScreenshot(e.View()),
                                    "tilvane_bitmap_paste_png_stream.png");
        } else if (std::string(c.file) == "rle8.bmp") {
            guitest::SaveScreenshot(guitest::RepaintedScreenshot(e.View()),
                                    "tilvane_bitmap_paste_rle8.png");
        }
    }
    owner.reset();
}

}  // namespace
