// The wx side of the platform layer, against the real toolkit: dialogs answered through
// wx's modal-dialog hook, the clipboard, and painting a pixel buffer.
#include <functional>
#include <memory>

#include <wx/clipbrd.h>
#include <wx/colordlg.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "platform/wx/pixel_buffer_panel.h"
#include "platform/wx/wx_clipboard.h"
#include "platform/wx/wx_prompter.h"

#include "support/allocation_probe.h"
#include "support/wx_gui_test.h"

namespace {

// Answers a message box and keeps what it showed.
struct SeenMessage {
    // Filled by ExpectMessage::OnInvoked. style holds the dialog's whole style, which the test
    // checks through a mask so that icon bits do not matter.
    wxString text, caption;
    long style = 0;
};

// Registered through wxTEST_DIALOG, wx calls OnInvoked in place of showing the message box, and
// the int it returns becomes the dialog's modal result. The SeenMessage it points to belongs to
// the caller and must outlive the wxTEST_DIALOG statement.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    ExpectMessage(int answer, SeenMessage* seen) : answer_(answer), seen_(seen) {}

protected:
    // The method is const yet writes through seen_; only the pointer member is const here, not
    // what it points to.
    int OnInvoked(wxMessageDialog* dlg) const override {
        seen_->text = dlg->GetMessage();
        seen_->caption = dlg->GetTitle();
        seen_->style = dlg->GetMessageDialogStyle();
        return answer_;
    }

private:
    int answer_;
    SeenMessage* seen_;
};

// What ExpectChooser records of a file chooser: its wildcard string, its title and its wxFD_ style
// flags.
struct SeenChooser {
    wxString wildcard, title;
    long style = 0;
};

// Answers a file chooser with path_ set as its chosen path and answer_ as its result. With
// wxID_CANCEL the path plays no part, and only the recorded setup is checked.
class ExpectChooser : public wxExpectModalBase<wxFileDialog, ExpectChooser> {
public:
    ExpectChooser(wxString path, SeenChooser* seen, int answer = wxID_OK)
        : path_(std::move(path)), seen_(seen), answer_(answer) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        seen_->wildcard = dlg->GetWildcard();
        // For a wxFileDialog the message is the text shown as the chooser's title, so it is kept
        // as title.
        seen_->title = dlg->GetMessage();
        seen_->style = dlg->GetWindowStyle();
        // The path is set before returning, so an OK answer can hand a name back; an empty path_
        // models confirming with nothing chosen.
        dlg->SetPath(path_);
        return answer_;
    }

private:
    wxString path_;
    SeenChooser* seen_;
    int answer_;
};

// Confirms the colour chooser as it opened (GTK's chooser takes its colour from its
// own widget, so a test cannot pick another one).
class ExpectColour : public wxExpectModalBase<wxColourDialog, ExpectColour> {
public:
    // initial receives the colour the chooser opened with and must stay valid until the dialog is
    // answered.
    explicit ExpectColour(wxColour* initial) : initial_(initial) {}

protected:
    int OnInvoked(wxColourDialog* dlg) const override {
        *initial_ = dlg->GetColourData().GetColour();
        // The dialog is confirmed untouched, so the prompter's result must be the very colour it
        // passed in.
        return wxID_OK;
    }

private:
    wxColour* initial_;
};

