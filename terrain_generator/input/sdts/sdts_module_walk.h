// The one way every SDTS module is read: open, read the DDR, then read and check each
// subfield until the end of the file, handing each to the module's own code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat {
class Prompter;
}

namespace ravok {

struct SdtsSubfield {
    std::string tag, label, format;
    std::string value;  // binary values keep every byte
    std::int32_t status = 0;

    bool IsBinary() const { return format.find('B') != std::string::npos; }
};

// The module's messages for: cannot open / DDR unreadable / subfield unreadable /
// subfield check failed.
struct SdtsModuleMessages {
    std::string_view open, ddr, read, check;
};

enum class SdtsModuleResult {
    Complete,  // walked to the end of the file
    NotOpened,
    DdrFailed,
    SubfieldFailed,  // its message shown; what came before it was handed on
    Stopped,         // the module's code asked to stop
};

// Shows the message of whatever fails. `onSubfield` answers false to stop the walk.
SdtsModuleResult WalkSdtsModule(const std::filesystem::path& path,
                                const SdtsModuleMessages& messages, plat::Prompter& prompter,
                                const std::function<bool(const SdtsSubfield&)>& onSubfield);

// Numbers of subfield values, read in the C locale whatever the user's locale is:
// leading blanks allowed, conversion stops at the first character that does not fit.
std::optional<double> SdtsReal(std::string_view text);
std::optional<std::int32_t> SdtsInteger(std::string_view text);

}  // namespace ravok
