#include "core/shown_text.h"

#include <cstdio>

namespace core {

namespace {

bool continuation(std::string_view text, std::size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u;
}

}  // namespace

char32_t next_character(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;  // the smallest code point of that length (no overlong forms)
  if (lead < 0x80u) {
    ++at;
    return lead;
  } else if ((lead & 0xE0u) == 0xC0u) {
    length = 2, c = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0u) == 0xE0u) {
    length = 3, c = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8u) == 0xF0u) {
    length = 4, c = lead & 0x07u, least = 0x10000;
  }
  bool valid = length > 0;
  for (std::size_t k = 1; valid && k < length; ++k) {
    valid = continuation(text, at + k);
    if (valid) c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
  }
  valid = valid && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
  if (!valid) {
    ++at;
    return lead;  // a Latin-1 character
  }
  at += length;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) next_character(text, at);
  return count;
}

namespace {

std::string bounded(std::string_view text, std::size_t limit, bool escape) {
  std::string out;
  std::size_t at = 0;
  std::size_t shown = 0;
  while (at < text.size() && shown < limit) {
    const char32_t c = next_character(text, at);
    ++shown;
    if (!escape || c == '\t' || !is_control(c)) {
      append_utf8(out, c);
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, c < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(c));
    out += code;
  }
  if (at < text.size()) {
    out += " ... (" + std::to_string(character_count(text.substr(at))) + " more characters)";
  }
  return out;
}

}  // namespace

std::string shown_text(std::string_view text, std::size_t limit) { return bounded(text, limit, true); }

std::string bounded_text(std::string_view text, std::size_t limit) { return bounded(text, limit, false); }

}  // namespace core
