/*
 * Parses the programs' filter-list strings, widens file patterns to both ASCII cases and completes
 * typed names with a default extension. It also implements the scripted prompter for tests. Each
 * prompt first records a Shown entry, then asks Next for the front step of the script. A step is
 * consumed only when its kind matches, so expectations must be queued in the order in which the
 * code under test prompts.
 */
#include "platform/prompts.h"

#include <cstdio>
#include <utility>

#include "platform/text.h"

namespace plat {

std::vector<FileFilter> ParseFilterList(std::string_view list) {
    // Splitting "A|a||" on every bar gives the parts "A", "a" and "". The empty text after the
    // final bar is not pushed.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = list.find('|', start);
        if (bar == std::string_view::npos) {
            if (start < list.size()) parts.push_back(list.substr(start));
            break;
        }
        parts.push_back(list.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileFilter> filters;
    // An empty label ends the list ("||"), as it does for the Windows chooser.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;
        filters.push_back({std::string(parts[i]), std::string(parts[i + 1])});
    }
    return filters;
}

static std::string AsciiCase(std::string_view text, bool upper) {
    return upper ? AsciiUppered(text) : AsciiLowered(text);
}

std::string BothCasePatterns(std::string_view patterns) {
    std::vector<std::string> out;
    // A linear search drops any repeat and keeps first-seen order.
    auto add = [&out](std::string p) {
        for (const std::string& have : out)
            if (have == p) return;
        out.push_back(std::move(p));
    };
    std::size_t start = 0;
    // Using <= lets the segment after a trailing ';' be examined; that segment and any other empty
    // one are skipped. For "*.XYZ;*.dem" the result is "*.XYZ;*.xyz;*.dem;*.DEM".
    while (start <= patterns.size()) {
        std::size_t semi = patterns.find(';', start);
        std::string_view one = patterns.substr(
            start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
        if (!one.empty()) {
            add(std::string(one));
            add(AsciiCase(one, false));
            add(AsciiCase(one, true));
        }
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    std::string joined;
    for (const std::string& p : out) {
        if (!joined.empty()) joined += ';';
        joined += p;
    }
    return joined;
}

std::string WithDefaultExtension(std::string_view path, std::string_view extension) {
    std::string result(path);
    if (extension.empty() || path.empty()) return result;
    // Only the last path component is examined, so a dot in a folder name does not count:
    // "/a.b/map" with "DEM" gives "/a.b/map.DEM".
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty()) return result;  // a folder, not a file name
    // A dot after the first character starts an extension; a leading dot is a hidden
    // name without one.
    if (name.find('.', 1) != std::string_view::npos) return result;
    // So ".profile" becomes ".profile.DEM", while "map.old" is returned unchanged.
    result += '.';
    result += extension;
    return result;
}

ScriptedPrompter::ScriptedPrompter(std::function<void(const std::string&)> onUnexpected)
    : onUnexpected_(std::move(onUnexpected)) {}

void ScriptedPrompter::ExpectMessage(Answer answer) {
    Step step;
    step.kind = Kind::Message;
    step.answer = answer;
    script_.push_back(std::move(step));
}

void ScriptedPrompter::ExpectOpen(std::vector<std::string> paths) {
    Step step;
    step.kind = Kind::OpenFiles;
    step.paths = std::move(paths);
    script_.push_back(std::move(step));
}

void ScriptedPrompter::ExpectSave(std::string path) {
    Step step;
    step.kind = Kind::SaveFile;
    step.paths.push_back(std::move(path));
    script_.push_back(std::move(step));
}

void ScriptedPrompter::ExpectColour(Colour colour) {
    Step step;
    step.kind = Kind::Colour;
    step.colour = colour;
    script_.push_back(std::move(step));
}

void ScriptedPrompter::ExpectCancel(Kind kind) {
    Step step;
    step.kind = kind;
    step.cancel = true;
    step.answer = Answer::Cancel;
    script_.push_back(std::move(step));
}

static const char* KindName(ScriptedPrompter::Kind kind) {
    switch (kind) {
    case ScriptedPrompter::Kind::Message:
        return "message box";
    case ScriptedPrompter::Kind::OpenFiles:
        return "open-file chooser";
    case ScriptedPrompter::Kind::SaveFile:
        return "save-file chooser";
    case ScriptedPrompter::Kind::Colour:
        return "colour chooser";
    }
    // Reached only for a value outside the four enumerators.
    return "prompt";
}

std::optional<ScriptedPrompter::Step> ScriptedPrompter::Next(Kind kind, const std::string& what) {
    std::string problem;
    // An exhausted script or a kind mismatch leaves the queue as it is, so the front step still
    // waits for the next prompt of its own kind.
    if (script_.empty()) {
        problem =
            std::string("unexpected ") + KindName(kind) + " (script exhausted): \"" + what + "\"";
    } else if (script_.front().kind != kind) {
        problem = std::string("unexpected ") + KindName(kind) + " \"" + what +
                  "\": the script expects a " + KindName(script_.front().kind);
    } else {
        Step step = std::move(script_.front());
        script_.pop_front();
        return step;
    }
    // The problem is stored whether or not a handler is set, so unexpected() lists it even when it
    // was reported only on stderr.
    unexpected_.push_back(problem);
    if (onUnexpected_)
        onUnexpected_(problem);
    else
        std::fprintf(stderr, "ScriptedPrompter: %s\n", problem.c_str());
    return std::nullopt;
}

Answer ScriptedPrompter::ShowMessage(std::string_view text, MessageButtons buttons,
                                     MessageIcon icon, std::string_view caption) {
    // Kind keeps its default, Message, which is what MessageTexts filters on. The entry is
    // recorded before Next, so an unexpected message still appears in shown().
    Shown shown;
    shown.text = std::string(text);
    shown.caption = std::string(caption);
    shown.buttons = buttons;
    shown.icon = icon;
    shown_.push_back(shown);
    std::optional<Step> step = Next(Kind::Message, shown.text);
    // ExpectCancel(Kind::Message) stores Answer::Cancel, so that step is answered the same way as
    // an unexpected message.
    return step ? step->answer : Answer::Cancel;
}

std::optional<std::vector<std::string>> ScriptedPrompter::OpenFiles(
    const OpenFileRequest& request) {
    Shown shown;
    shown.kind = Kind::OpenFiles;
    shown.text = request.title;
    shown.open = request;
    shown_.push_back(std::move(shown));
    std::optional<Step> step = Next(Kind::OpenFiles, request.title);
    if (!step || step->cancel) return std::nullopt;
    return step->paths;
}

std::optional<std::string> ScriptedPrompter::SaveFile(const SaveFileRequest& request) {
    Shown shown;
    shown.kind = Kind::SaveFile;
    shown.text = request.title;
    shown.save = request;
    shown_.push_back(std::move(shown));
    std::optional<Step> step = Next(Kind::SaveFile, request.title);
    // ExpectCancel(Kind::SaveFile) gives nullopt here, while ExpectSave("map") with default
    // extension "DEM" returns "map.DEM".
    if (!step || step->cancel || step->paths.empty()) return std::nullopt;
    // The scripted name is what the user typed; the chooser completes it.
    return WithDefaultExtension(step->paths.front(), request.defaultExtension);
}

std::optional<Colour> ScriptedPrompter::ChooseColour(Colour initial) {
    Shown shown;
    shown.kind = Kind::Colour;
    shown.text = "colour";
    shown.initialColour = initial;
    shown_.push_back(std::move(shown));
    std::optional<Step> step = Next(Kind::Colour, "colour");
    if (!step || step->cancel) return std::nullopt;
    return step->colour;
}

std::optional<Colour> ScriptedPrompter::ChooseColourWithCustom(Colour initial,
                                                               const CustomColours& custom) {
    const std::optional<Colour> chosen = ChooseColour(initial);
    // This relies on ChooseColour having just appended its Shown entry, which it does even when
    // the prompt is unexpected, so back() is that entry.
    shown_.back().customColours = custom;
    return chosen;
}

std::vector<std::string> ScriptedPrompter::MessageTexts() const {
    std::vector<std::string> texts;
    for (const Shown& s : shown_)
        if (s.kind == Kind::Message) texts.push_back(s.text);
    return texts;
}

}  // namespace plat
