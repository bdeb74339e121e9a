// What the verbs share: their messages on the standard streams (or the
// transcript that stands for them), the text of
// a failure in one line, and the check that named files exist.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <exception>
#include <functional>
#include <optional>

#include "cli/arguments.h"
#include "console/console_io.h"

namespace app {

// "ftsdegrade: <what>" on standard error. Here and in complain_about the
// text shows as core::shown_text shows it: controls escaped, length bounded.
void complain(console::ConsoleIo& io, std::string_view what);

// "ftsdegrade: FILE: <reason>" on standard error.
void complain_about(console::ConsoleIo& io, std::string_view file, std::string_view reason);

// The notice of a run that waits for another writing into `folder`, as
// FolderTidying gives it: "ftsdegrade: waiting for ..." on standard error.
std::function<void(const std::string& folder)> waiting_notice(console::ConsoleIo& io);

// "ftsdegrade VERB: <error>": an option's mistake as a verb names it.
std::string option_error(std::string_view verb, std::string_view error);

// A command-line error: its message and "Try 'ftsdegrade VERB --help'." on
// standard error; returns 2.
int refuse_command_line(console::ConsoleIo& io, std::string_view verb, std::string_view error);

// Parses a verb's command line into `out`. Returns the verb's exit status when
// nothing is left to do: 0 after showing `help` for --help, 2 after refusing
// the command line; nothing when the verb goes on.
std::optional<int> parse_verb_command_line(console::ConsoleIo& io, std::string_view verb,
                                           std::span<const cli::OptionSpec> options,
                                           std::span<const std::string_view> args,
                                           const std::string& help, cli::Arguments& out);

// The -r/--resolution value, required and within the resolutions taken; nothing (with `error`)
// when missing or unusable.
std::optional<double> resolution_option(const cli::Arguments& a, std::string& error);

// The code of an -a/--apodization value (a name in any case, a short form
// such as "nb-weak", or a code); -1 (with `error`) when unknown.
std::int32_t apodization_option(std::string_view text, std::string& error);

// The failure held by `failure` as one line of text.
// A leading "FILE: " naming `file` is left out: the verbs name it already.
std::string failure_reason(const std::exception_ptr& failure, std::string_view file = {});

// Reports each of `files` (in `folder`: platform::join_path) that does not
// exist or is a folder; the result marks those.
std::vector<bool> report_missing(console::ConsoleIo& io, std::span<const std::string> files,
                                 const std::string& folder = {});

}  // namespace app
