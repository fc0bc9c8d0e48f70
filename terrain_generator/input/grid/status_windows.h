// The two windows that a load of elevation data and every long command show: the
// height-unit question asked before an XYZ file is read, and the modeless status window
// with its bar and line of text. The program installs its dialogs in the document; code
// that runs without a display gets the silent ones below.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/progress.h"

namespace ravok {

// The height units of an XYZ file, as the question answers them.
inline constexpr std::int32_t kHeightMetres = 0;
inline constexpr std::int32_t kHeightDecimetres = 1;
inline constexpr std::int32_t kHeightCentimetres = 2;
inline constexpr std::int32_t kHeightFeet = 3;

// The status window's caption and the first text of loads and merges.
inline constexpr std::string_view kStatusCaption = "Ravok STATUS";
inline constexpr std::string_view kStatusBeginning = "Beginning";

class StatusWindows {
public:
    virtual ~StatusWindows() = default;

    // The unit chosen (kHeightMetres .. kHeightFeet), or nullopt when the user cancelled.
    virtual std::optional<std::int32_t> AskHeightScale() = 0;

    // Shows the status window at once with `text` and an empty bar. While the returned
    // object lives a long command is running: the program keeps the user out of its
    // other windows and refuses the commands that could free what the run works on.
    // The window goes away with the object.
    virtual std::unique_ptr<plat::Progress> OpenStatus(std::string_view text) = 0;
};

// Answers metres and shows nothing; what a run without a display uses.
class SilentStatusWindows : public StatusWindows {
public:
    std::optional<std::int32_t> AskHeightScale() override { return kHeightMetres; }
    std::unique_ptr<plat::Progress> OpenStatus(std::string_view text) override;
};

}  // namespace ravok
