#include "editor/app/help/hyperlink.h"

#include "platform/prompts.h"

namespace tilvane {

plat::Colour LinkTextColour(const HyperlinkState& link) {
    if (link.hovering) return link.hoverColour;
    return link.visited ? link.visitedColour : link.linkColour;
}

bool LinkUnderlined(const HyperlinkState& link) {
    return link.underlineMode == kUnderlineAlways ||
           (link.underlineMode == kUnderlineHover && link.hovering);
}

void TakeLinkDefaults(HyperlinkState& link, std::string& windowText) {
    if (link.url.empty()) link.url = windowText;
    if (windowText.empty()) windowText = link.url;
}

bool LinkMouseEntered(HyperlinkState& link) {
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
    link.visited = result > 32 ? 1 : 0;
    if (result <= 32) {
        if (beep) beep();
        if (reportError) reportError(result);
    }
    return result;
}

std::string HyperlinkErrorText(int code) {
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
    fitted.width = clientWidth + borderWidth;
    fitted.height = clientHeight + borderHeight;
    fitted.y = centreVertically ? window.y + (window.height - fitted.height) / 2 : window.y;
    switch (align) {
    case LinkAlign::Left:
        fitted.x = window.x;
        break;
    case LinkAlign::Centre:
        fitted.x = window.x + (window.width - fitted.width) / 2;
        break;
    case LinkAlign::Right:
        fitted.x = window.x + window.width - fitted.width;
        break;
    }
    return fitted;
}

}  // namespace tilvane