// For each button set, the dialog's answer must map to the expected Answer. The box must also
// carry at least the style bits those buttons need, the given text and the default caption.
TEST(WxPrompter, MessageButtonsAnswersAndCaption) {
    plat::WxPrompter prompter;
    struct Case {
        plat::MessageButtons buttons;
        int dialogResult;
        plat::Answer expected;
        long mustHaveStyle;
    };
    const Case cases[] = {
        {plat::MessageButtons::Ok, wxID_OK, plat::Answer::Ok, wxOK},
        {plat::MessageButtons::OkCancel, wxID_CANCEL, plat::Answer::Cancel, wxOK | wxCANCEL},
        {plat::MessageButtons::YesNo, wxID_YES, plat::Answer::Yes, wxYES_NO},
        {plat::MessageButtons::YesNo, wxID_CANCEL, plat::Answer::No,
         wxYES_NO},  // closed by its frame
        {plat::MessageButtons::YesNoCancel, wxID_NO, plat::Answer::No, wxYES_NO | wxCANCEL},
        {plat::MessageButtons::YesNoCancel, wxID_CANCEL, plat::Answer::Cancel, wxYES_NO | wxCANCEL},
    };
    // answer starts as Ok, which only the first case expects, so a Message call that never reached
    // the dialog shows up as a mismatch in the others.
    for (const Case& c : cases) {
        SeenMessage seen;
        plat::Answer answer = plat::Answer::Ok;
        // wxTEST_DIALOG runs the expression and fails the test if the expected modal dialog is not
        // shown, or if a dialog of another kind is.
        wxTEST_DIALOG(
            answer = prompter.Message(
                "Terrain Tiles have been edited.\n Do you wish to save your changes?", c.buttons),
            ExpectMessage(c.dialogResult, &seen));
        EXPECT_EQ(answer, c.expected) << c.dialogResult;
        // Only the required bits are compared: for OkCancel the box must have wxOK and wxCANCEL,
        // and extra bits such as an icon flag are allowed.
        EXPECT_EQ((seen.style & c.mustHaveStyle), c.mustHaveStyle);
        EXPECT_EQ(seen.text, "Terrain Tiles have been edited.\n Do you wish to save your changes?");
        EXPECT_EQ(seen.caption, "Tilvane")
            << "a plain message box has the program's name as caption";
    }
    // An explicit caption, passed together with an icon, replaces the default one.
    SeenMessage seen;
    wxTEST_DIALOG(
        prompter.Message("x", plat::MessageButtons::Ok, plat::MessageIcon::Error, "Route Stats"),
        ExpectMessage(wxID_OK, &seen));
    EXPECT_EQ(seen.caption, "Route Stats");
}

