/*
 * Opens an ISO 8211 module, reads its DDR, then reads and checks one subfield at a time and hands
 * a copy of each to the caller's callback. The walk ends at end of file, at the first failure
 * (after that step's message is shown), or when the callback answers false. Once the file has
 * opened, the stream is closed on every path. SdtsReal and SdtsInteger turn subfield text into
 * numbers with std::from_chars, after dropping leading spaces, tabs and one plus sign.
 */
#include "terrain_generator/input/sdts/sdts_module_walk.h"

#include <charconv>
#include <vector>

#include "platform/prompts.h"
#include "terrain_generator/input/iso8211/iso8211_reader.h"

namespace ravok {

SdtsModuleResult WalkSdtsModule(const std::filesystem::path& path,
                                const SdtsModuleMessages& messages, plat::Prompter& prompter,
                                const std::function<bool(const SdtsSubfield&)>& onSubfield) {
    std::int32_t level = 0;
    char inlineCode = 0;
    std::string extended;
    std::FILE* stream = nullptr;
    if (!OpenIso8211File(path.string(), 'r', level, inlineCode, extended, stream)) {
        prompter.Message(messages.open);
        return SdtsModuleResult::NotOpened;
    }

    // Large enough for any DDR worth reading and any value a field can hold.
    std::vector<char> buffer(kIso8211FieldBufferSize + 1);
    std::int32_t status = -1;
    SdtsModuleResult result = SdtsModuleResult::Complete;
    // A failed DDR sets a result other than Complete, so the loop below never runs, but the stream
    // is still closed at the end.
    if (!ReadIso8211Ddr(stream, buffer, status)) {
        prompter.Message(messages.ddr);
        result = SdtsModuleResult::DdrFailed;
    }
    char tag[16], label[512], format[64], leader = 0;
    SdtsSubfield s;
    // status starts at -1 rather than end of file, so the loop runs at least once after a good
    // DDR.
    while (result == SdtsModuleResult::Complete && status != kIso8211EndOfFile) {
        std::int32_t length = 0;
        if (!ReadIso8211Subfield(stream, tag, leader, buffer, length, status)) {
            // A module whose records are all read ends here without a fault.
            if (status != kIso8211EndOfFile) {
                prompter.Message(messages.read);
                result = SdtsModuleResult::SubfieldFailed;
            }
            break;
        }
        if (!CheckIso8211Subfield(stream, tag, label, format)) {
            prompter.Message(messages.check);
            result = SdtsModuleResult::SubfieldFailed;
            break;
        }
        s.tag = tag;
        s.label = label;
        s.format = format;
        // The value is copied by length, not up to a terminator, so binary values keep any zero
        // bytes.
        s.value.assign(buffer.data(), static_cast<std::size_t>(length));
        s.status = status;
        // Stopped ends the walk when the loop condition is next tested; the callback is not called
        // again.
        if (!onSubfield(s)) result = SdtsModuleResult::Stopped;
    }
    CloseIso8211File(stream);
    return result;
}

namespace {

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Only one plus sign is dropped because std::from_chars does not accept a leading '+'.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return text;
}

}  // namespace

std::optional<double> SdtsReal(std::string_view text) {
    text = SkipBlanks(text);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Any trailing text is ignored, so "  +12.5m" gives 12.5, while "abc" or a value out of range
    // gives nullopt; SdtsInteger reads "3.7" as 3.
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

std::optional<std::int32_t> SdtsInteger(std::string_view text) {
    text = SkipBlanks(text);
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

}  // namespace ravok
