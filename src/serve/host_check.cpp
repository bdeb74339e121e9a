/*
 * Takes the Host and Origin headers apart into name, port and brackets, and words the reason when
 * they do not fit. host_refusal() tests the parsed Host against the rule first; an Origin is then
 * compared with that Host, not with the rule again. Text that does not parse is refused like a
 * wrong name. Nothing is kept between calls.
 */
#include "serve/host_check.h"

#include <algorithm>
#include <charconv>

namespace serve {

namespace {

std::string lower(std::string_view s) {
  std::string l(s);
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return l;
}

// A Host header or an Origin's authority taken apart: "name:port",
// "[v6]:port", or either without its port (80).
struct Authority {
  std::string name;  // lower case, an IPv6 address without its brackets
  int port = 80;
  bool bracketed = false;
};

// Gives nullopt for an empty name, an unclosed bracket or a malformed port. Without brackets the
// first colon ends the name, so a bare "::1" has an empty name and gives nullopt.
std::optional<Authority> parse_authority(std::string_view text) {
  Authority a;
  std::string_view port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    a.name = lower(text.substr(1, close - 1));
    a.bracketed = true;
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (!rest.starts_with(':')) return std::nullopt;
      port = rest.substr(1);
    }
  } else {
    const std::size_t colon = text.find(':');
    a.name = lower(text.substr(0, colon));
    if (colon != std::string_view::npos) port = text.substr(colon + 1);
  }
  if (a.name.empty()) return std::nullopt;
  // The second test catches a colon with nothing after it: "host:" is refused, not read as port
  // 80.
  if (!port.empty() || text.ends_with(':')) {
    if (port.empty() || port.size() > 5) return std::nullopt;
    for (const char c : port)
      if (c < '0' || c > '9') return std::nullopt;
    // With five digits at most, the value (up to 99999) fits an int, so the result needs no check.
    std::from_chars(port.data(), port.data() + port.size(), a.port);
  }
  return a;
}

bool ipv4_literal(std::string_view name) {
  int parts = 0;
  while (true) {
    const std::size_t dot = name.find('.');
    const std::string_view part = name.substr(0, dot);
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (const char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  return parts == 4;
}

// An address written as numbers: a.b.c.d, or [IPv6] in a header.
bool address_literal(const Authority& a) {
  if (a.bracketed) {
    // Only the characters are looked at, not their grouping; the name is already in lower case.
    return a.name.find(':') != std::string::npos &&
           std::all_of(a.name.begin(), a.name.end(), [](char c) {
             return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == ':' || c == '.';
           });
  }
  return ipv4_literal(a.name);
}

bool wildcard(std::string_view address) { return address == "0.0.0.0" || address == "::"; }

bool names_this_server(const HostRule& rule, const Authority& a) {
  // Tested before any name, so even an allowed "*" holds only for the listening port.
  if (a.port != rule.port) return false;
  if (a.name == "localhost" || a.name == "127.0.0.1" || (a.bracketed && a.name == "::1")) return true;
  // A colon in the listening address must go with brackets in the header: "::1" matches "[::1]".
  if (a.name == lower(rule.address) && a.bracketed == (rule.address.find(':') != std::string::npos)) return true;
  if (wildcard(rule.address) && address_literal(a)) return true;
  for (const std::string& allowed : rule.allowed)
    if (allowed == "*" || lower(allowed) == a.name) return true;
  return false;
}

std::string shown(std::string_view text) {
  std::string s;
  for (const char c : text.substr(0, 100)) s += (c >= 0x20 && c < 0x7f) ? c : '?';
  return s;
}

}  // namespace

std::optional<std::string> host_refusal(const HostRule& rule, std::string_view host,
                                        std::optional<std::string_view> origin) {
  const std::optional<Authority> addressed = parse_authority(host);
  if (!addressed || !names_this_server(rule, *addressed)) {
    std::string reason = "the request is addressed to ";
    if (host.empty()) {
      reason += "no host";
    } else {
      reason += '\'';
      reason += shown(host);
      reason += '\'';
    }
    reason += ", not to this server; ftsdegrade serve answers only requests to its own address "
              "(another host name may be allowed with --allow-host NAME)";
    return reason;
  }
  if (origin) {
    constexpr std::string_view scheme = "http://";
    const std::optional<Authority> from =
        origin->starts_with(scheme) ? parse_authority(origin->substr(scheme.size())) : std::nullopt;
    if (!from || from->name != addressed->name || from->port != addressed->port ||
        from->bracketed != addressed->bracketed) {
      std::string reason = "the request comes from another web site ('";
      reason += shown(*origin);
      reason += "'); ftsdegrade serve answers only its own page";
      return reason;
    }
  }
  return std::nullopt;
}

}  // namespace serve
