// Opening files by name, with the blank-file-name rule: a name that is blank
// after trimming takes the next unused command-line argument, or else is
// asked for at the console ("UNIT nn? "). Failures end the run with the F
// report of the open.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace textio {

// Records the program's command-line arguments (without the program name).
void set_command_arguments(int argc, char** argv);

// Opens an existing file for reading. Returns the name under which the file
// was opened, which run-time reports for this file show.
std::string open_old(platform::InFile& file, std::string_view name, int unit);

// Creates a file for writing, or empties an existing one.
std::string open_new(platform::OutFile& file, std::string_view name, int unit);

}  // namespace textio