// GTK's chooser hands back a name only once it has really been shown, so these check
// how each chooser is set up; the names' completion is tested without a display.
TEST(WxPrompter, ChoosersAreSetUpWithBothCasePatternsAndTheRightMode) {
    plat::WxPrompter prompter;
    // All flags in mustHave must be set and none of mustNotHave may be; a mustNotHave of 0 checks
    // nothing.
    struct Case {
        const char* what;
        std::function<void()> ask;
        const char* wildcard;
        long mustHave, mustNotHave;
    };
    // The first case expects wxFD_FILE_MUST_EXIST with mustExist left at its default, and
    // multiSelect maps to wxFD_MULTIPLE.
    plat::OpenFileRequest ace;
    ace.title = "Select ACE file";
    ace.defaultExtension = "ACE";
    ace.filters = plat::ParseFilterList("ACE texture files|*.ace||");
    ace.multiSelect = true;
    plat::OpenFileRequest marker;
    marker.title = "Select Destination MSTS Marker File";
    marker.defaultExtension = "MKR";
    marker.filters = plat::ParseFilterList("MSTS Marker File|*.mkr||");
    marker.mustExist = false;  // a name that does not exist yet: the save-mode chooser
    plat::SaveFileRequest rvk;
    rvk.title = "Save DEM data";
    rvk.defaultExtension = "RVK";
    rvk.filters = plat::ParseFilterList("RAVOK RVK data|*.RVK||");
    // asking is rvk with only askOverwrite changed, so the last two cases differ in
    // wxFD_OVERWRITE_PROMPT alone.
    plat::SaveFileRequest asking = rvk;
    asking.askOverwrite = true;
    // Each filter pattern is expected with its other-case twin appended after the given one: *.ace
    // becomes *.ace;*.ACE and *.RVK becomes *.RVK;*.rvk. The list's closing || leaves no empty
    // filter behind.
    const Case cases[] = {
        {"Select ACE file", [&] { prompter.OpenFiles(ace); }, "ACE texture files|*.ace;*.ACE",
         wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, wxFD_SAVE},
        {"Select Destination MSTS Marker File", [&] { prompter.OpenFiles(marker); },
         "MSTS Marker File|*.mkr;*.MKR", wxFD_SAVE, wxFD_OVERWRITE_PROMPT | wxFD_MULTIPLE},
        {"Save DEM data", [&] { prompter.SaveFile(rvk); }, "RAVOK RVK data|*.RVK;*.rvk", wxFD_SAVE,
         wxFD_OVERWRITE_PROMPT},
        {"Save DEM data", [&] { prompter.SaveFile(asking); }, "RAVOK RVK data|*.RVK;*.rvk",
         wxFD_SAVE | wxFD_OVERWRITE_PROMPT, 0},
    };
    for (const Case& c : cases) {
        SeenChooser seen;
        // Each chooser is cancelled, so only the setup recorded by ExpectChooser is compared.
        wxTEST_DIALOG(c.ask(), ExpectChooser("", &seen, wxID_CANCEL));
        EXPECT_EQ(seen.title, c.what);
        EXPECT_EQ(seen.wildcard, c.wildcard) << c.what;
        EXPECT_EQ(seen.style & c.mustHave, c.mustHave) << c.what;
        EXPECT_EQ(seen.style & c.mustNotHave, 0) << c.what;
    }
    // Confirmed without a name (nothing chosen): no path, never an empty one.
    SeenChooser seen;
    // Kept as an optional so that a nullopt result can be told apart from a list holding an empty
    // name.
    std::optional<std::vector<std::string>> opened;
    wxTEST_DIALOG(opened = prompter.OpenFiles(marker), ExpectChooser("", &seen, wxID_OK));
    EXPECT_FALSE(opened);
    std::optional<std::string> saved;
    wxTEST_DIALOG(saved = prompter.SaveFile(rvk), ExpectChooser("", &seen, wxID_OK));
    EXPECT_FALSE(saved);
}

// The colour is passed in the COLORREF layout 0x00BBGGRR. For 0x00CCBBAA, red is 0xAA, green 0xBB
// and blue 0xCC, and the chooser must open with that colour. Confirming it unchanged must give
// back the same value.
TEST(WxPrompter, ColourChooserKeepsTheColorrefLayout) {
    plat::WxPrompter prompter;
    wxColour initial;
    std::optional<plat::Colour> chosen;
    wxTEST_DIALOG(chosen = prompter.ChooseColour(0x00CCBBAA), ExpectColour(&initial));
    EXPECT_EQ(initial, wxColour(0xAA, 0xBB, 0xCC)) << "red is the low byte of a COLORREF";
    EXPECT_EQ(chosen, std::optional<plat::Colour>(0x00CCBBAA));
}

// Splits the buffer at w / 2 and h / 2 into four blocks: red top left, green top right, blue
// bottom left and (10, 20, 30) bottom right. For 6 x 4 each block is 3 x 2; with odd sizes,
// integer division makes the right and bottom blocks the larger ones.
plat::PixelBuffer Quadrants(int w, int h) {
    plat::PixelBuffer b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y,
                       y < h / 2 ? (x < w / 2 ? plat::Rgb(255, 0, 0) : plat::Rgb(0, 255, 0))
                                 : (x < w / 2 ? plat::Rgb(0, 0, 255) : plat::Rgb(10, 20, 30)));
    return b;
}

