// The hyperlink control without its window: its colours and underline by state, what a
// click does, the texts of its error message and how it fits its window to its text.
// The wx control (wx/hyperlink_ctrl.h) draws and feeds events into this.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/pixel_buffer.h"

namespace plat {
class Prompter;
}

namespace tilvane {

inline constexpr plat::Colour kLinkColour = plat::Rgb(0, 0, 238);
inline constexpr plat::Colour kVisitedLinkColour = plat::Rgb(85, 26, 139);
inline constexpr plat::Colour kHoverLinkColour = plat::Rgb(255, 0, 0);

inline constexpr int kUnderlineAlways = 1;
inline constexpr int kUnderlineNever = 0;
inline constexpr int kUnderlineHover = -1;

// Opening an address answers a code as the desktop's "open" does: above 32 is success,
// 0 to 32 name the failure (HyperlinkErrorText).
inline constexpr int kOpenSucceeded = 33;
inline constexpr int kOpenNoAssociation = 31;

struct HyperlinkState {
    plat::Colour linkColour = kLinkColour;
    plat::Colour visitedColour = kVisitedLinkColour;
    plat::Colour hoverColour = kHoverLinkColour;
    int hovering = 0;
    int visited = 0;
    int underlineMode = kUnderlineHover;
    int adjustToFit = 1;
    std::string url;
};

// Hover colour while hovering, else the visited colour once visited, else the link's.
plat::Colour LinkTextColour(const HyperlinkState& link);
// That colour as drawn on `background`: the link's colours are made for a light dialog,
// where they stay as they are; on a dark theme's they are lightened, keeping their hue,
// until they stand out as plainly as body text must (a contrast ratio of 4.5 to 1).
plat::Colour LinkTextColourOn(const HyperlinkState& link, plat::Colour background);
bool LinkUnderlined(const HyperlinkState& link);

// Set-up: an empty address takes the control's text, and an empty text the address.
void TakeLinkDefaults(HyperlinkState& link, std::string& windowText);

// The mouse came over the control or left it; true when the look changed.
bool LinkMouseEntered(HyperlinkState& link);
bool LinkMouseLeft(HyperlinkState& link);

// Opens addresses for the control; the program's opener hands them to the desktop.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual int OpenUrl(const std::string& url) = 0;
};

// A click: hovering ends, the address is opened, and the link counts as visited when
// that succeeded; else `beep` sounds and `reportError` gets the opener's code. Answers
// that code.
int ClickHyperlink(HyperlinkState& link, LinkOpener& opener, const std::function<void()>& beep,
                   const std::function<void(int)>& reportError);

// The text for an opener's failure code, and the whole message shown for it.
std::string HyperlinkErrorText(int code);
std::string HyperlinkErrorMessage(int code);
// Shows that message with the warning icon.
void ReportHyperlinkError(plat::Prompter& prompter, int code);

// Fitting the control to its text: `window` is its rectangle now, `client` the size the
// text needs, `border` what the window adds around its client area. The vertical centre
// stays with `centreVertically`, else the top; horizontally the centre, the right edge or
// the left edge stays as the text is aligned.
enum class LinkAlign { Left, Centre, Right };
struct LinkRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const LinkRect&) const = default;
};
LinkRect FitLinkRect(const LinkRect& window, int clientWidth, int clientHeight, int borderWidth,
                     int borderHeight, LinkAlign align, bool centreVertically);

}  // namespace tilvane
