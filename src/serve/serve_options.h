// The command line of `ftsdegrade serve`.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace serve {

inline constexpr int default_max_upload_mb = 32;

struct ServeOptions {
  bool help = false;
  std::string host = "127.0.0.1";
  int port = 8750;  // 0: any free port
  std::vector<std::string> allowed_hosts;  // --allow-host: names requests may be addressed to besides
  bool open = false;
  std::vector<std::string> libraries;  // --library: folders of references the page may search
  std::size_t max_upload = static_cast<std::size_t>(default_max_upload_mb) << 20;  // bytes per request
};

struct ServeParse {
  ServeOptions options;
  std::string error;
  bool ok() const { return error.empty(); }
};

// args: the arguments after "serve".
ServeParse parse_serve_options(std::span<const std::string_view> args);

std::string serve_help_text();

// Whether `host` is this machine only (127.0.0.0/8, ::1, localhost).
bool is_loopback(std::string_view host);

// The page's address: "http://127.0.0.1:8750/", IPv6 hosts in brackets.
std::string page_url(std::string_view host, int port);

}  // namespace serve
