// ftsdegrade match ...: the match command as a verb.
#include <string>

#include "app/verbs/verb_jobs.h"
#include "app/verbs/verb_support.h"
#include "app/verbs/verbs.h"
#include "cli/fit_command_lines.h"
#include "console/console_io.h"

namespace app {

// Turns the words after match into options and hands them to run_match. A command line that does
// not parse is refused first, and a request for help prints the text and returns 0.
int match_verb(std::span<const std::string_view> args, console::ConsoleIo& io) {
  const cli::MatchParse parsed = cli::parse_match_command_line(args);
  if (!parsed.ok()) return refuse_command_line(io, "match", parsed.error);
  if (parsed.options.help) {
    io.write_out(cli::match_help_text());
    return 0;
  }
  return run_match(parsed.options, io);
}

}  // namespace app
