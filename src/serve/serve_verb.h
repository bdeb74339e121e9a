// ftsdegrade serve: the tool's page in the user's browser.
#pragma once

#include <span>
#include <string_view>

#include "console/console_io.h"

namespace serve {

// Serves until SIGINT or SIGTERM; the exit status (0 stopped when asked, 1
// the address could not be used, 2 a command-line error). Call it before
// any other thread starts: it holds the stop requests for itself.
int serve_verb(std::span<const std::string_view> args, console::ConsoleIo& io);

}  // namespace serve
