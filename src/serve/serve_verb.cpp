/*
 * Carries the server from command line to exit: options, library folders, private upload folder,
 * bind, then serving on a second thread while this one waits for the stop request. Command-line
 * errors return 2 before any folder is made; a failed folder or bind returns 1. Once the folder
 * exists, each way out of the function removes it.
 */
#include "serve/serve_verb.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "serve/library_folders.h"
#include "serve/page_server.h"
#include "serve/serve_options.h"

namespace serve {

namespace {

// The uploads' folder: "ftsdegrade-serve-<pid>-..." in the system's folder
// for temporary files.
constexpr std::string_view folder_prefix = "ftsdegrade-serve-";

int refuse(console::ConsoleIo& io, const std::string& error) {
  io.write_err("ftsdegrade serve: " + error + "\nTry 'ftsdegrade serve --help'.\n");
  return 2;
}

// Opens `url` in the desktop's browser, without waiting for it.
void open_in_browser(const std::string& url) {
#if defined(_WIN32)
  // `start` takes its first quoted argument as a window title, so an empty title must precede the
  // address.
  platform::run_command_line("start \"\" \"" + url + "\"");
#elif defined(__APPLE__)
  platform::run_command_line("open '" + url + "' >/dev/null 2>&1 &");
#else
  platform::run_command_line("xdg-open '" + url + "' >/dev/null 2>&1 &");
#endif
}

}  // namespace

int serve_verb(std::span<const std::string_view> args, console::ConsoleIo& io) {
  const ServeParse parsed = parse_serve_options(args);
  if (!parsed.ok()) return refuse(io, parsed.error);
  const ServeOptions& o = parsed.options;
  if (o.help) {
    io.write_out(serve_help_text());
    return 0;
  }
  std::string library_error;
  std::optional<std::vector<LibraryFolder>> libraries = library_folders(o.libraries, library_error);
  if (!libraries) return refuse(io, library_error);
  // Done before the folder is made and the serving thread starts, so that a stop request is left
  // for wait_for_stop_request instead of ending the process with the folder still there.
  platform::hold_stop_requests();
  platform::remove_abandoned_private_folders(folder_prefix);
  const std::optional<std::string> folder = platform::make_private_folder(folder_prefix);
  if (!folder) {
    io.write_err("ftsdegrade serve: cannot make a private folder for the uploads\n");
    return 1;
  }
  int status = 0;
  {
    // The enclosing block destroys the server before the folder it works in is removed below.
    PageServer server(*folder, o.max_upload, o.allowed_hosts, std::move(*libraries));
    const int port = server.bind(o.host, o.port);
    if (port < 0) {
      io.write_err("ftsdegrade serve: cannot listen on " + o.host + " port " + std::to_string(o.port) + "\n");
      status = 1;
    } else {
      // Uses the port bound, not o.port, which may be 0.
      const std::string url = page_url(o.host, port);
      io.write_out(url + "\n");
      if (!is_loopback(o.host)) {
        io.write_err("ftsdegrade serve: warning: the page is open to every machine that can reach " + o.host +
                     " on the network\n");
      }
      std::thread serving([&server] { server.run(); });
      if (o.open) open_in_browser(url);
      platform::wait_for_stop_request();
      const bool all_done = server.stop();
      // The thread holds a reference to `server`, so it must end before the block does.
      serving.join();
      if (!all_done) {
        // A call still at work (a long fit) is not waited for: its files go
        // with the folder, and the process ends under it.
        std::error_code error;
        std::filesystem::remove_all(*folder, error);
        // Leaves without running destructors, since the server may not be destroyed while a call's
        // thread still uses it. The status is 0 because the stop was asked for.
        std::_Exit(0);
      }
    }
  }
  std::error_code error;
  // The error code keeps a failed removal from throwing; the status stays as it was.
  std::filesystem::remove_all(*folder, error);
  return status;
}

}  // namespace serve
