// Opening a page on the desktop without waiting for it: each command of
// PageOpenCommands is started in turn, and the next one only when the one before could
// not start or ended with a failure. A browser that stays open while the user reads
// keeps the program waiting for nothing: the program learns of a failure when the
// command ends, on its own event loop.
#pragma once

#include <functional>
#include <string>

namespace plat {

// Starts opening `page`; `failed` runs later, on the event loop, when nothing on the
// desktop could open it (at once when there is nothing to try).
void OpenPageOnDesktop(const std::string& page, std::function<void()> failed);

}  // namespace plat
