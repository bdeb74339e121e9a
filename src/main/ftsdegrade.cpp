// The tool: the verb named by the first argument (app/verbs), or else the
// parameter-file run (app/batch). What both share, from reading a spectrum
// file to putting its results in place, is in app/files. `serve`, the page
// in the browser, is a program of its own (ftsdegrade_serve.cpp) started in
// this one's place: the tool loads no HTTP library.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/batch/run_driver.h"
#include "app/files/result_exports.h"
#include "app/verbs/verbs.h"
#include "cli/command_line.h"
#include "console/console_io.h"
#include "platform/platform.h"

namespace {

// The export switches (--csv ...) the parameter-file run takes.
constexpr std::array export_switches = app::export_options();

int refuse(const std::string& what) {
  platform::write_stderr("ftsdegrade: " + what + "\n" + cli::usage_line(export_switches) + "\n");
  return 2;
}

#ifdef FTSD_WITH_SERVE
constexpr std::string_view serve_summary = "serve the tool's page to a web browser on this machine";
constexpr std::string_view serve_program = "ftsdegrade-serve";
#endif

}  // namespace

int main(int argc, char** argv) {
  platform::init_console();
#ifdef FTSD_WITH_SERVE
  // The server takes the stop requests itself, to end cleanly.
  if (argc > 1 && std::string_view(argv[1]) == "serve") {
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    const int status = platform::run_program_beside(serve_program, args);
    if (status >= 0) return status;
    platform::write_stderr("ftsdegrade serve: cannot start " + std::string(serve_program) +
                           ", which should be installed beside ftsdegrade\n");
    return 1;
  }
#endif
  platform::remove_temporaries_on_interrupt();
  // A verb counts only as the first argument; anything else is the
  // parameter-file job's command line.
  if (argc > 1) {
    if (const app::Verb* verb = app::find_verb(argv[1])) {
      const std::vector<std::string_view> args(argv + 2, argv + argc);
      console::ProcessIo io;
      return verb->run(args, io);
    }
  }
  const cli::ParseResult parsed = cli::parse_command_line(argc, argv, export_switches);
  if (!parsed.ok()) return refuse(parsed.error);
  const cli::Options& o = parsed.options;
  if (o.help) {
    std::vector<cli::VerbLine> verbs;
    for (const app::Verb& v : app::verbs()) verbs.push_back({v.name, v.summary});
#ifdef FTSD_WITH_SERVE
    verbs.push_back({"serve", serve_summary});
#endif
    platform::write_stdout(cli::help_text(verbs, export_switches));
    return 0;
  }
  if (o.version) {
    platform::write_stdout(cli::version_text() + "\n");
    return 0;
  }
  if (!o.directory.empty()) {
    std::error_code error;
    if (!std::filesystem::is_directory(platform::native_path(o.directory), error)) {
      return refuse("no such directory: " + o.directory);
    }
  }

  app::RunOptions options;
  options.directory = o.directory;
  options.names = o.names;
  options.workers = o.jobs;
  if (o.max_points > 0) options.max_points = o.max_points;
  for (const std::string& option : o.switches) options.exports.choose(option);
  console::ProcessIo io;
  return app::run_job(options, io);
}
