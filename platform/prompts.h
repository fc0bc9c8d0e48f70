// Questions the programs put to the user: message boxes, file choosers and the colour
// chooser. Model and controller code asks through this interface so it can run without
// a display; the wx implementation lives in platform/wx, a scripted one for tests here.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pixel_buffer.h"

namespace plat {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No };

// One entry of a chooser's type list: a label and patterns separated by ';'.
struct FileFilter {
    std::string label;
    std::string patterns;  // e.g. "*.XYZ;*.DEM"
};

// Splits the "label|patterns|label|patterns||" form the programs write their filter
// lists in. An unpaired trailing label is dropped.
std::vector<FileFilter> ParseFilterList(std::string_view list);

// File-system matching on Linux is case-sensitive, but the programs' patterns are meant
// for names of any case ("*.raw" must show "_Y.RAW"). Gives each pattern in both ASCII
// spellings after the pattern as written, without repeats: "*.XYZ" -> "*.XYZ;*.xyz".
std::string BothCasePatterns(std::string_view patterns);

// The default extension (without its dot) added to a typed name that has none; a name
// that already has an extension in its last component is kept.
std::string WithDefaultExtension(std::string_view path, std::string_view extension);

struct OpenFileRequest {
    std::string title;
    std::string defaultExtension;  // without the dot, e.g. "DEM"
    std::vector<FileFilter> filters;
    int filterIndex = 0;  // the entry selected first
    std::string initialFolder;
    std::string initialName;
    bool mustExist = true;  // false: a name that does not exist yet is accepted
    bool multiSelect = false;
};

struct SaveFileRequest {
    std::string title;
    std::string defaultExtension;
    std::vector<FileFilter> filters;
    int filterIndex = 0;
    std::string initialFolder;
    std::string initialName;
    bool askOverwrite = false;  // ask before an existing file is chosen
};

class Prompter {
public:
    virtual ~Prompter() = default;

    // An empty caption means the program's own name, as the programs' plain message
    // boxes have.
    Answer Message(std::string_view text, MessageButtons buttons = MessageButtons::Ok,
                   MessageIcon icon = MessageIcon::None, std::string_view caption = {}) {
        return ShowMessage(text, buttons, icon, caption);
    }
    virtual Answer ShowMessage(std::string_view text, MessageButtons buttons, MessageIcon icon,
                               std::string_view caption) = 0;
    // The chosen paths (one unless multiSelect), or nullopt when the user cancelled.
    virtual std::optional<std::vector<std::string>> OpenFiles(const OpenFileRequest& request) = 0;
    // The chosen path, with the default extension added when the typed name had none.
    virtual std::optional<std::string> SaveFile(const SaveFileRequest& request) = 0;
    virtual std::optional<Colour> ChooseColour(Colour initial) = 0;
    // The same chooser offering its custom colours, as the system's colour dialog keeps
    // sixteen of them; one that has no such colours shows the plain chooser.
    static constexpr std::size_t kCustomColours = 16;
    using CustomColours = std::array<Colour, kCustomColours>;
    virtual std::optional<Colour> ChooseColourWithCustom(Colour initial,
                                                         const CustomColours& custom) {
        (void)custom;
        return ChooseColour(initial);
    }
};

// Answers prompts from a script and records each one, so tests can check the exact
// texts shown. A prompt that the script does not expect (script exhausted, or the next
// step is for another kind of prompt) is recorded as unexpected, reported through the
// failure handler and answered with Cancel (or nothing chosen).
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Message, OpenFiles, SaveFile, Colour };

    struct Shown {
        Kind kind = Kind::Message;
        std::string text;     // message text, or the chooser's title
        std::string caption;  // message caption as given (empty: the program's name)
        MessageButtons buttons = MessageButtons::Ok;
        MessageIcon icon = MessageIcon::None;
        std::optional<OpenFileRequest> open;
        std::optional<SaveFileRequest> save;
        Colour initialColour = 0;
        std::optional<CustomColours> customColours;  // what the chooser offered, if any
    };

    // Tests hand in e.g. [](const std::string& m) { ADD_FAILURE() << m; }. The default
    // writes to stderr.
    explicit ScriptedPrompter(std::function<void(const std::string&)> onUnexpected = {});

    void ExpectMessage(Answer answer);
    void ExpectOpen(std::vector<std::string> paths);
    void ExpectSave(std::string path);
    void ExpectColour(Colour colour);
    void ExpectCancel(Kind kind);  // the user cancels a chooser of that kind

    Answer ShowMessage(std::string_view text, MessageButtons buttons, MessageIcon icon,
                       std::string_view caption) override;
    std::optional<std::vector<std::string>> OpenFiles(const OpenFileRequest& request) override;
    std::optional<std::string> SaveFile(const SaveFileRequest& request) override;
    std::optional<Colour> ChooseColour(Colour initial) override;
    std::optional<Colour> ChooseColourWithCustom(Colour initial,
                                                 const CustomColours& custom) override;

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> MessageTexts() const;
    const std::vector<std::string>& unexpected() const { return unexpected_; }
    std::size_t remaining() const { return script_.size(); }

private:
    struct Step {
        Kind kind = Kind::Message;
        bool cancel = false;
        Answer answer = Answer::Ok;
        std::vector<std::string> paths;
        Colour colour = 0;
    };
    std::optional<Step> Next(Kind kind, const std::string& what);

    std::deque<Step> script_;
    std::vector<Shown> shown_;
    std::vector<std::string> unexpected_;
    std::function<void(const std::string&)> onUnexpected_;
};

}  // namespace plat
