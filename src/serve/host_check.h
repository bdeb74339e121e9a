// Which requests the page answers: those addressed to the server itself.
// A web page on another site can make the browser send requests here
// (and, through a host name that it points at this machine, read the
// answers); the Host and Origin headers say where the request was meant
// to go and which page sent it, and both must name this server.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace serve {

struct HostRule {
  std::string address;               // where the server listens: "127.0.0.1", "::", "myhost"
  int port = 0;                      // the port it listens on
  std::vector<std::string> allowed;  // further host names (--allow-host); "*" allows any
};

// Why a request with these headers is refused (403), or nothing when it is
// answered. `host` is the Host header; `origin` the Origin header, or
// nothing when the request has none (a request typed into the address bar,
// or not from a browser).
//
// The Host's name must be the listening address, "localhost", "127.0.0.1"
// or "[::1]", or an allowed name; on a wildcard address (0.0.0.0, ::) any
// address written as numbers too, since only a host name can be pointed at
// this machine by someone else. Its port must be the listening port (none
// means 80). An Origin must be "http://" and the same host and port.
std::optional<std::string> host_refusal(const HostRule& rule, std::string_view host,
                                        std::optional<std::string_view> origin);

}  // namespace serve
