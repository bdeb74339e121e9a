// The verbs of the command line: `ftsdegrade VERB ...` runs the verb when
// its name is the first argument; any other command line is the parameter
// file job. A verb is registered by one entry in the table of verbs.cpp.
#pragma once

#include <span>
#include <string_view>

#include "console/console_io.h"

namespace app {

// A verb's entry point: `args` are the arguments after the verb's name; the
// result is the exit status (0 done, 1 some file failed, 2 command-line
// error with nothing read or written).
using VerbMain = int (*)(std::span<const std::string_view> args, console::ConsoleIo& io);

struct Verb {
  std::string_view name;
  std::string_view summary;  // one line in `ftsdegrade --help`
  VerbMain run;
};

// Every verb, in the order `ftsdegrade --help` lists them.
std::span<const Verb> verbs();

// The verb of that name; nullptr for any other text.
const Verb* find_verb(std::string_view name);

int reduce_verb(std::span<const std::string_view> args, console::ConsoleIo& io);
int info_verb(std::span<const std::string_view> args, console::ConsoleIo& io);
int line_shape_verb(std::span<const std::string_view> args, console::ConsoleIo& io);
int match_verb(std::span<const std::string_view> args, console::ConsoleIo& io);
int quantify_verb(std::span<const std::string_view> args, console::ConsoleIo& io);
int identify_verb(std::span<const std::string_view> args, console::ConsoleIo& io);

}  // namespace app