TEST(WxClipboard, PictureRoundTripsWithItsColours) {
    plat::WxClipboard clipboard;
    const plat::PixelBuffer picture = Quadrants(6, 4);
    // ASSERT rather than EXPECT, since reading back means nothing if the put did not succeed.
    ASSERT_EQ(clipboard.PutImage(picture), plat::ClipboardStatus::Ok);
    EXPECT_TRUE(clipboard.HasImage());
    plat::PixelBuffer back;
    ASSERT_EQ(clipboard.GetImage(back), plat::ClipboardStatus::Ok);
    EXPECT_EQ(back, picture);
    // An empty buffer cannot be put, and HasImage must then be false, so the earlier picture must
    // not survive the failed put.
    EXPECT_EQ(clipboard.PutImage(plat::PixelBuffer()), plat::ClipboardStatus::Failed);
    EXPECT_FALSE(clipboard.HasImage()) << "a failed put must still have emptied the clipboard";
}

// The errors and warnings the toolkit would log (and show in its own box) while it lives.
class LogCatcher : public wxLog {
public:
    LogCatcher() : previous_(wxLog::SetActiveTarget(this)) {}
    ~LogCatcher() override { wxLog::SetActiveTarget(previous_); }
    std::vector<wxString> messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
        // wx log levels grow toward less severe, so this keeps fatal errors, errors and warnings
        // and drops messages, info and debug output.
        if (level <= wxLOG_Warning) messages.push_back(text);
    }

private:
    // The target that was active before this one, put back by the destructor; it may be null if
    // none was set.
    wxLog* previous_;
};

// Builds a 24-bit BMP whose 14-byte file header and 40-byte info header declare side x side,
// followed by dataBytes filler bytes. The height is positive, so the rows are bottom-up. With side
// 64 each row is 192 bytes, already a multiple of 4, so 64 * 64 * 3 = 12288 data bytes make a
// complete file and 100 make a cut-short one.
std::vector<std::uint8_t> BmpHeaderClaiming(std::uint32_t side, std::size_t dataBytes) {
    std::vector<std::uint8_t> b(54 + dataBytes, 0x33);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        // Little-endian, as every BMP field is.
        for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    // The file size field covers headers and data, offset 10 puts the bits right after the 54
    // header bytes, and offset 14 gives the info header size of 40.
    put32(2, std::uint32_t(b.size()));
    put32(6, 0);
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    // Bytes 26 to 29 hold one plane and 24 bits per pixel, each as a 16-bit little-endian field.
    // Bytes 30 to 53 stay zero, which leaves compression off along with the image size, resolution
    // and colour counts.
    b[26] = 1;
    b[27] = 0;
    b[28] = 24;
    b[29] = 0;
    for (std::size_t at = 30; at < 54; ++at) b[at] = 0;
    return b;
}

// A PNG signature and an IHDR declaring side x side at 8 bits of RGB, with width and height
// big-endian as PNG requires. That makes 29 bytes, followed by 200 filler bytes.
std::vector<std::uint8_t> PngHeaderClaiming(std::uint32_t side) {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (std::uint32_t v : {side, side})
        for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
    for (std::uint8_t v : {8, 2, 0, 0, 0}) b.push_back(v);  // 8 bits RGB
    b.resize(b.size() + 200, 0x77);                         // no valid chunk follows
    return b;
}

