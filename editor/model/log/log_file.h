// The editor's diagnostic log: "Tilvane log" on its first line, then each message
// appended exactly as given (no time stamps, no levels, no added line break). Logging
// never fails the caller: a log that cannot be written is simply not written.
#pragma once

#include <filesystem>
#include <string_view>

namespace tilvane {

// "tilvane.log" in the current folder, where start-up puts the log.
std::filesystem::path DefaultLogFilePath();

// The one log of the process; empty (nothing is written) until start-up sets it.
void SetLogFilePath(const std::filesystem::path& path);
const std::filesystem::path& LogFilePath();

// Creates or truncates the log and writes its first line.
void CreateLogFile();
void WriteLogMessage(std::string_view text);

}  // namespace tilvane
