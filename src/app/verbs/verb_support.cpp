/*
 * Turns what happens in a command-line verb into text on the console and, for a bad command line,
 * into an exit status. Complaints pass through core::shown_text before they are written, while a
 * refused command line is written as option_error composes it. The option helpers hand back an
 * empty optional or a negative code with the message in `error`, so their caller decides how to
 * refuse. Nothing is kept between calls; the console comes in as an argument.
 */
#include "app/verbs/verb_support.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <new>
#include "core/resolution_range.h"
#include "core/shown_text.h"
#include "platform/platform.h"
#include "transform/apodization.h"

namespace app {

void complain(console::ConsoleIo& io, std::string_view what) {
  io.write_err("ftsdegrade: " + core::shown_text(what) + "\n");
}

void complain_about(console::ConsoleIo& io, std::string_view file, std::string_view reason) {
  io.write_err("ftsdegrade: " + core::shown_text(file) + ": " + core::shown_text(reason) + "\n");
}

std::function<void(const std::string& folder)> waiting_notice(console::ConsoleIo& io) {
  // The lambda holds io by reference, so the notice must not be called once that console is gone.
  return [&io](const std::string& folder) { complain(io, "waiting for another run writing into " + folder); };
}

std::string option_error(std::string_view verb, std::string_view error) {
  return "ftsdegrade " + std::string(verb) + ": " + std::string(error);
}

int refuse_command_line(console::ConsoleIo& io, std::string_view verb, std::string_view error) {
  io.write_err(option_error(verb, error) + "\nTry 'ftsdegrade " + std::string(verb) + " --help'.\n");
  return 2;
}

std::optional<int> parse_verb_command_line(console::ConsoleIo& io, std::string_view verb,
                                           std::span<const cli::OptionSpec> options,
                                           std::span<const std::string_view> args,
                                           const std::string& help, cli::Arguments& out) {
  out = cli::parse_arguments(options, args);
  // Errors come before --help: a line that fails to parse ends with 2 even if it also asks for
  // help.
  if (!out.ok()) return refuse_command_line(io, verb, out.error);
  if (out.has("--help")) {
    io.write_out(help);
    return 0;
  }
  return std::nullopt;
}

std::optional<double> resolution_option(const cli::Arguments& a, std::string& error) {
  const auto res = a.value("--resolution");
  if (!res) {
    error = "a resolution is needed (-r RES)";
    return std::nullopt;
  }
  const auto r = cli::positive_value("--resolution", *res, error);
  // An empty r skips this test, so the message that positive_value left in `error` is kept.
  if (r && !core::resolution_in_range(*r)) {
    error = "option '--resolution': " + cli::quoted(*res) + " must lie in " + core::resolution_range_text();
    return std::nullopt;
  }
  return r;
}

std::int32_t apodization_option(std::string_view text, std::string& error) {
  const std::int32_t code = transform::apodization_from_text(text);
  if (code < 0) error = "option '--apodization': unknown apodization " + cli::quoted(text);
  return code;
}

std::string failure_reason(const std::exception_ptr& failure, std::string_view file) {
  std::string reason = "failed";
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    reason = "not enough memory";
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
  }
  // For the file "a.spc", "a.spc: bad header" becomes "bad header", while "a.spcx: bad header"
  // stays whole because ": " must follow the name directly. starts_with runs first and guarantees
  // that the position given to compare lies within the text.
  if (!file.empty() && reason.starts_with(file) && reason.compare(file.size(), 2, ": ") == 0)
    reason.erase(0, file.size() + 2);
  return reason;
}

std::vector<bool> report_missing(console::ConsoleIo& io, std::span<const std::string> files,
                                 const std::string& folder) {
  std::vector<bool> bad(files.size(), false);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code error;
    const std::filesystem::path p(platform::native_path(platform::join_path(folder, files[i])));
    // The error_code overload does not throw for a path it cannot examine, so the loop goes on to
    // the remaining files.
    const auto status = std::filesystem::status(p, error);
    const char* reason = nullptr;
    if (!std::filesystem::exists(status)) {
      reason = "no such file";
    } else if (std::filesystem::is_directory(status)) {
      reason = "is a directory";
    }
    if (reason != nullptr) {
      complain_about(io, files[i], reason);
      bad[i] = true;
    }
  }
  return bad;
}

}  // namespace app
