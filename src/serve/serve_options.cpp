/*
 * Turns the arguments after "serve" into ServeOptions or a one-line error, and builds the help
 * text and the page's address. One option table drives both the parsing and the option part of the
 * help, so a new row shows in the help by itself but has an effect only once parse_serve_options
 * reads it. Parsing stops at the first bad value and leaves the options read so far in the result,
 * so callers test ok() before using them. Values are checked by their form only: no name is looked
 * up and no folder opened.
 */
#include "serve/serve_options.h"

#include <charconv>
#include <system_error>

#include "cli/arguments.h"

namespace serve {

namespace {

constexpr cli::OptionSpec options[] = {
    {"--port", 'p', "N", "listen on port N (default 8750; 0 takes any free port)"},
    {"--host", 0, "H", "listen on address H (default 127.0.0.1, this machine only)"},
    {"--allow-host", 0, "NAMES", "answer requests addressed to these host names too\n(comma-separated; '*' for any name)"},
    {"--open", 0, "", "open the page in the default browser"},
    {"--library", 0, "DIR", "offer the spectra in folder DIR to the page's\nIdentify as a library (repeatable)"},
    {"--max-upload", 0, "MB", "refuse requests larger than MB megabytes with 413\n(default 32)"},
    {"--help", 'h', "", "show this help and exit"},
};

// Decimal digits only, at most `max`.
bool whole_number(std::string_view text, long max, long& out) {
  // Nine digits make at most 999,999,999, which fits even a 32-bit long. Leading zeros count too,
  // so a ten-digit "0000008750" is refused.
  if (text.empty() || text.size() > 9) return false;
  // from_chars takes a leading minus sign; without this loop "-1" would parse and pass the test
  // against `max`.
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size() && out <= max;
}

// An address or a host name: letters, digits, dots, hyphens and colons.
bool plain_host(std::string_view host) {
  // 253 characters is the longest a DNS name can be written.
  if (host.empty() || host.size() > 253) return false;
  for (const char c : host) {
    // Quotes, blanks and shell characters stay out of the host because page_url puts it into the
    // address that serve_verb passes to a command line. An IPv6 zone such as "fe80::1%eth0" is
    // refused as well.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == ':';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string serve_help_text() {
  return "usage: ftsdegrade serve [--port N] [--host H] [--allow-host NAMES] [--open] [--max-upload MB]\n"
         "                        [--library DIR]...\n"
         "\n"
         "Serves the tool's page to a web browser on this machine: drop a reference and\n"
         "a measured spectrum, see the match, change the settings by hand and download\n"
         "the results. The page's address is the first line on standard output. The\n"
         "page and its API run the same code as the command line. Uploads are kept in\n"
         "a private temporary folder, removed when the request is answered (and, after\n"
         "a server was killed, at the next start). Ctrl-C (or SIGTERM) stops the\n"
         "server within a few seconds: a call still at work by then is dropped.\n"
         "\n"
         "The server answers only requests addressed to itself: their Host must be the\n"
         "address it listens on (on 0.0.0.0 or ::, any numeric address), localhost,\n"
         "127.0.0.1 or [::1], with its port, or a name given with --allow-host, and a\n"
         "browser's Origin must be that same address. Others get 403, so that no\n"
         "other web site can use the page. A request's headers must arrive within 10\n"
         "seconds, its body within 30 seconds more plus one per megabyte, with no\n"
         "pause over 5 seconds; the page's files never wait for a running call.\n"
         "\n"
         "The page reads no file of this machine but those of the folders given with\n"
         "--library, which it offers by their names: it can name one of them, never\n"
         "a path.\n"
         "\n"
         "Options:\n" +
         cli::options_help(options) +
         "\n"
         "Exit status: 0 stopped when asked; 1 the address could not be used;\n"
         "2 a command-line error.\n";
}

ServeParse parse_serve_options(std::span<const std::string_view> args) {
  ServeParse r;
  const cli::Arguments a = cli::parse_arguments(options, args);
  if (!a.ok()) {
    r.error = a.error;
    return r;
  }
  ServeOptions& o = r.options;
  // --help does not end the parsing: "--help --port x" still yields the port error, which
  // serve_verb looks at before the help.
  o.help = a.has("--help");
  if (!a.operands.empty()) {
    r.error = "unexpected argument: " + cli::quoted(a.operands.front());
    return r;
  }
  if (const auto port = a.value("--port")) {
    long v = 0;
    if (!whole_number(*port, 65535, v)) {
      r.error = "option '--port' wants a port number 0 to 65535, not " + cli::quoted(*port);
      return r;
    }
    o.port = static_cast<int>(v);
  }
  if (const auto host = a.value("--host")) {
    if (!plain_host(*host)) {
      r.error = "option '--host' wants an address or a host name, not " + cli::quoted(*host);
      return r;
    }
    o.host = *host;
  }
  if (const auto names = a.value("--allow-host")) {
    std::string_view rest = *names;
    // Each round takes the text up to the next comma: "a,b" gives "a", then "b" with no comma
    // left, which ends the loop. An empty item, as in "a,,b" or "a,", fails plain_host and refuses
    // the whole list.
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view name = rest.substr(0, comma);
      // A colon is refused here though --host allows it, so neither "box:8750" nor an IPv6 address
      // can be listed. '*' counts only as a whole item, not as part of a name.
      if (name != "*" && (!plain_host(name) || name.find(':') != std::string_view::npos)) {
        r.error = "option '--allow-host' wants host names separated by commas, not " + cli::quoted(*names);
        return r;
      }
      o.allowed_hosts.emplace_back(name);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  for (const std::string& dir : a.values("--library")) {
    if (dir.empty()) {
      r.error = "option '--library' wants a folder";
      return r;
    }
    o.libraries.push_back(dir);
  }
  o.open = a.has("--open");
  if (const auto mb = a.value("--max-upload")) {
    long v = 0;
    // whole_number has no lower bound, so zero is refused here.
    if (!whole_number(*mb, 4096, v) || v < 1) {
      r.error = "option '--max-upload' wants megabytes, 1 to 4096, not " + cli::quoted(*mb);
      return r;
    }
    // A megabyte is 2^20 bytes: 32 gives 33,554,432. The cast comes before the shift because 4096
    // << 20 is 2^32, too large where long has 32 bits.
    o.max_upload = static_cast<std::size_t>(v) << 20;
  }
  return r;
}

bool is_loopback(std::string_view host) {
  // Compares the text as typed and looks nothing up; serve_verb uses the answer only to decide on
  // its warning.
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

std::string page_url(std::string_view host, int port) {
  std::string url = "http://";
  const bool v6 = host.find(':') != std::string_view::npos;
  if (v6) url += '[';
  url += host;
  if (v6) url += ']';
  url += ':';
  url += std::to_string(port);
  url += '/';
  return url;
}

}  // namespace serve
