/*
 * Tests for the hyperlink logic used by the About box's link control. HyperlinkState holds the
 * hover, visited, underline-mode and fit flags plus the address. Free functions derive the colour,
 * underline and rectangle from that state, fill in the address and the text from each other, and
 * run a click through a LinkOpener. A click's result code picks the error text that
 * ReportHyperlinkError shows in a prompter.
 */
#include "editor/app/help/hyperlink.h"

#include <gtest/gtest.h>

#include "editor/app/help/about_box.h"
#include "platform/prompts.h"

namespace {

using namespace tilvane;

TEST(Hyperlink, ColourAndUnderlineFollowTheState) {
    struct Case {
        int hovering, visited, underlineMode;
        plat::Colour colour;
        bool underlined;
    };
    const plat::Colour blue = plat::Rgb(0, 0, 238), purple = plat::Rgb(85, 26, 139),
                       red = plat::Rgb(255, 0, 0);
    // Hovering always gives red. Otherwise a visited link is purple and an unvisited one is blue.
    // Underline mode -1 underlines only under the mouse, 1 always underlines and 0 never does.
    const Case cases[] = {
        {0, 0, -1, blue, false},  {1, 0, -1, red, true}, {0, 1, -1, purple, false},
        {1, 1, -1, red, true},    {0, 0, 1, blue, true}, {1, 0, 1, red, true},
        {0, 1, 0, purple, false}, {1, 1, 0, red, false},
    };
    for (const Case& c : cases) {
        HyperlinkState link;
        link.hovering = c.hovering;
        link.visited = c.visited;
        link.underlineMode = c.underlineMode;
        SCOPED_TRACE(testing::Message() << c.hovering << c.visited << c.underlineMode);
        EXPECT_EQ(LinkTextColour(link), c.colour);
        EXPECT_EQ(LinkUnderlined(link), c.underlined);
    }
    // A fresh state uses hover-only underlining and has fitting switched on.
    HyperlinkState fresh;
    EXPECT_EQ(fresh.underlineMode, -1);
    EXPECT_EQ(fresh.adjustToFit, 1);
    // Entering and leaving report true only when they change the hover flag. A repeated call
    // reports false.
    EXPECT_TRUE(LinkMouseEntered(fresh));
    EXPECT_FALSE(LinkMouseEntered(fresh));
    EXPECT_TRUE(LinkMouseLeft(fresh));
    EXPECT_FALSE(LinkMouseLeft(fresh));
}

TEST(Hyperlink, AddressAndTextFillEachOther) {
    struct Case {
        std::string url, text, wantUrl, wantText;
    };
    // A missing address or a missing text is copied from the other one. When both are empty, both
    // stay empty.
    const Case cases[] = {
        {"", "https://a.example/", "https://a.example/", "https://a.example/"},
        {"https://b.example/", "", "https://b.example/", "https://b.example/"},
        {"https://c.example/", "Our page", "https://c.example/", "Our page"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        HyperlinkState link;
        link.url = c.url;
        std::string text = c.text;
        TakeLinkDefaults(link, text);
        EXPECT_EQ(link.url, c.wantUrl);
        EXPECT_EQ(text, c.wantText);
    }
}

class ScriptedOpener : public LinkOpener {
public:
    explicit ScriptedOpener(int answer) : answer_(answer) {}
    int OpenUrl(const std::string& url) override {
        opened.push_back(url);
        return answer_;
    }
    std::vector<std::string> opened;

private:
    int answer_;
};

TEST(Hyperlink, AClickOpensTheAddressAndMarksItVisitedOnlyWhenThatWorked) {
    HyperlinkState link;
    link.url = std::string(kAboutLinkAddress);
    // The link starts as hovered, to show that a click clears the hover flag.
    link.hovering = 1;
    ScriptedOpener works(kOpenSucceeded);
    int beeps = 0;
    std::vector<int> reported;
    EXPECT_EQ(ClickHyperlink(
                  link, works, [&] { ++beeps; }, [&](int code) { reported.push_back(code); }),
              kOpenSucceeded);
    EXPECT_EQ(works.opened,
              std::vector<std::string>{"https://en.wikipedia.org/wiki/Microsoft_Train_Simulator"});
    EXPECT_EQ(link.hovering, 0);
    EXPECT_EQ(link.visited, 1);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(reported.empty());

    // A failure after a success: beep, the message, and the link is unvisited again.
    ScriptedOpener fails(kOpenNoAssociation);
    // A failing click returns the opener's code and beeps once. It passes that code to the report
    // callback and clears the visited flag set by the success before.
    EXPECT_EQ(ClickHyperlink(
                  link, fails, [&] { ++beeps; }, [&](int code) { reported.push_back(code); }),
              31);
    EXPECT_EQ(link.visited, 0);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(reported, std::vector<int>{31});
    // An answer of 32 still counts as failure, so the visited flag stays cleared. Empty callbacks
    // are passed here because only the flag is checked.
    ScriptedOpener boundary(32);
    ClickHyperlink(link, boundary, {}, {});
    EXPECT_EQ(link.visited, 0) << "32 is a failure code";
}

TEST(Hyperlink, ErrorMessagesQuoteTheTable) {
    // Codes in the table map to fixed texts, kept verbatim with their line breaks and the trailing
    // space after code 26. Any other code, negative ones included, gets "Unknown Error (n)
    // occurred.".
    const std::pair<int, const char*> cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30,
         "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
         "processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {1, "Unknown Error (1) occurred."},
        {4, "Unknown Error (4) occurred."},
        {-7, "Unknown Error (-7) occurred."},
        {1234, "Unknown Error (1234) occurred."},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(HyperlinkErrorText(code), text) << code;
        // The full message is the error text after a fixed heading and a blank line.
        EXPECT_EQ(HyperlinkErrorMessage(code), std::string("Unable to open hyperlink:\n\n") + text);
    }
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    prompter.ExpectMessage(plat::Answer::Ok);
    // Reporting shows exactly one message, with a warning icon and a single Ok button.
    ReportHyperlinkError(prompter, 26);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text,
              "Unable to open hyperlink:\n\nA sharing violation occurred. ");
    EXPECT_EQ(prompter.shown()[0].icon, plat::MessageIcon::Warning);
    EXPECT_EQ(prompter.shown()[0].buttons, plat::MessageButtons::Ok);
}

TEST(Hyperlink, FittingKeepsTheEdgeTheTextIsAlignedTo) {
    // The window rectangle is x, y, width, height, so its right edge is at 300 and its height is
    // 40.
    const LinkRect window{100, 50, 200, 40};
    struct Case {
        LinkAlign align;
        bool centreVertically;
        LinkRect want;
    };
    // The text needs 80 × 16 and the window adds 2 × 2 around it.
    const Case cases[] = {
        {LinkAlign::Left, false, {100, 50, 82, 18}},  {LinkAlign::Centre, false, {159, 50, 82, 18}},
        {LinkAlign::Right, false, {218, 50, 82, 18}}, {LinkAlign::Left, true, {100, 61, 82, 18}},
        {LinkAlign::Right, true, {218, 61, 82, 18}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitLinkRect(window, 80, 16, 2, 2, c.align, c.centreVertically), c.want)
            << int(c.align) << c.centreVertically;
}

}  // namespace
