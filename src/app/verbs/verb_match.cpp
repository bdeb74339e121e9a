// ftsdegrade match ...: the match command as a verb.
#include <string>

#include "app/verbs/match_command.h"
#include "app/verbs/verb_support.h"
#include "app/verbs/verbs.h"
#include "cli/arguments.h"
#include "cli/match_command_line.h"
#include "console/console_io.h"
#include "core/resolution_range.h"
#include "transform/apodization.h"

namespace app {

int match_verb(std::span<const std::string_view> args, console::ConsoleIo& io) {
  cli::MatchParse parsed = cli::parse_match_command_line(args);
  const cli::MatchArguments& o = parsed.options;
  if (parsed.ok() && o.resolution &&
      !(core::resolution_in_range(o.resolution_min) && core::resolution_in_range(o.resolution_max))) {
    parsed.error = "--resolution wants MIN:MAX within " + core::resolution_range_text();
  }
  if (!parsed.ok()) {
    io.write_err("ftsdegrade match: " + parsed.error + "\n" + std::string(cli::match_usage_line()) +
                           "\n");
    return 2;
  }
  const std::string& apodization = parsed.options.apodization;
  if (!parsed.options.help && !is_all(apodization) &&
      transform::apodization_from_text(apodization) < 0) {
    io.write_err("ftsdegrade match: option '--apodization': unknown apodization " +
                 cli::quoted(apodization) + "\n" + std::string(cli::match_usage_line()) + "\n");
    return 2;
  }
  if (parsed.options.help) {
    io.write_out(cli::match_help_text());
    return 0;
  }
  return run_match(parsed.options, io);
}

}  // namespace app
