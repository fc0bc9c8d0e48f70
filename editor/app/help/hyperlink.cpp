/*
 * Display-free logic of the hyperlink: its colour by state and background, the underline rule,
 * hover bookkeeping, the click through a LinkOpener, the error texts for opener codes, and the
 * fitted rectangle. Every function reads or changes only the HyperlinkState or values its caller
 * passes, so nothing is kept here between calls. Luminance and contrast follow the sRGB
 * relative-luminance and contrast-ratio formulas of WCAG.
 */
#include "editor/app/help/hyperlink.h"

#include <algorithm>
#include <cmath>

#include "platform/prompts.h"

namespace tilvane {

namespace {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(plat::Colour c) {
    // Undoes the sRGB gamma for one channel: a linear segment near black, and a 2.4 power curve
    // above it.
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(plat::GetRValue(c)) + 0.7152 * linear(plat::GetGValue(c)) +
           0.0722 * linear(plat::GetBValue(c));
}

// The ratio of the lighter to the darker luminance, each plus 0.05. It runs from 1 for equal
// colours to 21 for black on white.
double Contrast(plat::Colour a, plat::Colour b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

plat::Colour Mix(plat::Colour a, plat::Colour b, double t) {
    // Unlike the picture's Mix, this one does not clamp; the only caller here passes t from 0.05
    // to 1.
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return plat::Rgb(mix(plat::GetRValue(a), plat::GetRValue(b)),
                     mix(plat::GetGValue(a), plat::GetGValue(b)),
                     mix(plat::GetBValue(a), plat::GetBValue(b)));
}

constexpr double kReadableContrast = 4.5;
// A background darker than this mid grey is a dark theme's.
constexpr double kDarkBelow = 0.18;

}  // namespace

plat::Colour LinkTextColourOn(const HyperlinkState& link, plat::Colour background) {
    const plat::Colour colour = LinkTextColour(link);
    // On a light dialog the link keeps its own colours, the ones a web page has.
    if (Luminance(background) >= kDarkBelow || Contrast(colour, background) >= kReadableContrast)
        return colour;
    // Steps towards white in twentieths, keeping the hue's proportions, and answers the first mix
    // that reaches 4.5 to 1. For example, step 10 is halfway between the link colour and white.
    const plat::Colour towards = plat::Rgb(255, 255, 255);
    for (int step = 1; step <= 20; ++step) {
        const plat::Colour mixed = Mix(colour, towards, step / 20.0);
        if (Contrast(mixed, background) >= kReadableContrast) return mixed;
    }
    return towards;
}

plat::Colour LinkTextColour(const HyperlinkState& link) {
    // Hovering outranks visited, so a visited link still turns the hover colour under the mouse.
    if (link.hovering) return link.hoverColour;
    return link.visited ? link.visitedColour : link.linkColour;
}

bool LinkUnderlined(const HyperlinkState& link) {
    // kUnderlineNever and any other value give no underline.
    return link.underlineMode == kUnderlineAlways ||
           (link.underlineMode == kUnderlineHover && link.hovering);
}

void TakeLinkDefaults(HyperlinkState& link, std::string& windowText) {
    // The address is taken from the text first, then the text from the address. When both are
    // empty, both stay empty.
    if (link.url.empty()) link.url = windowText;
    if (windowText.empty()) windowText = link.url;
}

bool LinkMouseEntered(HyperlinkState& link) {
    // Answers true only on a change, so a caller repaints once per transition and not for each
    // repeated mouse event.
    if (link.hovering) return false;
    link.hovering = 1;
    return true;
}

bool LinkMouseLeft(HyperlinkState& link) {
    if (!link.hovering) return false;
    link.hovering = 0;
    return true;
}

int ClickHyperlink(HyperlinkState& link, LinkOpener& opener, const std::function<void()>& beep,
                   const std::function<void(int)>& reportError) {
    link.hovering = 0;
    const int result = opener.OpenUrl(link.url);
    // Each click sets the visited state anew, so a failed click clears an earlier visit.
    link.visited = result > 32 ? 1 : 0;
    if (result <= 32) {
        if (beep) beep();
        if (reportError) reportError(result);
    }
    return result;
}

std::string HyperlinkErrorText(int code) {
    // Codes 0 to 32 that are listed get a fixed text. Any other code, success codes included,
    // falls to the default with its number.
    switch (code) {
    case 0:
        return "The operating system is out\nof memory or resources.";
    case 2:
        return "The specified file was not found.";
    case 3:
        return "The specified path was not found.";
    case 5:
        return "The operating system denied\naccess to the specified file.";
    case 8:
        return "There was not enough memory to complete the operation.";
    case 11:
        return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26:
        return "A sharing violation occurred. ";
    case 27:
        return "The filename association is\nincomplete or invalid.";
    case 28:
        return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29:
        return "The DDE transaction failed.";
    case 30:
        return "The DDE transaction could not\nbe completed because other DDE transactions\n"
               "were being processed.";
    case 31:
        return "There is no application associated\nwith the given filename extension.";
    case 32:
        return "The specified dynamic-link library was not found.";
    default:
        return "Unknown Error (" + std::to_string(code) + ") occurred.";
    }
}

std::string HyperlinkErrorMessage(int code) {
    return "Unable to open hyperlink:\n\n" + HyperlinkErrorText(code);
}

void ReportHyperlinkError(plat::Prompter& prompter, int code) {
    prompter.Message(HyperlinkErrorMessage(code), plat::MessageButtons::Ok,
                     plat::MessageIcon::Warning);
}

LinkRect FitLinkRect(const LinkRect& window, int clientWidth, int clientHeight, int borderWidth,
                     int borderHeight, LinkAlign align, bool centreVertically) {
    LinkRect fitted;
    // The new size is the text's client size plus the border. Only the position depends on the
    // alignment.
    fitted.width = clientWidth + borderWidth;
    fitted.height = clientHeight + borderHeight;
    fitted.y = centreVertically ? window.y + (window.height - fitted.height) / 2 : window.y;
    switch (align) {
    case LinkAlign::Left:
        fitted.x = window.x;
        break;
    case LinkAlign::Centre:
        // For example, with x = 10, width 100 and a fitted width of 60, Centre gives 30 and Right
        // gives 50. A fit wider than the window moves x left of the window, and the integer
        // halving drops an odd pixel.
        fitted.x = window.x + (window.width - fitted.width) / 2;
        break;
    case LinkAlign::Right:
        fitted.x = window.x + window.width - fitted.width;
        break;
    }
    return fitted;
}

}  // namespace tilvane