// Pictures another program might leave on the clipboard, taken as Bitmap Paste takes
// them over one patch (at most 1024 pixels a side): the too large ones are refused from
// their headers, never decoded; the damaged ones are Damaged, with nothing logged for the
// toolkit to show; a sound one is read.
TEST(WxClipboard, HostilePicturesAreRefusedFromTheirHeaders) {
    // side is what the header declares; the reader must report it in the request even when it
    // refuses the picture.
    const struct {
        const char* what;
        const char* format;
        std::vector<std::uint8_t> bytes;
        plat::ClipboardStatus status;
        std::int64_t side;
    } cases[] = {
        {"a 54-byte BMP declaring 13000 x 13000", "image/bmp", BmpHeaderClaiming(13000, 0),
         plat::ClipboardStatus::TooLarge, 13000},
        {"a PNG header declaring 10000 x 10000", "image/png", PngHeaderClaiming(10000),
         plat::ClipboardStatus::TooLarge, 10000},
        {"a BMP of 64 x 64 cut short", "image/bmp", BmpHeaderClaiming(64, 100),
         plat::ClipboardStatus::Damaged, 64},
        {"a PNG of 64 x 64 with no image data", "image/png", PngHeaderClaiming(64),
         plat::ClipboardStatus::Damaged, 64},
        {"a BMP of 64 x 64", "image/bmp", BmpHeaderClaiming(64, 64 * 64 * 3),
         plat::ClipboardStatus::Ok, 64},
    };
    plat::WxClipboard clipboard;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(wxTheClipboard->Open());
        // The bytes go on the clipboard raw under the MIME format name, as another program might
        // leave them; the clipboard takes ownership of data.
        auto* data = new wxCustomDataObject(wxDataFormat(c.format));
        data->SetData(c.bytes.size(), c.bytes.data());
        ASSERT_TRUE(wxTheClipboard->SetData(data));
        wxTheClipboard->Close();

        plat::PictureRequest request;
        // Caps decoding at 1024 a side, so the 13000 and 10000 sides must be refused from their
        // headers.
        request.maxWidth = request.maxHeight = 1024;
        plat::PixelBuffer picture;
        // Made for each case after the clipboard was filled, so it catches only what the read
        // itself logs.
        LogCatcher log;
        {
            test_support::LargestAllocation largest;
            EXPECT_EQ(clipboard.GetImage(picture, request), c.status);
            // A refused read may not allocate 1 MiB or more; decoding the 13000 x 13000 BMP at 3
            // bytes a pixel would take about 507 million bytes. The check is skipped where the
            // probe cannot measure.
            if (largest.Measured() && c.status != plat::ClipboardStatus::Ok) {
                EXPECT_LT(largest.Bytes(), std::size_t(1) << 20);
            }
        }
        EXPECT_EQ(request.width, c.side);
        EXPECT_EQ(request.height, c.side);
        EXPECT_EQ(log.messages, std::vector<wxString>{});
        // Only the sound 64 x 64 case fills picture; every refusal leaves it empty.
        EXPECT_EQ(picture.Width(), c.status == plat::ClipboardStatus::Ok ? 64 : 0);
    }
}

// Paints a 40 x 30 buffer in a panel of a 200 x 150 frame. Pixels are checked on each side of the
// block borders at x 20 and y 15, and just past the buffer's right and bottom edges, where the
// panel background set below must show. The buffer is thus drawn unscaled from the panel's
// top-left corner.
TEST(PixelBufferPanel, ShowsTheBufferPixelForPixel) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pixels", wxPoint(0, 0), wxSize(200, 150));
    auto* panel = new plat::PixelBufferPanel(frame);
    panel->SetBackgroundColour(wxColour(200, 200, 200));
    panel->SetBuffer(Quadrants(40, 30));
    const auto painted = guitest::PaintedFlag(*panel);
    frame->Show();
    ASSERT_TRUE(guitest::WaitForPaint(painted, *panel, 100));
    const wxImage shot = guitest::Screenshot(*panel);
    auto at = [&](int x, int y) {
        return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
    };
    EXPECT_EQ(at(0, 0), wxColour(255, 0, 0));
    EXPECT_EQ(at(19, 14), wxColour(255, 0, 0));
    EXPECT_EQ(at(20, 14), wxColour(0, 255, 0));
    EXPECT_EQ(at(19, 15), wxColour(0, 0, 255));
    EXPECT_EQ(at(39, 29), wxColour(10, 20, 30));
    EXPECT_EQ(at(40, 29), wxColour(200, 200, 200)) << "right of the buffer: the background";
    EXPECT_EQ(at(39, 30), wxColour(200, 200, 200)) << "below the buffer: the background";
    // Destroy only schedules the deletion of a top-level frame in wx, so events are processed
    // until it is gone and no window leaks into the next test.
    frame->Destroy();
    guitest::YieldUntil([&] { return wxTopLevelWindows.empty(); });
}

}  // namespace
